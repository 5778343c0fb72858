/*
 * Builds and runs the Rx channels page: a splitter with a table over RxChannelsModel on the left
 * and a configure panel on the right. ChannelPage joins the table's selection to the panel, and
 * ChannelEdits handles typed cells and saves. The device to assign is collected in newDevice in
 * one of two ways: by teach-in, where service blocks are loaded into it and its OnTelegram
 * callback refreshes the panel, or by hand, through the ID box and the RORG/FUNC/TYPE lists. Save
 * passes that device with the selected channel's index to ChannelEdits. Bind must run before any
 * gateway-driven call, because it supplies rxList and the session that edits and channels use.
 */
#include "app/rx/rx_channels_view.h"

#include "app/channel_context_menu.h"
#include "app/channel_edits.h"
#include "app/channel_page.h"
#include "app/picture_lists.h"
#include "app/picturelist/picture_list_dialog.h"
#include "app/profile_choice.h"
#include "app/prompts.h"
#include "app/rx/rx_page_settings.h"
#include "app/table_cells.h"
#include "app/view_title.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "gateway/gateway_session.h"
#include "gateway/register_codec.h"

#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// How long the learned-data panel stays tinted after a teach-in telegram arrives.
constexpr auto FlashTime = 300ms;
const QColor FlashColour(255, 215, 215);
// For this RORG, ShowLearnedDevice locks FUNC and TYPE and selects D5-00-01 itself.
constexpr quint8 RorgOneByte = 0xD5;
constexpr quint8 NotSuppliedByte = 0x0F;  // the low byte of 9999: not sent at teach-in

// A label's own text is what a screen reader reads; the description says what it is.
QLabel* Named(QLabel* label, const QString& name, const QString& description = {}) {
    label->setObjectName(name);
    if (!description.isEmpty()) label->setAccessibleDescription(description);
    return label;
}

// Everything of a record that its panel shows; a telegram's values are not part of it.
QString PanelContents(const TRxEnOcSensor& record) {
    // Every free record gives the same text, so no field of a free record counts as a change to
    // ChannelPage.
    if (record.Free) return QStringLiteral("free");
    // Joining with a NUL keeps the fields apart: "AB"+"C" and "A"+"BC" give different strings, so
    // a change that moves characters between fields is still seen.
    return QStringList{record.IDNumber, record.Description, QString::number(record.GetRorg()),
                       QString::number(record.GetFunc()), QString::number(record.GetType())}
        .join(QChar(0));
}

}  // namespace

TdlgRxChannels::TdlgRxChannels(Prompts& shownPrompts, QWidget* parent)
    : QWidget(parent), prompts(shownPrompts) {
    setObjectName(QStringLiteral("dlgRxChannels"));
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(BuildTable());
    Splitter->addWidget(BuildPanel());
    // Must follow BuildTable and BuildPanel, since ChannelPage takes the grid and edits made by
    // the one and the title, confirm labels and buttons made by the other.
    BuildChannelPage();
    Splitter->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);
    // Needs channels, so it must come after BuildChannelPage.
    BuildContextMenu();

    // A teach-in telegram loaded into newDevice refreshes the panel, but only in teach-in mode
    // (see LearnedDeviceReceived).
    newDevice.OnTelegram = [this](TCustomSensor&) { LearnedDeviceReceived(); };
    // Starts with Save and Remove disabled and the teach-in-only signal and manufacturer widgets
    // hidden.
    ClearConfigurePanel();
    // The lists are filled first so the picture reflects whatever profile they start on.
    profile->Fill();
    UpdateDeviceTypePicture();
    // The splitter's saved state is applied only after both sides have been added, because it
    // sizes the sections that exist.
    RxPageSettings::Read(*Splitter);
}

// The page's geometry and splitter state are saved as it is destroyed.
TdlgRxChannels::~TdlgRxChannels() { RxPageSettings::Write(*this, *Splitter); }

// The table's selection is the panel's target, and the panel shows the channel again
// when it changes under it.
void TdlgRxChannels::BuildChannelPage() {
    channels = new ChannelPage(
        QStringLiteral("Rx"), grid_RxChannels,
        {pan_RxConfigTitle, Lb_SaveConfirm, iBtn_SaveNew, Lb_RemoveConfirm, iBtn_Remove}, newDevice,
        *edits, this);
    // ChannelPage compares records through this text to decide whether the panel must be shown
    // again.
    channels->Contents = PanelContents;
    channels->ShowFields = [this](const TRxEnOcSensor& record) { ShowFields(record); };
    channels->ClearFields = [this] { ClearChannelFields(); };
}

QWidget* TdlgRxChannels::BuildTable() {
    auto* side = new QWidget(this);
    Model = new RxChannelsModel(this);
    Model->TypeIcon = DeviceTypeIcon;
    Model->SignalIcon = ::SignalIcon;
    // edits is only created further down, but the lambda reads it only when a cell is typed, so
    // the order is harmless.
    Model->CellEdited = [this](int row, int column, const QString& text) {
        return edits->CellEdited(row, column, text);
    };
    grid_RxChannels = new QTableView(side);
    grid_RxChannels->setObjectName(QStringLiteral("grid_RxChannels"));
    grid_RxChannels->setAccessibleName(tr("Rx Channels Overview"));
    grid_RxChannels->setModel(Model);
    // The ID and Type columns are given to the delegate with their titles.
    cellDelegate = new CellButtonDelegate(
        {{RxChannelsModel::colIDNum, tr("ID Number")}, {RxChannelsModel::colDevType, tr("Type")}},
        grid_RxChannels);
    grid_RxChannels->setItemDelegate(cellDelegate);
    // The -1 fills the third column slot, which this page has no column for.
    edits = std::make_unique<ChannelEdits>(
        GatewaySession::Direction::Rx,
        ChannelEdits::Columns{RxChannelsModel::colDescription, RxChannelsModel::colIDNum, -1,
                              RxChannelsModel::colDevType},
        grid_RxChannels, cellDelegate, prompts, Prompts::Place(this, windowTitle()));
    ChannelPage::SetUpTable(grid_RxChannels);
    // Set before SizeColumns, which reads the icon width; the size matches the 23x29 signal
    // pixmaps.
    grid_RxChannels->setIconSize(QSize(23, 29));
    SizeColumns();
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeViewTitle(tr("Rx Channels Overview"), side));
    layout->addWidget(grid_RxChannels);
    return side;
}

// Sized once for their typical contents, so nothing jumps as values come and go;
// the values take what is left.
void TdlgRxChannels::SizeColumns() {
    using namespace TableCells;
    using M = RxChannelsModel;
    KeepRowsOnOneLine(grid_RxChannels);
    // The two picture columns are fitted to the icon width with no sample text.
    const int icon = grid_RxChannels->iconSize().width();
    FitColumn(grid_RxChannels, M::colChannel, QStringLiteral("39"));
    FitColumn(grid_RxChannels, M::colDescription, QStringLiteral("Office, 2nd floor"));
    FitColumn(grid_RxChannels, M::colIDNum, QStringLiteral("FF-FF-FF-FF"));
    FitColumn(grid_RxChannels, M::colDevType, QStringLiteral("A5-02-05"));
    FitColumn(grid_RxChannels, M::colDevTypeImg, QString(), icon);
    FitColumn(grid_RxChannels, M::colTelegramCount, QStringLiteral("65535"));
    FitColumn(grid_RxChannels, M::colDelay, QStringLiteral("65535 s"));
    FitColumn(grid_RxChannels, M::colSignaldBm, QStringLiteral("-100 dBm"));
    FitColumn(grid_RxChannels, M::colSignalImg, QString(), icon);
    FitColumn(grid_RxChannels, M::colErrorCode, QStringLiteral("(5) - Response error"));
    // The value column is left unfitted and takes the remaining width.
    grid_RxChannels->horizontalHeader()->setSectionResizeMode(M::colValue, QHeaderView::Stretch);
}

QWidget* TdlgRxChannels::BuildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ConfigurePanel"));
    pan_RxConfigTitle = MakeViewTitle(tr("Configure Channel"), panel);
    pan_RxConfigTitle->setObjectName(QStringLiteral("pan_RxConfigTitle"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pan_RxConfigTitle);
    layout->addWidget(BuildAssignSection());
    layout->addWidget(BuildRemoveSection());
    layout->addStretch();
    return panel;
}

QWidget* TdlgRxChannels::BuildAssignSection() {
    auto* section = new QGroupBox(tr("Assign Device"), this);
    GpB_GetID = new QGroupBox(QStringLiteral(" 1. Get ID number "), section);
    GpB_GetID->setObjectName(QStringLiteral("GpB_GetID"));
    nxRB_TeachIn = new QRadioButton(tr("Teach-in procedure"), GpB_GetID);
    nxRB_TeachIn->setObjectName(QStringLiteral("nxRB_TeachIn"));
    nxRB_TeachIn->setStatusTip(
        QStringLiteral("Use \"LEARN\" button to get the configuration data"));
    nxRB_TeachIn->setToolTip(nxRB_TeachIn->statusTip());
    // Teach-in stays disabled until ResumeConnected enables it on connect.
    nxRB_TeachIn->setEnabled(false);
    nxRB_Manually = new QRadioButton(tr("Manually"), GpB_GetID);
    nxRB_Manually->setObjectName(QStringLiteral("nxRB_Manually"));
    nxRB_Manually->setStatusTip(tr("Enter configuration data manually"));
    nxRB_Manually->setToolTip(nxRB_Manually->statusTip());
    nxRB_Manually->setChecked(true);
    // Only the button being switched on reacts, so each change of mode calls SetAssignMode once,
    // not once per button.
    connect(nxRB_TeachIn, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetAssignMode(true);
    });
    connect(nxRB_Manually, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetAssignMode(false);
    });

    Pan_LrnData = new QWidget(GpB_GetID);
    Pan_LrnData->setObjectName(QStringLiteral("Pan_LrnData"));
    // Needed for the Window colour set in LearnedDeviceReceived to actually be painted as a flash.
    Pan_LrnData->setAutoFillBackground(true);
    MskEdt_NewID = new QLineEdit(Pan_LrnData);
    MskEdt_NewID->setObjectName(QStringLiteral("MskEdt_NewID"));
    MskEdt_NewID->setAccessibleName(tr("ID"));
    // Four pairs of hex digits forced to upper case, with '_' for blanks; ValidateNewId looks for
    // that '_'.
    MskEdt_NewID->setInputMask(QStringLiteral(">HH-HH-HH-HH;_"));
    MskEdt_NewID->setStatusTip(tr("EnOcean ID of the device"));
    MskEdt_NewID->setToolTip(MskEdt_NewID->statusTip());
    // Key presses in the ID box go through eventFilter first.
    MskEdt_NewID->installEventFilter(this);
    Lb_CapNewSignal =
        Named(new QLabel(tr("Signal: "), Pan_LrnData), QStringLiteral("Lb_CapNewSignal"));
    Lb_NewSignal = Named(new QLabel(Pan_LrnData), QStringLiteral("Lb_NewSignal"), tr("Signal"));
    Img_NewDevSignal =
        Named(new QLabel(Pan_LrnData), QStringLiteral("Img_NewDevSignal"), tr("Signal bars"));
    auto* learned = new QFormLayout(Pan_LrnData);
    learned->addRow(tr("ID: "), MskEdt_NewID);
    auto* signalRow = new QHBoxLayout;
    signalRow->addWidget(Lb_NewSignal);
    signalRow->addWidget(Img_NewDevSignal);
    signalRow->addStretch();
    learned->addRow(Lb_CapNewSignal, signalRow);
    auto* getId = new QVBoxLayout(GpB_GetID);
    getId->addWidget(nxRB_TeachIn);
    getId->addWidget(nxRB_Manually);
    getId->addWidget(Pan_LrnData);

    GpB_SetDeviceType = new QGroupBox(QStringLiteral(" 2. Select device type (EEP) "), section);
    GpB_SetDeviceType->setObjectName(QStringLiteral("GpB_SetDeviceType"));
    Img_NewDevType = Named(new QLabel(GpB_SetDeviceType), QStringLiteral("Img_NewDevType"),
                           tr("Device picture"));
    // Sized to match the 46x58 pixmaps made in UpdateDeviceTypePicture.
    Img_NewDevType->setFixedSize(46, 58);
    iBtn_PictureList = new QPushButton(tr("Use picture list"), GpB_SetDeviceType);
    iBtn_PictureList->setObjectName(QStringLiteral("iBtn_PictureList"));
    iBtn_PictureList->setStatusTip(tr("Displays the list of supported devices"));
    iBtn_PictureList->setToolTip(iBtn_PictureList->statusTip());
    Img_ManufID =
        Named(new QLabel(GpB_SetDeviceType), QStringLiteral("Img_ManufID"), tr("Manufacturer"));
    Img_ManufID->setCursor(Qt::WhatsThisCursor);
    Img_ManufID->setFixedSize(100, 48);
    profile = new ProfileChoice(SupportedProfilesRx(), GpB_SetDeviceType);
    CB_RORG = profile->Rorg();
    CB_FUNC = profile->Func();
    CB_TYPE = profile->Type();
    // Any new choice in the lists updates the device picture.
    connect(profile, &ProfileChoice::Chosen, this, &TdlgRxChannels::UpdateDeviceTypePicture);
    connect(iBtn_PictureList, &QPushButton::clicked, this, &TdlgRxChannels::UsePictureList);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(Img_NewDevType);
    pictures->addWidget(iBtn_PictureList);
    pictures->addStretch();
    pictures->addWidget(Img_ManufID);
    // From here to the end of the block, profile names this local form layout, not the
    // ProfileChoice member used above.
    auto* profile = new QFormLayout;
    profile->addRow(QStringLiteral("RORG: "), CB_RORG);
    profile->addRow(QStringLiteral("FUNC: "), CB_FUNC);
    profile->addRow(QStringLiteral("TYPE: "), CB_TYPE);
    auto* deviceType = new QVBoxLayout(GpB_SetDeviceType);
    deviceType->addLayout(pictures);
    deviceType->addLayout(profile);

    MskEdt_Description = new QLineEdit(section);
    MskEdt_Description->setObjectName(QStringLiteral("MskEdt_Description"));
    MskEdt_Description->setAccessibleName(tr("Description"));
    Lb_SaveConfirm = Named(new QLabel(section), QStringLiteral("Lb_SaveConfirm"));
    iBtn_SaveNew = new QPushButton(tr("Save"), section);
    iBtn_SaveNew->setObjectName(QStringLiteral("iBtn_SaveNew"));
    iBtn_SaveNew->setStatusTip(tr("Saves changes to the selected channel"));
    iBtn_SaveNew->setToolTip(iBtn_SaveNew->statusTip());
    connect(iBtn_SaveNew, &QPushButton::clicked, this, &TdlgRxChannels::Save);
    auto* description = new QFormLayout;
    description->addRow(tr("Description:"), MskEdt_Description);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(Lb_SaveConfirm, 1);
    saveRow->addWidget(iBtn_SaveNew);
    auto* layout = new QVBoxLayout(section);
    layout->addWidget(GpB_GetID);
    layout->addWidget(GpB_SetDeviceType);
    layout->addLayout(description);
    layout->addLayout(saveRow);
    return section;
}

QWidget* TdlgRxChannels::BuildRemoveSection() {
    auto* section = new QGroupBox(tr("Remove Device"), this);
    Lb_RemoveConfirm = Named(new QLabel(section), QStringLiteral("Lb_RemoveConfirm"));
    iBtn_Remove = new QPushButton(tr("Remove"), section);
    iBtn_Remove->setObjectName(QStringLiteral("iBtn_Remove"));
    iBtn_Remove->setStatusTip(tr("Clears the selected channel"));
    iBtn_Remove->setToolTip(iBtn_Remove->statusTip());
    // Removal is left entirely to ChannelPage, which acts on the selected channel.
    connect(iBtn_Remove, &QPushButton::clicked, this, [this] { channels->RemoveSelected(); });
    auto* layout = new QHBoxLayout(section);
    layout->addWidget(Lb_RemoveConfirm, 1);
    layout->addWidget(iBtn_Remove);
    return section;
}

// gateway is dereferenced, so it must not be null; edits and channels are bound before any row
// updates arrive.
void TdlgRxChannels::Bind(GatewaySession* gateway, TdlgPicturelist* pictures) {
    edits->Bind(gateway);
    rxList = &gateway->RxChannels();
    channels->Bind(gateway, rxList);
    pictureList = pictures;
}

int TdlgRxChannels::SelectedIndex() const { return channels->SelectedIndex(); }

void TdlgRxChannels::ClearConfigurePanel() {
    MskEdt_NewID->clear();
    MskEdt_Description->clear();
    Lb_NewSignal->clear();
    Lb_SaveConfirm->clear();
    Lb_RemoveConfirm->clear();
    iBtn_SaveNew->setEnabled(false);
    iBtn_Remove->setEnabled(false);
    Lb_CapNewSignal->hide();
    Lb_NewSignal->hide();
    Img_NewDevSignal->hide();
    Img_ManufID->hide();
}

// Without a picture of its own, a TYPE shows its RORG's.
void TdlgRxChannels::UpdateDeviceTypePicture() {
    // A negative index means no picture, and the label is emptied.
    const int ico = profile->PictureIndex(true);
    Img_NewDevType->setPixmap(ico >= 0 ? DeviceTypeIcon(ico).pixmap(46, 58) : QPixmap());
}

// A load, a paste, a typed cell, a remove or the first full read freed the selected
// channel: it has no description, and an ID typed by hand went with it.
void TdlgRxChannels::ClearChannelFields() {
    MskEdt_Description->clear();
    // In teach-in mode the ID belongs to the learned device, so it is kept.
    if (!nxRB_TeachIn->isChecked()) MskEdt_NewID->clear();
}

void TdlgRxChannels::ShowFields(const TRxEnOcSensor& record) {
    MskEdt_Description->setText(record.Description);
    // In teach-in mode the ID and profile come from the learned device; only the description
    // follows the selected record.
    if (nxRB_TeachIn->isChecked()) return;
    MskEdt_NewID->setText(record.IDNumber);
    SelectProfile(record.GetRorg(), record.GetFunc(), record.GetType());
}

void TdlgRxChannels::SelectProfile(quint8 rorg, quint8 func, quint8 type) {
    profile->Select(rorg, func, type);
    UpdateDeviceTypePicture();
}

void TdlgRxChannels::SetAssignMode(bool teachIn) {
    // A read-only ID box makes eventFilter beep at every key except Tab.
    MskEdt_NewID->setReadOnly(teachIn);
    for (QWidget* item :
         {static_cast<QWidget*>(Lb_CapNewSignal), static_cast<QWidget*>(Lb_NewSignal),
          static_cast<QWidget*>(Img_NewDevSignal), static_cast<QWidget*>(Img_ManufID)}) {
        item->setVisible(teachIn);
    }
    if (teachIn) {
        // RORG is locked; ShowLearnedDevice decides whether FUNC and TYPE may be chosen.
        CB_RORG->setEnabled(false);
        ShowLearnedDevice();
        return;
    }
    // Manual mode reopens every list and shows the selected record again, so the boxes hold its
    // values rather than the learned device's.
    Img_ManufID->setToolTip(QString());
    CB_RORG->setEnabled(true);
    CB_FUNC->setEnabled(true);
    CB_TYPE->setEnabled(true);
    MskEdt_NewID->setFocus();
    if (SelectedIndex() >= 0) channels->Show(channels->Record(SelectedIndex()));
}

void TdlgRxChannels::ShowLearnedDevice() {
    // Nothing learned yet: the ID is emptied and all three lists are open with no choice.
    if (newDevice.Free) {
        MskEdt_NewID->clear();
        for (QComboBox* list : {CB_RORG, CB_FUNC, CB_TYPE}) {
            list->setEnabled(true);
            list->setCurrentIndex(-1);
        }
        return;
    }
    MskEdt_NewID->setText(newDevice.IDNumber);
    const quint8 rorg = newDevice.GetRorg();
    // Counts as not sent only when both parts are 0x0F; for example FUNC 02 with TYPE 0F counts as
    // sent.
    const bool profileSent =
        !(newDevice.GetFunc() == NotSuppliedByte && newDevice.GetType() == NotSuppliedByte);
    if (profileSent || rorg == RorgOneByte) {
        SelectProfile(rorg, newDevice.GetFunc(), newDevice.GetType());
    } else {
        profile->SelectRorg(rorg);
        UpdateDeviceTypePicture();
    }
    CB_RORG->setEnabled(false);
    // Open only when the device sent no profile and its RORG is not RorgOneByte.
    CB_FUNC->setEnabled(!profileSent && rorg != RorgOneByte);
    CB_TYPE->setEnabled(!profileSent && rorg != RorgOneByte);
    ShowManufacturer();
    Img_NewDevSignal->setPixmap(SignalIcon(newDevice.SignalBars).pixmap(23, 29));
    Lb_NewSignal->setText(tr("%1 dBm").arg(newDevice.Signal_dBm));
    // Each newly learned device starts with an empty description.
    MskEdt_Description->clear();
    if (rorg == RorgOneByte) {
        // A contact reports no profile at teach-in; its only one is offered at once.
        newDevice.SetDeviceType(QStringLiteral("D5-00-01"));
        SelectProfile(RorgOneByte, 0x00, 0x01);
    }
    // Without skipUnsent the filter follows what the lists have chosen so far.
    if (pictureList) pictureList->SetEEPFilter(PictureFilterText(false));
}

void TdlgRxChannels::ShowManufacturer() {
    const int logo = newDevice.ManufacturerImageIndex();
    Img_ManufID->setPixmap(logo >= 0 ? ManufacturerLogo(logo) : QPixmap());
    // Three upper-case hex digits with zero padding: an ID of 0x2B is shown as "02B".
    const QString id =
        QStringLiteral("%1").arg(newDevice.ManufacturerID, 3, 16, QLatin1Char('0')).toUpper();
    const QString maker = newDevice.ManufacturerID == 9999
                              ? QStringLiteral("N/A")
                              : QStringLiteral("%1 (0x%2)").arg(newDevice.ManufacturerName, id);
    Img_ManufID->setToolTip(tr("Manufacturer: ") + maker);
    if (pictureList) pictureList->SetManufacturerFilter(newDevice.ManufacturerID);
}

// "A5", "A5-02" or "A5-02-05", as far as the lists have a choice; with skipUnsent
// the parts the device did not send (0F) are left out.
QString TdlgRxChannels::PictureFilterText(bool skipUnsent) const {
    // For "A5-02-05": left(2) is "A5", mid(2,3) is "-02" and mid(5,3) is "-05". With skipUnsent,
    // "A5-0F-0F" gives "A5". Without it, and with no TYPE chosen, the result is "A5-02".
    const QString eep = newDevice.DeviceType;
    // No RORG chosen gives an empty filter.
    if (CB_RORG->currentIndex() < 0) return QString();
    QString filter = eep.left(2);
    const bool func =
        skipUnsent ? eep.mid(2, 3) != QLatin1String("-0F") : CB_FUNC->currentIndex() >= 0;
    if (func) filter += eep.mid(2, 3);
    const bool type =
        skipUnsent ? eep.mid(5, 3) != QLatin1String("-0F") : CB_TYPE->currentIndex() >= 0;
    // TYPE is only added after FUNC, so a filter never skips a part.
    if (func && type) filter += eep.mid(5, 3);
    return filter;
}

void TdlgRxChannels::LearnedDeviceReceived() {
    // Telegrams that arrive in manual mode leave the panel alone.
    if (!nxRB_TeachIn->isChecked()) return;
    ShowLearnedDevice();
    // A free record is shown but not flashed.
    if (newDevice.Free) return;
    QPalette flash = Pan_LrnData->palette();
    flash.setColor(QPalette::Window, FlashColour);
    Pan_LrnData->setPalette(flash);
    // Using the panel as context drops the timer if the panel is destroyed; the flash ends by
    // taking the parent's palette again.
    QTimer::singleShot(FlashTime, Pan_LrnData,
                       [this] { Pan_LrnData->setPalette(Pan_LrnData->parentWidget()->palette()); });
}

void TdlgRxChannels::UpdateLearnedDevice(std::span<const quint16> serviceBlock) {
    RegisterCodec::LoadBlockAndNotify(newDevice, RegisterCodec::Block::TeachIn, serviceBlock);
}

void TdlgRxChannels::UsePictureList() {
    if (!pictureList) return;
    // In teach-in mode the filter leaves out the parts the device did not send; in manual mode no
    // filter is set here.
    if (nxRB_TeachIn->isChecked()) pictureList->SetEEPFilter(PictureFilterText(true));
    // A cancelled dialog changes nothing.
    if (!pictureList->Execute()) return;
    SelectProfile(pictureList->SelectedRorg, pictureList->SelectedFunc, pictureList->SelectedType);
    MskEdt_Description->setFocus();
}

void TdlgRxChannels::ResetForConnect() {
    // Unlike ResumeConnected, every record and the learned device are reset and the learned fields
    // emptied.
    rxList->ResetAll();
    newDevice.Reset();
    MskEdt_NewID->clear();
    Lb_NewSignal->clear();
    Img_NewDevSignal->clear();
    Img_ManufID->clear();
    Img_ManufID->setToolTip(QString());
    MskEdt_Description->clear();
    ResumeConnected();
}

// Connected again after a lost line: the records stay, and the first full read
// brings them up to date.
void TdlgRxChannels::ResumeConnected() {
    // Checking teach-in fires toggled and so SetAssignMode(true) if it was not already checked.
    nxRB_TeachIn->setEnabled(true);
    nxRB_TeachIn->setChecked(true);
    channels->ShowLinkState();
}

void TdlgRxChannels::ResetForDisconnect() {
    // Checking Manually switches the panel back to manual mode through its toggled handler.
    rxList->EnableAllNotify();
    nxRB_TeachIn->setEnabled(false);
    nxRB_Manually->setChecked(true);
    channels->ShowLinkState();
}

void TdlgRxChannels::UpdateChannelRow(const TCustomSensor& record) {
    // Records that are not Rx records are ignored.
    const auto* rx = dynamic_cast<const TRxEnOcSensor*>(&record);
    if (!rx) return;
    // The row is repainted first; then ChannelPage shows the panel again if the selected record
    // changed.
    Model->UpdateRow(*rx, channels->LinkOpen());
    channels->ShowAgainIfChanged(*rx);
}

// Keys of the ID box: hexadecimal digits, Backspace, copy and paste; anything else beeps.
bool TdlgRxChannels::eventFilter(QObject* watched, QEvent* event) {
    if (watched != MskEdt_NewID || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning false lets Tab move the focus.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;  // focus moves on
    // Read-only means teach-in mode: every other key beeps and is swallowed.
    if (MskEdt_NewID->isReadOnly()) {
        QApplication::beep();
        return true;
    }
    const QString text = key->text();
    // Only single hex characters pass; the mask turns them to upper case.
    const bool hex = text.size() == 1 && QStringLiteral("0123456789abcdefABCDEF").contains(text[0]);
    // Delete is not among these keys, so it beeps.
    const bool editing = key->key() == Qt::Key_Backspace || key->matches(QKeySequence::Copy) ||
                         key->matches(QKeySequence::Paste) || key->key() == Qt::Key_Left ||
                         key->key() == Qt::Key_Right || key->key() == Qt::Key_Home ||
                         key->key() == Qt::Key_End;
    if (hex || editing) return false;
    QApplication::beep();
    return true;
}

void TdlgRxChannels::Save() {
    const int n = SelectedIndex();
    // Nothing is saved without a selected channel and a complete, valid ID.
    if (n < 0 || !ValidateNewId()) return;
    try {
        newDevice.SetIDNumber(MskEdt_NewID->text());
    } catch (const EConvertError& e) {
        ShowMessage(QString::fromUtf8(e.what()));
        return;
    }
    try {
        // Any std::exception from writing the profile is reported as no EEP selected, and nothing
        // is saved.
        profile->WriteTo(newDevice);
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("   EEP is not selected.   "));
        return;
    }
    newDevice.Description = MskEdt_Description->text();
    const bool teachIn = nxRB_TeachIn->isChecked();
    // A device entered by hand gets zero signal and is marked as assigned; a taught-in device
    // keeps its learned values.
    if (!teachIn) {
        newDevice.SetSignal(0);
        newDevice.Free = false;
    }
    edits->SaveDevice(n, newDevice, teachIn);
}

bool TdlgRxChannels::ValidateNewId() {
    // displayText shows '_' for each blank: "01-2_-__-__" selects the blank at index 4.
    const QString shown = MskEdt_NewID->displayText();
    const qsizetype missing = shown.indexOf(u'_');
    if (missing >= 0) {
        MskEdt_NewID->setFocus();
        MskEdt_NewID->setSelection(static_cast<int>(missing), 1);
        ShowMessage(QStringLiteral("   Missing character.   "));
        return false;
    }
    // A fully typed ID is still rejected when it equals EmptyTxId.
    if (shown == QLatin1String(StringsFormatting::EmptyTxId)) {
        ShowMessage(QStringLiteral("   Invalid ID number.   "));
        MskEdt_NewID->setFocus();
        return false;
    }
    return true;
}

void TdlgRxChannels::BuildContextMenu() {
    // The action lives in ChannelPage's context menu, alongside its channel commands.
    MenuPlotValues = new QAction(tr("Plot values..."), channels->Menu());
    MenuPlotValues->setObjectName(QStringLiteral("MenuPlotValues"));
    MenuPlotValues->setStatusTip(tr("Plots the channel's values over time in a window of its own"));
    channels->AddChannelCommand(MenuPlotValues);
    connect(MenuPlotValues, &QAction::triggered, this, [this] {
        // Emits only when the selected channel is assigned.
        if (channels->AssignedSelected()) emit PlotValuesRequested(SelectedIndex());
    });
}

void TdlgRxChannels::AttachFiles(ConfigurationFiles* files) {
    // Files dropped or loaded on this page are Rx configurations, and the description column is
    // passed with them.
    channels->AttachFiles(files, ConfigurationFile::Kind::Rx, RxChannelsModel::colDescription);
}

// The page's boxes carry the page's own title.
void TdlgRxChannels::ShowMessage(const QString& message) {
    // Errors go through the shared Prompts, tagged with this page and its title.
    prompts.Error({this, windowTitle()}, message);
}
