#pragma once

#include "gateway/register_map.h"
#include "link/comm_settings.h"
#include "link/modbus_rtu.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>

// The boot loader exchange on the updater's own port: the four requests, the lengths of their
// replies, the image's blocks and the boot result texts.
namespace BootLoaderFrames {

inline constexpr int BlockImageBytes = GatewayMap::Updater::BlockImageBytes;
inline constexpr int ImageBufferBytes = 10'000'002;
inline constexpr int ReadReplyLength =
    ModbusRtu::ReplyLength(ModbusRtu::ReadHoldingRegisters, GatewayMap::Updater::ReadLength);
inline constexpr int WriteReplyLength = ModbusRtu::WriteReplyLength;

// The boot loader's registers from the service block's start.
ModbusRtu::Request ReadRequest();
ModbusRtu::Request EraseRequest();  // the erase value written to the erase register
// Block n: its number, the whole image's length and the 216 image bytes from 216·n,
// 0xFF past the image's end.
ModbusRtu::Request BlockRequest(int number, const QByteArray& image);
ModbusRtu::Request ResetRequest();  // the restart command

// floor(length / 216) + 1: an image that fills its last block is followed by one of 0xFF.
int BlockCount(qint64 imageLength);

// How long a request and its reply take on the line: start bit, eight data bits,
// parity and stop bits per character.
std::chrono::milliseconds WireTime(int requestBytes, int replyBytes, quint32 baudRate,
                                   TParity parity, TStopBits stopBits);

// The boot loader's answer after the restart, in the command status register.
struct BootResult {
    bool Completed;  // "Firmware update completed." or "Firmware update failed."
    QString Headline;
    QString ResultLine;  // "Operation result: 0x1103 (OK - reprogrammed)."
};
BootResult ResultOfCode(quint16 code);

}  // namespace BootLoaderFrames
