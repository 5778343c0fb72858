#pragma once

#include "app/comm/frame_komunikace.h"
#include "app/comm/gateway_identity.h"

#include <QLabel>
#include <QWidget>

class Prompts;

// The "Communication" tab: the link choices, the counters and the progress of the
// read cycle and the write jobs.
class TdlgCommunicationSettings : public QWidget {
    Q_OBJECT
public:
    explicit TdlgCommunicationSettings(Prompts& prompts, QWidget* parent = nullptr);

    void AssignKomunikator(TGWYKomunikator* komunikator) { Frame_Komunikace1->Bind(komunikator); }

    // The link choices and counters.
    TFrame_Komunikace& PortFrame() const { return *Frame_Komunikace1; }
    // The read cycle's or a write job's progress.
    void ShowProgress(const QString& text);
    // Which gateway the link reaches.
    GatewayIdentity& Gateway() const { return *gateway; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFrame_Komunikace* Frame_Komunikace1;
    QLabel* Lb_ProgressInfo;
    QLabel* ProtocolLogo;
    GatewayIdentity* gateway;
};
