#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The checks a Tx channel's sender ID and values pass before it is saved, shared by
// the Tx view's panel and the headless "tx assign".
namespace TxChannelChecks {

inline constexpr int FirstBaseId = 0x01;
inline constexpr int LastBaseId = 0x28;

// A sender ID of the gateway's base-ID range: "FF-FF-FF-" and one more group.
bool IsBaseIdForm(const QString& id);

// A base ID whose last group is outside 01 to 28: the ID with that group set to
// the nearer end of the range (28 above it, 01 for 00). Nothing for one inside it.
// The group is read as hexadecimal after trimming; raises EConvertError when it
// is not hexadecimal.
std::optional<QString> CorrectedBaseId(const QString& id);

// A value box's text as a register value: a whole number from 0 to 65535.
std::optional<quint16> TxValue(const QString& text);

}  // namespace TxChannelChecks
