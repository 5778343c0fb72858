/*
 * Builds the Gateway Settings tab and moves values between it and the gateway. ShowServiceData
 * takes a block of service registers, fills three fixed-font listings, and puts each setting's
 * register value into its control unless the user has marked that control. Marks are kept in the
 * two port panels and, for the repeater, in repeaterMarked. Save walks ServiceSettings::SaveOrder,
 * writes each marked control's value through the communicator and clears its mark; Cancel and
 * ClearView drop all marks. AssignKomunikator fills the port lists, so it must run before those
 * lists hold any entries.
 */
#include "app/settings/gwy_settings_view.h"

#include "app/focus_keeping.h"
#include "app/named_button.h"
#include "app/prompts.h"
#include "app/view_title.h"
#include "gateway/gwy_komunikator.h"
#include "gateway/register_map.h"
#include "gateway/service_listings.h"
#include "gateway/service_settings.h"
#include "link/link_texts.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

using namespace GatewayMap::Service;

namespace {

QListWidget* Listing(const QString& name, const QString& accessible, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessible);
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list->setUniformItemSizes(true);
    // As wide as the listings' rules and a scroll bar, so that no line is cut.
    const int lines = list->fontMetrics().horizontalAdvance(QString(32, QLatin1Char('=')));
    list->setMinimumWidth(lines + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
    return list;
}

// New lines in place of the old ones; the selected line and the scroll position stay.
void ReplaceLines(QListWidget* list, const QStringList& lines) {
    // When the line count is the same, texts are changed in place and only where they differ, so
    // the selection and scroll position stay without having to be restored.
    if (list->count() == lines.size()) {
        for (int i = 0; i < lines.size(); ++i) {
            QListWidgetItem* item = list->item(i);
            if (item->text() != lines[i]) item->setText(lines[i]);
        }
        return;
    }
    // A different count forces a rebuild. The selected row and scroll position are saved first and
    // restored afterwards, the row only if it still exists: with row 12 selected and a new listing
    // of 10 lines, no row is selected.
    const int selected = list->currentRow();
    const int top = list->verticalScrollBar()->value();
    list->clear();
    list->addItems(lines);
    if (selected >= 0 && selected < list->count()) list->setCurrentRow(selected);
    list->verticalScrollBar()->setValue(top);
}

}  // namespace

TdlgGWYSettings::TdlgGWYSettings(Prompts& shownPrompts, QWidget* parent)
    : QWidget(parent), prompts(shownPrompts) {
    setObjectName(QStringLiteral("dlgGWYSettings"));
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(BuildListings());
    Splitter->addWidget(BuildSettings());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);
    // Save and Cancel start disabled, since nothing has been changed yet.
    ShowNoPendingChange();
}

QWidget* TdlgGWYSettings::BuildListings() {
    auto* side = new QWidget(this);
    LstB_Settings = Listing(QStringLiteral("LstB_Settings"), tr("Gateway settings"), side);
    LstB_Counters = Listing(QStringLiteral("LstB_Counters"), tr("Message counters"), side);
    LstB_NewElement = Listing(QStringLiteral("LstB_NewElement"), tr("New device"), side);
    auto* grid = new QGridLayout;
    grid->addWidget(LstB_Settings, 0, 0);
    grid->addWidget(LstB_Counters, 1, 0);
    grid->addWidget(LstB_NewElement, 0, 1, 2, 1);
    grid->setRowStretch(0, 23);  // the settings listing's lines to the counters'
    grid->setRowStretch(1, 17);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeViewTitle(tr("Service Registers"), side));
    layout->addLayout(grid, 1);
    return side;
}

QWidget* TdlgGWYSettings::BuildSettings() {
    auto* side = new QWidget(this);
    CB_Repeater = new QComboBox(side);
    CB_Repeater->setObjectName(QStringLiteral("CB_Repeater"));
    CB_Repeater->setAccessibleName(tr("Repeater"));
    CB_Repeater->addItems(
        {QStringLiteral("OFF (no telegrams repeated)"),
         QStringLiteral("ON - level 1 (repeats original telegrams only)"),
         QStringLiteral("ON - level 2 (repeats both original and repeated telegrams)")});
    // No selection is shown until the gateway's value arrives.
    CB_Repeater->setCurrentIndex(-1);
    CB_Repeater->view();  // made now, not on the first refresh
    connect(CB_Repeater, &QComboBox::currentIndexChanged, this,
            &TdlgGWYSettings::CB_RepeaterChange);
    Frm_RS485 = new TFrame_PortServiceRegs(QStringLiteral("COM 0 (RS485)"), side);
    Frm_RS485->setObjectName(QStringLiteral("Frm_RS485"));
    Frm_RS232 = new TFrame_PortServiceRegs(QStringLiteral("COM 1 (RS232)"), side);
    Frm_RS232->setObjectName(QStringLiteral("Frm_RS232"));
    // Both panels report user changes to the same handler the repeater uses, which enables the
    // buttons.
    for (TFrame_PortServiceRegs* frame : {Frm_RS485, Frm_RS232})
        frame->OnSettingChanged = [this](QWidget* control) { SettingChanged(control); };
    iBtn_RestoreDef =
        MakeNamedButton(QStringLiteral("iBtn_RestoreDef"), tr("Restore Defaults"), {}, side);
    iBtn_Save =
        MakeNamedButton(QStringLiteral("iBtn_Save"), tr("Save"), tr("Send new values"), side);
    iBtn_Cancel =
        MakeNamedButton(QStringLiteral("iBtn_Cancel"), tr("Cancel"), tr("Discard changes"), side);
    connect(iBtn_RestoreDef, &QPushButton::clicked, this, &TdlgGWYSettings::iBtn_RestoreDefClick);
    connect(iBtn_Save, &QPushButton::clicked, this, &TdlgGWYSettings::iBtn_SaveClick);
    connect(iBtn_Cancel, &QPushButton::clicked, this, &TdlgGWYSettings::iBtn_CancelClick);

    auto heading = [side](const QString& text) {
        auto* label = new QLabel(text, side);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    auto* ports = new QHBoxLayout;
    ports->addWidget(Frm_RS485);
    ports->addWidget(Frm_RS232);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(iBtn_RestoreDef);
    buttons->addStretch();
    buttons->addWidget(iBtn_Save);
    buttons->addWidget(iBtn_Cancel);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeViewTitle(tr("Gateway Settings"), side));
    layout->addWidget(heading(tr("Repeater")));
    layout->addWidget(CB_Repeater);
    layout->addWidget(heading(tr("Port settings")));
    layout->addLayout(ports);
    layout->addLayout(buttons);
    layout->addStretch();
    return side;
}

void TdlgGWYSettings::AssignKomunikator(TGWYKomunikator* gateway) {
    komunikator = gateway;
    // Port 0 fills the RS485 panel and port 1 the RS232 panel, the same pairing ControlOf uses.
    Frm_RS485->FillLists(0);
    Frm_RS232->FillLists(1);
}

void TdlgGWYSettings::ShowServiceData(std::span<const quint16> block) {
    ReplaceLines(LstB_Settings, ServiceListings::Settings(block));
    ReplaceLines(LstB_Counters, ServiceListings::Counters(block));
    ReplaceLines(LstB_NewElement, ServiceListings::NewElement(block));
    // The listings always show the gateway's values. The controls show them only where no user
    // change is waiting.
    ShowGatewayValues(block);
}

// The gateway's values in every control the user has not changed.
void TdlgGWYSettings::ShowGatewayValues(std::span<const quint16> block) {
    // Each entry gives a register address, a port and a kind. The delay's register is shown as
    // milliseconds; a choice register's value is first turned into a list position.
    for (const ServiceSettings::SettingRegister& entry : ServiceSettings::SaveOrder) {
        const SettingControl c = ControlOf(entry);
        if (c.delay) {
            c.frame->ShowDelay(At(block, entry.Address));
        } else {
            ShowGatewayChoice(
                c.list, ServiceSettings::PositionOfValue(entry.Kind, At(block, entry.Address)),
                IsMarked(c));
        }
    }
}

TdlgGWYSettings::SettingControl TdlgGWYSettings::ControlOf(
    const ServiceSettings::SettingRegister& entry) const {
    // The repeater has no port and no panel, so its mark is repeaterMarked.
    if (entry.Port == ServiceSettings::NoPort) return {CB_Repeater, nullptr, nullptr};
    // Any port other than 0 is taken to be the RS232 panel.
    TFrame_PortServiceRegs* frame = entry.Port == 0 ? Frm_RS485 : Frm_RS232;
    QComboBox* list = frame->List(entry.Kind);
    // A null list from the panel means this entry is the delay field.
    return list ? SettingControl{list, nullptr, frame}
                : SettingControl{nullptr, frame->Delay(), frame};
}

bool TdlgGWYSettings::IsMarked(const SettingControl& c) const {
    // Without a panel, the control is the repeater.
    if (!c.frame) return repeaterMarked;
    return c.frame->IsMarked(c.delay ? static_cast<QWidget*>(c.delay) : c.list);
}

void TdlgGWYSettings::ClearMark(const SettingControl& c) {
    if (c.frame) {
        c.frame->ClearMark(c.delay ? static_cast<QWidget*>(c.delay) : c.list);
    } else {
        repeaterMarked = false;
    }
}

// Empties the listings and shows no selection and a zero delay, with signals blocked so nothing is
// marked. Cancel then drops any remaining marks and disables Save and Cancel.
void TdlgGWYSettings::ClearView() {
    LstB_Settings->clear();
    LstB_Counters->clear();
    LstB_NewElement->clear();
    {
        const QSignalBlocker quiet(CB_Repeater);
        CB_Repeater->setCurrentIndex(-1);
        CB_Repeater->view();  // made now, not on the first refresh
    }
    Frm_RS485->ResetControls();
    Frm_RS232->ResetControls();
    iBtn_CancelClick();
}

void TdlgGWYSettings::CB_RepeaterChange() {
    // The mark is set before the buttons are enabled, so a Save that follows always finds this
    // change.
    repeaterMarked = true;
    SettingChanged(CB_Repeater);
}

void TdlgGWYSettings::SettingChanged(QWidget* control) {
    lastChanged = control;
    // Any user change enables all three buttons, including Restore Defaults after it has disabled
    // itself.
    iBtn_Save->setEnabled(true);
    iBtn_Cancel->setEnabled(true);
    iBtn_RestoreDef->setEnabled(true);
}

// Save and Cancel disable themselves: the focus goes back to the control changed
// last, or to the first listing.
void TdlgGWYSettings::ShowNoPendingChange() {
    // lastChanged is a QPointer, so if that control has been deleted the focus goes to the
    // settings listing.
    QWidget* heir = lastChanged ? lastChanged.data() : LstB_Settings;
    iBtn_RestoreDef->setEnabled(true);
    SetEnabledKeepingFocus(iBtn_Save, false, heir);
    SetEnabledKeepingFocus(iBtn_Cancel, false, heir);
}

// Only what the user changed is written, one register each, in the fixed order.
// A closed port stops the first write: nothing is written and every mark stays.
void TdlgGWYSettings::iBtn_SaveClick() {
    for (const ServiceSettings::SettingRegister& entry : ServiceSettings::SaveOrder) {
        const SettingControl c = ControlOf(entry);
        // Unmarked entries are skipped, and the gateway keeps its value for them.
        if (!IsMarked(c)) continue;
        quint16 value = 0;
        if (c.delay) {
            // Any fraction is dropped toward zero: 12.7 is written as 12.
            value = static_cast<quint16>(std::trunc(c.delay->value()));
        } else {
            // A marked list with no selection is quietly given its first entry, so no new mark is
            // set, and that entry's value is written.
            if (c.list->currentIndex() < 0) {
                const QSignalBlocker quiet(c.list);
                c.list->setCurrentIndex(0);
            }
            value = ServiceSettings::ValueOfPosition(entry.Kind, c.list->currentIndex());
        }
        // A missing communicator raises the same error type as a failed write. The error is shown
        // and the loop ends, so this entry and every later one keep their marks, and Save and
        // Cancel stay enabled.
        try {
            if (!komunikator) throw ECommError(LinkTexts::PortInactive);
            komunikator->WriteSetting(entry.Address, value);
        } catch (const ECommError& e) {
            prompts.Error(this, QString::fromUtf8(e.what()));
            return;
        }
        // A mark is cleared only after its write succeeded.
        ClearMark(c);
    }
    // This is reached only when every marked entry was written.
    ShowNoPendingChange();
}

void TdlgGWYSettings::iBtn_CancelClick() {
    // Only the marks are dropped. The controls keep showing the user's values until the next
    // ShowServiceData puts the gateway's values back.
    repeaterMarked = false;
    Frm_RS485->ClearChangeMarks();
    Frm_RS232->ClearChangeMarks();
    ShowNoPendingChange();
}

// The defaults are chosen as a user would choose them: a control that changes is
// marked; one that already shows its default is left alone and not written.
void TdlgGWYSettings::iBtn_RestoreDefClick() {
    for (const ServiceSettings::SettingRegister& entry : ServiceSettings::SaveOrder) {
        const SettingControl c = ControlOf(entry);
        // Values are set with signals live, so each change runs the same handler as a user's
        // choice and marks its control. A control already at its default emits nothing and stays
        // unmarked.
        const quint16 value = ServiceSettings::DefaultValue(entry.Kind);
        if (c.delay) {
            if (c.delay->value() != value) c.delay->setValue(value);
        } else {
            const int position = ServiceSettings::PositionOfValue(entry.Kind, value);
            if (c.list->currentIndex() != position) c.list->setCurrentIndex(position);
        }
    }
    iBtn_Save->setEnabled(true);
    iBtn_Cancel->setEnabled(true);
    // Restore Defaults stays disabled until another change, with Save named as the control to take
    // the focus.
    SetEnabledKeepingFocus(iBtn_RestoreDef, false, iBtn_Save);
}
