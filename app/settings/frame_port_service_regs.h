#pragma once

#include "gateway/service_settings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSet>
#include <QWidget>

#include <functional>

// One of the gateway's serial ports as the settings view edits it: address, baud
// rate, parity, stop bits and reply delay. Each control carries a change mark
// while the user's value waits to be saved; the gateway's values never overwrite
// a marked control.
class TFrame_PortServiceRegs : public QWidget {
    Q_OBJECT
public:
    // COM0 takes a fractional or signed delay (only its whole part is written);
    // COM1 digits only.
    TFrame_PortServiceRegs(const QString& caption, QWidget* parent = nullptr);

    // Fills the choice lists from the communicator's lists of this port.
    void FillLists(int port);

    void ResetControls();
    void ClearChangeMarks();
    bool IsMarked(const QWidget* control) const { return marked.contains(control); }
    bool AnyMarked() const { return !marked.isEmpty(); }
    void ClearMark(const QWidget* control) { marked.remove(control); }

    // A gateway value, unless the control is marked or being operated: a position
    // outside the list shows no selection. Shown this way, it sets no mark.
    void ShowDelay(int milliseconds);

    // The list of a choice setting of this port (address, baud rate, parity, stop bits);
    // none for the delay.
    QComboBox* List(ServiceSettings::Field field) const;
    QDoubleSpinBox* Delay() const { return SpEdit_Delay; }

    // Told when the user changed a control, with that control.
    std::function<void(QWidget* sender)> OnSettingChanged;

private:
    void ComboBox_BaudRateChange(QWidget* sender);

    QLabel* Lb_Caption;
    QComboBox* ComboBox_BaudRate;
    QComboBox* ComboBox_Addr;
    QComboBox* Cb_Parity;
    QComboBox* Cb_Stopbits;
    QDoubleSpinBox* SpEdit_Delay;
    QSet<const QWidget*> marked;
};

// A gateway value in a choice list, unless the list is marked or dropped down; a
// position outside the list shows no selection. It sets no change mark.
void ShowGatewayChoice(QComboBox* list, int position, bool marked);
