#include "app/comm/communication_view.h"

#include "app/picture_lists.h"
#include "app/steady_label.h"
#include "app/view_title.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int PanelWidth = 524;
constexpr int PanelMargin = 9;

}  // namespace

TdlgCommunicationSettings::TdlgCommunicationSettings(Prompts& prompts, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("dlgCommunicationSettings"));
    Frame_Komunikace1 = new TFrame_Komunikace(prompts, this);
    Lb_ProgressInfo = new QLabel(this);
    Lb_ProgressInfo->setObjectName(QStringLiteral("Lb_ProgressInfo"));
    Lb_ProgressInfo->setAccessibleDescription(tr("Progress"));
    SteadyLabel::FixSize(Lb_ProgressInfo, PanelWidth - 2 * PanelMargin);
    Lb_ProgressInfo->setAutoFillBackground(false);  // on the page's lighter background
    ProtocolLogo = new QLabel(this);
    ProtocolLogo->setObjectName(QStringLiteral("ProtocolLogo"));
    ProtocolLogo->setToolTip(tr("Gateway EnOcean/Modbus"));
    ProtocolLogo->setPixmap(::ProtocolLogo());

    auto* panel = new QWidget(this);
    panel->setFixedWidth(PanelWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(PanelMargin, PanelMargin, PanelMargin, PanelMargin);
    column->addWidget(MakeViewTitle(tr("Communication Settings"), panel));
    column->addWidget(Frame_Komunikace1);
    column->addWidget(Lb_ProgressInfo);
    column->addStretch();
    column->addWidget(ProtocolLogo);
    gateway = new GatewayIdentity(this);
    // As wide as the settings beside it where the window has room; narrower on a
    // small screen, which the page must not push the window past.
    gateway->setMinimumWidth(PanelWidth / 2);
    gateway->setMaximumWidth(PanelWidth - 2 * PanelMargin);
    auto* side = new QVBoxLayout;
    side->setContentsMargins(PanelMargin, PanelMargin, PanelMargin, PanelMargin);
    side->addWidget(gateway);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(side, 1);
    layout->addStretch();
}

void TdlgCommunicationSettings::ShowProgress(const QString& text) {
    SteadyLabel::SetText(Lb_ProgressInfo, text);
}

// A fresh look at the tab starts without an old progress text.
void TdlgCommunicationSettings::showEvent(QShowEvent* event) {
    Lb_ProgressInfo->clear();
    QWidget::showEvent(event);
}
