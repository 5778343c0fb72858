#include "app/tx/tx_channels_view.h"

#include "app/channel_panel_target.h"
#include "app/choice_lists.h"
#include "app/config/channel_file_commands.h"
#include "app/message_box.h"
#include "app/picture_lists.h"
#include "app/table_cells.h"
#include "app/tx/tx_channel_edits.h"
#include "app/tx/tx_send_cells.h"
#include "app/view_title.h"
#include "channels/panel_messages.h"
#include "channels/sensor_list.h"
#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "channels/tx_channel_checks.h"
#include "files/telegram_log_row.h"
#include "gateway/gateway_session.h"
#include "gateway/register_map.h"
#include "gateway/send_options.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr auto SentFlashTime = 100ms;
const QString ChipIdMask = QStringLiteral(">HH-HH-HH-HH;_");
const QString BaseIdMask = QStringLiteral(">FF-FF-FF-HH;_");
const QString FirstBaseId = QStringLiteral("FF-FF-FF-01");
const QString Broadcast = QStringLiteral("FF-FF-FF-FF");
constexpr int FirstRorgWithoutFuncAndType = 4;  // D1 (MSC) and D4 (UTE), the last two

QLabel* Named(QLabel* label, const QString& name, const QString& description = {}) {
    label->setObjectName(name);
    if (!description.isEmpty()) label->setAccessibleDescription(description);
    return label;
}

QComboBox* ProfileList(const QString& name, const QString& accessible, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessible);
    list->setMaxVisibleItems(24);
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    return list;
}

QLineEdit* IdBox(const QString& name, const QString& accessible, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    return box;
}

void Hint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

}  // namespace

TdlgTxChannels::TdlgTxChannels(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dlgTxChannels"));
    ShowMessage = [this](const QString& message) {
        MessageBox::Tell(this, QMessageBox::Critical, window()->windowTitle(), message);
    };
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(BuildTable());
    Splitter->addWidget(BuildPanel());
    target = std::make_unique<ChannelPanelTarget>(pan_RxConfigTitle, Lb_SaveConfirm, iBtn_SaveNew,
                                                  Lb_RemoveConfirm, iBtn_Remove, grid_TxChannels);
    Splitter->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);
    PopupMenu1 = new ChannelContextMenu(QStringLiteral("Tx"), grid_TxChannels, this);
    connect(PopupMenu1->Remove, &QAction::triggered, this, [this] {
        if (selectedIndex < 0 || Record(selectedIndex).Free) return;
        Remove();
    });

    ClearConfigurePanel();
    FillRorgs();
    BuildSendOptions();
}

TdlgTxChannels::~TdlgTxChannels() = default;

QWidget* TdlgTxChannels::BuildTable() {
    auto* side = new QWidget(this);
    Model = new TxChannelsModel(this);
    Model->TypeIcon = DeviceTypeIcon;
    Model->SendIcon = [](int picture) { return QIcon(TxSendButton(picture)); };
    Model->CellEdited = [this](int row, int column, const QString& text) {
        return edits->CellEdited(row, column, text);
    };
    grid_TxChannels = new QTableView(side);
    grid_TxChannels->setTabKeyNavigation(false);  // Tab leaves the table
    grid_TxChannels->setObjectName(QStringLiteral("grid_TxChannels"));
    grid_TxChannels->setAccessibleName(tr("Tx Channels"));
    grid_TxChannels->setModel(Model);
    cellDelegate = new CellButtonDelegate({{TxChannelsModel::colIDNum, tr("ID Number")},
                                           {TxChannelsModel::colDestID, tr("Destination ID")},
                                           {TxChannelsModel::colDevType, tr("Type")}},
                                          grid_TxChannels);
    grid_TxChannels->setItemDelegate(cellDelegate);
    edits = std::make_unique<TxChannelEdits>(grid_TxChannels, cellDelegate, Model);
    edits->Tell = [this](const QString& message) { ShowMessage(message); };
    grid_TxChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_TxChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_TxChannels->setEditTriggers(QAbstractItemView::DoubleClicked |
                                     QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    grid_TxChannels->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_TxChannels->setIconSize(TxSendButtonSize);
    grid_TxChannels->verticalHeader()->hide();
    grid_TxChannels->verticalHeader()->setDefaultSectionSize(33);
    grid_TxChannels->viewport()->installEventFilter(this);
    grid_TxChannels->installEventFilter(this);
    SizeColumns();
    // The selection names the target, however it changed.
    connect(grid_TxChannels->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TdlgTxChannels::SelectionChanged);
    connect(grid_TxChannels, &QWidget::customContextMenuRequested, this,
            &TdlgTxChannels::ContextMenuRequested);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeViewTitle(tr("Tx Channels"), side));
    layout->addWidget(grid_TxChannels);
    return side;
}

// Sized once for their typical contents; the values take what is left.
void TdlgTxChannels::SizeColumns() {
    using namespace TableCells;
    using M = TxChannelsModel;
    KeepRowsOnOneLine(grid_TxChannels);
    FitColumn(grid_TxChannels, M::colChannel, QStringLiteral("39"));
    FitColumn(grid_TxChannels, M::colDescription, QStringLiteral("Office, 2nd floor"));
    FitColumn(grid_TxChannels, M::colIDNum, QStringLiteral("FF-FF-FF-FF"));
    FitColumn(grid_TxChannels, M::colDestID, QStringLiteral("FF-FF-FF-FF"));
    FitColumn(grid_TxChannels, M::colDevType, QStringLiteral("A5-02-05"));
    FitColumn(grid_TxChannels, M::colDevTypeImg, QString(), DeviceTypeIconSize.width());
    FitColumn(grid_TxChannels, M::colLRN, QStringLiteral("LRN"), 16);
    FitColumn(grid_TxChannels, M::colSENDSelection, QStringLiteral("1 - Send immediately"));
    FitColumn(grid_TxChannels, M::colSEND, QString(), TxSendButtonSize.width());
    grid_TxChannels->horizontalHeader()->setSectionResizeMode(M::colValue, QHeaderView::Stretch);
}

void TdlgTxChannels::BuildSendOptions() {
    sendCells = new TxSendCells(grid_TxChannels, Model);
    sendCells->Tell = [this](const QString& message) { ShowMessage(message); };
    CB_SendOptions = sendCells->Options();
}

void TdlgTxChannels::CellClicked(int row, int column) { sendCells->Clicked(row, column); }

void TdlgTxChannels::SendOptionChosen(int position) { sendCells->OptionChosen(position); }

int TdlgTxChannels::SendOptionRow() const { return sendCells->OptionRow(); }

QWidget* TdlgTxChannels::BuildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ConfigurePanel"));
    pan_RxConfigTitle = MakeViewTitle(tr("Configure Channel"), panel);
    pan_RxConfigTitle->setObjectName(QStringLiteral("pan_RxConfigTitle"));

    auto* assign = new QGroupBox(tr("Assign Telegram"), panel);
    MskEdt_Description = new QLineEdit(assign);
    MskEdt_Description->setObjectName(QStringLiteral("MskEdt_Description"));
    MskEdt_Description->setAccessibleName(tr("Description"));
    Lb_SaveConfirm = Named(new QLabel(assign), QStringLiteral("Lb_SaveConfirm"));
    iBtn_SaveNew = new QPushButton(tr("Save"), assign);
    iBtn_SaveNew->setObjectName(QStringLiteral("iBtn_SaveNew"));
    Hint(iBtn_SaveNew, tr("Saves changes to the selected channel"));
    connect(iBtn_SaveNew, &QPushButton::clicked, this, &TdlgTxChannels::Save);
    auto* description = new QFormLayout;
    description->addRow(tr("Description:"), MskEdt_Description);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(Lb_SaveConfirm, 1);
    saveRow->addWidget(iBtn_SaveNew);
    auto* assignLayout = new QVBoxLayout(assign);
    assignLayout->addWidget(BuildIdSection(assign));
    assignLayout->addWidget(BuildTypeSection(assign));
    assignLayout->addWidget(BuildValuesSection(assign));
    assignLayout->addLayout(description);
    assignLayout->addLayout(saveRow);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pan_RxConfigTitle);
    layout->addWidget(assign);
    layout->addWidget(BuildRemoveSection());
    layout->addStretch();
    return panel;
}

QWidget* TdlgTxChannels::BuildIdSection(QWidget* parent) {
    GpB_GetID = new QGroupBox(QStringLiteral(" 1. ID numbers "), parent);
    GpB_GetID->setObjectName(QStringLiteral("GpB_GetID"));
    MskEdt_NewID = IdBox(QStringLiteral("MskEdt_NewID"), tr("Sender ID"), GpB_GetID);
    MskEdt_NewID->installEventFilter(this);
    nxRB_TeachIn = new QRadioButton(tr("Use Chip ID"), GpB_GetID);
    nxRB_TeachIn->setObjectName(QStringLiteral("nxRB_TeachIn"));
    Hint(nxRB_TeachIn, tr("EnOcean ID of the gateway will be used as Sender ID"));
    nxRB_Manually = new QRadioButton(tr("Use Base ID"), GpB_GetID);
    nxRB_Manually->setObjectName(QStringLiteral("nxRB_Manually"));
    Hint(nxRB_Manually, tr("One of 40 Base IDs can used as Sender ID"));
    nxRB_Manually->setChecked(true);
    connect(nxRB_TeachIn, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetSenderIdMode(true);
    });
    connect(nxRB_Manually, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetSenderIdMode(false);
    });
    MskEdt_DestID = IdBox(QStringLiteral("MskEdt_DestID"), tr("Destination ID"), GpB_GetID);
    MskEdt_DestID->installEventFilter(this);
    auto* modes = new QHBoxLayout;
    modes->addWidget(nxRB_TeachIn);
    modes->addWidget(nxRB_Manually);
    modes->addStretch();
    auto* form = new QFormLayout(GpB_GetID);
    form->addRow(modes);
    form->addRow(tr("Sender ID:"), MskEdt_NewID);
    form->addRow(tr("Destination ID: "), MskEdt_DestID);
    return GpB_GetID;
}

QWidget* TdlgTxChannels::BuildTypeSection(QWidget* parent) {
    GpB_SetDeviceType = new QGroupBox(QStringLiteral(" 2. Select telegram type "), parent);
    GpB_SetDeviceType->setObjectName(QStringLiteral("GpB_SetDeviceType"));
    Img_NewDevType = Named(new QLabel(GpB_SetDeviceType), QStringLiteral("Img_NewDevType"),
                           tr("Device picture"));
    Img_NewDevType->setFixedSize(DeviceTypeIconSize * 2);
    CB_RORG = ProfileList(QStringLiteral("CB_RORG"), QStringLiteral("RORG"), GpB_SetDeviceType);
    CB_FUNC = ProfileList(QStringLiteral("CB_FUNC"), QStringLiteral("FUNC"), GpB_SetDeviceType);
    CB_TYPE = ProfileList(QStringLiteral("CB_TYPE"), QStringLiteral("TYPE"), GpB_SetDeviceType);
    connect(CB_RORG, &QComboBox::currentIndexChanged, this, &TdlgTxChannels::RorgChosen);
    connect(CB_FUNC, &QComboBox::currentIndexChanged, this, &TdlgTxChannels::FuncChosen);
    connect(CB_TYPE, &QComboBox::currentIndexChanged, this, &TdlgTxChannels::TypeChosen);
    Label3 =
        Named(new QLabel(QStringLiteral("FUNC: "), GpB_SetDeviceType), QStringLiteral("Label3"));
    Label4 =
        Named(new QLabel(QStringLiteral("TYPE: "), GpB_SetDeviceType), QStringLiteral("Label4"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("RORG: "), CB_RORG);
    form->addRow(Label3, CB_FUNC);
    form->addRow(Label4, CB_TYPE);
    auto* layout = new QHBoxLayout(GpB_SetDeviceType);
    layout->addWidget(Img_NewDevType, 0, Qt::AlignTop);
    layout->addLayout(form, 1);
    return GpB_SetDeviceType;
}

QWidget* TdlgTxChannels::BuildValuesSection(QWidget* parent) {
    GroupBox1 = new QGroupBox(QStringLiteral(" 3. Values "), parent);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Hint(GroupBox1, tr("Enter values as decimal numbers"));
    auto* grid = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        auto* box = new QLineEdit(GroupBox1);
        box->setObjectName(QStringLiteral("MskEdt_V%1").arg(i + 1));
        box->setAccessibleName(tr("Value %1").arg(i + 1));
        box->setMaxLength(5);
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, &TdlgTxChannels::ValuesChanged);
        MskEdt_V[static_cast<size_t>(i)] = box;
        auto* caption = new QLabel(tr("Value %1:").arg(i + 1), GroupBox1);
        caption->setBuddy(box);
        grid->addWidget(caption, i % 4, (i / 4) * 2);
        grid->addWidget(box, i % 4, (i / 4) * 2 + 1);
    }
    grid->setColumnStretch(4, 1);
    Lb_ValuesInterpretation =
        Named(new QLabel(GroupBox1), QStringLiteral("Lb_ValuesInterpretation"),
              tr("Values as interpreted"));
    Lb_ValuesInterpretation->setWordWrap(true);
    auto* layout = new QVBoxLayout(GroupBox1);
    layout->addLayout(grid);
    layout->addWidget(Lb_ValuesInterpretation);
    return GroupBox1;
}

QWidget* TdlgTxChannels::BuildRemoveSection() {
    auto* section = new QGroupBox(tr("Remove Telegram"), this);
    Lb_RemoveConfirm = Named(new QLabel(section), QStringLiteral("Lb_RemoveConfirm"));
    iBtn_Remove = new QPushButton(tr("Remove"), section);
    iBtn_Remove->setObjectName(QStringLiteral("iBtn_Remove"));
    Hint(iBtn_Remove, tr("Clears the selected channel"));
    connect(iBtn_Remove, &QPushButton::clicked, this, &TdlgTxChannels::Remove);
    auto* layout = new QHBoxLayout(section);
    layout->addWidget(Lb_RemoveConfirm, 1);
    layout->addWidget(iBtn_Remove);
    return section;
}

void TdlgTxChannels::Bind(GatewaySession* gateway) {
    session = gateway;
    edits->Bind(gateway);
    sendCells->Bind(gateway);
    komunikator = &gateway->Link();
    txList = &gateway->TxChannels();
}

bool TdlgTxChannels::LinkOpen() const { return komunikator && komunikator->Active(); }

TTxEnOcSensor& TdlgTxChannels::Record(int index) const {
    return *txList->Get<TTxEnOcSensor>(index);
}

void TdlgTxChannels::ClearConfigurePanel() {
    ClearChannelFields();
    Lb_SaveConfirm->clear();
    Lb_RemoveConfirm->clear();
    iBtn_SaveNew->setEnabled(false);
    iBtn_Remove->setEnabled(false);
}

// The boxes that describe a channel, as for a channel never defined.
void TdlgTxChannels::ClearChannelFields() {
    chipText = QString::fromLatin1(StringsFormatting::EmptyTxId);
    baseText = FirstBaseId;
    MskEdt_NewID->setInputMask(nxRB_TeachIn->isChecked() ? ChipIdMask : BaseIdMask);
    MskEdt_NewID->setText(nxRB_TeachIn->isChecked() ? chipText : baseText);
    MskEdt_DestID->setInputMask(ChipIdMask);
    MskEdt_DestID->setText(Broadcast);
    for (QLineEdit* box : MskEdt_V)
        box->setText(QStringLiteral("0"));
    Lb_ValuesInterpretation->clear();
    MskEdt_Description->clear();
}

// ---------------------------------------------------------------- profile choice

void TdlgTxChannels::FillRorgs() {
    QStringList entries;
    SupportedProfilesTx().ListRorgs(entries);
    ChoiceLists::Fill(CB_RORG, entries);
    FillFuncsAndTypes();
    ShowFuncTypeCaptions();
    UpdateDeviceTypePicture();
}

// The FUNCs of the chosen RORG and the TYPEs of its first FUNC, each list on its first.
void TdlgTxChannels::FillFuncsAndTypes() {
    QStringList entries;
    SupportedProfilesTx().ListFuncs(CB_RORG->currentIndex(), entries);
    ChoiceLists::Fill(CB_FUNC, entries);
    entries.clear();
    SupportedProfilesTx().ListTypes(CB_FUNC->currentIndex(), entries);
    ChoiceLists::Fill(CB_TYPE, entries);
}

void TdlgTxChannels::RorgChosen() {
    FillFuncsAndTypes();
    ShowFuncTypeCaptions();
    UpdateDeviceTypePicture();
    UpdateValuesInterpretation();
}

void TdlgTxChannels::FuncChosen() {
    QStringList entries;
    SupportedProfilesTx().ListFuncs(CB_RORG->currentIndex(), entries);  // the RORG it belongs to
    entries.clear();
    SupportedProfilesTx().ListTypes(CB_FUNC->currentIndex(), entries);
    ChoiceLists::Fill(CB_TYPE, entries);
    UpdateDeviceTypePicture();
    UpdateValuesInterpretation();
}

void TdlgTxChannels::TypeChosen() {
    UpdateDeviceTypePicture();
    UpdateValuesInterpretation();
}

// MSC and UTE telegrams have no FUNC and TYPE worth the name: their captions go.
void TdlgTxChannels::ShowFuncTypeCaptions() {
    const bool shown = CB_RORG->currentIndex() < FirstRorgWithoutFuncAndType;
    Label3->setVisible(shown);
    Label4->setVisible(shown);
}

void TdlgTxChannels::UpdateDeviceTypePicture() {
    for (QComboBox* list : {CB_RORG, CB_FUNC, CB_TYPE})
        ChoiceLists::ShowWholeChoice(list);
    const int ico = SupportedProfilesTx().TypeIco(CB_RORG->currentIndex(), CB_FUNC->currentIndex(),
                                                  CB_TYPE->currentIndex());
    Img_NewDevType->setPixmap(ico >= 0 ? DeviceTypeIcon(ico).pixmap(Img_NewDevType->size())
                                       : QPixmap());
}

// Positions of the codes; a code the catalogue does not list leaves its list empty.
void TdlgTxChannels::SelectProfile(quint8 rorg, quint8 func, quint8 type) {
    TSupportedProfiles& catalogue = SupportedProfilesTx();
    const QSignalBlocker quietRorg(CB_RORG), quietFunc(CB_FUNC), quietType(CB_TYPE);
    CB_RORG->setCurrentIndex(catalogue.RorgIndex(rorg));
    FillFuncsAndTypes();
    CB_FUNC->setCurrentIndex(catalogue.FuncIndex(rorg, func));
    QStringList entries;
    catalogue.ListTypes(CB_FUNC->currentIndex(), entries);
    ChoiceLists::Fill(CB_TYPE, entries);
    CB_TYPE->setCurrentIndex(catalogue.TypeIndex(rorg, func, type));
    ShowFuncTypeCaptions();
    UpdateDeviceTypePicture();
}

// ---------------------------------------------------------------- values

// Each box in turn: an empty one ends the check; an invalid one is reported and
// takes the focus. With `store`, valid values go into the scratch record.
bool TdlgTxChannels::ValuesValid(bool emptyIsInvalid, bool store) {
    for (int i = 0; i < 7; ++i) {
        QLineEdit* box = MskEdt_V[static_cast<size_t>(i)];
        if (box->text().isEmpty() && !emptyIsInvalid) return false;
        const auto value = TxChannelChecks::TxValue(box->text());
        if (!value) {
            ShowMessage(QString::fromLatin1(PanelMessages::InvalidNumber));
            box->setFocus();
            return false;
        }
        if (store) scratch.SetTxValue(i, *value);
    }
    return true;
}

void TdlgTxChannels::ValuesChanged() {
    if (ValuesValid(false, true)) UpdateValuesInterpretation();
}

// The values as the chosen profile reads them. Without a complete profile there is
// nothing to read them by, and the label stays empty.
void TdlgTxChannels::UpdateValuesInterpretation() {
    if (!ValuesValid(true, true)) return;
    const TSupportedProfiles& catalogue = SupportedProfilesTx();
    const int r = CB_RORG->currentIndex();
    const int f = CB_FUNC->currentIndex();
    const int t = CB_TYPE->currentIndex();
    if (r < 0 || f < 0 || t < 0) {
        Lb_ValuesInterpretation->clear();
        return;
    }
    scratch.SetRorg(static_cast<quint8>(catalogue.RorgNumber(r)));
    scratch.SetFunc(static_cast<quint8>(catalogue.FuncNumber(r, f)));
    scratch.SetType(static_cast<quint8>(catalogue.TypeNumber(r, f, t)));
    Lb_ValuesInterpretation->setText(StringsFormatting::JoinFilled(scratch.ValueTexts));
}

// ---------------------------------------------------------------- sender ID

void TdlgTxChannels::SetSenderIdMode(bool chip) {
    if (chip) {
        baseText = MskEdt_NewID->text();
        MskEdt_NewID->setInputMask(ChipIdMask);
        MskEdt_NewID->setText(chipText);
    } else {
        chipText = MskEdt_NewID->text();
        MskEdt_NewID->setInputMask(BaseIdMask);
        MskEdt_NewID->setText(baseText);
        MskEdt_NewID->setFocus();
    }
    MskEdt_NewID->setReadOnly(chip);
    ShowSenderHint();
}

// In chip-ID mode the box's tooltip shows the gateway's own ID; the box itself
// holds 00-00-00-00, which tells the gateway to send with that ID.
void TdlgTxChannels::ShowSenderHint() {
    const bool shown = nxRB_TeachIn->isChecked() && !chipId.isEmpty();
    MskEdt_NewID->setToolTip(shown ? tr("Chip ID: ") + chipId : QString());
    MskEdt_NewID->setStatusTip(QString());
}

void TdlgTxChannels::UpdateChipId(std::span<const quint16> block) {
    chipId = TransceiverIdText(block);
    ShowSenderHint();
}

// ---------------------------------------------------------------- rows and selection

void TdlgTxChannels::UpdateChannelRow(TCustomSensor& record) {
    auto* tx = dynamic_cast<TTxEnOcSensor*>(&record);
    if (!tx) return;
    Model->UpdateRow(*tx);
    if (!tx->Free && tx->TakeSentFlag()) FlashSent(tx->Index);
    ShowSelectedAgainIfChanged(*tx);
}

// The gateway reported the telegram sent: the button lights up for a moment.
void TdlgTxChannels::FlashSent(int row) {
    Model->SetSendPicture(row, TxChannelsModel::SendSent);
    QTimer::singleShot(SentFlashTime, this,
                       [this, row] { Model->SetSendPicture(row, TxChannelsModel::SendButton); });
}

void TdlgTxChannels::ResetForConnect() {
    txList->ResetAll();
    chipId.clear();
    ShowSenderHint();
    ResumeConnected();
}

// Connected again after a lost line: the records stay, and the first full read
// brings them up to date.
void TdlgTxChannels::ResumeConnected() { nxRB_TeachIn->setEnabled(true); }

void TdlgTxChannels::ResetForDisconnect() {
    txList->EnableAllNotify();
    grid_TxChannels->viewport()->update();
}

void TdlgTxChannels::SelectionChanged() {
    const int row = SelectedRow(grid_TxChannels);
    if (row < 0) {
        NothingSelected();
    } else {
        RowSelected(row);
    }
}

void TdlgTxChannels::RowSelected(int row) {
    selectedIndex = Record(row).Index;
    scratch.Index = Record(row).Index;
    scratch.Channel = Record(row).Channel;
    ShowChannel(Record(row));
    target->Enable();
}

// No selection, no target: the panel names no channel and neither button acts.
void TdlgTxChannels::NothingSelected() {
    selectedIndex = -1;
    scratch.Index = -1;
    scratch.Channel = -1;
    target->ShowNone();
}

namespace {

// Everything of a record that its panel shows.
QString PanelContents(const TTxEnOcSensor& record) {
    if (record.Free) return QStringLiteral("free");
    QStringList parts{record.IDNumber,
                      record.DestinationID,
                      record.Description,
                      QString::number(record.GetRorg()),
                      QString::number(record.GetFunc()),
                      QString::number(record.GetType())};
    for (int i = 0; i < 7; ++i)
        parts << QString::number(record.GetTxValue(i));
    return parts.join(QChar(0));
}

}  // namespace

// A load, a paste, a typed cell, a remove or the gateway's own report changed the
// selected channel: the panel shows it as it now is, so that Save cannot write the
// old contents back.
void TdlgTxChannels::ShowSelectedAgainIfChanged(const TTxEnOcSensor& record) {
    if (record.Index != selectedIndex || PanelContents(record) == shownRecord) return;
    if (record.Free) ClearChannelFields();
    ShowChannel(record);
}

void TdlgTxChannels::ShowChannel(const TTxEnOcSensor& record) {
    target->Show(record.Channel, LinkOpen());
    shownRecord = PanelContents(record);
    if (record.Free) return;
    MskEdt_Description->setText(record.Description);
    const bool baseId = TxChannelChecks::IsBaseIdForm(record.IDNumber);
    if (baseId) {
        baseText = record.IDNumber;
        nxRB_Manually->setChecked(true);
    } else {
        baseText = FirstBaseId;
        chipText = record.IDNumber;
        nxRB_TeachIn->setChecked(true);
    }
    MskEdt_NewID->setText(baseId ? baseText : chipText);
    MskEdt_DestID->setText(record.DestinationID);
    SelectProfile(record.GetRorg(), record.GetFunc(), record.GetType());
    for (int i = 0; i < 7; ++i)
        MskEdt_V[static_cast<size_t>(i)]->setText(QString::number(record.GetTxValue(i)));
    Lb_ValuesInterpretation->setText(StringsFormatting::JoinFilled(record.ValueTexts));
}

// ---------------------------------------------------------------- keys and clicks

// ID boxes take hexadecimal digits, value boxes decimal ones; Backspace, copy and
// paste, and the keys that move the cursor or the focus, pass; anything else beeps.
bool TdlgTxChannels::KeyAllowed(QLineEdit* box, const QKeyEvent* key, bool hexadecimal) const {
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return true;
    if (box->isReadOnly()) return false;
    const QString text = key->text();
    const QString digits =
        hexadecimal ? QStringLiteral("0123456789abcdefABCDEF") : QStringLiteral("0123456789");
    const bool digit = text.size() == 1 && digits.contains(text[0]);
    return digit || key->key() == Qt::Key_Backspace || key->matches(QKeySequence::Copy) ||
           key->matches(QKeySequence::Paste) || key->key() == Qt::Key_Left ||
           key->key() == Qt::Key_Right || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
}

// Space on a learn, send-option or SEND cell does what a click does, for those
// who work the table from the keyboard.
bool TdlgTxChannels::CellKeyPressed(const QKeyEvent* key) {
    const QModelIndex cell = grid_TxChannels->currentIndex();
    if (key->key() != Qt::Key_Space || !cell.isValid() ||
        !TxChannelsModel::IsClickColumn(cell.column())) {
        return false;
    }
    CellClicked(cell.row(), cell.column());
    return true;
}

bool TdlgTxChannels::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_TxChannels->viewport()) {
        const bool press = event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::MouseButtonDblClick;
        if (!press && event->type() != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex cell = grid_TxChannels->indexAt(mouse->position().toPoint());
        // These cells act and are never selected: the selected row stays.
        if (!cell.isValid() || !TxChannelsModel::IsClickColumn(cell.column())) return false;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            CellClicked(cell.row(), cell.column());
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    if (watched == grid_TxChannels) return CellKeyPressed(static_cast<QKeyEvent*>(event));
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return QWidget::eventFilter(watched, event);
    const bool hexadecimal = box == MskEdt_NewID || box == MskEdt_DestID;
    if (KeyAllowed(box, static_cast<QKeyEvent*>(event), hexadecimal)) return false;
    QApplication::beep();
    return true;
}

// ---------------------------------------------------------------- saving and removing

void TdlgTxChannels::Save() {
    const int n = selectedIndex;
    if (n < 0 || !ValidateIds()) return;
    try {
        scratch.SetIDNumber(MskEdt_NewID->text());
        scratch.SetDestinationID(MskEdt_DestID->text());
    } catch (const EConvertError& e) {
        ShowMessage(QString::fromUtf8(e.what()));
        return;
    }
    if (!ValuesValid(true, true)) return;
    try {
        const TSupportedProfiles& catalogue = SupportedProfilesTx();
        const int r = CB_RORG->currentIndex();
        const int f = CB_FUNC->currentIndex();
        const int t = CB_TYPE->currentIndex();
        scratch.SetRorg(static_cast<quint8>(catalogue.RorgNumber(r)));
        scratch.SetFunc(static_cast<quint8>(catalogue.FuncNumber(r, f)));
        scratch.SetType(static_cast<quint8>(catalogue.TypeNumber(r, f, t)));
    } catch (const std::exception&) {
        ShowMessage(QString::fromLatin1(PanelMessages::EepNotSelected));
        return;
    }
    scratch.Description = MskEdt_Description->text();
    edits->Save(n, scratch);
}

bool TdlgTxChannels::ShowMissingCharacter(QLineEdit* box) {
    const qsizetype missing = box->displayText().indexOf(u'_');
    if (missing < 0) return false;
    box->setFocus();
    box->setSelection(static_cast<int>(missing), 1);
    ShowMessage(QString::fromLatin1(PanelMessages::MissingCharacter));
    return true;
}

bool TdlgTxChannels::ValidateIds() {
    if (ShowMissingCharacter(MskEdt_NewID) || ShowMissingCharacter(MskEdt_DestID)) return false;
    if (nxRB_Manually->isChecked()) {
        try {
            // The user sees the corrected ID and saves again.
            if (const auto corrected = TxChannelChecks::CorrectedBaseId(MskEdt_NewID->text())) {
                MskEdt_NewID->setText(*corrected);
                ShowMessage(QString::fromLatin1(PanelMessages::InvalidBaseId));
                MskEdt_NewID->setFocus();
                return false;
            }
        } catch (const EConvertError& e) {
            ShowMessage(QString::fromUtf8(e.what()));
            return false;
        }
    }
    if (MskEdt_DestID->text() == QLatin1String(StringsFormatting::EmptyTxId)) {
        ShowMessage(QString::fromLatin1(PanelMessages::InvalidIdNumber));
        MskEdt_DestID->setFocus();
        return false;
    }
    return true;
}

void TdlgTxChannels::Remove() {
    if (selectedIndex >= 0) edits->Remove(selectedIndex);
}

// ---------------------------------------------------------------- context menu

void TdlgTxChannels::ContextMenuRequested(const QPoint& position) {
    PopupMenu1->PopupAt(position, selectedIndex >= 0,
                        selectedIndex >= 0 && !Record(selectedIndex).Free,
                        !QGuiApplication::clipboard()->text().isEmpty());
}

void TdlgTxChannels::AttachFiles(ConfigurationFiles* files) {
    AttachChannelFileCommands(
        PopupMenu1, grid_TxChannels, TxChannelsModel::colDescription, files,
        ConfigurationFile::Kind::Tx, [this] { return selectedIndex; },
        [this] { return selectedIndex >= 0 && !Record(selectedIndex).Free; });
}
