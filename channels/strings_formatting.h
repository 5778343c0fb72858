#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <initializer_list>
#include <span>
#include <stdexcept>

// Raised when a text is not in the form asked for.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const char* message) : std::runtime_error(message) {}
};

namespace StringsFormatting {

inline constexpr const char* InvalidIdText = "Invalid ID number string.";
inline constexpr const char* InvalidEepText = "Invalid rorg-func-type string.";

inline constexpr const char* UnoccupiedRxId = "FF-FF-FF-FF";
inline constexpr const char* EmptyTxId = "00-00-00-00";
inline constexpr const char* NoEep = "00-00-00";

// The low byte of each value as two upper-case hexadecimal digits, joined by "-".
QString FormatHexBytes(std::initializer_list<unsigned> values);
// An ID text from its bytes, most significant first: "01-8A-2B-3C".
QString FormatIdBytes(unsigned id3, unsigned id2, unsigned id1, unsigned id0);
// An EEP text: "A5-02-05".
QString FormatEep(unsigned rorg, unsigned func, unsigned type);

// The four bytes of an ID text in text order; raises EConvertError.
std::array<quint8, 4> ParseIdText(const QString& text);
// RORG, FUNC and TYPE of an EEP text; raises EConvertError.
std::array<quint8, 3> ParseEepText(const QString& text);

constexpr quint32 EepNumber(quint8 rorg, quint8 func, quint8 type) {
    return (quint32{rorg} << 16) | (quint32{func} << 8) | type;
}

// Text of an Rx channel's error code.
QString ErrorCodeText(int code);

// Signal quality from the attenuation (the positive number -dBm).
int SignalPercent(int attenuation);
int SignalBarsOfPercent(int percent);
int SignalBarsOfAttenuation(int attenuation);

// The non-empty texts, "; " between them: how data bytes and value texts are shown on one line.
QString JoinFilled(std::span<const QString> texts);

// "V1.05" from 105.
QString VersionText(int value);

struct TManufacturer {
    quint32 Id;
    const char* Name;
};

std::span<const TManufacturer> Manufacturers();
// The name of the first row with this ID; empty when none.
QString LookupManufacturerName(quint32 id);

}  // namespace StringsFormatting
