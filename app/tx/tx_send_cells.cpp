/*
 * Handles the Tx table's clickable cells: a learn-flag toggle, a drop-down of send options and an
 * immediate send. Clicked picks the handler by column, and each handler writes straight to the
 * bound GatewaySession, so nothing happens until Bind has supplied a session. One hidden combo box
 * lives on the table's viewport and is moved over whichever send-option cell was clicked.
 * optionRow remembers that row, so OptionChosen knows where the chosen code goes. Communication
 * errors are shown through the prompts at the place given to the constructor.
 */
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

// The combo is a child of the viewport because visualRect gives viewport coordinates, so its
// geometry can be set straight from the cell's rectangle. Parenting this object to the table ties
// its lifetime to the table.
TxSendCells::TxSendCells(QTableView* table, TxChannelsModel* channels, Prompts& shownPrompts,
                         Prompts::Place messagesPlace)
    : QObject(table),
      grid(table),
      model(channels),
      options(new QComboBox(table->viewport())),
      prompts(shownPrompts),
      messages(std::move(messagesPlace)) {
    options->setObjectName(QStringLiteral("CB_SendOptions"));
    options->setAccessibleName(tr("SEND Options"));
    options->setMaxVisibleItems(20);
    QStringList texts;
    for (const SendOptions::Entry& entry : SendOptions::Entries())
        texts << entry.Text;
    ChoiceLists::Fill(options, texts);
    // The popup list is kept at least 400 pixels wide, and a larger minimum it already has is
    // kept.
    options->view()->setMinimumWidth(std::max(400, options->view()->minimumWidth()));
    // It stays hidden; only its popup is shown, from DroppedOptions' showPopup.
    options->hide();
    connect(options, &QComboBox::activated, this, &TxSendCells::OptionChosen);
}

// Needs a bound session, and the row must name an existing Tx channel; the pointer is dereferenced
// unchecked.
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
    // The new state is the opposite of the tick the model shows, not a value read back from the
    // gateway.
    const bool on = !model->LearnTicked(row);
    session->SetLearnFlag(row, on);
    // This runs after the gateway call, so if SetLearnFlag throws, the shown tick keeps its old
    // state.
    model->SetLearnShown(row, on);
}

void TxSendCells::DropOptions(int row) {
    optionRow = row;
    // Placing the combo over the cell makes its popup open at that cell.
    options->setGeometry(grid->visualRect(model->index(row, TxChannelsModel::colSENDSelection)));
    // The list opens with the row's current option preselected.
    options->setCurrentIndex(model->SendPosition(row));
    options->showPopup();
}

void TxSendCells::SendNow(int row) {
    TTxEnOcSensor& record = Record(row);
    // A free channel has nothing to send, so the click is ignored.
    if (record.Free) return;
    try {
        session->SendTxNow(row);
    } catch (const ECommError& e) {
        prompts.Error(messages, QString::fromLatin1(e.what()));
    }
}

void TxSendCells::OptionChosen(int position) {
    options->hidePopup();
    // optionRow stays -1 until the first drop-down, which the check below rejects.
    const int n = optionRow;
    const auto entries = SendOptions::Entries();
    // Rejects a missing session, no remembered row, and a position outside the entry list.
    if (!session || n < 0 || position < 0 || position >= static_cast<int>(entries.size())) return;
    if (Record(n).Free) return;
    try {
        // The list position maps to the entry's Code, so the combo's order must match
        // SendOptions::Entries, as the constructor fills it.
        session->SetSendOption(n, entries[static_cast<size_t>(position)].Code);
    } catch (const ECommError& e) {
        prompts.Error(messages, QString::fromLatin1(e.what()));
    }
}
