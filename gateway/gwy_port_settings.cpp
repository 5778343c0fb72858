/*
 * Maps list positions to the PC port's settings and back, and fills the choice lists of the
 * gateway's three ports. Parity and stop bits go through fixed order arrays that match the order
 * of the texts ParityList and StopbitsList add, so a chosen row is the position the setters take.
 * A position outside an array leaves the setting alone. Baud rates go through BaudCodes, whose
 * codes BaudIndex treats as the rate in hundreds of bits per second.
 */
#include "gateway/gwy_komunikator.h"

#include "gateway/register_map.h"

#include <algorithm>
#include <array>

// The PC port's settings by list position, and the choice lists of the gateway's ports
// with the baud code table's two look-ups.

using namespace GatewayMap;

namespace {

constexpr std::array<TParity, 3> ParityOrder = {TParity::None, TParity::Odd, TParity::Even};
constexpr std::array<TStopBits, 2> StopbitsOrder = {TStopBits::One, TStopBits::Two};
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

void TGWYKomunikator::SetBaudIndex(int position) {
    SetBitRate(BitRateOfCode(BaudRateOfIndex(position)));
}

int TGWYKomunikator::BaudIndex() const {
    const quint32 bitsPerSecond = GetBaudRate();
    // A rate that is not a whole number of hundreds, or whose hundreds exceed 16 bits, has no
    // code. For example, 9600 gives code 96 and is looked up, 9650 gives -1, and 6,553,600 gives
    // 65536 hundreds and so -1.
    if (bitsPerSecond % 100 != 0 || bitsPerSecond / 100 > 0xFFFF) return -1;
    return IndexOfBaudRate(static_cast<quint16>(bitsPerSecond / 100));
}

void TGWYKomunikator::SetParityIndex(int position) {
    if (const auto parity = At(ParityOrder, position)) SetParity(*parity);
}

int TGWYKomunikator::ParityIndex() const { return PositionIn(ParityOrder, GetSettings().Parity); }

void TGWYKomunikator::SetStopbitsIndex(int position) {
    if (const auto stopBits = At(StopbitsOrder, position)) SetStopBits(*stopBits);
}

int TGWYKomunikator::StopbitsIndex() const {
    return PositionIn(StopbitsOrder, GetSettings().Stopbits);
}

int TGWYKomunikator::IndexOfBaudRate(quint16 code) {
    // Searched from the end, so a code listed twice yields its last position.
    for (int position = static_cast<int>(BaudCodes.size()) - 1; position >= 0; --position) {
        if (BaudCodes[position] == code) return position;
    }
    return -1;
}

quint16 TGWYKomunikator::BaudRateOfIndex(int position) {
    if (position < 0 || position >= static_cast<int>(BaudCodes.size())) return 0;
    return BaudCodes[position];
}

void TGWYKomunikator::BaudRateList(QStringList& list, int port) {
    if (!IsPort(port)) return;
    for (quint16 code : BaudCodes)
        list << BaudCodeText(code);
}

void TGWYKomunikator::AddressList(QStringList& list, int port) {
    if (port == UsbPort) {
        list << QStringLiteral("1");  // the USB port answers to address 1 only
        return;
    }
    if (!IsPort(port)) return;
    // Ports 0 and 1 offer every unit address from MinUnitAddress to MaxUnitAddress inclusive.
    for (int address = MinUnitAddress; address <= MaxUnitAddress; ++address)
        list << QString::number(address);
}

void TGWYKomunikator::ParityList(QStringList& list, int port) {
    if (IsPort(port))
        list << QStringLiteral("NONE") << QStringLiteral("ODD") << QStringLiteral("EVEN");
}

void TGWYKomunikator::StopbitsList(QStringList& list, int port) {
    if (IsPort(port)) list << QStringLiteral("One") << QStringLiteral("Two");
}
