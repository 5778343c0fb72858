/*
 * Implements the Rx record. Identity and profile are kept twice, as text (IDNumber, DeviceType)
 * and as numbers (IdParts, Rorg, Func, Type). The setters parse the text and store both forms,
 * then refresh the image indexes from the Rx profile catalogue and reformat ValueTexts from
 * EepNumber and ValueWords. XML reading takes the same route.
 */
#include "channels/rx_sensor.h"

#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "channels/value_formatting.h"
#include "channels/xml_fields.h"

#include <algorithm>

using namespace StringsFormatting;

namespace {

// A register word as the tool shows it: upper-case hexadecimal, at least two digits.
QString HexWord(quint16 word) {
    // Field width 2 pads with a zero only below 0x10: 0x5 gives "05", 0xA5 gives "A5" and 9999
    // gives "270F".
    return QStringLiteral("%1").arg(word, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// Called by qualified name because the base constructor does not clear; this sets the Rx defaults,
// including Free and the unoccupied ID.
TRxEnOcSensor::TRxEnOcSensor(int channel) : TCustomSensor(channel) { TRxEnOcSensor::Clear(); }

TRxEnOcSensor::TRxEnOcSensor(int channel, int position) : TCustomSensor(channel, position) {
    TRxEnOcSensor::Clear();
}

std::unique_ptr<TCustomSensor> TRxEnOcSensor::Create(int channel) const {
    return std::make_unique<TRxEnOcSensor>(channel);
}

void TRxEnOcSensor::Clear() {
    TCustomSensor::Clear();
    IdParts = {};
    Rorg = Func = Type = 0;
    IdSpare = {};
    ValueWords = {};
    DeviceType = QString::fromLatin1(NoEep);
    ValueTexts = {};
    Signal_dBm = 0;
    Counter = 0;
    Delay_s = 0;
    Error = -1;
    RawID = QString::fromLatin1(EmptyTxId);
    RawRorg.clear();
    // A single empty element, so DataByteCount is 1 after a Clear, and XML reads and writes only
    // DB0 until the list is replaced.
    DataBytes = QStringList{QString()};
    ErrorText.clear();
    SignalBars = 0;
}

void TRxEnOcSensor::SetIDNumber(const QString& text) {
    const auto bytes = ParseIdText(text);  // raises before anything changes
    IDNumber = text.toUpper();
    // The order is reversed: the first of the four parsed bytes goes to IdParts[3], the most
    // significant part.
    for (int i = 0; i < 4; ++i)
        IdParts[3 - i] = bytes[i];
}

void TRxEnOcSensor::SetDeviceType(const QString& text) {
    // If the parse raises, no field has been changed yet.
    const auto bytes = ParseEepText(text);
    Rorg = bytes[0];
    Func = bytes[1];
    Type = bytes[2];
    DeviceType = text.toUpper();
    RefreshImageIndexes();
    // This has to run after the numbers change, because the texts are formatted from EepNumber.
    UpdateValueTexts();
}

QString TRxEnOcSensor::BuildDeviceType() {
    RefreshImageIndexes();
    return FormatEep(Rorg, Func, Type);
}

void TRxEnOcSensor::RefreshImageIndexes() {
    TSupportedProfiles& catalogue = SupportedProfilesRx();
    RorgImageIndex = catalogue.IcoOfRorg(HexWord(Rorg));
    ProfileImageIndex = catalogue.IcoOfProfile(HexWord(Rorg), HexWord(Func), HexWord(Type));
}

void TRxEnOcSensor::SetRorg(quint8 rorg) {
    Rorg = rorg;
    // The field is set first, then formatted into text and parsed back by SetDeviceType, which
    // refreshes the images a second time and reformats ValueTexts.
    SetDeviceType(BuildDeviceType());
}

void TRxEnOcSensor::SetFunc(quint8 func) {
    Func = func;
    SetDeviceType(BuildDeviceType());
}

void TRxEnOcSensor::SetType(quint8 type) {
    Type = type;
    SetDeviceType(BuildDeviceType());
}

// The words are taken whole: a FUNC of 9999 from a teach-in makes a number no profile has.
quint32 TRxEnOcSensor::EepNumber() const {
    // Example: Rorg 0xA5, Func 0x02 and Type 0x05 give 0xA50205. A Func of 9999 adds 2559744, more
    // than its byte's place can hold, so it carries into the Rorg part.
    return quint32(Rorg) * 65536u + quint32(Func) * 256u + Type;
}

void TRxEnOcSensor::SetValueText(int i, const QString& text) {
    // Indexes outside 0 to 6 are ignored without notice.
    if (i >= 0 && i < 7) ValueTexts[i] = text;
}

void TRxEnOcSensor::SetDataByteText(int i, const QString& text) {
    if (i >= 0 && i < DataBytes.size()) DataBytes[i] = text;
}

// The gateway reports the attenuation as one register word: 0 to -65535 dBm. A
// value beyond that (from a file, say) is clamped, so its negation stays an int.
void TRxEnOcSensor::SetSignal(int dBm) {
    // Example: -70 stays as it is and gives the bars of 70, while +5 becomes 0.
    Signal_dBm = std::clamp(dBm, -65535, 0);
    SignalBars = SignalBarsOfAttenuation(-Signal_dBm);
}

QString TRxEnOcSensor::GetErrorText() const {
    // An Error of -1 means no error and gives an empty text; 3 gives "(3) - " followed by
    // ErrorCodeText(3).
    if (Error == -1) return QString();
    return QStringLiteral("(%1) - %2").arg(Error).arg(ErrorCodeText(Error));
}

bool TRxEnOcSensor::HasUnoccupiedId() const { return IDNumber == QLatin1String(UnoccupiedRxId); }

void TRxEnOcSensor::UpdateValueTexts() {
    ValueTexts = FormatValues(EepNumber(), ValueWords, Direction::Rx);
}

void TRxEnOcSensor::Assign(const TCustomSensor& source) {
    TCustomSensor::Assign(source);
    // A source of another class copies only the common fields and leaves the Rx part as it was.
    const auto* rx = dynamic_cast<const TRxEnOcSensor*>(&source);
    if (!rx) return;
    IdParts = rx->IdParts;
    Rorg = rx->Rorg;
    Func = rx->Func;
    Type = rx->Type;
    IdSpare = rx->IdSpare;
    ValueWords = rx->ValueWords;
    DeviceType = rx->DeviceType;
    ValueTexts = rx->ValueTexts;
    Signal_dBm = rx->Signal_dBm;
    Counter = rx->Counter;
    Delay_s = rx->Delay_s;
    Error = rx->Error;
    RawID = rx->RawID;
    RawRorg = rx->RawRorg;
    DataBytes = rx->DataBytes;
    ErrorText = rx->ErrorText;
    SignalBars = rx->SignalBars;
}

bool TRxEnOcSensor::ReadFromXml(const QDomElement& node, QString* fault) {
    using XmlFields::Integer;
    using XmlFields::Text;
    try {
        // The virtual SetIDNumber is called from here, so an ID that cannot be parsed raises and
        // is reported through fault.
        ReadBaseFromXml(node);
        // Recomputes the texts from the image; the file's own texts then take their place.
        SetDeviceType(Text(node, QStringLiteral("DeviceType")));
        // The seventh text keeps the value SetDeviceType computed, because the file holds only
        // six.
        for (int i = 0; i < 6; ++i)
            ValueTexts[i] = Text(node, QStringLiteral("Value%1").arg(i + 1));
        using XmlFields::IntHigh, XmlFields::IntLow;
        SetSignal(static_cast<int>(Integer(node, QStringLiteral("Signal_dBm"), IntLow, IntHigh)));
        Counter = static_cast<int>(Integer(node, QStringLiteral("Counter"), IntLow, IntHigh));
        Delay_s = static_cast<int>(Integer(node, QStringLiteral("Delay_s"), IntLow, IntHigh));
        Error = static_cast<int>(Integer(node, QStringLiteral("Error"), IntLow, IntHigh));
        // Reads as many DB elements as DataBytes already holds; the list does not grow from the
        // file.
        for (int i = 0; i < DataByteCount(); ++i) {
            SetDataByteText(i, Text(node, QStringLiteral("DB%1").arg(i)));
        }
        // Free is not stored in the file; it follows from the ID alone.
        Free = HasUnoccupiedId();
        return true;
    } catch (const std::exception& e) {
        if (fault) *fault = QString::fromUtf8(e.what());
        return false;
    }
}

bool TRxEnOcSensor::WriteToXml(QDomElement& node) const {
    using XmlFields::Write;
    try {
        WriteBaseToXml(node);
        Write(node, QStringLiteral("DeviceType"), DeviceType);
        for (int i = 0; i < 6; ++i)
            Write(node, QStringLiteral("Value%1").arg(i + 1), ValueTexts[i]);
        Write(node, QStringLiteral("Signal_dBm"), QString::number(Signal_dBm));
        Write(node, QStringLiteral("Counter"), QString::number(Counter));
        Write(node, QStringLiteral("Delay_s"), QString::number(Delay_s));
        Write(node, QStringLiteral("Error"), QString::number(Error));
        for (int i = 0; i < DataByteCount(); ++i)
            Write(node, QStringLiteral("DB%1").arg(i), DataBytes[i]);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
