// The channel tables' models: what they tell their views when a record is shown
// again, as the read cycle does for every channel many times a minute.
#include "app/rx/rx_channels_model.h"
#include "app/rxraw/rx_raw_model.h"
#include "app/tx/tx_channels_model.h"
#include "channels/tx_sensor.h"
#include "tests/support/qt_printers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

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

}  // namespace
