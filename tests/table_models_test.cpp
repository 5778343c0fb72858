// The channel tables' models: what they tell their views when a record is shown
// again, as the read cycle does for every channel many times a minute.
#include "app/log/telegram_log_model.h"
#include "app/paced_repaint.h"
#include "app/picturelist/picture_list_filter.h"
#include "app/picturelist/picture_list_model.h"
#include "app/rx/rx_channels_model.h"
#include "app/rxraw/rx_raw_model.h"
#include "app/tx/tx_channels_model.h"
#include "app/updater/hex_view_model.h"
#include "channels/tx_sensor.h"
#include "tests/support/qt_printers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The columns each dataChanged signal named, as first and last column of one row.
std::vector<std::pair<int, int>> ChangedColumns(const QSignalSpy& spy, int row) {
    std::vector<std::pair<int, int>> runs;
    for (const QList<QVariant>& signal : spy) {
        const auto from = signal[0].value<QModelIndex>();
        const auto to = signal[1].value<QModelIndex>();
        EXPECT_EQ(from.row(), row);
        EXPECT_EQ(to.row(), row);
        runs.push_back({from.column(), to.column()});
    }
    return runs;
}

// A channel in use that has heard a few telegrams.
template <typename Record>
void Assign(Record& record, const QString& id, const QString& type) {
    record.SetIDNumber(id);
    record.SetDeviceType(type);
    record.Free = false;
    record.Counter = 3;
    record.Delay_s = 4;
}

// A row shown again unchanged tells the view nothing; a change tells it of the
// changed cells alone.
TEST(ChannelTableModels, TellTheirViewOnlyOfTheCellsThatChanged) {
    TRxEnOcSensor rx(5);
    Assign(rx, "01-8A-2B-3C", "A5-02-05");
    TTxEnOcSensor tx(5);
    Assign(tx, "FF-FF-FF-0A", "A5-20-01");
    tx.SetDestinationID("05-10-20-02");
    RxChannelsModel rxModel;
    RxRawModel rawModel;
    TxChannelsModel txModel;
    QAbstractItemModelTester rxTester(&rxModel);
    QAbstractItemModelTester rawTester(&rawModel);
    QAbstractItemModelTester txTester(&txModel);
    rxModel.UpdateRow(rx, true);
    txModel.UpdateRow(tx);
    QSignalSpy rxSpy(&rxModel, &QAbstractItemModel::dataChanged);
    QSignalSpy txSpy(&txModel, &QAbstractItemModel::dataChanged);

    rxModel.UpdateRow(rx, true);
    txModel.UpdateRow(tx);
    EXPECT_TRUE(rxSpy.isEmpty());
    EXPECT_TRUE(txSpy.isEmpty());

    rx.Delay_s = 5;  // a second later
    rxModel.UpdateRow(rx, true);
    EXPECT_EQ(
        ChangedColumns(rxSpy, 5),
        (std::vector<std::pair<int, int>>{{RxChannelsModel::colDelay, RxChannelsModel::colDelay}}));

    rxSpy.clear();
    tx.Description = "Blinds";
    tx.SetLRN(1);
    txModel.UpdateRow(tx);
    EXPECT_EQ(ChangedColumns(txSpy, 5),
              (std::vector<std::pair<int, int>>{
                  {TxChannelsModel::colDescription, TxChannelsModel::colDescription},
                  {TxChannelsModel::colLRN, TxChannelsModel::colLRN}}));

    QSignalSpy rawSpy(&rawModel, &QAbstractItemModel::dataChanged);
    rawModel.UpdateRow(rx, true);
    const auto first = rawSpy.size();
    EXPECT_GT(first, 0);
    rawModel.UpdateRow(rx, true);
    EXPECT_EQ(rawSpy.size(), first);
    rx.Description = "Blinds, south";
    rawModel.UpdateRow(rx, true);
    EXPECT_EQ(ChangedColumns(rawSpy, 5).back(),
              (std::pair<int, int>{RxRawModel::DescriptionColumn, RxRawModel::DescriptionColumn}));
}

// The other tables keep the model contract through their own changes: rows in at the
// top, sorting, clearing, a new image, filters.
TEST(TableModels, KeepTheModelContract) {
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    TelegramLogModel log;
    QAbstractItemModelTester logTester(&log, Mode::Fatal);
    for (int n = 0; n < 5; ++n) {
        TelegramLogRow row;
        row.Channel = 4 - n;
        row.Direction = QStringLiteral("Rx");
        EXPECT_TRUE(log.Add(row));
    }
    log.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(log.data(log.index(0, 0), Qt::DisplayRole).toString(), "0");
    log.Clear();
    EXPECT_EQ(log.rowCount(), 0);

    HexViewModel hex;
    QAbstractItemModelTester hexTester(&hex, Mode::Fatal);
    hex.SetBytes(QByteArray(40, '\x5A'));
    EXPECT_EQ(hex.rowCount(), 3);
    hex.SetBytes(QByteArray(3, '\x01'));
    EXPECT_EQ(hex.rowCount(), 1);
    hex.Clear();
    EXPECT_EQ(hex.rowCount(), 0);

    TPictureListModel pictures;
    TPictureListFilter filter;
    filter.setSourceModel(&pictures);
    QAbstractItemModelTester picturesTester(&pictures, Mode::Fatal);
    QAbstractItemModelTester filterTester(&filter, Mode::Fatal);
    const int all = filter.rowCount();
    EXPECT_GT(all, 0);
    filter.SetFilters(QStringLiteral("A5-02"), QString());
    EXPECT_LT(filter.rowCount(), all);
    filter.sort(TPictureListModel::colProductName, Qt::DescendingOrder);
    filter.SetFilters(QString(), QString());
    EXPECT_EQ(filter.rowCount(), all);
}

}  // namespace

// Rows that come one after another are painted together: the model has each at once,
// the view pauses painting its rows for the rest of the pace and then paints once.
TEST(PacedRepaintOfATable, RowsInABurstArePaintedTogether) {
    QStandardItemModel model(0, 1);
    QTableView view;
    view.setModel(&model);
    new PacedRepaint(&view, 50);
    view.show();
    model.insertRow(0, new QStandardItem("first"));
    EXPECT_TRUE(view.viewport()->updatesEnabled());  // after a quiet spell: at once
    model.insertRow(0, new QStandardItem("second"));
    model.insertRow(0, new QStandardItem("third"));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(view.viewport()->updatesEnabled());
    EXPECT_TRUE(view.updatesEnabled());  // the frame, header and scroll bars are not held
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.viewport()->updatesEnabled(); }, 2000));
}
