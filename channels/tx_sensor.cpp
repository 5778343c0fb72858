#include "channels/tx_sensor.h"

#include "channels/record_clock.h"
#include "channels/strings_formatting.h"
#include "channels/value_formatting.h"
#include "channels/xml_fields.h"

using namespace StringsFormatting;

namespace {

constexpr int SourceWord0 = 30;  // group 3: source ID0 .. ID3, destination ID0 .. ID3
constexpr int DestinationWord0 = 34;
constexpr int ValueWord1 = 41;  // group 4: TYPE, VALUE1 .. VALUE7, learn, send
constexpr int LearnWord = 48;
constexpr int SendWord = 49;

bool IsEmptyId(const QString& id) { return id == QLatin1String(EmptyTxId); }
bool IsChainedSend(int send) { return send >= 101 && send <= 111; }

}  // namespace

TTxEnOcSensor::TTxEnOcSensor(int channel) : TRxEnOcSensor(channel) { TTxEnOcSensor::Clear(); }

TTxEnOcSensor::TTxEnOcSensor(int channel, int position) : TRxEnOcSensor(channel, position) {
    TTxEnOcSensor::Clear();
}

std::unique_ptr<TCustomSensor> TTxEnOcSensor::Create(int channel) const {
    return std::make_unique<TTxEnOcSensor>(channel);
}

void TTxEnOcSensor::Clear() {
    TRxEnOcSensor::Clear();
    std::fill(Registers.begin() + 30, Registers.begin() + 50, 0);
    IDNumber = QString::fromLatin1(EmptyTxId);
    DestinationID = QString::fromLatin1(EmptyTxId);
    SetLRN(0);
    SetSend(0);
    PrevSend = 0;
}

void TTxEnOcSensor::SetIDNumber(const QString& text) {
    TRxEnOcSensor::SetIDNumber(text);
    std::copy_n(Registers.begin() + 10, 4, Registers.begin() + SourceWord0);
}

void TTxEnOcSensor::SetDestinationID(const QString& text) {
    const auto bytes = ParseIdText(text);
    DestinationID = text;  // kept as typed
    for (int i = 0; i < 4; ++i)
        Registers[DestinationWord0 + 3 - i] = bytes[i];
}

void TTxEnOcSensor::SetTxValue(int i, quint16 value) {
    if (i >= 0 && i < 7) {
        Registers[i] = value;
        Registers[ValueWord1 + i] = value;
    }
    UpdateValueTexts();
}

quint16 TTxEnOcSensor::GetTxValue(int i) const { return i >= 0 && i < 7 ? Registers[i] : 0; }

void TTxEnOcSensor::SetLRN(int value) {
    LRN = value;
    Registers[LearnWord] = static_cast<quint16>(value);
}

void TTxEnOcSensor::SetSend(int value) {
    PrevSend = Send;
    Send = value;
    Registers[SendWord] = static_cast<quint16>(value);
}

bool TTxEnOcSensor::TakeSentFlag() {
    const bool sent = SentFlag;
    SentFlag = false;
    return sent;
}

void TTxEnOcSensor::UpdateValueTexts() {
    std::array<quint16, 7> words;
    std::copy_n(Registers.begin(), 7, words.begin());
    ValueTexts = FormatValues(EepNumber(), words, Direction::Tx);
}

std::array<quint16, 20> TTxEnOcSensor::TxWords() const {
    std::array<quint16, 20> words{};
    for (int k = 0; k < 8; ++k)
        words[k] = RegisterWord(TxGroupA, k);
    for (int k = 4; k <= 6; ++k)
        words[4 + k] = RegisterWord(IdGroup, k);
    for (int k = 1; k <= 9; ++k)
        words[10 + k] = RegisterWord(TxGroupB, k);
    return words;
}

void TTxEnOcSensor::LoadBlock(int kind, std::span<const quint16> words) {
    if (kind == TxBlock) LoadTxBlock(words);
    if (kind == TxChangeBlock) LoadSentTelegram(words);
}

void TTxEnOcSensor::LoadTxBlock(std::span<const quint16> w) {
    if (w.size() < 20) return;
    std::copy_n(w.begin(), 20, Registers.begin() + 30);
    const std::array<quint16, 10> idWords{w[0], w[1], w[2], w[3], w[8], w[9], w[10], 0, 0, 0};
    LoadIdBlock(idWords);
    std::fill(Registers.begin(), Registers.begin() + 10, 0);
    std::copy_n(w.begin() + 11, 7, Registers.begin());
    UpdateValueTexts();
    if (Counter != 0) LastTelegramTime = RecordClock::Now();
    Counter = 0;
    Delay_s = 0;
    Error = 0;
    DestinationID = FormatIdBytes(w[7], w[6], w[5], w[4]);
    SetLRN(w[18]);
    SetSend(w[19]);
    Free = IsEmptyId(IDNumber) && IsEmptyId(DestinationID);
}

// The gateway reports that it sent this channel's telegram.
void TTxEnOcSensor::LoadSentTelegram(std::span<const quint16> w) {
    if (w.size() < 82 || w[60] != Index) return;
    ++Counter;
    SetLRN(w[79]);
    if (Send == 1 || Send == 2) {
        SetSend(0);
    } else if (IsChainedSend(Send)) {
        SetSend(PrevSend);
    }
    SentFlag = true;
    SetReceivedAgo(qint64(w[81]) * 10);
    DoTelegram();
}

void TTxEnOcSensor::Assign(const TCustomSensor& source) {
    TRxEnOcSensor::Assign(source);
    const auto* tx = dynamic_cast<const TTxEnOcSensor*>(&source);
    if (!tx) return;
    std::copy(tx->Registers.begin() + 30, tx->Registers.begin() + 50, Registers.begin() + 30);
    DestinationID = tx->DestinationID;
    LRN = tx->LRN;
    Send = tx->Send;
}

bool TTxEnOcSensor::ReadFromXml(const QDomElement& node) {
    using XmlFields::Integer;
    using XmlFields::Text;
    try {
        ReadBaseFromXml(node);
        SetDestinationID(Text(node, QStringLiteral("DestinationID")));
        SetDeviceType(Text(node, QStringLiteral("DeviceType")));
        using XmlFields::WordHigh, XmlFields::WordLow;
        for (int i = 1; i <= 7; ++i) {
            const auto word = static_cast<quint16>(
                Integer(node, QStringLiteral("Value%1").arg(i), WordLow, WordHigh));
            Registers[i - 1] = word;
            Registers[40 + i] = word;
        }
        UpdateValueTexts();
        SetLRN(static_cast<int>(Integer(node, QStringLiteral("LRN"), WordLow, WordHigh)));
        SetSend(static_cast<int>(Integer(node, QStringLiteral("Send"), WordLow, WordHigh)));
        Free = IsEmptyId(IDNumber) && IsEmptyId(DestinationID);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TTxEnOcSensor::WriteToXml(QDomElement& node) const {
    using XmlFields::Write;
    try {
        WriteBaseToXml(node);
        Write(node, QStringLiteral("DestinationID"), DestinationID);
        Write(node, QStringLiteral("DeviceType"), DeviceType);
        for (int i = 1; i <= 7; ++i) {
            Write(node, QStringLiteral("Value%1").arg(i), QString::number(Registers[40 + i]));
        }
        Write(node, QStringLiteral("LRN"), QString::number(LRN));
        Write(node, QStringLiteral("Send"), QString::number(Send));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
