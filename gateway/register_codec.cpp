/*
 * Moves data between gateway register words and channel records in both directions. LoadBlock
 * picks a loader by the record's dynamic type and the Block kind. Each loader first checks that
 * the span is long enough for its layout, and otherwise leaves the record untouched. The data,
 * change and teach-in loaders decide whether a telegram arrived, and the change and teach-in
 * loaders report it through DoTelegram. The ID, Tx and teach-in loaders all go through LoadRxId,
 * so the ID text, EEP words, DeviceType and Free are set the same way each time. RxIdWords and
 * TxWords pack record fields back into GatewayMap's word positions.
 */
#include "gateway/register_codec.h"

#include "channels/new_rx_sensor.h"
#include "channels/record_clock.h"
#include "channels/rx_sensor.h"
#include "channels/strings_formatting.h"
#include "channels/tx_sensor.h"

#include <algorithm>

using namespace GatewayMap;
using StringsFormatting::FormatIdBytes;

namespace RegisterCodec {

namespace {

constexpr size_t RxWords = RxWordsPerChannel;
constexpr size_t TxWordsCount = TxWordsPerChannel;

// A register word as the tool shows it: upper-case hexadecimal, at least two digits.
QString HexWord(quint16 word) {
    // Width 2 is a minimum, not a cap: 0x5 gives "05", 0xD2 gives "D2" and 0x1A3 gives "1A3".
    return QStringLiteral("%1").arg(word, 2, 16, QLatin1Char('0')).toUpper();
}

// Splits a word into its bytes, so 0xA5D2 gives low 0xD2 and high 0xA5; the packed RAW layout
// holds two bytes per word this way.
quint8 Low(quint16 w) { return static_cast<quint8>(w & 0xFF); }
quint8 High(quint16 w) { return static_cast<quint8>(w >> 8); }

QString IdText(std::span<const quint16> id0To3) {
    // The words are stored least significant first, so they are handed over reversed, ID3 first
    // and ID0 last.
    return FormatIdBytes(id0To3[3], id0To3[2], id0To3[1], id0To3[0]);
}

// The values, signal, counter, age and error of an Rx data group.
void LoadRxDataWords(TRxEnOcSensor& record, std::span<const quint16> w) {
    // Values start at word 0 of the group. This helper does no length check of its own, so its
    // callers must pass a whole group.
    std::copy_n(w.begin(), record.ValueWords.size(), record.ValueWords.begin());
    record.UpdateValueTexts();
    // The register holds a positive number of dB below 1 mW, so 72 is stored as -72.
    record.SetSignal(-int(w[RxDataWord::Signal]));
}

void LoadRxData(TRxEnOcSensor& record, std::span<const quint16> w) {
    if (w.size() < RxWords) return;
    LoadRxDataWords(record, w);
    const int counter = w[RxDataWord::Counter];
    const quint16 seconds = w[RxDataWord::SecondsSinceTelegram];
    // A telegram is new only when the gateway's counter moved, for example stored 5 and read 6.
    // The age in seconds then becomes milliseconds, so 3 s gives 3000. An unchanged counter leaves
    // the received time alone.
    record.NewTelegram = counter != record.Counter;
    if (record.NewTelegram) record.SetReceivedAgo(qint64(seconds) * 1000);
    record.Counter = counter;
    record.Delay_s = seconds;
    record.Error = w[RxDataWord::ErrorCode];
    // A channel is free when its ID shows no device or the gateway reports error 255 for it.
    record.Free = record.HasUnoccupiedId() || w[RxDataWord::ErrorCode] == UnoccupiedChannelError;
}

void LoadRxId(TRxEnOcSensor& record, std::span<const quint16> w) {
    if (w.size() < RxWords) return;
    std::copy_n(w.begin() + RxIdWord::Id0, 4, record.IdParts.begin());
    record.Rorg = w[RxIdWord::Rorg];
    record.Func = w[RxIdWord::Func];
    record.Type = w[RxIdWord::Type];
    std::copy_n(w.begin() + RxIdWord::Spare, record.IdSpare.size(), record.IdSpare.begin());
    record.IDNumber = IdText(w.subspan(RxIdWord::Id0, 4));
    // DeviceType is built only after Rorg, Func and Type are set above.
    record.DeviceType = record.BuildDeviceType();
    record.Free = record.HasUnoccupiedId();
}

// The data bytes are shown highest first, DB0 last.
void LoadRxRaw(TRxEnOcSensor& record, std::span<const quint16> w) {
    if (w.size() < RxWords) return;
    // The count comes from the record's stored EEP words, not from this block, so an ID load must
    // come first for it to fit the channel. For example, RPS gives 1, a one-byte-per-word RORG 4,
    // and D2/32/02 gives 6.
    const int count = RawDataByteCount(record.Rorg, record.Func, record.Type);
    record.DataBytes = QStringList(count);
    if (HasPackedRawLayout(record.Rorg)) {
        const quint16 id10 = w[RxRawWord::PackedId10];
        const quint16 id32 = w[RxRawWord::PackedId32];
        record.RawID = FormatIdBytes(High(id32), Low(id32), High(id10), Low(id10));
        record.RawRorg = HexWord(w[RxRawWord::PackedRorg]);
        // Byte j sits in word PackedDb0 + j/2, in the low half for even j, and is filled from the
        // end so DB0 lands last. With 3 bytes, j=0 is word 3 low at index 2, j=1 is word 3 high at
        // index 1, and j=2 is word 4 low at index 0.
        for (int j = 0; j < count; ++j) {
            const quint16 word = w[RxRawWord::PackedDb0 + j / 2];
            record.DataBytes[count - 1 - j] = HexWord(j % 2 ? High(word) : Low(word));
        }
    } else {
        record.RawID = IdText(w.subspan(RxRawWord::Id0, 4));
        record.RawRorg = HexWord(w[RxRawWord::Rorg]);
        for (int k = 0; k < count; ++k)
            record.DataBytes[count - 1 - k] = HexWord(w[RxRawWord::Db0 + k]);
    }
    record.ErrorText = record.GetErrorText();
}

// The oldest unread telegram the gateway received, when it is this channel's.
void LoadRxChange(TRxEnOcSensor& record, std::span<const quint16> w) {
    // The block must reach the end of the RAW copy at word 39, and its Rx channel word must equal
    // this record's index; any other entry is ignored.
    if (w.size() < ChangeWord::RxRaw + RxWords || w[ChangeWord::RxChannel] != record.Index) return;
    // The ID is loaded first so that LoadRxRaw below counts data bytes with this telegram's EEP.
    LoadRxId(record, w.subspan(ChangeWord::RxId0, RxWords));
    const auto data = w.subspan(ChangeWord::RxData, RxWords);
    LoadRxDataWords(record, data);
    record.NewTelegram = true;
    // Each change entry is a received telegram, so no counter comparison is made. The age is in 10
    // ms units, so 25 gives 250 ms.
    record.SetReceivedAgo(qint64(w[ChangeWord::RxAge]) * 10);
    record.Counter = data[RxDataWord::Counter];
    record.Delay_s = data[RxDataWord::SecondsSinceTelegram];
    record.Error = data[RxDataWord::ErrorCode];
    record.Free = record.HasUnoccupiedId() || record.Error == UnoccupiedChannelError;
    LoadRxRaw(record, w.subspan(ChangeWord::RxRaw, RxWords));
    record.NewTelegram = false;
    record.DoTelegram();
}

// The teach-in registers of the service block.
void LoadTeachIn(TNewRxEnOcSensor& record, std::span<const quint16> w) {
    using Service::WordOf;
    if (w.size() <= size_t(WordOf(Service::TeachInCounter))) return;
    // Taken before LoadRxId overwrites IDNumber, for the comparison below.
    const QString previousId = record.IDNumber;
    // The service block holds no spare words: they stay 0.
    std::array<quint16, RxWords> idWords{};
    std::copy_n(w.begin() + WordOf(Service::TeachInId0), 4, idWords.begin() + RxIdWord::Id0);
    idWords[RxIdWord::Rorg] = w[WordOf(Service::TeachInRorg)];
    idWords[RxIdWord::Func] = w[WordOf(Service::TeachInFunc)];
    idWords[RxIdWord::Type] = w[WordOf(Service::TeachInType)];
    LoadRxId(record, idWords);
    record.SetManufacturer(w[WordOf(Service::TeachInManufacturer)]);
    record.SetSignal(-int(w[WordOf(Service::TeachInSignal)]));
    const int counter = w[WordOf(Service::TeachInCounter)];
    // A telegram is new when the counter is non-zero and exactly one of "ID changed" and "counter
    // changed" holds. The same ID with counter 3 to 4 is new; a new ID with a new counter is not.
    record.NewTelegram =
        counter != 0 && ((previousId != record.IDNumber) != (counter != record.Counter));
    record.Counter = counter;
    // The channel is free only while the gateway reports no teach-in data (counter 65534).
    record.Free = counter == TeachInNoData;
    if (record.NewTelegram) {
        record.NewTelegram = false;
        record.DoTelegram();
    }
}

void LoadTx(TTxEnOcSensor& record, std::span<const quint16> w) {
    if (w.size() < TxWordsCount) return;
    // The source ID and EEP go through the Rx ID layout so that LoadRxId sets the ID text and
    // DeviceType; the Free value it sets is replaced at the end.
    std::array<quint16, RxWords> idWords{};
    std::copy_n(w.begin() + TxWord::SourceId0, 4, idWords.begin() + RxIdWord::Id0);
    idWords[RxIdWord::Rorg] = w[TxWord::Rorg];
    idWords[RxIdWord::Func] = w[TxWord::Func];
    idWords[RxIdWord::Type] = w[TxWord::Type];
    LoadRxId(record, idWords);
    record.ValueWords = {};
    std::copy_n(w.begin() + TxWord::Value1, TxWord::ValueCount, record.ValueWords.begin());
    record.UpdateValueTexts();
    // A non-zero counter means LoadTxChange counted sends since the last Tx load. That stamps the
    // time, and the count then starts again from 0.
    if (record.Counter != 0) record.LastTelegramTime = RecordClock::Now();
    record.Counter = 0;
    record.Delay_s = 0;
    record.Error = 0;
    std::copy_n(w.begin() + TxWord::DestinationId0, 4, record.DestinationParts.begin());
    record.DestinationID = IdText(record.DestinationParts);
    record.SetLRN(w[TxWord::Learn]);
    record.SetSend(w[TxWord::SendOption]);
    record.Free = record.HasNoIds();
}

// The gateway reports that it sent this channel's telegram: a send-once option is
// spent, a chained one goes back to what it was before.
void LoadTxChange(TTxEnOcSensor& record, std::span<const quint16> w) {
    // The block must reach the Tx age word 81 and name this record's Tx channel.
    if (w.size() <= size_t(ChangeWord::TxAge) || w[ChangeWord::TxChannel] != record.Index) return;
    ++record.Counter;
    record.SetLRN(w[ChangeWord::TxLearn]);
    // Immediately and AnswerFirst fall back to None, and a chain option from 101 to 111 returns to
    // PrevSend; any other option stays as it is.
    if (record.Send == SendOption::Immediately || record.Send == SendOption::AnswerFirst) {
        record.SetSend(SendOption::None);
    } else if (SendOption::IsChain(static_cast<quint16>(record.Send))) {
        record.SetSend(record.PrevSend);
    }
    record.SentFlag = true;
    record.SetReceivedAgo(qint64(w[ChangeWord::TxAge]) * 10);
    record.DoTelegram();
}

}  // namespace

void LoadBlock(TCustomSensor& record, Block block, std::span<const quint16> words) {
    // The Tx check must come first because a Tx record is also an Rx record (LoadTx passes it to
    // LoadRxId). A Tx record ignores every block except Tx and TxChange.
    if (auto* tx = dynamic_cast<TTxEnOcSensor*>(&record)) {
        if (block == Block::Tx) LoadTx(*tx, words);
        if (block == Block::TxChange) LoadTxChange(*tx, words);
        return;
    }
    auto* rx = dynamic_cast<TRxEnOcSensor*>(&record);
    if (!rx) return;
    switch (block) {
        case Block::RxData: LoadRxData(*rx, words); break;
        case Block::RxId: LoadRxId(*rx, words); break;
        case Block::RxRaw: LoadRxRaw(*rx, words); break;
        case Block::RxChange: LoadRxChange(*rx, words); break;
        case Block::TeachIn:
            // Teach-in words reach only TNewRxEnOcSensor records; other Rx records ignore them.
            if (auto* heard = dynamic_cast<TNewRxEnOcSensor*>(rx)) LoadTeachIn(*heard, words);
            break;
        default: break;
    }
}

void LoadBlockAndNotify(TCustomSensor& record, Block block, std::span<const quint16> words) {
    LoadBlock(record, block, words);
    // DoChange runs even when the loader left the record unchanged because there were too few
    // words.
    record.DoChange();
}

std::array<quint16, RxWordsPerChannel> RxIdWords(const TRxEnOcSensor& record) {
    std::array<quint16, RxWords> words{};
    std::copy(record.IdParts.begin(), record.IdParts.end(), words.begin() + RxIdWord::Id0);
    words[RxIdWord::Rorg] = record.Rorg;
    words[RxIdWord::Func] = record.Func;
    words[RxIdWord::Type] = record.Type;
    std::copy(record.IdSpare.begin(), record.IdSpare.end(), words.begin() + RxIdWord::Spare);
    return words;
}

std::array<quint16, TxWordsPerChannel> TxWords(const TTxEnOcSensor& record) {
    std::array<quint16, TxWordsCount> words{};
    std::copy(record.IdParts.begin(), record.IdParts.end(), words.begin() + TxWord::SourceId0);
    std::copy(record.DestinationParts.begin(), record.DestinationParts.end(),
              words.begin() + TxWord::DestinationId0);
    words[TxWord::Rorg] = record.Rorg;
    words[TxWord::Func] = record.Func;
    words[TxWord::Type] = record.Type;
    std::copy_n(record.ValueWords.begin(), TxWord::ValueCount, words.begin() + TxWord::Value1);
    words[TxWord::Learn] = static_cast<quint16>(record.LRN);
    words[TxWord::SendOption] = static_cast<quint16>(record.Send);
    return words;
}

}  // namespace RegisterCodec
