/*
 * Queues the gateway's write operations as jobs that TimerTick sends one per tick, in the order
 * queued, ahead of the read cycle. Entering job mode either starts a new run that remembers the
 * read state to return to, or appends to the run in progress. Jobs from Queue count as done on the
 * write's reply alone, while QueueBlock's blocks are confirmed by reading them back. A job's Delay
 * replaces the timer interval after it is sent, giving the gateway time to store before the next
 * request.
 */
#include "gateway/gwy_komunikator.h"

#include "channels/channels_numbering.h"
#include "channels/new_rx_sensor.h"
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/register_codec.h"
#include "gateway/register_map.h"
#include "link/link_texts.h"

// The gateway's write operations: the jobs each one queues, with their words, the
// gateway's time for storing them and the texts their acknowledgements are reported by.

using namespace GatewayMap;
using ChannelsNumbering::IndexToChannel;

namespace {

constexpr quint32 SaveDelayMs = 500;
constexpr quint32 RewriteDelayMs = 2000;

QString ChannelsText(const char* kind, int first, int count) {
    return QStringLiteral("%1 channels %2 to %3")
        .arg(QLatin1String(kind))
        .arg(IndexToChannel(first))
        .arg(IndexToChannel(first + count - 1));
}

}  // namespace

void TGWYKomunikator::SendData(quint16 value, quint16 address) {
    // Only this path refuses when the port is inactive. The other operations queue regardless and
    // leave the link's state to the tick.
    if (!Active()) throw ECommError(LinkTexts::PortInactive);
    EnterJobMode();
    Queue(WriteSingleRegister, address, {value}, 0,
          QStringLiteral("Data sent. (address: %1; data: %2)").arg(address).arg(value));
}

void TGWYKomunikator::SendTxNow(int channel) {
    SendData(SendOption::Immediately, TxSendOptionWrite(channel).Start);
}

void TGWYKomunikator::SetLearnFlag(int channel, quint16 value) {
    SendData(value, TxLearnWrite(channel).Start);
}

void TGWYKomunikator::SetSendOption(int channel, quint16 option) {
    SendData(option, TxSendOptionWrite(channel).Start);
}

void TGWYKomunikator::WriteSetting(quint16 address, quint16 value) { SendData(value, address); }

void TGWYKomunikator::RemoveRxChannel(int channel) {
    EnterJobMode();
    Queue(WriteSingleRegister, CommandWrite().Start, {DeleteRxCommand(channel)}, 0,
          QStringLiteral("Rx channel %1 removed.").arg(IndexToChannel(channel)));
}

void TGWYKomunikator::SaveNewRxChannel(const TNewRxEnOcSensor& record) {
    // Stopping and starting restart the timer's countdown, so the first job goes out a whole
    // interval after it is queued.
    timer.stop();
    EnterJobMode();
    const int n = record.Index;
    const QString saving = QStringLiteral("Saving Rx channel %1 ...").arg(record.Channel);
    // The teach-in is stored before the function and type words are written, as three jobs sent in
    // this order. The first two report the same saving text; only the type write's acknowledgement
    // reports the channel saved.
    Queue(WriteSingleRegister, CommandWrite().Start, {StoreTeachInCommand(n)}, 0, saving);
    Queue(WriteSingleRegister, RxFuncWrite(n).Start, {record.Func}, 0, saving);
    Queue(WriteSingleRegister, RxTypeWrite(n).Start, {record.Type}, 0,
          QStringLiteral("Rx channel %1 saved.").arg(record.Channel));
    timer.start();
}

void TGWYKomunikator::SaveRxChannel(const TRxEnOcSensor& record) {
    timer.stop();
    EnterJobMode();
    const auto words = RegisterCodec::RxIdWords(record);
    // After this write the interval becomes 500 ms for storing; the next read sets the base
    // interval again.
    Queue(WriteMultipleRegisters, RxIdWrite(record.Index).Start, {words.begin(), words.end()},
          SaveDelayMs, QStringLiteral("Rx channel %1 saved.").arg(record.Channel));
    timer.start();
}

void TGWYKomunikator::RewriteRxChannels(const TSensorList& records) {
    timer.stop();
    EnterJobMode();
    savedState = InitialRead;  // a full read follows, so the tool shows what the gateway took
    for (int block = 0; block < RxBlockCount; ++block) {
        std::vector<quint16> words;
        for (int n = block * RxChannelsPerBlock; n < (block + 1) * RxChannelsPerBlock; ++n) {
            // Each record is dereferenced, so the list must hold one for every index of every
            // block. Their words are joined in channel order into one block.
            const auto ids = RegisterCodec::RxIdWords(*records.Get<TRxEnOcSensor>(n));
            words.insert(words.end(), ids.begin(), ids.end());
        }
        const int first = block * RxChannelsPerBlock;
        // Each block is read back one 2000 ms interval after its write and written again when it
        // differs. After three tries, its channels go to the unconfirmed report.
        QueueBlock(WriteMultipleRegisters, RxIdBlockWrite(block).Start, std::move(words),
                   RewriteDelayMs, ChannelsText("Rx", first, RxChannelsPerBlock), "rewritten");
    }
    timer.start();
}

void TGWYKomunikator::RemoveTxChannel(int channel) {
    timer.stop();
    EnterJobMode();
    Queue(WriteMultipleRegisters, TxWrite(channel).Start,
          std::vector<quint16>(TxWordsPerChannel, 0), SaveDelayMs,
          QStringLiteral("Tx channel %1 removed.").arg(IndexToChannel(channel)));
    timer.start();
}

void TGWYKomunikator::SaveTxChannel(const TTxEnOcSensor& record) {
    timer.stop();
    EnterJobMode();
    const auto words = RegisterCodec::TxWords(record);
    Queue(WriteMultipleRegisters, TxWrite(record.Index).Start, {words.begin(), words.end()},
          SaveDelayMs, QStringLiteral("Tx channel %1 saved.").arg(record.Channel));
    timer.start();
}

void TGWYKomunikator::RewriteTxChannels(const TSensorList& records) {
    timer.stop();
    EnterJobMode();
    savedState = InitialRead;
    for (int block = 0; block < TxBlockCount; ++block) {
        std::vector<quint16> words;
        for (int n = block * TxChannelsPerBlock; n < (block + 1) * TxChannelsPerBlock; ++n) {
            const auto tx = RegisterCodec::TxWords(*records.Get<TTxEnOcSensor>(n));
            words.insert(words.end(), tx.begin(), tx.end());
        }
        const int first = block * TxChannelsPerBlock;
        QueueBlock(WriteMultipleRegisters, TxBlockWrite(block).Start, std::move(words),
                   RewriteDelayMs, ChannelsText("Tx", first, TxChannelsPerBlock), "rewritten");
    }
    timer.start();
}

void TGWYKomunikator::ConfirmConfiguration(bool rx, bool tx) {
    timer.stop();
    EnterJobMode();
    auto confirm = [this](const Request& read, const QString& channels) {
        // The expected words are those the read cycle last stored for this block start. A block
        // never read is expected as zeros, so its first read only takes its words unless they are
        // zeros.
        const auto known = configurationBlocks.find(read.Start);
        std::vector<quint16> words = known != configurationBlocks.end()
                                         ? known->second
                                         : std::vector<quint16>(read.Count, 0);
        QueueBlock(ReadHoldingRegisters, read.Start, std::move(words), 0, channels, "confirmed");
        // For a known block, the earlier read counts as one try, so one agreeing read confirms it
        // and two differing reads give it up. An unknown block needs a second read agreeing with
        // the first and is given up after three.
        jobs.back().Tries = known != configurationBlocks.end() ? 1 : 0;
    };
    for (int block = 0; rx && block < RxBlockCount; ++block)
        confirm(RxIdRead(block),
                ChannelsText("Rx", block * RxChannelsPerBlock, RxChannelsPerBlock));
    for (int block = 0; tx && block < TxBlockCount; ++block)
        confirm(TxRead(block), ChannelsText("Tx", block * TxChannelsPerBlock, TxChannelsPerBlock));
    timer.start();
}
