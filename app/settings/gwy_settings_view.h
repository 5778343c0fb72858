#pragma once

#include "app/settings/frame_port_service_regs.h"
#include "gateway/service_settings.h"

#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QWidget>

#include <span>

class Prompts;

class TGWYKomunikator;

// The "Gateway Settings" tab: the gateway's service registers as three listings,
// and its repeater and port settings, which Save writes one register each.
class TdlgGWYSettings : public QWidget {
    Q_OBJECT
public:
    explicit TdlgGWYSettings(Prompts& prompts, QWidget* parent = nullptr);

    void AssignKomunikator(TGWYKomunikator* komunikator);
    void ShowServiceData(std::span<const quint16> block);
    void ClearView();

    void iBtn_SaveClick();
    void iBtn_CancelClick();
    void iBtn_RestoreDefClick();

private:
    Prompts& prompts;
    QSplitter* Splitter;
    QListWidget* LstB_Settings;
    QListWidget* LstB_Counters;
    QListWidget* LstB_NewElement;
    QComboBox* CB_Repeater;
    TFrame_PortServiceRegs* Frm_RS485;
    TFrame_PortServiceRegs* Frm_RS232;
    QPushButton* iBtn_RestoreDef;
    QPushButton* iBtn_Save;
    QPushButton* iBtn_Cancel;

    // The control of one setting: a choice list or the delay field, and its port's
    // panel (none for the repeater).
    struct SettingControl {
        QComboBox* list;
        QDoubleSpinBox* delay;
        TFrame_PortServiceRegs* frame;
    };
    SettingControl ControlOf(const ServiceSettings::SettingRegister& entry) const;
    bool IsMarked(const SettingControl& control) const;
    void ClearMark(const SettingControl& control);

    QWidget* BuildListings();
    QWidget* BuildSettings();
    void CB_RepeaterChange();
    void SettingChanged(QWidget* control);
    void ShowNoPendingChange();
    void ShowGatewayValues(std::span<const quint16> block);

    TGWYKomunikator* komunikator = nullptr;
    bool repeaterMarked = false;
    QPointer<QWidget> lastChanged;  // where the focus goes when Save or Cancel is done
};
