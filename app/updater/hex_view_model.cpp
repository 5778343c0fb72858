/*
 * Serves a byte array to a list view as hex-dump lines, sixteen bytes to a row. SetBytes swaps the
 * whole array inside a model reset, so attached views ask for the row count again. data then
 * builds only the rows a view asks for.
 */
#include "app/updater/hex_view_model.h"

void HexViewModel::SetBytes(const QByteArray& image) {
    beginResetModel();
    bytes = image;
    endResetModel();
}

int HexViewModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Ceiling division: 33 bytes give (33 + 15) / 16 = 3 rows, and an empty array gives 0.
    return static_cast<int>((bytes.size() + BytesPerLine - 1) / BytesPerLine);
}

QVariant HexViewModel::data(const QModelIndex& index, int role) const {
    // Only display and accessible text are served; every other role gets an empty variant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    static const char digits[] = "0123456789ABCDEF";
    const qsizetype from = qsizetype{index.row()} * BytesPerLine;
    // The last row may be short: with 33 bytes, row 2 covers byte 32 alone.
    const qsizetype to = std::min(from + BytesPerLine, bytes.size());
    QString line;
    line.reserve(OffsetDigits + 2 + BytesPerLine * 3);
    // Offset nibbles go most significant first, shift 28 down to 0; row 2 starts at offset 32 and
    // prints "00000020".
    for (int shift = (OffsetDigits - 1) * 4; shift >= 0; shift -= 4)
        line += QLatin1Char(digits[(from >> shift) & 0xF]);
    line += QLatin1String("  ");
    for (qsizetype i = from; i < to; ++i) {
        const auto byte = static_cast<quint8>(bytes[i]);
        // High nibble then low: byte 0xA7 becomes "A7 ".
        line += QLatin1Char(digits[byte >> 4]);
        line += QLatin1Char(digits[byte & 0xF]);
        line += QLatin1Char(' ');
    }
    return line;
}
