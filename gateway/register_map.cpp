/*
 * Implements the register map's helpers: area lookup, RAW layout and byte count by EEP, command
 * and send-option values, baud checks and text, per-channel addresses, requests, and the split of
 * a block read into channel groups. Requests are plain values of three Modbus forms: function 3 to
 * read, 6 to write one register and 16 to write several. Every address is derived from the
 * header's area constants. ChannelGroups relies on AreaOf to find the area that a block's start
 * lies in.
 */
#include "gateway/register_map.h"

#include <QLocale>

#include <algorithm>

namespace GatewayMap {

namespace {

bool Within(quint16 address, quint16 start, quint16 length) {
    // The sum is computed in int, so start + length cannot wrap.
    return address >= start && address < start + length;
}

Request Read(quint16 start, quint16 count) { return {3, start, count}; }
Request WriteOne(quint16 address) { return {6, address, 1}; }
Request WriteMany(quint16 start, quint16 count) { return {16, start, count}; }

}  // namespace

Area AreaOf(quint16 address) {
    // The areas do not overlap, so the test order does not change the result; gaps such as 800 to
    // 899 give Other.
    if (Within(address, RxDataStart, RxAreaLength)) return Area::RxData;
    if (Within(address, RxIdStart, RxAreaLength)) return Area::RxId;
    if (Within(address, RxRawStart, RxAreaLength)) return Area::RxRaw;
    if (Within(address, CurrentChangesStart, CurrentChangesLength)) return Area::CurrentChanges;
    if (Within(address, ServiceStart, ServiceLength)) return Area::Service;
    if (Within(address, TxStart, TxAreaLength)) return Area::Tx;
    return Area::Other;
}

bool HasPackedRawLayout(quint16 rorg) {
    // Only the low byte is compared, so 0x01D2 also counts as packed.
    const auto low = static_cast<quint8>(rorg & 0xFF);
    return low == RorgVld || low == RorgMsc;
}

int RawDataByteCount(quint16 rorg, quint16 func, quint16 type) {
    const auto low = static_cast<quint8>(rorg & 0xFF);
    if (low == RorgOneByte || low == RorgRps) {
        return 1;
    }
    if (!HasPackedRawLayout(rorg)) {
        return 4;
    }
    // This test compares the whole word. So 0x00D2 with FUNC 0x32 and TYPE 0x02 gives 6, while
    // 0x01D2 with the same FUNC and TYPE, and any other packed channel, gives 14.
    if (rorg == RorgVld && func == 0x32) {
        switch (type) {
            case 0x00: return 3;
            case 0x01: return 4;
            case 0x02: return 6;
            default: break;
        }
    }
    return 14;
}

bool Service::IsSetting(quint16 address) {
    return std::find(Settings.begin(), Settings.end(), address) != Settings.end();
}

quint16 StoreTeachInCommand(int channel) {
    // Channel 5 gives 0x0905.
    return static_cast<quint16>(CommandStoreTeachIn + channel);
}
quint16 DeleteRxCommand(int channel) { return static_cast<quint16>(CommandDeleteRx + channel); }

bool SendOption::IsChain(quint16 option) { return option >= ChainFirst && option <= ChainLast; }

std::chrono::milliseconds SendOption::ChainDelay(quint16 option) {
    // Each option step adds 50 ms: 101 gives 100 ms, 105 gives 300 ms and 111 gives 600 ms.
    return std::chrono::milliseconds(100 + 50 * (option - ChainFirst));
}

bool OffersBitRate(qint64 bitsPerSecond) {
    // 9600 passes as code 96; 9650 fails the whole-hundreds test, and 0 or any negative rate fails
    // the first test.
    return bitsPerSecond > 0 && bitsPerSecond % 100 == 0 && bitsPerSecond / 100 <= 0xFFFF &&
           std::find(BaudCodes.begin(), BaudCodes.end(), bitsPerSecond / 100) != BaudCodes.end();
}

QString BaudCodeText(quint16 code) {
    // %g drops trailing zeros: code 96 gives "9.6 kBd" and 2304 gives "230.4 kBd", or "9,6 kBd" in
    // a locale with a decimal comma.
    QString text = QString::asprintf("%g kBd", code / 10.0);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

quint16 RxDataAddress(int channel) {
    // Channel 3 starts at 30 here, at 430 in the ID area and at 2030 in the RAW area.
    return static_cast<quint16>(RxDataStart + RxWordsPerChannel * channel);
}
quint16 RxIdAddress(int channel) {
    return static_cast<quint16>(RxIdStart + RxWordsPerChannel * channel);
}
quint16 RxRawAddress(int channel) {
    return static_cast<quint16>(RxRawStart + RxWordsPerChannel * channel);
}
quint16 TxAddress(int channel) {
    // Twenty words per channel, so channel 2 starts at 5040.
    return static_cast<quint16>(TxStart + TxWordsPerChannel * channel);
}

Request RxDataRead(int block) {
    // Block 2 reads registers 200 to 299, the data of channels 20 to 29.
    return Read(static_cast<quint16>(RxDataStart + BlockLength * block), BlockLength);
}
Request RxIdRead(int block) {
    return Read(static_cast<quint16>(RxIdStart + BlockLength * block), BlockLength);
}
Request RxRawRead(int block) {
    return Read(static_cast<quint16>(RxRawStart + BlockLength * block), BlockLength);
}
Request TxRead(int block) {
    return Read(static_cast<quint16>(TxStart + BlockLength * block), BlockLength);
}
Request CurrentChangesRead() { return Read(CurrentChangesStart, CurrentChangesLength); }
Request ServiceRead() { return Read(ServiceStart, ServiceLength); }
Request ServiceFirstRead() { return Read(ServiceStart, BlockLength); }

Request RxIdWrite(int channel) { return WriteMany(RxIdAddress(channel), RxWordsPerChannel); }
Request RxIdBlockWrite(int block) {
    return WriteMany(static_cast<quint16>(RxIdStart + BlockLength * block), BlockLength);
}
Request RxFuncWrite(int channel) {
    // Channel 3's FUNC word is register 435.
    return WriteOne(static_cast<quint16>(RxIdAddress(channel) + RxIdWord::Func));
}
Request RxTypeWrite(int channel) {
    return WriteOne(static_cast<quint16>(RxIdAddress(channel) + RxIdWord::Type));
}
Request CommandWrite() { return WriteOne(Service::Command); }
Request ServiceSettingWrite(quint16 address) { return WriteOne(address); }
Request TxWrite(int channel) { return WriteMany(TxAddress(channel), TxWordsPerChannel); }
Request TxBlockWrite(int block) {
    return WriteMany(static_cast<quint16>(TxStart + BlockLength * block), BlockLength);
}
Request TxLearnWrite(int channel) {
    // Channel 1's learn word is 5020 + 18 = 5038.
    return WriteOne(static_cast<quint16>(TxAddress(channel) + TxWord::Learn));
}
Request TxSendOptionWrite(int channel) {
    return WriteOne(static_cast<quint16>(TxAddress(channel) + TxWord::SendOption));
}

std::vector<ChannelGroup> ChannelGroups(quint16 start, int wordCount) {
    quint16 areaStart = 0;
    int groupLength = 0;
    switch (AreaOf(start)) {
        case Area::RxData:
            areaStart = RxDataStart;
            groupLength = RxWordsPerChannel;
            break;
        case Area::RxId:
            areaStart = RxIdStart;
            groupLength = RxWordsPerChannel;
            break;
        case Area::RxRaw:
            areaStart = RxRawStart;
            groupLength = RxWordsPerChannel;
            break;
        case Area::Tx:
            areaStart = TxStart;
            groupLength = TxWordsPerChannel;
            break;
        default: return {};
    }
    // A block that does not begin on a channel's first word cannot be given to records.
    if ((start - areaStart) % groupLength != 0) {
        return {};
    }
    std::vector<ChannelGroup> groups;
    // For example, start 5100 in the Tx area gives channel 5 and, with 100 words, groups for
    // channels 5 to 9 at offsets 0 to 80.
    const int firstChannel = (start - areaStart) / groupLength;
    // Stops at the last whole group and at channel 39: start 350 with 100 words gives channels 35
    // to 39 only, and 25 Rx words give two groups.
    for (int k = 0; (k + 1) * groupLength <= wordCount && firstChannel + k < ChannelCount; ++k) {
        groups.push_back({firstChannel + k, k * groupLength, groupLength});
    }
    return groups;
}

}  // namespace GatewayMap
