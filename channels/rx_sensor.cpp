#include "channels/rx_sensor.h"

#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "channels/value_formatting.h"
#include "channels/xml_fields.h"

#include <algorithm>

using namespace StringsFormatting;

namespace {

constexpr int IdWord0 = 10;  // the ID group: ID0 .. ID3, RORG, FUNC, TYPE
constexpr int RorgWord = 14;
constexpr int RawWord0 = 20;
constexpr int UnoccupiedError = 255;
constexpr quint16 NoTeachIn = 0xFFFE;

// A register word as the tool shows it: upper-case hexadecimal, at least two digits.
QString HexWord(quint16 word) {
    return QStringLiteral("%1").arg(word, 2, 16, QLatin1Char('0')).toUpper();
}

quint8 Low(quint16 w) { return static_cast<quint8>(w & 0xFF); }
quint8 High(quint16 w) { return static_cast<quint8>(w >> 8); }

bool IsUnoccupied(const QString& id) { return id == QLatin1String(UnoccupiedRxId); }

}  // namespace

TRxEnOcSensor::TRxEnOcSensor(int channel) : TCustomSensor(channel) { TRxEnOcSensor::Clear(); }

TRxEnOcSensor::TRxEnOcSensor(int channel, int position) : TCustomSensor(channel, position) {
    TRxEnOcSensor::Clear();
}

std::unique_ptr<TCustomSensor> TRxEnOcSensor::Create(int channel) const {
    return std::make_unique<TRxEnOcSensor>(channel);
}

void TRxEnOcSensor::Clear() {
    TCustomSensor::Clear();
    std::fill(Registers.begin(), Registers.begin() + 30, 0);
    DeviceType = QString::fromLatin1(NoEep);
    ValueTexts = {};
    Signal_dBm = 0;
    Counter = 0;
    Delay_s = 0;
    Error = -1;
    RawID = QString::fromLatin1(EmptyTxId);
    RawRorg.clear();
    DataBytes = QStringList{QString()};
    ErrorText.clear();
    SignalBars = 0;
}

void TRxEnOcSensor::SetIDNumber(const QString& text) {
    const auto bytes = ParseIdText(text);  // raises before anything changes
    IDNumber = text.toUpper();
    for (int i = 0; i < 4; ++i)
        Registers[IdWord0 + 3 - i] = bytes[i];
}

void TRxEnOcSensor::SetDeviceType(const QString& text) {
    const auto bytes = ParseEepText(text);
    Registers[14] = bytes[0];
    Registers[15] = bytes[1];
    Registers[16] = bytes[2];
    DeviceType = text.toUpper();
    RefreshImageIndexes();
    UpdateValueTexts();
}

QString TRxEnOcSensor::BuildDeviceType() {
    RefreshImageIndexes();
    return FormatEep(Registers[14], Registers[15], Registers[16]);
}

void TRxEnOcSensor::RefreshImageIndexes() {
    TSupportedProfiles& catalogue = SupportedProfilesRx();
    RorgImageIndex = catalogue.IcoOfRorg(HexWord(Registers[14]));
    ProfileImageIndex = catalogue.IcoOfProfile(HexWord(Registers[14]), HexWord(Registers[15]),
                                               HexWord(Registers[16]));
}

void TRxEnOcSensor::SetRorg(quint8 rorg) {
    Registers[14] = rorg;
    SetDeviceType(BuildDeviceType());
}

void TRxEnOcSensor::SetFunc(quint8 func) {
    Registers[15] = func;
    SetDeviceType(BuildDeviceType());
}

void TRxEnOcSensor::SetType(quint8 type) {
    Registers[16] = type;
    SetDeviceType(BuildDeviceType());
}

// The words are taken whole: a FUNC of 9999 from a teach-in makes a number no profile has.
quint32 TRxEnOcSensor::EepNumber() const {
    return quint32(Registers[14]) * 65536u + quint32(Registers[15]) * 256u + Registers[16];
}

void TRxEnOcSensor::SetValueText(int i, const QString& text) {
    if (i >= 0 && i < 7) ValueTexts[i] = text;
}

QString TRxEnOcSensor::GetValueText(int i) const {
    return i >= 0 && i < 7 ? ValueTexts[i] : QString();
}

void TRxEnOcSensor::SetDataByteText(int i, const QString& text) {
    if (i >= 0 && i < DataBytes.size()) DataBytes[i] = text;
}

QString TRxEnOcSensor::GetDataByteText(int i) const {
    return i >= 0 && i < DataBytes.size() ? DataBytes[i] : QString();
}

// The gateway reports the attenuation as one register word: 0 to -65535 dBm. A
// value beyond that (from a file, say) is clamped, so its negation stays an int.
void TRxEnOcSensor::SetSignal(int dBm) {
    Signal_dBm = std::clamp(dBm, -65535, 0);
    SignalBars = SignalBarsOfAttenuation(-Signal_dBm);
}

QString TRxEnOcSensor::GetErrorText() const {
    if (Error == -1) return QString();
    return QStringLiteral("(%1) - %2").arg(Error).arg(ErrorCodeText(Error));
}

quint16 TRxEnOcSensor::RegisterWord(int group, int index) const {
    if (index < 0 || index > 10) return 0;
    const int word = group * 10 + index;
    return word >= 0 && word < RegisterCount ? Registers[word] : 0;
}

void TRxEnOcSensor::UpdateValueTexts() {
    std::array<quint16, 7> words;
    std::copy_n(Registers.begin(), 7, words.begin());
    ValueTexts = FormatValues(EepNumber(), words, Direction::Rx);
}

void TRxEnOcSensor::LoadBlock(int kind, std::span<const quint16> words) {
    switch (kind) {
        case RxDataBlock: LoadDataBlock(words); break;
        case RxIdBlock: LoadIdBlock(words); break;
        case RxRawBlock: LoadRawBlock(words); break;
        case RxChangeBlock: LoadChangeBlock(words); break;
        default: break;
    }
}

void TRxEnOcSensor::LoadDataBlock(std::span<const quint16> w) {
    if (w.size() < 10) return;
    std::copy_n(w.begin(), 10, Registers.begin());
    UpdateValueTexts();
    SetSignal(-int(w[6]));
    NewTelegram = w[7] != Counter;
    if (NewTelegram) SetReceivedAgo(qint64(w[8]) * 1000);
    Counter = w[7];
    Delay_s = w[8];
    Error = w[9];
    Free = IsUnoccupied(IDNumber) || w[9] == UnoccupiedError;
}

void TRxEnOcSensor::LoadIdBlock(std::span<const quint16> w) {
    if (w.size() < 10) return;
    std::copy_n(w.begin(), 10, Registers.begin() + IdWord0);
    IDNumber = FormatIdBytes(w[3], w[2], w[1], w[0]);
    DeviceType = BuildDeviceType();
    Free = IsUnoccupied(IDNumber);
}

void TRxEnOcSensor::LoadRawBlock(std::span<const quint16> w) {
    if (w.size() < 10) return;
    std::copy_n(w.begin(), 10, Registers.begin() + RawWord0);
    const quint8 rorg = Low(Registers[RorgWord]);
    int count = 0;
    if (rorg == 0xD2 || rorg == 0xD4) {
        RawID = FormatIdBytes(High(w[1]), Low(w[1]), High(w[0]), Low(w[0]));
        RawRorg = HexWord(w[2]);
        switch (EepNumber()) {
            case 0xD23200: count = 3; break;
            case 0xD23201: count = 4; break;
            case 0xD23202: count = 6; break;
            default: count = 14; break;
        }
        DataBytes = QStringList(count);
        for (int j = 0; j < count; ++j) {
            const quint16 word = w[3 + j / 2];
            DataBytes[count - 1 - j] = HexWord(j % 2 ? High(word) : Low(word));
        }
    } else {
        RawID = FormatIdBytes(w[3], w[2], w[1], w[0]);
        RawRorg = HexWord(w[4]);
        count = rorg == 0xD5 || rorg == 0xF6 ? 1 : 4;
        DataBytes = QStringList(count);
        for (int k = 0; k < count; ++k)
            DataBytes[count - 1 - k] = HexWord(w[5 + k]);
    }
    ErrorText = GetErrorText();
}

void TRxEnOcSensor::LoadChangeBlock(std::span<const quint16> w) {
    if (w.size() < 40 || w[0] != Index) return;
    LoadIdBlock(w.subspan(11, 10));
    std::copy_n(w.begin() + 1, 10, Registers.begin());
    UpdateValueTexts();
    SetSignal(-int(Registers[6]));
    NewTelegram = true;
    SetReceivedAgo(qint64(w[19]) * 10);
    Counter = w[8];
    Delay_s = w[9];
    Error = w[10];
    Free = IsUnoccupied(IDNumber) || Error == UnoccupiedError;
    LoadRawBlock(w.subspan(30, 10));
    NewTelegram = false;
    DoTelegram();
}

void TRxEnOcSensor::Assign(const TCustomSensor& source) {
    TCustomSensor::Assign(source);
    const auto* rx = dynamic_cast<const TRxEnOcSensor*>(&source);
    if (!rx) return;
    std::copy_n(rx->Registers.begin(), 30, Registers.begin());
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

bool TRxEnOcSensor::ReadFromXml(const QDomElement& node) {
    using XmlFields::Integer;
    using XmlFields::Text;
    try {
        ReadBaseFromXml(node);
        // Recomputes the texts from the image; the file's own texts then take their place.
        SetDeviceType(Text(node, QStringLiteral("DeviceType")));
        for (int i = 0; i < 6; ++i)
            ValueTexts[i] = Text(node, QStringLiteral("Value%1").arg(i + 1));
        using XmlFields::IntHigh, XmlFields::IntLow;
        SetSignal(static_cast<int>(Integer(node, QStringLiteral("Signal_dBm"), IntLow, IntHigh)));
        Counter = static_cast<int>(Integer(node, QStringLiteral("Counter"), IntLow, IntHigh));
        Delay_s = static_cast<int>(Integer(node, QStringLiteral("Delay_s"), IntLow, IntHigh));
        Error = static_cast<int>(Integer(node, QStringLiteral("Error"), IntLow, IntHigh));
        for (int i = 0; i < DataByteCount(); ++i) {
            SetDataByteText(i, Text(node, QStringLiteral("DB%1").arg(i)));
        }
        Free = IsUnoccupied(IDNumber);
        return true;
    } catch (const std::exception&) {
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

TNewRxEnOcSensor::TNewRxEnOcSensor(int channel) : TRxEnOcSensor(channel) { Free = false; }

TNewRxEnOcSensor::TNewRxEnOcSensor(int channel, int position) : TRxEnOcSensor(channel, position) {
    Free = false;
}

std::unique_ptr<TCustomSensor> TNewRxEnOcSensor::Create(int channel) const {
    return std::make_unique<TNewRxEnOcSensor>(channel);
}

void TNewRxEnOcSensor::SetManufacturer(int id) {
    ManufacturerID = id;
    ManufacturerName = LookupManufacturerName(static_cast<quint32>(id));
}

int TNewRxEnOcSensor::ManufacturerImageIndex() const {
    switch (ManufacturerID) {
        case 10: return 2;
        case 60: return 0;
        case 70: return 1;
        default: return -1;
    }
}

void TNewRxEnOcSensor::LoadBlock(int kind, std::span<const quint16> words) {
    if (kind == TeachInBlock) {
        LoadTeachInBlock(words);
    } else {
        TRxEnOcSensor::LoadBlock(kind, words);
    }
}

// The teach-in registers of the service block (words 12 .. 21 from register 1000).
void TNewRxEnOcSensor::LoadTeachInBlock(std::span<const quint16> w) {
    if (w.size() < 22) return;
    const QString previousId = IDNumber;
    // The block supplies no reserved words: they stay 0.
    const std::array<quint16, 10> idWords{w[12], w[13], w[14], w[15], w[16], w[17], w[18], 0, 0, 0};
    LoadIdBlock(idWords);
    SetManufacturer(w[19]);
    SetSignal(-int(w[20]));
    const int c = w[21];
    NewTelegram = c != 0 && ((previousId != IDNumber) != (c != Counter));
    Counter = c;
    Free = c == NoTeachIn;
    if (NewTelegram) {
        NewTelegram = false;
        DoTelegram();
    }
}
