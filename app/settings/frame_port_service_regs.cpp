/*
 * Builds one serial port's panel: four choice lists and a delay field in a form under a bold
 * caption, and keeps the set of controls the user has changed. Every user change goes through
 * ComboBox_BaudRateChange, which marks the control and reports it through OnSettingChanged.
 * FillLists, ResetControls and the show functions block signals, so the program's own changes set
 * no mark. The show functions skip marked controls, so a value waiting to be saved is not
 * overwritten by the next poll.
 */
#include "app/settings/frame_port_service_regs.h"

#include "app/port_choices.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QComboBox* ChoiceList(const QString& name, const QString& accessible, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessible);
    list->setEditable(false);
    list->view();  // its drop-down is made now, not when a refresh first asks if it is open
    return list;
}

constexpr int MaxDelayMs = 200;
constexpr int DelayStepMs = 10;

}  // namespace

TFrame_PortServiceRegs::TFrame_PortServiceRegs(const QString& caption, QWidget* parent)
    : QWidget(parent) {
    Lb_Caption = new QLabel(caption, this);
    Lb_Caption->setObjectName(QStringLiteral("Lb_Caption"));
    QFont bold = Lb_Caption->font();
    bold.setBold(true);
    Lb_Caption->setFont(bold);
    ComboBox_BaudRate =
        ChoiceList(QStringLiteral("ComboBox_BaudRate"), caption + tr(" baud rate"), this);
    ComboBox_Addr = ChoiceList(QStringLiteral("ComboBox_Addr"), caption + tr(" address"), this);
    Cb_Parity = ChoiceList(QStringLiteral("Cb_Parity"), caption + tr(" parity"), this);
    Cb_Stopbits = ChoiceList(QStringLiteral("Cb_Stopbits"), caption + tr(" stop bits"), this);
    SpEdit_Delay = new QDoubleSpinBox(this);
    SpEdit_Delay->setObjectName(QStringLiteral("SpEdit_Delay"));
    SpEdit_Delay->setAccessibleName(caption + tr(" delay"));
    SpEdit_Delay->setRange(0, MaxDelayMs);
    SpEdit_Delay->setSingleStep(DelayStepMs);
    SpEdit_Delay->setDecimals(0);  // the register holds whole milliseconds
    SpEdit_Delay->setSuffix(QStringLiteral(" ms"));

    auto* form = new QFormLayout;
    form->addRow(tr("Baud rate:"), ComboBox_BaudRate);
    form->addRow(tr("Address:"), ComboBox_Addr);
    form->addRow(tr("Parity:"), Cb_Parity);
    form->addRow(tr("Stopbits:"), Cb_Stopbits);
    form->addRow(tr("Delay:"), SpEdit_Delay);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lb_Caption);
    layout->addLayout(form);
    layout->addStretch();

    // All four lists and the delay field share one handler, which receives the control itself, so
    // the mark names exactly what changed.
    for (QComboBox* list : {ComboBox_BaudRate, ComboBox_Addr, Cb_Parity, Cb_Stopbits}) {
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, list] { ComboBox_BaudRateChange(list); });
    }
    connect(SpEdit_Delay, &QDoubleSpinBox::valueChanged, this,
            [this] { ComboBox_BaudRateChange(SpEdit_Delay); });
}

void TFrame_PortServiceRegs::FillLists(int port) {
    const std::pair<QComboBox*, QStringList (*)(int)> lists[] = {
        {ComboBox_BaudRate, &PortChoices::BaudRates},
        {ComboBox_Addr, &PortChoices::Addresses},
        {Cb_Parity, &PortChoices::Parities},
        {Cb_Stopbits, &PortChoices::StopBits},
    };
    // Each list is blocked while it is refilled, so clearing and adding entries neither marks it
    // nor calls the handler. It ends with no selection until a gateway value arrives.
    for (const auto& [list, fill] : lists) {
        const QStringList entries = fill(port);
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(entries);
        list->setCurrentIndex(-1);
    }
}

// The set holds each control once, so changing it again adds nothing. The callback runs on every
// change, if one is set.
void TFrame_PortServiceRegs::ComboBox_BaudRateChange(QWidget* sender) {
    marked.insert(sender);
    if (OnSettingChanged) OnSettingChanged(sender);
}

// Empty selections and a zero delay are set with signals blocked, then all marks are dropped. The
// panel then shows nothing and nothing is waiting to be saved.
void TFrame_PortServiceRegs::ResetControls() {
    for (QComboBox* list : {ComboBox_BaudRate, ComboBox_Addr, Cb_Parity, Cb_Stopbits}) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(-1);
    }
    const QSignalBlocker quiet(SpEdit_Delay);
    SpEdit_Delay->setValue(0);
    marked.clear();
}

void TFrame_PortServiceRegs::ClearChangeMarks() { marked.clear(); }

// The caller passes the mark in, so this also serves the repeater list, whose mark is kept outside
// any panel. For example, position 5 in a 3-entry list becomes -1, which clears the selection. The
// list is left unchanged while its drop-down is open.
void ShowGatewayChoice(QComboBox* list, int position, bool marked) {
    if (position < 0 || position >= list->count()) position = -1;
    if (position == list->currentIndex() || marked || list->view()->isVisible()) return;
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(position);
}

void TFrame_PortServiceRegs::ShowDelay(int milliseconds) {
    // Whatever the user does to the field marks it at once, so a mark covers "being operated".
    if (SpEdit_Delay->value() == milliseconds || IsMarked(SpEdit_Delay)) return;
    const QSignalBlocker quiet(SpEdit_Delay);
    SpEdit_Delay->setValue(milliseconds);
}

// Only the four choice fields have lists. The delay and any other field return null, which
// ControlOf reads as meaning the delay field.
QComboBox* TFrame_PortServiceRegs::List(ServiceSettings::Field field) const {
    using ServiceSettings::Field;
    switch (field) {
        case Field::Address: return ComboBox_Addr;
        case Field::Baud: return ComboBox_BaudRate;
        case Field::Parity: return Cb_Parity;
        case Field::Stopbits: return Cb_Stopbits;
        default: return nullptr;
    }
}
