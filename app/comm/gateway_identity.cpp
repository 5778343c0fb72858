/*
 * Lays out the gateway's port, link state and identity values as a titled form of selectable
 * labels. It updates them when the link opens, when each service block arrives and when the link
 * closes.
 */
#include "app/comm/gateway_identity.h"

#include "app/steady_label.h"
#include "app/view_title.h"
#include "channels/strings_formatting.h"
#include "files/telegram_log_row.h"
#include "gateway/register_map.h"

#include <QFormLayout>
#include <QLabel>
#include <QTime>
#include <QVBoxLayout>

GatewayIdentity::GatewayIdentity(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GatewayIdentity"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(MakeViewTitle(tr("Gateway"), this));
    auto* form = new QFormLayout;
    form->setContentsMargins(9, 9, 9, 9);
    column->addLayout(form);
    column->addStretch();
    // Each row pairs the member that receives the new label with its caption, so the loop creates,
    // makes selectable and lays out all five labels the same way.
    const std::pair<QLabel**, QString> rows[] = {
        {&port, tr("Port:")},         {&state, tr("Link:")},     {&firmware, tr("Firmware:")},
        {&hardware, tr("Hardware:")}, {&chipId, tr("Chip ID:")},
    };
    for (const auto& [label, caption] : rows) {
        *label = new QLabel(this);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, *label);
    }
    port->setObjectName(QStringLiteral("Lb_GatewayPort"));
    state->setObjectName(QStringLiteral("Lb_GatewayLink"));
    firmware->setObjectName(QStringLiteral("Lb_GatewayFirmware"));
    hardware->setObjectName(QStringLiteral("Lb_GatewayHardware"));
    chipId->setObjectName(QStringLiteral("Lb_GatewayChipId"));
    ShowDisconnected();
}

void GatewayIdentity::ShowConnected(const QString& portName) {
    port->setText(portName);
    state->setText(tr("connected since %1").arg(QTime::currentTime().toString(u"HH:mm:ss")));
    // The identity values stay placeholders until ShowServiceBlock fills them from the gateway's
    // block.
    for (QLabel* value : {firmware, hardware, chipId})
        value->setText(tr("(reading...)"));
}

// Read once per cycle: a text that did not change is not set again.
void GatewayIdentity::ShowServiceBlock(std::span<const quint16> block) {
    using namespace GatewayMap::Service;
    SteadyLabel::SetText(firmware, StringsFormatting::VersionText(At(block, SoftwareVersion)));
    SteadyLabel::SetText(hardware, StringsFormatting::VersionText(At(block, HardwareVersion)));
    SteadyLabel::SetText(chipId, TransceiverIdText(block));
}

void GatewayIdentity::ShowDisconnected() {
    // Only ShowConnected sets the port label, so an empty port means no link has been made since
    // start. Otherwise the values from the last link stay and are marked as such.
    if (port->text().isEmpty()) {
        state->setText(tr("not connected yet"));
        return;
    }
    state->setText(tr("not connected; the values below were read last"));
}
