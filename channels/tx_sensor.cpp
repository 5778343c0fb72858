/*
 * Adds to the Rx channel record what a sent telegram needs: destination ID, learn flag, send
 * option and seven value words whose texts come from FormatValues in the Tx direction. Clear,
 * Assign and the XML read and write call the Rx base first, then handle the Tx fields. A read
 * marks the channel Free when sender and destination are both the empty ID.
 */
#include "channels/tx_sensor.h"

#include "channels/strings_formatting.h"
#include "channels/value_formatting.h"
#include "channels/xml_fields.h"

using namespace StringsFormatting;

namespace {

bool IsEmptyId(const QString& id) { return id == QLatin1String(EmptyTxId); }

}  // namespace

// Runs this class's Clear so the Tx fields start at the empty ID and zero.
TTxEnOcSensor::TTxEnOcSensor(int channel) : TRxEnOcSensor(channel) { TTxEnOcSensor::Clear(); }

TTxEnOcSensor::TTxEnOcSensor(int channel, int position) : TRxEnOcSensor(channel, position) {
    TTxEnOcSensor::Clear();
}

std::unique_ptr<TCustomSensor> TTxEnOcSensor::Create(int channel) const {
    return std::make_unique<TTxEnOcSensor>(channel);
}

void TTxEnOcSensor::Clear() {
    TRxEnOcSensor::Clear();
    DestinationParts = {};
    IDNumber = QString::fromLatin1(EmptyTxId);
    DestinationID = QString::fromLatin1(EmptyTxId);
    // SetSend copies the old Send into PrevSend, so PrevSend is zeroed afterwards.
    SetLRN(0);
    SetSend(0);
    PrevSend = 0;
}

void TTxEnOcSensor::SetDestinationID(const QString& text) {
    // ParseIdText's first byte goes to DestinationParts[3], reversing the order so the array runs
    // least significant first.
    const auto bytes = ParseIdText(text);
    DestinationID = text;  // kept as typed
    for (int i = 0; i < 4; ++i)
        DestinationParts[3 - i] = bytes[i];
}

void TTxEnOcSensor::SetTxValue(int i, quint16 value) {
    if (i >= 0 && i < 7) ValueWords[i] = value;
    UpdateValueTexts();
}

quint16 TTxEnOcSensor::GetTxValue(int i) const { return i >= 0 && i < 7 ? ValueWords[i] : 0; }

void TTxEnOcSensor::SetLRN(int value) { LRN = value; }

void TTxEnOcSensor::SetSend(int value) {
    PrevSend = Send;
    Send = value;
}

// Returns SentFlag and resets it, so each set flag is reported once.
bool TTxEnOcSensor::TakeSentFlag() {
    const bool sent = SentFlag;
    SentFlag = false;
    return sent;
}

void TTxEnOcSensor::UpdateValueTexts() {
    ValueTexts = FormatValues(EepNumber(), ValueWords, Direction::Tx);
}

bool TTxEnOcSensor::HasNoIds() const { return IsEmptyId(IDNumber) && IsEmptyId(DestinationID); }

// PrevSend and SentFlag are not copied, and a source that is not a Tx channel gives only the base
// fields.
void TTxEnOcSensor::Assign(const TCustomSensor& source) {
    TRxEnOcSensor::Assign(source);
    const auto* tx = dynamic_cast<const TTxEnOcSensor*>(&source);
    if (!tx) return;
    DestinationParts = tx->DestinationParts;
    DestinationID = tx->DestinationID;
    LRN = tx->LRN;
    Send = tx->Send;
}

bool TTxEnOcSensor::ReadFromXml(const QDomElement& node, QString* fault) {
    using XmlFields::Integer;
    using XmlFields::Text;
    try {
        ReadBaseFromXml(node);
        SetDestinationID(Text(node, QStringLiteral("DestinationID")));
        SetDeviceType(Text(node, QStringLiteral("DeviceType")));
        using XmlFields::WordHigh, XmlFields::WordLow;
        // XML counts Value1 to Value7, while the array counts from 0.
        for (int i = 1; i <= 7; ++i) {
            const auto word = static_cast<quint16>(
                Integer(node, QStringLiteral("Value%1").arg(i), WordLow, WordHigh));
            ValueWords[i - 1] = word;
        }
        // Texts are built once all seven words are in, with the EEP already set by SetDeviceType.
        UpdateValueTexts();
        SetLRN(static_cast<int>(Integer(node, QStringLiteral("LRN"), WordLow, WordHigh)));
        SetSend(static_cast<int>(Integer(node, QStringLiteral("Send"), WordLow, WordHigh)));
        Free = HasNoIds();
        return true;
    } catch (const std::exception& e) {
        if (fault) *fault = QString::fromUtf8(e.what());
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
            Write(node, QStringLiteral("Value%1").arg(i), QString::number(ValueWords[i - 1]));
        }
        Write(node, QStringLiteral("LRN"), QString::number(LRN));
        Write(node, QStringLiteral("Send"), QString::number(Send));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
