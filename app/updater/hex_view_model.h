#pragma once

#include <QAbstractListModel>
#include <QByteArray>

// An image's bytes as the updater shows them: each line begins with the offset of
// its first byte (eight hexadecimal digits and two spaces), then two upper-case
// hexadecimal digits and a space a byte, sixteen to a line. A line is formatted only
// when it is shown, so a 10 MB image appears at once.
class HexViewModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int BytesPerLine = 16;
    static constexpr int OffsetDigits = 8;

    using QAbstractListModel::QAbstractListModel;

    void SetBytes(const QByteArray& bytes);
    void Clear() { SetBytes({}); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QByteArray bytes;  // shared with the image, not copied
};
