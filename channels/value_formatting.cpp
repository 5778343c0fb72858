/*
 * Turns a channel's seven register words into display texts according to its EEP and direction.
 * FormatValues first tries EitherDirection, which covers EEPs read the same both ways, and when
 * that returns nullopt it falls to Received or Sent. Those pick per-EEP layouts built from the
 * shorthands, all of which end in FormatValue, where units, scaling and the decimal separator are
 * applied. Slots a layout does not fill stay empty strings.
 */
#include "channels/value_formatting.h"

#include <QLocale>

namespace StringsFormatting {

namespace {

using Texts = std::array<QString, 7>;

// Indexed by the A5-09-05 compound code from 0. KindCompound shows codes past the end as numbers,
// with 255 named separately.
const char* const CompoundNames[] = {"VOCT (total)",
                                     "Formaldehyde",
                                     "Benzene",
                                     "Styrene",
                                     "Toluene",
                                     "Tetrachloroethylene",
                                     "Xylene",
                                     "n-Hexane",
                                     "n-Octane",
                                     "Cyclopentane",
                                     "Methanol",
                                     "Ethanol",
                                     "1-Pentanol",
                                     "Acetone",
                                     "ethylene Oxide",
                                     "Acetaldehyde ue",
                                     "Acetic Acid",
                                     "Propionice Acid",
                                     "Valeric Acid",
                                     "Butyric Acid",
                                     "Ammoniac",
                                     "-",
                                     "Hydrogen Sulfide",
                                     "Dimethylsulfide",
                                     "2-Butanol (butyl Alcohol)",
                                     "2-Methylpropanol",
                                     "Diethyl ether"};
constexpr int CompoundOzone = 255;

const QString Hyphen = QStringLiteral("-");

// The general number form: up to 15 significant digits, no trailing zeros, no
// thousands grouping, the user's decimal separator.
QString General(double value) {
    // With a comma locale, 21.5 gives "21,5". Fifteen significant digits hide binary rounding, so
    // 33 * 0.1 shows as "3.3".
    return QString::number(value, 'g', 15).replace(u'.', QLocale().decimalPoint());
}

QString OneDecimal(double value) {
    // Always one decimal, so 20 shows as "20.0", unlike General.
    return QString::number(value, 'f', 1).replace(u'.', QLocale().decimalPoint());
}

// Shorthands of the value table.
QString Dec(qint64 x) { return QString::number(x); }
QString Hex(qint32 x) { return FormatValue(x, KindHex); }
QString Celsius(qint32 x) { return FormatValue(x, KindTemperature); }
QString Percent(qint32 x) { return FormatValue(x, KindPercent); }
QString Volts(qint32 x) { return FormatValue(x, KindVolts, 0.1); }
QString Seconds(qint32 x, double f) { return FormatValue(x, KindSeconds, f); }
QString Command(quint16 w1) { return QStringLiteral("CMD ") + Hex(w1); }

QString Pilot(quint16 x) {
    static const char* const modes[] = {"Off",         "Comfort",   "Eco",
                                        "Anti-freeze", "Comfort-1", "Comfort-2"};
    // A mode number past the table shows as a plain number.
    return x < std::size(modes) ? QString::fromLatin1(modes[x]) : Dec(x);
}

QString Unit(quint16 x) {
    static const char* const units[] = {"Ws", "Wh", "kWh", "W", "kW"};
    // An unknown unit code adds nothing after the number.
    return x < std::size(units) ? QString::fromLatin1(units[x]) : QString();
}

// Current of the A.C. clamps: w5 says whether the value counts amperes or tenths.
QString Current(quint16 x, quint16 divisorFlag) {
    // With flag 1, 123 gives "12.3A". Any flag other than 0 or 1 leaves the raw number without a
    // unit.
    if (divisorFlag == 0) return FormatValue(x, KindAmperes, 1.0);
    if (divisorFlag == 1) return FormatValue(x, KindAmperes, 0.1);
    return Dec(x);
}

// Fills only slots from..count-1 and leaves the rest empty, so count 6 leaves the seventh (an Rx
// channel's signal word) blank.
Texts Decimals(const std::array<quint16, 7>& w, int count, int from = 0) {
    Texts t;
    for (int i = from; i < count; ++i)
        t[i] = Dec(w[i]);
    return t;
}

// The concentration multiplier of an A5-09-05 scale code.
double VocScale(quint16 code) {
    switch (code) {
        case 0: return 0.01;
        case 1: return 0.1;
        case 2: return 1;
        case 3: return 10;
        default: return 1;  // not defined by the profile: the raw value
    }
}

Texts SwitchReceived(const std::array<quint16, 7>& w) {
    Texts t;
    // w[0] is the command number, and only commands 4, 7, 10 and 13 get their own layouts.
    switch (w[0]) {
        case 4:
            t = Decimals(w, 6);
            t[0] = Command(w[0]);
            t[1] = Percent(w[1]);
            break;
        // With w1=0x86A0, w2=1 and w4=1, slot 1 reads 34464 + 65536 = "100000Wh".
        case 7:
            t[0] = Command(w[0]);
            // 32 bits: a meter reading passes 2^31 long before it wraps.
            t[1] = Dec(quint32(w[1]) + quint32(w[2]) * 65536u) + Unit(w[4]);
            t[2] = Dec(w[3]);
            break;
        case 10:
            t[0] = Command(w[0]);
            t[1] = Pilot(w[1]);
            break;
        case 13:
            t = Decimals(w, 6);
            t[0] = Command(w[0]);
            // Tenths of a second, so 25 shows as "2.5s".
            t[2] = Seconds(w[2], 0.1);
            t[3] = Seconds(w[3], 0.1);
            break;
        default: t = Decimals(w, 6); break;
    }
    return t;
}

Texts SwitchSent(const std::array<quint16, 7>& w) {
    Texts t;
    // Every sent command shows its number first, and each case fills only the slots its layout
    // uses.
    t[0] = Command(w[0]);
    switch (w[0]) {
        case 1:
            t[1] = Percent(w[1]);
            t[2] = Dec(w[2]);
            t[3] = Dec(w[3]);
            break;
        case 3:
        case 12: t[1] = Dec(w[1]); break;
        case 5:
            t[1] = Dec(w[1]);
            t[2] = Unit(w[2]);
            t[3] = Dec(w[3]);
            // Scaled by 10, so 6 shows as "60s", while slot 5 counts single seconds.
            t[4] = Seconds(w[4], 10);
            t[5] = Seconds(w[5], 1);
            t[6] = Dec(w[6]);
            break;
        case 6:
            t[1] = Dec(w[1]);
            t[2] = Dec(w[2]);
            break;
        case 8: t[1] = Pilot(w[1]); break;
        case 11:
            t[1] = Dec(w[1]);
            t[2] = Seconds(w[2], 0.1);
            t[3] = Seconds(w[3], 0.1);
            t[4] = Dec(w[4]);
            break;
        default:  // 2 and any other command
            for (int i = 1; i < 7; ++i)
                t[i] = Dec(w[i]);
            break;
    }
    return t;
}

Texts Clamp(const std::array<quint16, 7>& w, int channels) {
    Texts t;
    for (int i = 0; i < 4; ++i)
        t[i] = i < channels ? Current(w[i], w[4]) : Hyphen;
    t[4] = Dec(w[4]);
    t[5] = FormatValue(w[5], KindPowerFail);
    return t;
}

// Inclusive at both ends.
bool InRange(quint32 eep, quint32 first, quint32 last) { return eep >= first && eep <= last; }

// Rows that read the same in both directions; nullopt when the EEP has none.
std::optional<Texts> EitherDirection(quint32 eep, const std::array<quint16, 7>& w) {
    Texts t;
    // Branches are tested in order and each EEP matches at most one. Slots a brace list omits stay
    // empty.
    if (InRange(eep, 0xA50205, 0xA5020B) || InRange(eep, 0xA50210, 0xA5021B)) {
        t[0] = Celsius(w[0]);
    } else if (InRange(eep, 0xA50401, 0xA50403)) {
        t = {Celsius(w[0]), FormatValue(w[1], KindTenthsPercent), Dec(w[2])};
    } else if (eep == 0xA50501) {
        t = {FormatValue(w[0], KindPressure), Dec(w[1])};
    } else if (eep == 0xA50701) {
        t = {Dec(w[0]), Volts(w[1]), Dec(w[2])};
    } else if (eep == 0xA50702) {
        t = {Dec(w[0]), Volts(w[1])};
    } else if (eep == 0xA50703) {
        t = {Dec(w[0]), Volts(w[1]), FormatValue(w[2], KindLux)};
    } else if (InRange(eep, 0xA50801, 0xA50803)) {
        t = {Dec(w[0]), Volts(w[1]), Dec(w[2]), FormatValue(w[3], KindLux), Celsius(w[4])};
    } else if (eep == 0xA50902) {
        t = {FormatValue(w[0], KindPpm), Volts(w[1]), Celsius(w[2]), Hyphen, Hyphen, Dec(w[5])};
    } else if (eep == 0xA50904) {
        t = {FormatValue(w[0], KindPpm),
             FormatValue(w[1], KindTenthsPercent),
             Celsius(w[2]),
             Hyphen,
             Dec(w[4]),
             Dec(w[5])};
    } else if (eep == 0xA50905) {
        // The first word is scaled by the code in the third, so w0=250 and w2=1 give 250 * 0.1 =
        // "25ppb".
        t = {FormatValue(w[0], KindPpb, VocScale(w[2])), FormatValue(w[1], KindCompound),
             Dec(w[2])};
    } else if (eep == 0xA50906) {
        t[0] = FormatValue(w[0], KindRadon);
    } else if (eep == 0xA50907) {
        t = {FormatValue(w[0], KindParticles),
             FormatValue(w[1], KindParticles),
             FormatValue(w[2], KindParticles),
             Dec(w[3]),
             Dec(w[4]),
             Dec(w[5])};
    } else if (eep == 0xA50908) {
        t[0] = FormatValue(w[0], KindPpm);
    } else if (eep == 0xD103C1 || eep == 0xD103C2) {
        // The sixth word packs two numbers: its tens give seconds and its last digit a separate
        // count, so 1234 shows as "1230s|4".
        t = {Celsius(w[0]), Celsius(w[1]), Celsius(w[2]),
             Dec(w[3]),     Celsius(w[4]), Seconds(w[5] / 10 * 10, 1) + u'|' + Dec(w[5] % 10)};
    } else if (eep == 0xD20300 || eep == 0xD20310) {
        t[0] = Dec(w[0]);
    } else if (eep == 0xD2030A) {
        t = {Dec(w[0]), Percent(w[1])};
    } else if (eep == 0xD20A00 || eep == 0xD20A01) {
        t = Decimals(w, 6);
    } else if (eep == 0xD21001) {
        t = Decimals(w, 6);
        t[0] = QStringLiteral("M") + Dec(w[0]);
    } else if (InRange(eep, 0xD23200, 0xD23202)) {
        // D2-32-00 to D2-32-02 give 1 to 3 clamps: D2-32-01 gives 0xD23201 - 0xD23200 + 1 = 2.
        t = Clamp(w, static_cast<int>(eep - 0xD23200) + 1);
    } else {
        return std::nullopt;
    }
    return t;
}

Texts Received(quint32 eep, const std::array<quint16, 7>& w) {
    // Branches that assign nothing return seven empty texts, which is how A5-38-08, D4-00-00 and
    // D1-01-00 to D1-07-00 show when received.
    Texts t;
    if (eep == 0xA52001) {
        t = Decimals(w, 6);
        t[0] = Percent(w[0]);
        t[1] = Celsius(w[1]);
    } else if (eep == 0xA53808 || eep == 0xD40000 ||
               (eep >> 16 == 0xD1 && (eep & 0xFF) == 0 && InRange((eep >> 8) & 0xFF, 1, 7))) {
        // nothing to show for telegrams that only a sender defines
    } else if (InRange(eep, 0xD20100, 0xD20116)) {
        t = SwitchReceived(w);
    } else if (eep == 0xF60203) {
        // Five hex slots, then one decimal, and the seventh stays empty.
        t = {Hex(w[0]), Hex(w[1]), Hex(w[2]), Hex(w[3]), Hex(w[4]), Dec(w[5])};
    } else {  // D5-00-01, F6-02-01, F6-02-02 and every EEP not named: plain numbers
        t = Decimals(w, 6);
    }
    return t;
}

Texts Sent(quint32 eep, const std::array<quint16, 7>& w) {
    Texts t;
    if (eep == 0xA52001) {
        t = Decimals(w, 7);
        // w[2] selects how w[0] reads: nonzero as tenths of a degree, zero as a percentage. For
        // example, w0=215 with w2=1 gives "21.5°C".
        t[0] = w[2] != 0 ? Celsius(w[0]) : Percent(w[0]);
        t[1] = Celsius(w[1]);
    } else if (eep == 0xA53808) {
        t = Decimals(w, 7);
        t[0] = QStringLiteral("COMID") + Dec(w[0]);
    } else if (eep >> 16 == 0xD1 && (eep & 0xFF) == 0 && InRange((eep >> 8) & 0xFF, 1, 7)) {
        // D1-03-00 gives FUNC 3, so three decimal slots and four empty ones.
        t = Decimals(w, static_cast<int>((eep >> 8) & 0xFF));  // FUNC = number of values
    } else if (InRange(eep, 0xD20100, 0xD20116)) {
        t = SwitchSent(w);
    } else if (eep == 0xD40000) {
        // All seven words are shown in hex.
        for (int i = 0; i < 7; ++i)
            t[i] = Hex(w[i]);
    } else if (eep == 0xD50001 || eep == 0xF60203) {
        // Only the first word is shown for these two.
        t[0] = eep == 0xF60203 ? Hex(w[0]) : Dec(w[0]);
    } else if (eep == 0xF60201 || eep == 0xF60202) {
        t = Decimals(w, 3);
    } else {
        t = Decimals(w, 7);
    }
    return t;
}

}  // namespace

QString FormatValue(qint32 v, int kind, double s) {
    switch (kind) {
        case KindDecimal:
        case KindPlainDecimal: return QString::number(v);
        case KindHex:
            return QStringLiteral("0x") +
                   QStringLiteral("%1").arg(quint32(v), 2, 16, QLatin1Char('0')).toUpper();
        // Only the low 16 bits count, read as signed, so word 0xFF9C is -100 and shows as
        // "-10.0°C".
        case KindTemperature: return OneDecimal(qint16(v & 0xFFFF) / 10.0) + QStringLiteral("°C");
        // 455 gives "45.5%", and 450 gives "45%" because General drops the trailing zero.
        case KindTenthsPercent: return General(v / 10.0) + u'%';
        case KindPressure: return QString::number(v) + QStringLiteral("hPa");
        case KindPercent: return QString::number(v) + u'%';
        case KindVolts: return General(v * s) + u'V';
        case KindLux: return QString::number(v) + QStringLiteral("lx");
        case KindAmperes: return General(v * s) + u'A';
        case KindPpm: return QString::number(v) + QStringLiteral("ppm");
        case KindPpb: return General(v * s) + QStringLiteral("ppb");
        case KindCompound:
            if (v >= 0 && v < qint32(std::size(CompoundNames)))
                return QString::fromLatin1(CompoundNames[v]);
            return v == CompoundOzone ? QStringLiteral("ozone") : QString::number(v);
        case KindRadon: return QString::number(v) + QStringLiteral("Bq/m3");
        case KindParticles: return QString::number(v) + QStringLiteral("ug/m3");
        case KindPowerFail: return QStringLiteral("PowerFail=") + QString::number(v);
        case KindSeconds: return General(v * s) + u's';
        default: return QString();  // 0, 3 and 19 on
    }
}

std::array<QString, 7> FormatValues(quint32 eep, const std::array<quint16, 7>& w,
                                    Direction direction) {
    // EitherDirection takes precedence, so an EEP listed there never reaches Received or Sent.
    if (auto both = EitherDirection(eep, w)) return *both;
    return direction == Direction::Rx ? Received(eep, w) : Sent(eep, w);
}

}  // namespace StringsFormatting
