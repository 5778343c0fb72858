/*
 * Converts between byte values and the dash-separated hexadecimal texts used for IDs and EEPs, and
 * turns error codes, attenuations, version numbers and text lists into display text. Formatting
 * goes through FormatHexBytes. Parsing goes through ParsePairs, and the public parsers turn its
 * failure into EConvertError.
 */
#include "channels/strings_formatting.h"

namespace StringsFormatting {

namespace {

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Reads "XX-XX-...-XX" with exactly N pairs; nothing is trimmed.
template <size_t N>
bool ParsePairs(const QString& text, std::array<quint8, N>& bytes) {
    // N pairs of two digits with N - 1 dashes between them: 11 characters for an ID, 8 for an EEP.
    if (text.size() != static_cast<qsizetype>(3 * N - 1)) {
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        const qsizetype at = static_cast<qsizetype>(3 * i);
        if (!IsHexDigit(text[at]) || !IsHexDigit(text[at + 1])) {
            return false;
        }
        // The last pair has no dash after it, and the length check already rules out trailing
        // characters.
        if (i + 1 < N && text[at + 2] != u'-') {
            return false;
        }
        bytes[i] = static_cast<quint8>(text.mid(at, 2).toUInt(nullptr, 16));
    }
    return true;
}

}  // namespace

QString FormatHexBytes(std::initializer_list<unsigned> values) {
    QString text;
    for (unsigned value : values) {
        if (!text.isEmpty()) {
            text += u'-';
        }
        // Only the low byte is kept, so 0x1A5 gives "A5", and it is zero-padded, so 5 gives "05".
        text += QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

QString FormatIdBytes(unsigned id3, unsigned id2, unsigned id1, unsigned id0) {
    return FormatHexBytes({id3, id2, id1, id0});
}

QString FormatEep(unsigned rorg, unsigned func, unsigned type) {
    return FormatHexBytes({rorg, func, type});
}

std::array<quint8, 4> ParseIdText(const QString& text) {
    std::array<quint8, 4> bytes{};
    if (!ParsePairs(text, bytes)) {
        throw EConvertError(InvalidIdText);
    }
    return bytes;
}

std::array<quint8, 3> ParseEepText(const QString& text) {
    std::array<quint8, 3> bytes{};
    if (!ParsePairs(text, bytes)) {
        throw EConvertError(InvalidEepText);
    }
    return bytes;
}

QString ErrorCodeText(int code) {
    switch (code) {
        case 0: return QStringLiteral("OK");
        case 1: return QStringLiteral("Waiting for the first data receiving");
        case 2: return QStringLiteral("Message length error");
        case 3: return QStringLiteral("Unsupported device type");
        case 4: return QStringLiteral("CRC error");
        case 5: return QStringLiteral("Response error");
        case 6: return QStringLiteral("Message header error");
        case 7: return QStringLiteral("Timeout (10 minutes without received data)");
        case 254: return QString();
        case 255: return QStringLiteral("Free position");
        default: return QStringLiteral("Undefined error code");
    }
}

int SignalPercent(int attenuation) {
    if (attenuation == 0 || attenuation > 99) {
        return 0;  // no telegram heard, or below the receiver's floor
    }
    if (attenuation <= 50) {
        return 100;
    }
    // Falls linearly from 98 at 51 to 2 at 99 with integer division; attenuation 70 gives 100 -
    // (700 - 500) / 5 = 60.
    return 100 - (10 * attenuation - 500) / 5;
}

int SignalBarsOfPercent(int percent) {
    // Percent 60 gives 3 bars; a percent of 0 or below gives none.
    if (percent > 90) return 5;
    if (percent > 65) return 4;
    if (percent > 40) return 3;
    if (percent > 20) return 2;
    if (percent > 0) return 1;
    return 0;
}

int SignalBarsOfAttenuation(int attenuation) {
    // Attenuation 70 gives 60 percent, which gives 3 bars.
    return SignalBarsOfPercent(SignalPercent(attenuation));
}

QString JoinFilled(std::span<const QString> texts) {
    QString joined;
    for (const QString& text : texts) {
        // Empty texts are skipped entirely, so no doubled separator appears.
        if (text.isEmpty()) continue;
        if (!joined.isEmpty()) joined += QStringLiteral("; ");
        joined += text;
    }
    return joined;
}

QString VersionText(int value) {
    const int major = value / 100;
    const int minor = value % 100;
    // A minor below 10 gets a leading zero: 105 gives V1.05 and 112 gives V1.12.
    return minor >= 10 ? QString::asprintf("V%d.%d", major, minor)
                       : QString::asprintf("V%d.0%d", major, minor);
}

}  // namespace StringsFormatting
