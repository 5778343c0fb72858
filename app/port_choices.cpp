#include "app/port_choices.h"

#include "gateway/register_map.h"

#include <algorithm>
#include <array>

using namespace GatewayMap;

namespace PortChoices {

namespace {

constexpr std::array<TParity, 3> ParityOrder = {TParity::None, TParity::Odd, TParity::Even};
constexpr std::array<TStopBits, 2> StopBitsOrder = {TStopBits::One, TStopBits::Two};
constexpr int UsbPort = 2;

bool IsPort(int port) { return port >= 0 && port <= UsbPort; }

template <typename T, size_t N>
int PositionIn(const std::array<T, N>& order, T value) {
    const auto found = std::find(order.begin(), order.end(), value);
    return found == order.end() ? -1 : static_cast<int>(found - order.begin());
}

template <typename T, size_t N>
std::optional<T> At(const std::array<T, N>& order, int position) {
    if (position < 0 || position >= static_cast<int>(N)) return std::nullopt;
    return order[static_cast<size_t>(position)];
}

}  // namespace

QStringList BaudRates(int port) {
    QStringList list;
    if (!IsPort(port)) return list;
    for (quint16 code : BaudCodes)
        list << BaudCodeText(code);
    return list;
}

QStringList Addresses(int port) {
    QStringList list;
    if (port == UsbPort) return {QStringLiteral("1")};  // the USB port answers to address 1 only
    if (!IsPort(port)) return list;
    for (int address = MinUnitAddress; address <= MaxUnitAddress; ++address)
        list << QString::number(address);
    return list;
}

QStringList Parities(int port) {
    if (!IsPort(port)) return {};
    return {QStringLiteral("NONE"), QStringLiteral("ODD"), QStringLiteral("EVEN")};
}

QStringList StopBits(int port) {
    if (!IsPort(port)) return {};
    return {QStringLiteral("One"), QStringLiteral("Two")};
}

std::optional<quint32> BitRateAt(int position) {
    const quint16 code = BaudCodeAt(position);
    if (code == 0) return std::nullopt;
    return BitRateOfCode(code);
}

std::optional<TParity> ParityAt(int position) { return At(ParityOrder, position); }
std::optional<TStopBits> StopBitsAt(int position) { return At(StopBitsOrder, position); }

int PositionOfBitRate(quint32 bitsPerSecond) {
    if (bitsPerSecond % 100 != 0 || bitsPerSecond / 100 > 0xFFFF) return -1;
    return BaudCodePosition(static_cast<quint16>(bitsPerSecond / 100));
}

int PositionOfParity(TParity parity) { return PositionIn(ParityOrder, parity); }
int PositionOfStopBits(TStopBits stopBits) { return PositionIn(StopBitsOrder, stopBits); }

}  // namespace PortChoices
