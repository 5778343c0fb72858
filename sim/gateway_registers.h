#pragma once

// The gateway's register layout as the simulated gateway serves it. Written
// apart from the console's own map on purpose: where the two disagree, the tests
// between them show it.

#include <cstdint>

namespace gw {

constexpr int Channels = 40;

constexpr uint16_t RxData = 0;      // 10 words per channel
constexpr uint16_t RxId = 400;      // 10 words per channel
constexpr uint16_t RxRaw = 2000;    // 10 words per channel
constexpr uint16_t Changes = 900;   // 100 words
constexpr uint16_t Service = 1000;  // 120 words served
constexpr uint16_t ServiceServed = 120;
constexpr uint16_t Tx = 5000;  // 20 words per channel
constexpr uint16_t RxWords = 10;
constexpr uint16_t TxWords = 20;
constexpr uint16_t ImageSize = 5800;  // registers 0 .. 5799

// Rx data words
constexpr int DSignal = 6, DCounter = 7, DSeconds = 8, DError = 9;
// Rx ID words
constexpr int IRorg = 4, IFunc = 5, IType = 6;
// Tx words
constexpr int TSource = 0, TDestination = 4, TRorg = 8, TValue1 = 11, TLearn = 18, TSend = 19;

// Current-change words (offsets from 900)
constexpr int CRxChannel = 0, CRxData = 1, CRxId = 11, CRxStack = 18, CRxAge = 19, CRxOverflow = 20,
              CRxRaw = 30;
constexpr int CTxChannel = 60, CTxSource = 61, CTxDestination = 65, CTxEep = 69, CTxValues = 72,
              CTxLearn = 79, CTxStack = 80, CTxAge = 81;
constexpr uint16_t NoEntry = 255;

// Service registers
constexpr uint16_t SwVersion = 1000, Com0Address = 1001, Com0Baud = 1002, Com1Address = 1003,
                   Com1Baud = 1004, Com0Stop = 1005, Com0Parity = 1006, Com1Stop = 1007,
                   Com1Parity = 1008, HwVersion = 1009, Command = 1010, CommandStatus = 1011,
                   TeachId0 = 1012, TeachRorg = 1016, TeachFunc = 1017, TeachType = 1018,
                   TeachManufacturer = 1019, TeachSignal = 1020, TeachCounter = 1021,
                   TransceiverId0 = 1024, TransceiverApp = 1028, TransceiverApi = 1029,
                   Com0Counters = 1030, Com1Counters = 1040, UsbCounters = 1050, Com0Delay = 1053,
                   Com1Delay = 1054, Repeater = 1060;

constexpr uint16_t TeachNoData = 65534, NotSupplied = 9999, TeachCounterLimit = 65000;

// Command values
constexpr uint16_t StoreTeachIn = 0x0900, DeleteRx = 0x0F00, Restart = 0x11AA;
constexpr uint16_t CommandDone = 0x0000, CommandRefused = 0x00FF;

// Boot loader
constexpr uint16_t BootBlock = 1375, BootErase = 1376, BootBlockWords = 111, BootEraseValue = 32;
constexpr int BootBlockBytes = 216;
constexpr uint16_t BootNoAction = 0x1100, BootCrcError = 0x1101, BootSame = 0x1102,
                   BootReprogrammed = 0x1103;

// Modbus exception codes
constexpr int IllegalAddress = 2, IllegalValue = 3, Busy = 6;

}  // namespace gw
