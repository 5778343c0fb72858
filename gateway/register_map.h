#pragma once

#include <span>

#include <QString>
#include <QtGlobal>

#include <array>
#include <chrono>
#include <vector>

// The gateway's holding registers as this system uses them: areas, word
// positions, service registers, command values, baud codes and send options,
// and the requests built on them. No other file writes a register number.
namespace GatewayMap {

inline constexpr int ChannelCount = 40;      // Rx and Tx channels alike, numbered 0 to 39
inline constexpr quint16 BlockLength = 100;  // registers in one block read or written

// Areas ------------------------------------------------------------------------

inline constexpr quint16 RxDataStart = 0;
inline constexpr quint16 RxIdStart = 400;
inline constexpr quint16 RxRawStart = 2000;
inline constexpr quint16 RxWordsPerChannel = 10;
inline constexpr quint16 RxAreaLength = 400;
inline constexpr int RxChannelsPerBlock = BlockLength / RxWordsPerChannel;  // 10
inline constexpr int RxBlockCount = RxAreaLength / BlockLength;             // 4

inline constexpr quint16 CurrentChangesStart = 900;
inline constexpr quint16 CurrentChangesLength = 100;

inline constexpr quint16 ServiceStart = 1000;
inline constexpr quint16 ServiceLength = 70;

inline constexpr quint16 TxStart = 5000;
inline constexpr quint16 TxWordsPerChannel = 20;
inline constexpr quint16 TxAreaLength = 800;
inline constexpr int TxChannelsPerBlock = BlockLength / TxWordsPerChannel;  // 5
inline constexpr int TxBlockCount = TxAreaLength / BlockLength;             // 8

enum class Area { RxData, RxId, RxRaw, CurrentChanges, Service, Tx, Other };

// The area whose block starts at (or contains) the register.
Area AreaOf(quint16 address);

// Rx data block, words of one channel.
namespace RxDataWord {
inline constexpr int Value1 = 0;  // Value1 .. Value6 at 0 .. 5
inline constexpr int ValueCount = 6;
inline constexpr int Signal = 6;  // dB below 1 mW, positive
inline constexpr int Counter = 7;
inline constexpr int SecondsSinceTelegram = 8;
inline constexpr int ErrorCode = 9;
}  // namespace RxDataWord
inline constexpr quint16 UnoccupiedChannelError = 255;  // error code of a channel with no device

// Rx ID block, words of one channel (7 to 9 are not used by the gateway).
namespace RxIdWord {
inline constexpr int Id0 = 0;  // ID0 .. ID3 at 0 .. 3, least significant first
inline constexpr int Rorg = 4;
inline constexpr int Func = 5;
inline constexpr int Type = 6;
inline constexpr int Spare = 7;  // 7 .. 9
}  // namespace RxIdWord

// Rx RAW block: a copy of the last telegram, in one of two layouts by RORG.
namespace RxRawWord {
// RORG other than D2 and D4: one byte per word.
inline constexpr int Id0 = 0;  // ID0 .. ID3 at 0 .. 3
inline constexpr int Rorg = 4;
inline constexpr int Db0 = 5;  // DB0 .. DB3 at 5 .. 8
inline constexpr int Status = 9;
// RORG D2 or D4: two bytes per word, the earlier byte low.
inline constexpr int PackedId10 = 0;  // ID1 high, ID0 low
inline constexpr int PackedId32 = 1;  // ID3 high, ID2 low
inline constexpr int PackedRorg = 2;
inline constexpr int PackedDb0 = 3;  // DB0/DB1 .. DB12/DB13 at 3 .. 9
inline constexpr int PackedStatus = 9;
}  // namespace RxRawWord

inline constexpr quint8 RorgVld = 0xD2;  // the two RORGs with the packed RAW layout
inline constexpr quint8 RorgMsc = 0xD4;
inline constexpr quint8 RorgOneByte = 0xD5;  // 1BS and RPS carry one data byte
inline constexpr quint8 RorgRps = 0xF6;
// By the low byte of the channel's RORG word.
bool HasPackedRawLayout(quint16 rorg);

// Number of data bytes the RAW block carries for a channel's EEP words.
int RawDataByteCount(quint16 rorg, quint16 func, quint16 type);

// Current-change block (900 to 999): the oldest unread received and sent telegram.
namespace ChangeWord {
inline constexpr int RxChannel = 0;
inline constexpr int RxData = 1;  // the channel's Rx data words 0 .. 9 at 1 .. 10
inline constexpr int RxId0 = 11;  // ID0 .. ID3 at 11 .. 14
inline constexpr int RxRorg = 15;
inline constexpr int RxFunc = 16;
inline constexpr int RxType = 17;
inline constexpr int RxStackCount = 18;
inline constexpr int RxAge = 19;  // in 10 ms
inline constexpr int RxOverflow = 20;
inline constexpr int RxRaw = 30;  // the channel's RAW words 0 .. 9 at 30 .. 39
inline constexpr int TxChannel = 60;
inline constexpr int TxSourceId0 = 61;       // 61 .. 64
inline constexpr int TxDestinationId0 = 65;  // 65 .. 68
inline constexpr int TxRorg = 69;
inline constexpr int TxFunc = 70;
inline constexpr int TxType = 71;
inline constexpr int TxValue1 = 72;  // VALUE1 .. VALUE7 at 72 .. 78
inline constexpr int TxLearn = 79;
inline constexpr int TxStackCount = 80;
inline constexpr int TxAge = 81;  // in 10 ms
}  // namespace ChangeWord
inline constexpr quint16 NoChange = 255;  // channel word of an empty stack

// Whether a read of the current-change block from its start shows both stacks empty:
// every telegram the gateway kept has been taken.
inline bool ChangeStacksEmpty(std::span<const quint16> words) {
    return words.size() > ChangeWord::TxChannel && words[ChangeWord::RxChannel] == NoChange &&
           words[ChangeWord::TxChannel] == NoChange;
}
inline constexpr int StackDepth = 40;

// Service block registers.
namespace Service {
inline constexpr quint16 SoftwareVersion = 1000;
inline constexpr quint16 Com0Address = 1001;
inline constexpr quint16 Com0Baud = 1002;
inline constexpr quint16 Com1Address = 1003;
inline constexpr quint16 Com1Baud = 1004;
inline constexpr quint16 Com0Stopbits = 1005;
inline constexpr quint16 Com0Parity = 1006;
inline constexpr quint16 Com1Stopbits = 1007;
inline constexpr quint16 Com1Parity = 1008;
inline constexpr quint16 HardwareVersion = 1009;
inline constexpr quint16 Command = 1010;
inline constexpr quint16 CommandStatus = 1011;
inline constexpr quint16 TeachInId0 = 1012;  // ID0 .. ID3 at 1012 .. 1015
inline constexpr quint16 TeachInRorg = 1016;
inline constexpr quint16 TeachInFunc = 1017;
inline constexpr quint16 TeachInType = 1018;
inline constexpr quint16 TeachInManufacturer = 1019;
inline constexpr quint16 TeachInSignal = 1020;
inline constexpr quint16 TeachInCounter = 1021;
inline constexpr quint16 TransceiverId0 = 1024;  // ID0 .. ID3 at 1024 .. 1027
inline constexpr quint16 TransceiverAppVersion = 1028;
inline constexpr quint16 TransceiverApiVersion = 1029;
inline constexpr quint16 Com0Received = 1030;
inline constexpr quint16 Com0Sent = 1031;
inline constexpr quint16 Com0Errors = 1032;
inline constexpr quint16 Com1Received = 1040;
inline constexpr quint16 Com1Sent = 1041;
inline constexpr quint16 Com1Errors = 1042;
inline constexpr quint16 UsbReceived = 1050;
inline constexpr quint16 UsbSent = 1051;
inline constexpr quint16 UsbErrors = 1052;
inline constexpr quint16 Com0ReplyDelay = 1053;
inline constexpr quint16 Com1ReplyDelay = 1054;
inline constexpr quint16 RepeaterLevel = 1060;

// The settings written one at a time with function 6.
inline constexpr std::array<quint16, 11> Settings = {
    Com0Address,  Com0Baud,   Com1Address,    Com1Baud,       Com0Stopbits, Com0Parity,
    Com1Stopbits, Com1Parity, Com0ReplyDelay, Com1ReplyDelay, RepeaterLevel};
bool IsSetting(quint16 address);

// Word position of a service register within the block read from ServiceStart.
constexpr int WordOf(quint16 address) { return address - ServiceStart; }
// A service register of a block read from ServiceStart; 0 for one the block does not reach.
inline quint16 At(std::span<const quint16> block, quint16 address) {
    const int word = WordOf(address);
    return word >= 0 && word < static_cast<int>(block.size()) ? block[word] : 0;
}
}  // namespace Service

// Teach-in register values.
inline constexpr quint16 TeachInNoData = 65534;      // counter: no teach-in data
inline constexpr quint16 TeachInNotSupplied = 9999;  // FUNC, TYPE or manufacturer not carried
inline constexpr quint16 TeachInCounterLimit = 65000;

// Repeater levels.
inline constexpr quint16 RepeaterOff = 0;
inline constexpr quint16 RepeaterLevel1 = 1;
inline constexpr quint16 RepeaterLevel2 = 2;

// Parity codes of the gateway's ports.
inline constexpr quint16 ParityNone = 0;
inline constexpr quint16 ParityOdd = 1;
inline constexpr quint16 ParityEven = 2;

inline constexpr quint16 MaxReplyDelayMs = 200;
inline constexpr quint16 MinUnitAddress = 1;
inline constexpr quint16 MaxUnitAddress = 247;

// Command register values.
inline constexpr quint16 CommandStoreTeachIn = 0x0900;  // + channel
inline constexpr quint16 CommandDeleteRx = 0x0F00;      // + channel
inline constexpr quint16 CommandRestart = 0x11AA;
quint16 StoreTeachInCommand(int channel);
quint16 DeleteRxCommand(int channel);

// Tx block, words of one channel.
namespace TxWord {
inline constexpr int SourceId0 = 0;       // 0 .. 3
inline constexpr int DestinationId0 = 4;  // 4 .. 7
inline constexpr int Rorg = 8;
inline constexpr int Func = 9;
inline constexpr int Type = 10;
inline constexpr int Value1 = 11;  // VALUE1 .. VALUE7 at 11 .. 17
inline constexpr int ValueCount = 7;
inline constexpr int Learn = 18;
inline constexpr int SendOption = 19;
}  // namespace TxWord

// Send options of a Tx channel.
namespace SendOption {
inline constexpr quint16 None = 0;
inline constexpr quint16 Immediately = 1;
inline constexpr quint16 AnswerFirst = 2;   // answer the first Rx telegram of the destination
inline constexpr quint16 AnswerEvery = 3;   // answer every one
inline constexpr quint16 ChainFirst = 101;  // send, then the next channel after a delay
inline constexpr quint16 ChainLast = 111;
bool IsChain(quint16 option);
// Delay before the next channel of a chained send: 100 ms for 101 up to 600 ms for 111.
std::chrono::milliseconds ChainDelay(quint16 option);
}  // namespace SendOption

// Firmware updater registers (the updater's own link only).
namespace Updater {
inline constexpr quint16 ReadStart = 1000;
inline constexpr quint16 ReadLength = 120;
inline constexpr quint16 EraseRegister = 1376;
inline constexpr quint16 EraseValue = 32;
inline constexpr quint16 BlockRegister = 1375;
// A block written is its number, the image's length in two words and 216 image bytes.
inline constexpr int BlockImageBytes = 216;
inline constexpr quint16 BootStartedUnprogrammed = 0x1100;
inline constexpr quint16 BootCrcError = 0x1101;
inline constexpr quint16 BootSameProgram = 0x1102;
inline constexpr quint16 BootReprogrammed = 0x1103;
}  // namespace Updater

// Baud codes --------------------------------------------------------------------

// A speed register holds the bit rate divided by 100; the codes in the order offered,
// which the gateway communicator's look-ups go by.
inline constexpr std::array<quint16, 16> BaudCodes = {12,  18,  24,  48,  72,  96,   144,  192,
                                                      288, 384, 560, 576, 768, 1152, 1280, 2304};
inline constexpr int UsbBaudPosition = 13;  // 115200 Bd, the speed of the USB port

constexpr quint32 BitRateOfCode(quint16 code) { return code * 100u; }
// Whether the gateway's ports offer this bit rate: one of the codes, in whole hundreds.
bool OffersBitRate(qint64 bitsPerSecond);
// "%g kBd" of code / 10, with the decimal separator of the user's locale.
QString BaudCodeText(quint16 code);

// Requests ----------------------------------------------------------------------

struct Request {
    quint8 Function;  // 3, 6 or 16
    quint16 Start;
    quint16 Count;
    friend bool operator==(const Request&, const Request&) = default;
};

// Reads: block 0 .. 3 of an Rx area, 0 .. 7 of the Tx area.
Request RxDataRead(int block);
Request RxIdRead(int block);
Request RxRawRead(int block);
Request TxRead(int block);
Request CurrentChangesRead();
Request ServiceRead();
// The first read after connecting takes a hundred registers from the service block's start.
Request ServiceFirstRead();

// Writes.
Request RxIdWrite(int channel);
Request RxIdBlockWrite(int block);
Request RxFuncWrite(int channel);
Request RxTypeWrite(int channel);
Request CommandWrite();
Request ServiceSettingWrite(quint16 address);
Request TxWrite(int channel);
Request TxBlockWrite(int block);
Request TxLearnWrite(int channel);
Request TxSendOptionWrite(int channel);

// First register of a channel in each per-channel area.
quint16 RxDataAddress(int channel);
quint16 RxIdAddress(int channel);
quint16 RxRawAddress(int channel);
quint16 TxAddress(int channel);

// Splitting a block ----------------------------------------------------------------

// One channel's words within a block.
struct ChannelGroup {
    int Channel;
    int Offset;  // first word of the group within the block
    int Length;  // 10 (Rx) or 20 (Tx)
    friend bool operator==(const ChannelGroup&, const ChannelGroup&) = default;
};

// The whole channel groups of a block read from an Rx or Tx area, in order; a
// partial group at the end is left out. Empty for blocks of other areas.
std::vector<ChannelGroup> ChannelGroups(quint16 start, int wordCount);

}  // namespace GatewayMap
