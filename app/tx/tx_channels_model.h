#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <functional>

class TTxEnOcSensor;

// The 40 Tx channels as the Tx channels view shows them, one row per channel, with
// the learn box, the chosen send option and the SEND button of each. A Tx channel
// shows its configuration whether connected or not.
class TxChannelsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        colChannel,
        colDescription,
        colIDNum,
        colDestID,
        colDevType,
        colDevTypeImg,
        colValue,
        colLRN,
        colSENDSelection,
        colSEND,
        ColumnCount,
    };
    static constexpr int RowCount = 40;

    // The three pictures of the SEND column.
    enum SendPicture { SendIdle = 0, SendButton = 1, SendSent = 2 };

    explicit TxChannelsModel(QObject* parent = nullptr);

    std::function<QIcon(int)> TypeIcon;
    std::function<QIcon(int)> SendIcon;
    // Told of a typed cell; answers whether the text is taken.
    std::function<bool(int row, int column, const QString& text)> CellEdited;

    // Sets the row of a Tx record at once, so it is painted once.
    void UpdateRow(const TTxEnOcSensor& record);
    void SetSendPicture(int row, SendPicture picture);
    void SetLearnShown(int row, bool ticked);

    bool Assigned(int row) const { return rows[static_cast<size_t>(row)].assigned; }
    QString Text(int row, int column) const;
    bool LearnTicked(int row) const { return rows[static_cast<size_t>(row)].learn; }
    // The send option's position in the list; -1 when it shows none.
    int SendPosition(int row) const { return rows[static_cast<size_t>(row)].sendPosition; }
    SendPicture SendPictureOf(int row) const { return rows[static_cast<size_t>(row)].send; }
    // The learn, send-option and SEND cells act on a click and are never selected.
    static bool IsClickColumn(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        bool assigned = false;
        std::array<QString, ColumnCount> texts;
        int typeIcon = -1;
        bool learn = false;
        int sendPosition = -1;
        SendPicture send = SendIdle;
    };
    void CellChanged(int row, int column);

    std::array<Row, RowCount> rows;
};
