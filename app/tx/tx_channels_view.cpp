/*
 * Builds the Tx channels page: a table of the 40 channels on the left of a splitter and a
 * configure panel on the right, and routes what happens in each. Typed cells reach a ChannelEdits
 * object through the model and the delegate, while clicks and Space on the learn, send-option and
 * SEND cells go to TxSendCells. A ChannelPage ties the table's selection to the panel through the
 * callbacks ShowFields, ClearChannelFields and PanelContents. The panel's boxes fill the scratch
 * record, which Save checks and hands to the edits object. Bind must come before ResetForConnect
 * and ResetForDisconnect, since both use the txList it sets.
 */
#include "app/tx/tx_channels_view.h"

#include "app/channel_context_menu.h"
#include "app/channel_edits.h"
#include "app/channel_page.h"
#include "app/picture_lists.h"
#include "app/profile_choice.h"
#include "app/prompts.h"
#include "app/table_cells.h"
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
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// How long the SEND cell shows the sent picture before it returns to the button.
constexpr auto SentFlashTime = 100ms;
// In Qt input masks, '>' upper-cases, 'H' demands a hex digit and ';_' makes '_' the blank. 'F' is
// not a mask character, so the base-ID mask keeps FF-FF-FF fixed and leaves only the last byte to
// type.
const QString ChipIdMask = QStringLiteral(">HH-HH-HH-HH;_");
const QString BaseIdMask = QStringLiteral(">FF-FF-FF-HH;_");
// The sender a cleared panel offers in base-ID mode.
const QString FirstBaseId = QStringLiteral("FF-FF-FF-01");
// The destination a cleared panel offers.
const QString Broadcast = QStringLiteral("FF-FF-FF-FF");
// RORG box positions from this one on hide the FUNC and TYPE captions.
constexpr int FirstRorgWithoutFuncAndType = 4;  // D1 (MSC) and D4 (UTE), the last two

QLabel* Named(QLabel* label, const QString& name, const QString& description = {}) {
    label->setObjectName(name);
    // An empty description leaves the label's accessible description untouched.
    if (!description.isEmpty()) label->setAccessibleDescription(description);
    return label;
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

// Everything of a record that its panel shows.
QString PanelContents(const TTxEnOcSensor& record) {
    // Every free record gives the same string, so free channels never count as changed against
    // each other.
    if (record.Free) return QStringLiteral("free");
    QStringList parts{record.IDNumber,
                      record.DestinationID,
                      record.Description,
                      QString::number(record.GetRorg()),
                      QString::number(record.GetFunc()),
                      QString::number(record.GetType())};
    // Seven values, one per value box on the panel.
    for (int i = 0; i < 7; ++i)
        parts << QString::number(record.GetTxValue(i));
    // The NUL separator keeps field borders apart: fields "ab","c" and "a","bc" still give
    // different strings.
    return parts.join(QChar(0));
}

}  // namespace

TdlgTxChannels::TdlgTxChannels(Prompts& shownPrompts, QWidget* parent)
    : QWidget(parent), prompts(shownPrompts) {
    setObjectName(QStringLiteral("dlgTxChannels"));
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // BuildTable and BuildPanel must come before BuildChannelPage, which takes the grid, *edits
    // and the panel's title, labels and buttons.
    Splitter->addWidget(BuildTable());
    Splitter->addWidget(BuildPanel());
    BuildChannelPage();
    // Only the table stretches when the splitter grows.
    Splitter->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);

    // Needs the panel's boxes, so it runs after the panel is built.
    ClearConfigurePanel();
    // Fill comes before ShowProfile, so the captions and the picture match the first entry.
    profile->Fill();
    ShowProfile();
    // Runs last, because TxSendCells needs the model and the grid.
    BuildSendOptions();
}

TdlgTxChannels::~TdlgTxChannels() = default;

// The table's selection is the panel's target, and the panel shows the channel again
// when it changes under it.
void TdlgTxChannels::BuildChannelPage() {
    // The page gets the grid, the panel widgets it enables and labels, the scratch record and the
    // edits object.
    channels = new ChannelPage(
        QStringLiteral("Tx"), grid_TxChannels,
        {pan_RxConfigTitle, Lb_SaveConfirm, iBtn_SaveNew, Lb_RemoveConfirm, iBtn_Remove}, scratch,
        *edits, this);
    // The page's channels are Tx records.
    channels->Contents = [](const TRxEnOcSensor& record) {
        return PanelContents(static_cast<const TTxEnOcSensor&>(record));
    };
    channels->ShowFields = [this](const TRxEnOcSensor& record) {
        ShowFields(static_cast<const TTxEnOcSensor&>(record));
    };
    channels->ClearFields = [this] { ClearChannelFields(); };
}

QWidget* TdlgTxChannels::BuildTable() {
    auto* side = new QWidget(this);
    Model = new TxChannelsModel(this);
    Model->TypeIcon = DeviceTypeIcon;
    // The SEND picture number is turned into the button picture drawn for it.
    Model->SendIcon = [](int picture) { return QIcon(TxSendButton(picture)); };
    // The model's setData lands here, so a typed cell is judged by the edits object.
    Model->CellEdited = [this](int row, int column, const QString& text) {
        return edits->CellEdited(row, column, text);
    };
    grid_TxChannels = new QTableView(side);
    grid_TxChannels->setObjectName(QStringLiteral("grid_TxChannels"));
    grid_TxChannels->setAccessibleName(tr("Tx Channels"));
    grid_TxChannels->setModel(Model);
    // Only the two ID columns and the type column get the cell delegate's captions.
    cellDelegate = new CellButtonDelegate({{TxChannelsModel::colIDNum, tr("ID Number")},
                                           {TxChannelsModel::colDestID, tr("Destination ID")},
                                           {TxChannelsModel::colDevType, tr("Type")}},
                                          grid_TxChannels);
    grid_TxChannels->setItemDelegate(cellDelegate);
    edits = std::make_unique<ChannelEdits>(
        GatewaySession::Direction::Tx,
        ChannelEdits::Columns{TxChannelsModel::colDescription, TxChannelsModel::colIDNum,
                              TxChannelsModel::colDestID, TxChannelsModel::colDevType},
        grid_TxChannels, cellDelegate, prompts, this);
    ChannelPage::SetUpTable(grid_TxChannels);
    grid_TxChannels->setIconSize(TxSendButtonSize);
    // The viewport filter catches mouse presses on the click columns, and the table filter catches
    // Space.
    grid_TxChannels->viewport()->installEventFilter(this);
    grid_TxChannels->installEventFilter(this);
    SizeColumns();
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
    // The values column takes whatever width the fitted columns leave.
    grid_TxChannels->horizontalHeader()->setSectionResizeMode(M::colValue, QHeaderView::Stretch);
}

void TdlgTxChannels::BuildSendOptions() {
    sendCells = new TxSendCells(grid_TxChannels, Model, prompts, this);
}

void TdlgTxChannels::CellClicked(int row, int column) { sendCells->Clicked(row, column); }

void TdlgTxChannels::SendOptionChosen(int position) { sendCells->OptionChosen(position); }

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
    // Save checks the panel and writes the selected channel.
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
    // Installing the filter makes eventFilter refuse non-hex keys in the sender box.
    MskEdt_NewID->installEventFilter(this);
    nxRB_TeachIn = new QRadioButton(tr("Use Chip ID"), GpB_GetID);
    nxRB_TeachIn->setObjectName(QStringLiteral("nxRB_TeachIn"));
    Hint(nxRB_TeachIn, tr("EnOcean ID of the gateway will be used as Sender ID"));
    nxRB_Manually = new QRadioButton(tr("Use Base ID"), GpB_GetID);
    nxRB_Manually->setObjectName(QStringLiteral("nxRB_Manually"));
    Hint(nxRB_Manually, tr("One of 40 Base IDs can used as Sender ID"));
    // Checked before the toggled handlers are connected, so building the page does not run
    // SetSenderIdMode.
    nxRB_Manually->setChecked(true);
    // toggled fires on both buttons of a switch. Acting only on the one turned on runs
    // SetSenderIdMode once per switch.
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
    Lb_SenderNote = new QLabel(GpB_GetID);
    Lb_SenderNote->setObjectName(QStringLiteral("Lb_SenderNote"));
    Lb_SenderNote->setWordWrap(true);
    form->addRow(QString(), Lb_SenderNote);
    // The note and the tooltip follow every change of the sender text, typed or set.
    connect(MskEdt_NewID, &QLineEdit::textChanged, this, [this] { ShowSenderHint(); });
    form->addRow(tr("Destination ID: "), MskEdt_DestID);
    return GpB_GetID;
}

QWidget* TdlgTxChannels::BuildTypeSection(QWidget* parent) {
    GpB_SetDeviceType = new QGroupBox(QStringLiteral(" 2. Select telegram type "), parent);
    GpB_SetDeviceType->setObjectName(QStringLiteral("GpB_SetDeviceType"));
    Img_NewDevType = Named(new QLabel(GpB_SetDeviceType), QStringLiteral("Img_NewDevType"),
                           tr("Device picture"));
    // The picture is shown at twice the size of the table's type icons.
    Img_NewDevType->setFixedSize(DeviceTypeIconSize * 2);
    profile = new ProfileChoice(SupportedProfilesTx(), GpB_SetDeviceType);
    CB_RORG = profile->Rorg();
    CB_FUNC = profile->Func();
    CB_TYPE = profile->Type();
    // A new profile changes the picture and how the values read.
    connect(profile, &ProfileChoice::Chosen, this, [this] {
        ShowProfile();
        UpdateValuesInterpretation();
    });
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
    // Box i goes to row i % 4 and column pair i / 4. For example, box 5 (Value 6) lands in row 1,
    // columns 2 and 3, so Values 1-4 fill the left pair and 5-7 the right.
    for (int i = 0; i < 7; ++i) {
        auto* box = new QLineEdit(GroupBox1);
        box->setObjectName(QStringLiteral("MskEdt_V%1").arg(i + 1));
        box->setAccessibleName(tr("Value %1").arg(i + 1));
        box->setMaxLength(5);
        // Wide enough for six zeros plus 16 pixels of margin.
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
        box->installEventFilter(this);
        // textEdited fires only for user edits, so the setText calls in ShowFields and
        // ClearChannelFields do not re-check the values.
        connect(box, &QLineEdit::textEdited, this, &TdlgTxChannels::ValuesChanged);
        MskEdt_V[static_cast<size_t>(i)] = box;
        auto* caption = new QLabel(tr("Value %1:").arg(i + 1), GroupBox1);
        caption->setBuddy(box);
        grid->addWidget(caption, i % 4, (i / 4) * 2);
        grid->addWidget(box, i % 4, (i / 4) * 2 + 1);
    }
    // The empty fifth column takes the spare width and keeps the boxes to the left.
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
    // The channel page removes whichever channel is selected when the button is clicked.
    connect(iBtn_Remove, &QPushButton::clicked, this, [this] { channels->RemoveSelected(); });
    auto* layout = new QHBoxLayout(section);
    layout->addWidget(Lb_RemoveConfirm, 1);
    layout->addWidget(iBtn_Remove);
    return section;
}

void TdlgTxChannels::Bind(GatewaySession* gateway) {
    // Each helper gets the session first, then the page gets the session's Tx list.
    edits->Bind(gateway);
    sendCells->Bind(gateway);
    txList = &gateway->TxChannels();
    channels->Bind(gateway, txList);
}

int TdlgTxChannels::SelectedIndex() const { return channels->SelectedIndex(); }

void TdlgTxChannels::ClearConfigurePanel() {
    ClearChannelFields();
    Lb_SaveConfirm->clear();
    Lb_RemoveConfirm->clear();
    // Save and Remove stay disabled until the page enables them for a selection.
    iBtn_SaveNew->setEnabled(false);
    iBtn_Remove->setEnabled(false);
}

// The boxes that describe a channel, as for a channel never defined.
void TdlgTxChannels::ClearChannelFields() {
    // Both mode texts are reset, so switching modes after a clear offers the empty chip ID or
    // FF-FF-FF-01.
    chipText = QString::fromLatin1(StringsFormatting::EmptyTxId);
    baseText = FirstBaseId;
    // The mask is set before the text, so the text is laid out by the current mode's mask.
    MskEdt_NewID->setInputMask(nxRB_TeachIn->isChecked() ? ChipIdMask : BaseIdMask);
    MskEdt_NewID->setText(nxRB_TeachIn->isChecked() ? chipText : baseText);
    // The destination always takes any four hex bytes.
    MskEdt_DestID->setInputMask(ChipIdMask);
    MskEdt_DestID->setText(Broadcast);
    for (QLineEdit* box : MskEdt_V)
        box->setText(QStringLiteral("0"));
    Lb_ValuesInterpretation->clear();
    MskEdt_Description->clear();
}

// ---------------------------------------------------------------- profile choice

// MSC and UTE telegrams have no FUNC and TYPE worth the name: their captions go.
void TdlgTxChannels::ShowFuncTypeCaptions() {
    // Positions below 4 show the captions, and positions 4 and up hide them.
    const bool shown = CB_RORG->currentIndex() < FirstRorgWithoutFuncAndType;
    Label3->setVisible(shown);
    Label4->setVisible(shown);
}

// The captions and the picture follow the chosen profile.
void TdlgTxChannels::ShowProfile() {
    ShowFuncTypeCaptions();
    const int ico = profile->PictureIndex(false);
    // A negative picture index clears the picture.
    Img_NewDevType->setPixmap(ico >= 0 ? DeviceTypeIcon(ico).pixmap(Img_NewDevType->size())
                                       : QPixmap());
}

void TdlgTxChannels::SelectProfile(quint8 rorg, quint8 func, quint8 type) {
    profile->Select(rorg, func, type);
    ShowProfile();
}

// ---------------------------------------------------------------- values

// Each box in turn: an empty one ends the check; an invalid one is reported and
// takes the focus. With `store`, valid values go into the scratch record.
bool TdlgTxChannels::ValuesValid(bool emptyIsInvalid, bool store) {
    for (int i = 0; i < 7; ++i) {
        QLineEdit* box = MskEdt_V[static_cast<size_t>(i)];
        // With emptyIsInvalid false, an empty box stops the check without a message. For example,
        // while box 4 is cleared during typing, boxes 1-3 are already stored, false is returned
        // and the label keeps its text.
        if (box->text().isEmpty() && !emptyIsInvalid) return false;
        const auto value = TxChannelChecks::TxValue(box->text());
        if (!value) {
            ShowMessage(QString::fromLatin1(PanelMessages::InvalidNumber));
            box->setFocus();
            return false;
        }
        // Values are stored as each one passes, so a later failure leaves the earlier ones in
        // scratch.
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
    // Called on a profile change as well, where an empty box is checked rather than skipped.
    if (!ValuesValid(true, true)) return;
    if (!profile->Complete()) {
        Lb_ValuesInterpretation->clear();
        return;
    }
    // The profile goes into scratch first, so ValueTexts read the values by the new profile.
    profile->WriteTo(scratch);
    Lb_ValuesInterpretation->setText(StringsFormatting::JoinFilled(scratch.ValueTexts));
}

// ---------------------------------------------------------------- sender ID

void TdlgTxChannels::SetSenderIdMode(bool chip) {
    // Each mode keeps its own text. For example, base FF-FF-FF-05, then chip, then base again
    // brings FF-FF-FF-05 back.
    if (chip) {
        baseText = MskEdt_NewID->text();
        MskEdt_NewID->setInputMask(ChipIdMask);
        MskEdt_NewID->setText(chipText);
    } else {
        chipText = MskEdt_NewID->text();
        MskEdt_NewID->setInputMask(BaseIdMask);
        MskEdt_NewID->setText(baseText);
        // Only base mode takes the focus, since the chip-mode box is read-only.
        MskEdt_NewID->setFocus();
    }
    MskEdt_NewID->setReadOnly(chip);
    ShowSenderHint();
}

// In chip-ID mode the box's tooltip shows the gateway's own ID; the box itself
// holds 00-00-00-00, which tells the gateway to send with that ID. A channel read
// from the gateway may hold another sender, which Save keeps as it is: the note
// under the box says so, so that nobody takes it for the chip ID.
void TdlgTxChannels::ShowSenderHint() {
    const bool chipMode = nxRB_TeachIn->isChecked();
    // The tooltip is set only once the gateway's chip ID is known.
    MskEdt_NewID->setToolTip(chipMode && !chipId.isEmpty() ? tr("Chip ID: ") + chipId : QString());
    MskEdt_NewID->setStatusTip(QString());
    const QString sender = MskEdt_NewID->text();
    // A sender counts as kept only in chip mode, and only when it is neither the empty Tx ID nor
    // the chip ID.
    const bool kept =
        chipMode && sender != QLatin1String(StringsFormatting::EmptyTxId) && sender != chipId;
    if (!kept)
        Lb_SenderNote->clear();
    else if (chipId.isEmpty())
        Lb_SenderNote->setText(tr("The channel's own sender ID, kept as it is."));
    else
        Lb_SenderNote->setText(
            tr("The channel's own sender ID, kept as it is: not the chip ID, "
               "not a base ID."));
}

void TdlgTxChannels::UpdateChipId(std::span<const quint16> block) {
    // The note is recomputed, since a sender that matched nothing may now equal the chip ID.
    chipId = TransceiverIdText(block);
    ShowSenderHint();
}

// ---------------------------------------------------------------- rows and selection

void TdlgTxChannels::UpdateChannelRow(TCustomSensor& record) {
    // Records that are not Tx records are ignored.
    auto* tx = dynamic_cast<TTxEnOcSensor*>(&record);
    if (!tx) return;
    Model->UpdateRow(*tx);
    // The && stops on free records, so TakeSentFlag is only reached for assigned channels.
    if (!tx->Free && tx->TakeSentFlag()) FlashSent(tx->Index);
    // The page redraws the panel if this record is the one it shows and it changed.
    channels->ShowAgainIfChanged(*tx);
}

// The gateway reported the telegram sent: the button lights up for a moment.
void TdlgTxChannels::FlashSent(int row) {
    Model->SetSendPicture(row, TxChannelsModel::SendSent);
    // Tied to this page, so the timer does nothing once the page is gone. SetSendPicture ignores
    // the row if the channel was freed meanwhile.
    QTimer::singleShot(SentFlashTime, this,
                       [this, row] { Model->SetSendPicture(row, TxChannelsModel::SendButton); });
}

void TdlgTxChannels::ResetForConnect() {
    // Every record is reset, and the chip ID is forgotten until the gateway reports it again.
    txList->ResetAll();
    chipId.clear();
    ShowSenderHint();
    ResumeConnected();
}

// Connected again after a lost line: the records stay, and the first full read
// brings them up to date.
void TdlgTxChannels::ResumeConnected() {
    // The chip-ID mode can be chosen again while connected.
    nxRB_TeachIn->setEnabled(true);
    channels->ShowLinkState();
}

void TdlgTxChannels::ResetForDisconnect() {
    // Notifications are switched on again for the whole list, and the table is repainted so it
    // shows the records as they stand.
    txList->EnableAllNotify();
    grid_TxChannels->viewport()->update();
    channels->ShowLinkState();
}

void TdlgTxChannels::ShowFields(const TTxEnOcSensor& record) {
    MskEdt_Description->setText(record.Description);
    // An ID in base-ID form selects base mode. Any other ID is shown in chip mode as the channel's
    // own sender.
    const bool baseId = TxChannelChecks::IsBaseIdForm(record.IDNumber);
    if (baseId) {
        baseText = record.IDNumber;
        nxRB_Manually->setChecked(true);
    } else {
        baseText = FirstBaseId;
        chipText = record.IDNumber;
        nxRB_TeachIn->setChecked(true);
    }
    // The text is set after the radio button, so the box shows the record's ID whether or not the
    // toggle handler ran.
    MskEdt_NewID->setText(baseId ? baseText : chipText);
    MskEdt_DestID->setText(record.DestinationID);
    SelectProfile(record.GetRorg(), record.GetFunc(), record.GetType());
    for (int i = 0; i < 7; ++i)
        MskEdt_V[static_cast<size_t>(i)]->setText(QString::number(record.GetTxValue(i)));
    // The label shows the record's own value texts rather than recomputing them from the boxes.
    Lb_ValuesInterpretation->setText(StringsFormatting::JoinFilled(record.ValueTexts));
}

// ---------------------------------------------------------------- keys and clicks

// ID boxes take hexadecimal digits, value boxes decimal ones; Backspace, copy and
// paste, and the keys that move the cursor or the focus, pass; anything else beeps.
bool TdlgTxChannels::KeyAllowed(QLineEdit* box, const QKeyEvent* key, bool hexadecimal) const {
    // Tab and Backtab pass even in a read-only box, so the focus can leave it. Every other key in
    // a read-only box is refused.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return true;
    if (box->isReadOnly()) return false;
    const QString text = key->text();
    const QString digits =
        hexadecimal ? QStringLiteral("0123456789abcdefABCDEF") : QStringLiteral("0123456789");
    // One typed character must be in the digit set. For example, 'c' passes in an ID box but beeps
    // in a value box.
    const bool digit = text.size() == 1 && digits.contains(text[0]);
    return digit || key->key() == Qt::Key_Backspace || key->matches(QKeySequence::Copy) ||
           key->matches(QKeySequence::Paste) || key->key() == Qt::Key_Left ||
           key->key() == Qt::Key_Right || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
}

// Space on a learn, send-option or SEND cell does what a click does, for those
// who work the table from the keyboard.
bool TdlgTxChannels::CellKeyPressed(const QKeyEvent* key) {
    const QModelIndex cell = grid_TxChannels->currentIndex();
    // Any key other than Space, or Space off the click columns, is left to the table.
    if (key->key() != Qt::Key_Space || !cell.isValid() ||
        !TxChannelsModel::IsClickColumn(cell.column())) {
        return false;
    }
    CellClicked(cell.row(), cell.column());
    return true;
}

bool TdlgTxChannels::eventFilter(QObject* watched, QEvent* event) {
    // Press, double-click and release on a click column are all consumed, so the view never
    // selects that cell.
    if (watched == grid_TxChannels->viewport()) {
        const bool press = event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::MouseButtonDblClick;
        if (!press && event->type() != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex cell = grid_TxChannels->indexAt(mouse->position().toPoint());
        // These cells act and are never selected: the selected row stays.
        if (!cell.isValid() || !TxChannelsModel::IsClickColumn(cell.column())) return false;
        // Only a left press acts. A quick second click arrives as MouseButtonDblClick and is
        // consumed without acting, so a double click acts once.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            CellClicked(cell.row(), cell.column());
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    // Keys on the table itself go to the click-column handling.
    if (watched == grid_TxChannels) return CellKeyPressed(static_cast<QKeyEvent*>(event));
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return QWidget::eventFilter(watched, event);
    // The two ID boxes take hex digits, and the value boxes take decimal ones.
    const bool hexadecimal = box == MskEdt_NewID || box == MskEdt_DestID;
    if (KeyAllowed(box, static_cast<QKeyEvent*>(event), hexadecimal)) return false;
    // A refused key beeps and is consumed, so the box never sees it.
    QApplication::beep();
    return true;
}

// ---------------------------------------------------------------- saving and removing

void TdlgTxChannels::Save() {
    // The selection comes from the channel page, not from a stored index.
    const int n = SelectedIndex();
    if (n < 0 || !ValidateIds()) return;
    try {
        scratch.SetIDNumber(MskEdt_NewID->text());
        scratch.SetDestinationID(MskEdt_DestID->text());
    } catch (const EConvertError& e) {
        ShowMessage(QString::fromUtf8(e.what()));
        return;
    }
    // Both true: an empty value box is checked rather than skipped, and each value goes into
    // scratch.
    if (!ValuesValid(true, true)) return;
    try {
        // The chosen profile is written into scratch. Any std::exception here is reported as no
        // profile selected.
        profile->WriteTo(scratch);
    } catch (const std::exception&) {
        ShowMessage(QString::fromLatin1(PanelMessages::EepNotSelected));
        return;
    }
    scratch.Description = MskEdt_Description->text();
    // The edits object writes channel n from scratch.
    edits->SaveTelegram(n, scratch);
}

bool TdlgTxChannels::ShowMissingCharacter(QLineEdit* box) {
    // The search runs on the displayed text, where the mask shows unfilled positions as '_'.
    const qsizetype missing = box->displayText().indexOf(u'_');
    if (missing < 0) return false;
    box->setFocus();
    box->setSelection(static_cast<int>(missing), 1);
    ShowMessage(QString::fromLatin1(PanelMessages::MissingCharacter));
    return true;
}

bool TdlgTxChannels::ValidateIds() {
    // The sender is checked first, and the destination is checked only when the sender is
    // complete.
    if (ShowMissingCharacter(MskEdt_NewID) || ShowMissingCharacter(MskEdt_DestID)) return false;
    // The base-ID correction applies only in base mode. In chip mode the sender is taken as typed.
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
    // A fully typed destination equal to the empty Tx ID is still refused.
    if (MskEdt_DestID->text() == QLatin1String(StringsFormatting::EmptyTxId)) {
        ShowMessage(QString::fromLatin1(PanelMessages::InvalidIdNumber));
        MskEdt_DestID->setFocus();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- context menu

void TdlgTxChannels::AttachFiles(ConfigurationFiles* files) {
    // File commands go through the channel page, as Tx files keyed on the description column.
    channels->AttachFiles(files, ConfigurationFile::Kind::Tx, TxChannelsModel::colDescription);
}

// Every refusal on this page is shown as an error dialog over the page.
void TdlgTxChannels::ShowMessage(const QString& message) { prompts.Error(this, message); }
