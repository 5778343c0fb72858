/*
 * Turns a block of service registers into three text listings, each opened by a title framed by
 * rule lines. Every value is read by its register address through At. Settings prints decimal
 * numbers, with baud codes through BaudCodeText and versions through VersionText. Counters prints
 * the received, sent and error counts of three ports. NewElement prints the command, teach-in and
 * transceiver registers as four-digit hex.
 */
#include "gateway/service_listings.h"

#include "channels/strings_formatting.h"
#include "gateway/register_map.h"

using namespace GatewayMap;
using namespace GatewayMap::Service;

namespace {

const QString Rule = QStringLiteral("==============================");

// Zero-padded to four upper-case hex digits after a lower-case prefix: 0x2a gives "0x002A".
QString Hex(quint16 value) {
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// The title's own spaces centre it under the thirty-character rule.
QStringList Heading(const QString& title) { return {Rule, title, Rule}; }

}  // namespace

namespace ServiceListings {

QStringList Settings(std::span<const quint16> block) {
    // Label, decimal value and optional unit are joined with no separator, so each label carries
    // its own padding: "Delay:    " with 5 and " ms" gives "Delay:    5 ms".
    auto number = [&](const char* label, quint16 address, const char* unit = "") {
        return QString::fromLatin1(label) + QString::number(At(block, address)) +
               QString::fromLatin1(unit);
    };
    // The register holds a baud code, not a bit rate, so it goes through BaudCodeText.
    auto baud = [&](quint16 address) {
        return QStringLiteral("Baudrate: ") + BaudCodeText(At(block, address));
    };
    QStringList lines = Heading(QStringLiteral("       GATEWAY SETTINGS       "));
    lines << QStringLiteral("SW version: ") +
                 StringsFormatting::VersionText(At(block, SoftwareVersion))
          << QStringLiteral("HW version: ") +
                 StringsFormatting::VersionText(At(block, HardwareVersion))
          << QString() << number("Repeater: ", RepeaterLevel) << QString()
          << QStringLiteral("Ports settings ================")
          << QStringLiteral("Port:     COM0(RS485)") << number("Address:  ", Com0Address)
          << baud(Com0Baud) << number("Stopbits: ", Com0Stopbits)
          << number("Parity:   ", Com0Parity) << number("Delay:    ", Com0ReplyDelay, " ms")
          << QString() << QStringLiteral("Port:     COM1(RS232)")
          << number("Address:  ", Com1Address) << baud(Com1Baud)
          << number("Stopbits: ", Com1Stopbits) << number("Parity:   ", Com1Parity)
          << number("Delay:    ", Com1ReplyDelay, " ms");
    return lines;
}

QStringList Counters(std::span<const quint16> block) {
    // Each port gives four lines: its name, then received, sent and error counts.
    auto port = [&](const char* name, quint16 received, quint16 sent, quint16 errors) {
        return QStringList{QStringLiteral("Port: ") + QString::fromLatin1(name),
                           QStringLiteral("Rx:   %1").arg(At(block, received)),
                           QStringLiteral("Tx:   %1").arg(At(block, sent)),
                           QStringLiteral("Err:  %1").arg(At(block, errors))};
    };
    QStringList lines = Heading(QStringLiteral("       MESSAGE COUNTERS       "));
    lines << port("COM0(RS485)", Com0Received, Com0Sent, Com0Errors) << QString()
          << port("COM1(RS232)", Com1Received, Com1Sent, Com1Errors) << QString()
          << port("COM2(USB)", UsbReceived, UsbSent, UsbErrors);
    return lines;
}

QStringList NewElement(std::span<const quint16> block) {
    auto hex = [&](const char* label, quint16 address) {
        return QString::fromLatin1(label) + Hex(At(block, address));
    };
    QStringList lines = Heading(QStringLiteral("         NEW DEVICE           "));
    lines << hex("Command: ", Command) << hex("Status:  ", CommandStatus) << QString()
          << QStringLiteral("New device data ==============");
    // One label for each of the ten teach-in registers that follow TeachInId0 one after another.
    // The loop count below must match this array's size.
    const char* const teachIn[] = {
        "ID0:          ", "ID1:          ", "ID2:          ", "ID3:          ", "RORG:         ",
        "FUNC:         ", "TYPE:         ", "MANUFACTURER: ", "SIGNAL:       ", "COUNTER:      "};
    for (int i = 0; i < 10; ++i)
        lines << hex(teachIn[i], static_cast<quint16>(TeachInId0 + i));
    // The transceiver section gets its own framed title after a blank line. Heading's three lines
    // are appended in one step.
    lines << QString() << Heading(QStringLiteral("        TRANSCEIVER ID        "));
    const char* const transceiver[] = {"ID0: ", "ID1: ", "ID2: ", "ID3: "};
    for (int i = 0; i < 4; ++i)
        lines << hex(transceiver[i], static_cast<quint16>(TransceiverId0 + i));
    // Version registers appear raw in hex here, unlike the settings listing, which formats them
    // through VersionText.
    lines << hex("APP version: ", TransceiverAppVersion)
          << hex("API version: ", TransceiverApiVersion) << QString();
    return lines;
}

}  // namespace ServiceListings
