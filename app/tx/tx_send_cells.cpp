#include "app/tx/tx_send_cells.h"

#include "app/choice_lists.h"
#include "app/tx/tx_channels_model.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/gateway_session.h"
#include "gateway/register_map.h"
#include "gateway/send_options.h"
#include "link/link_texts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTableView>

#include <algorithm>

TxSendCells::TxSendCells(QTableView* table, TxChannelsModel* channels)
    : QObject(table), grid(table), model(channels), options(new QComboBox(table->viewport())) {
    options->setObjectName(QStringLiteral("CB_SendOptions"));
    options->setAccessibleName(tr("SEND Options"));
    options->setMaxVisibleItems(20);
    QStringList texts;
    for (const SendOptions::Entry& entry : SendOptions::Entries())
        texts << entry.Text;
    ChoiceLists::Fill(options, texts);
    options->view()->setMinimumWidth(std::max(400, options->view()->minimumWidth()));
    options->hide();
    connect(options, &QComboBox::activated, this, &TxSendCells::OptionChosen);
}

bool TxSendCells::LinkOpen() const { return session && session->Link().Active(); }

TTxEnOcSensor& TxSendCells::Record(int row) const {
    return *session->TxChannels().Get<TTxEnOcSensor>(row);
}

void TxSendCells::Clicked(int row, int column) {
    if (!session) return;
    switch (column) {
        case TxChannelsModel::colLRN: ToggleLearn(row); break;
        case TxChannelsModel::colSENDSelection: DropOptions(row); break;
        case TxChannelsModel::colSEND: SendNow(row); break;
        default: break;
    }
}

// Any row's learn flag switches at once; it is no configuration change to save.
void TxSendCells::ToggleLearn(int row) {
    const int value = model->LearnTicked(row) ? 0 : 1;
    Record(row).SetLRN(value);
    if (LinkOpen()) session->Link().SetLearnFlag(row, static_cast<quint16>(value));
    model->SetLearnShown(row, value != 0);
}

void TxSendCells::DropOptions(int row) {
    optionRow = row;
    options->setGeometry(grid->visualRect(model->index(row, TxChannelsModel::colSENDSelection)));
    options->setCurrentIndex(model->SendPosition(row));
    options->showPopup();
}

void TxSendCells::SendNow(int row) {
    TTxEnOcSensor& record = Record(row);
    if (record.Free) return;
    if (!LinkOpen()) {
        Tell(QString::fromLatin1(LinkTexts::PortInactive));
        return;
    }
    session->Link().SendTxNow(row);
    record.SetSend(GatewayMap::SendOption::Immediately);
    record.EnableNotify();
}

void TxSendCells::OptionChosen(int position) {
    options->hidePopup();
    const int n = optionRow;
    const auto entries = SendOptions::Entries();
    if (!session || n < 0 || position < 0 || position >= static_cast<int>(entries.size())) return;
    TTxEnOcSensor& record = Record(n);
    if (record.Free) return;
    const quint16 code = entries[static_cast<size_t>(position)].Code;
    if (!LinkOpen()) {
        Tell(QString::fromLatin1(LinkTexts::PortInactive));
        return;
    }
    session->Link().SetSendOption(n, code);
    record.SetSend(code);
    record.EnableNotify();
    // A chained option sends the next channel after this one: that one shows it too
    // until the gateway reports it sent. Only the chaining codes reach the next
    // channel, and only a defined one, which a later save would write out.
    const TSensorList& records = session->TxChannels();
    if (GatewayMap::SendOption::IsChain(code) && n + 1 < records.Count() && !Record(n + 1).Free) {
        Record(n + 1).SetSend(code);
        Record(n + 1).EnableNotify();
    }
}
