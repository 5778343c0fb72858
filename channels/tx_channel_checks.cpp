/*
 * Checks a Tx channel's sender ID and value text before saving: a base-ID form test, a range
 * correction of the ID's last group, and a register value parse. A non-hexadecimal group throws,
 * while a bad value text only yields nothing.
 */
#include "channels/tx_channel_checks.h"

#include "channels/strings_formatting.h"

namespace TxChannelChecks {

namespace {

const QString BasePrefix = QStringLiteral("FF-FF-FF-");

}  // namespace

bool IsBaseIdForm(const QString& id) {
    return id.size() == BasePrefix.size() + 2 && id.startsWith(BasePrefix, Qt::CaseInsensitive);
}

std::optional<QString> CorrectedBaseId(const QString& id) {
    const QString group = id.section(u'-', -1).trimmed();
    bool ok = false;
    const int b = group.toInt(&ok, 16);
    // A signed group is refused even where toInt would parse it.
    if (!ok || group.startsWith(u'+') || group.startsWith(u'-'))
        throw EConvertError(StringsFormatting::InvalidIdText);
    if (b >= FirstBaseId && b <= LastBaseId) return std::nullopt;
    // Keeps everything up to the last hyphen, so FF-FF-FF-3F becomes FF-FF-FF-28 and FF-FF-FF-00
    // becomes FF-FF-FF-01.
    return id.left(id.lastIndexOf(u'-') + 1) +
           (b > LastBaseId ? QStringLiteral("28") : QStringLiteral("01"));
}

std::optional<quint16> TxValue(const QString& text) {
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 10);
    if (!ok || value > 0xFFFF || text.trimmed().startsWith(u'+')) return std::nullopt;
    return static_cast<quint16>(value);
}

}  // namespace TxChannelChecks
