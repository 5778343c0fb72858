/*
 * Checks the bus traffic page and its row model against frames from a Modbus master on the
 * in-memory port. Each frame reaches the page through AddFrame, and the model's Publish turns the
 * frames taken since the last batch into rows. A hidden or paused page holds those rows back until
 * it is shown or resumed. The tests drive the page's filter, pause, clear and save controls by
 * object name. The model test adds frames directly and checks that rows follow a ring of five
 * frames as old ones drop out.
 */
#include "app/traffic/bus_traffic_view.h"
#include "link/modbus_komunikator.h"
#include "tests/support/child.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_prompts.h"
#include "tests/support/test_files.h"
#include "tests/support/wait.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// The page fed by a Modbus master on the in-memory port, as the console wires it.
class BusTrafficPageTest : public ::testing::Test {
protected:
    BusTrafficPageTest() {
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        modbus = std::make_unique<TModbusKomunikator>(std::move(owned));
        // The handler refers to the page; modbus is declared after page, so it is destroyed first
        // and no frame reaches a destroyed page.
        modbus->SetTrafficHandler([this](const TBusFrame& frame) { page.AddFrame(frame); });
        modbus->Open();
        page.show();  // a hidden page holds its rows until shown
    }

    // A good read, a corrupted reply and a timeout, each followed by the next request.
    void RunFaultySequence() {
        modbus->ReadRegisters(1000, 2);
        port->Deliver(WithModbusCrc(Hex("010304000a0014")));
        modbus->ReadRegisters(1000, 2);
        QByteArray corrupted = WithModbusCrc(Hex("010304000a0014"));
        // Byte 3 is the first data byte, so the CRC no longer matches while the first three bytes,
        // 01 03 04, stay as they were.
        corrupted[3] = 0x7f;
        port->Deliver(corrupted);
        modbus->ReadRegisters(1000, 2);
        modbus->ReadRegisters(1000, 2);  // the last one went unanswered
        // Rows appear only when published. The sequence gives 7 frames: three requests, each
        // followed by its line (good, CRC error, timeout), and the closing request.
        page.Model->Publish();
    }

    QString Cell(int row, int column) const {
        return page.Model->index(row, column).data().toString();
    }
    // An error row is told by the red foreground of its decoded cell.
    bool Red(int row) const {
        return page.Model->index(row, BusTrafficModel::DecodedColumn).data(Qt::ForegroundRole) ==
               QVariant(QColor(Qt::red));
    }

    // prompts is declared before page, so it is built first and page receives a live reference.
    RecordingPrompts prompts;
    TdlgBusTraffic page{prompts};
    FakeSerialPort* port;
    std::unique_ptr<TModbusKomunikator> modbus;
};

TEST_F(BusTrafficPageTest, ShowsACorruptedReplyAndATimeoutInRed) {
    RunFaultySequence();

    ASSERT_EQ(page.Model->rowCount(), 7);
    const QStringList decoded = {
        "Read holding registers, start 1000, count 2", "Read holding registers, 2 registers",
        "Read holding registers, start 1000, count 2", "CRC error",
        "Read holding registers, start 1000, count 2", "Timeout",
        "Read holding registers, start 1000, count 2"};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(Cell(row, BusTrafficModel::DecodedColumn), decoded[row]) << row;
        // Even rows are requests and odd rows their reply lines.
        EXPECT_EQ(Cell(row, BusTrafficModel::DirectionColumn), row % 2 ? "RX" : "TX") << row;
        EXPECT_EQ(Red(row), row == 3 || row == 5) << row;
    }
    EXPECT_EQ(Cell(0, BusTrafficModel::BytesColumn), port->written[0].toHex(' ').toUpper());
    EXPECT_EQ(Cell(0, BusTrafficModel::ReplyColumn), "");
    EXPECT_TRUE(Cell(1, BusTrafficModel::ReplyColumn).endsWith(" ms"));
    // The timeout row has no bytes, so its bytes cell is empty.
    EXPECT_EQ(Cell(5, BusTrafficModel::BytesColumn), "");
    EXPECT_EQ(Child<QLabel>(page, "Lb_Frames").text(), "7 frames");

    // Filter index 1 shows errors only; the label then counts both the errors and all frames.
    Child<QComboBox>(page, "cb_Filter").setCurrentIndex(1);
    ASSERT_EQ(page.Model->rowCount(), 2);
    EXPECT_EQ(Cell(0, BusTrafficModel::DecodedColumn), "CRC error");
    EXPECT_EQ(Cell(1, BusTrafficModel::DecodedColumn), "Timeout");
    EXPECT_EQ(Child<QLabel>(page, "Lb_Frames").text(), "2 errors in 7 frames");
}

// Pause holds the rows still while the frames are still taken: Resume shows them.
TEST_F(BusTrafficPageTest, PauseKeepsTheRowsStillAndClearEmptiesThem) {
    // One request is made before pausing, so one row is already shown.
    modbus->ReadRegisters(1000, 2);
    Child<QPushButton>(page, "ibtn_Pause").click();
    EXPECT_TRUE(page.Paused());
    EXPECT_EQ(Child<QPushButton>(page, "ibtn_Pause").text(), "Resume");
    EXPECT_EQ(page.Model->rowCount(), 1);  // what came before the pause is shown
    // The sequence's first request settles the one from before the pause as a timeout, so 8 frames
    // wait behind the pause, not 7.
    RunFaultySequence();
    EXPECT_EQ(page.Model->rowCount(), 1);
    // The label is checked through WaitUntil rather than at once.
    EXPECT_TRUE(WaitUntil([&] {
        return Child<QLabel>(page, "Lb_Frames").text().endsWith("Paused: 8 more to show");
    })) << Child<QLabel>(page, "Lb_Frames").text().toStdString();

    Child<QPushButton>(page, "ibtn_Pause").click();
    EXPECT_EQ(Child<QPushButton>(page, "ibtn_Pause").text(), "Pause");
    // Resume shows all 9 frames, the last being the sequence's closing request, still awaited.
    EXPECT_EQ(page.Model->rowCount(), 9);
    EXPECT_EQ(Cell(8, BusTrafficModel::DecodedColumn),
              "Read holding registers, start 1000, count 2");
    RunFaultySequence();  // the request left unanswered times out first
    // Again the waiting request times out first, so 8 more rows make 17.
    EXPECT_EQ(page.Model->rowCount(), 17);
    Child<QPushButton>(page, "iBtn_Clear").click();
    EXPECT_EQ(page.Model->rowCount(), 0);
    EXPECT_EQ(Child<QLabel>(page, "Lb_Frames").text(), "0 frames");
}

// A page nobody sees lays out no rows; shown, it catches up with every frame.
TEST_F(BusTrafficPageTest, AHiddenPageHoldsItsRowsUntilShown) {
    // While hidden, even a Publish lays out no rows; showing the page catches up with all 7.
    page.hide();
    RunFaultySequence();
    EXPECT_EQ(page.Model->rowCount(), 0);
    page.show();
    EXPECT_EQ(page.Model->rowCount(), 7);
}

TEST_F(BusTrafficPageTest, SavesTheRowsShownAsTextLines) {
    RunFaultySequence();
    QTemporaryDir dir;
    Child<QComboBox>(page, "cb_Filter").setCurrentIndex(1);
    // The save button takes its path from the queued file prompt.
    prompts.files << dir.filePath("errors.txt");
    const auto errors = [&] {
        const QStringList texts = prompts.Texts({RecordingPrompts::Kind::Error});
        return std::vector<QString>(texts.begin(), texts.end());
    };
    Child<QPushButton>(page, "ibtn_SaveText").click();

    const QStringList lines = QString::fromUtf8(ReadAll(dir.filePath("errors.txt"))).split('\n');
    ASSERT_EQ(lines.size(), 4);  // the day, two lines and the end of the last
    EXPECT_EQ(lines[0], "Bus traffic of " + QDate::currentDate().toString(Qt::ISODate));
    EXPECT_TRUE(lines[1].contains(" RX ")) << lines[1].toStdString();
    // Only the two error rows shown under the filter are saved, each with its decoded text and
    // then its bytes.
    EXPECT_TRUE(lines[1].contains("  CRC error  01 03 04")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith("  Timeout")) << lines[2].toStdString();
    EXPECT_TRUE(errors().empty());

    // A path inside a folder that does not exist makes the write fail, and the page reports one
    // error naming that path.
    prompts.files << dir.filePath("missing/folder/x.txt");
    Child<QPushButton>(page, "ibtn_SaveText").click();
    EXPECT_EQ(errors(), std::vector<QString>{QStringLiteral("Error writing to the file: \"%1\"")
                                                 .arg(dir.filePath("missing/folder/x.txt"))});
}

// A late reply comes in pieces while nothing is awaited: one row, which grows with
// each piece, and a new row only after another request.
TEST_F(BusTrafficPageTest, BytesWithNothingAwaitedMakeOneRowPerBurst) {
    // The tester checks every change signal of the model against its rows and stops the test on
    // any mismatch.
    QAbstractItemModelTester tester(page.Model,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QByteArray late = WithModbusCrc(Hex("010304000a0014"));
    modbus->ReadRegisters(1000, 2);
    // The request is settled at once as unanswered, so the late bytes that follow arrive with
    // nothing awaited.
    modbus->SettleUnansweredRequest();
    port->Deliver(late.left(3));
    page.Model->Publish();
    ASSERT_EQ(page.Model->rowCount(), 3);
    EXPECT_EQ(Cell(2, BusTrafficModel::DecodedColumn), "Unexpected bytes (3)");
    QSignalSpy changed(page.Model, &QAbstractItemModel::dataChanged);
    // Both further pieces join row 2, so the next batch changes that row once and adds no row.
    port->Deliver(late.mid(3, 3));
    port->Deliver(late.mid(6));
    page.Model->Publish();
    ASSERT_EQ(page.Model->rowCount(), 3);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(Cell(2, BusTrafficModel::DecodedColumn), "Unexpected bytes (9)");
    EXPECT_EQ(Cell(2, BusTrafficModel::BytesColumn),
              QString::fromLatin1(late.toHex(' ').toUpper()));
    EXPECT_TRUE(Red(2));

    // A new request ends the burst: its TX, its timeout and the one stray byte make rows 3 to 5,
    // and row 2 is left as it was.
    modbus->ReadRegisters(1000, 2);
    modbus->SettleUnansweredRequest();
    port->Deliver(Hex("ff"));
    page.Model->Publish();
    ASSERT_EQ(page.Model->rowCount(), 6);
    EXPECT_EQ(Cell(5, BusTrafficModel::DecodedColumn), "Unexpected bytes (1)");
    EXPECT_EQ(Cell(2, BusTrafficModel::DecodedColumn), "Unexpected bytes (9)");
}

// A file names its day, and the lines past midnight carry their date.
TEST_F(BusTrafficPageTest, ASavedFileSpanningMidnightDatesItsLines) {
    // The request falls 100 ms before midnight, and the reply 200 ms after it, at 00:00:00.100.
    const QDateTime lateEvening(QDate(2026, 12, 12), QTime(23, 59, 59, 900));
    qint64 now = lateEvening.toMSecsSinceEpoch();
    // The clock reads the local now by reference, so the reply is timed 200 ms after the request.
    modbus->SetTrafficClock([&] { return now; });
    modbus->ReadRegisters(1000, 2);
    now += 200;
    port->Deliver(WithModbusCrc(Hex("010304000a0014")));
    page.Model->Publish();
    QTemporaryDir dir;
    // SaveAsText writes to the given path with no file prompt; it is asserted to return false
    // here, and the file is then read back.
    ASSERT_FALSE(page.SaveAsText(dir.filePath("night.txt")));
    const QStringList lines = QString::fromUtf8(ReadAll(dir.filePath("night.txt"))).split('\n');
    // The four parts are the header, the TX line, the RX line and the empty piece after the last
    // newline.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Bus traffic of 2026-12-12");
    EXPECT_TRUE(lines[1].startsWith("23:59:59.900 TX")) << lines[1].toStdString();
    // A line falling on a day other than the header's carries its date before the time.
    EXPECT_TRUE(lines[2].startsWith("2026-12-13 00:00:00.100 RX")) << lines[2].toStdString();
}

// The rows a table knows stay consistent while the ring drops the oldest frames,
// with the filter switched in between.
TEST(BusTrafficModel, RowsFollowTheRingThroughDropsAndFilters) {
    // The model keeps at most 5 frames, and rows are laid out from them only at Publish.
    BusTrafficModel model(5);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QByteArray request = Hex("0103000000024409");
    auto add = [&](TBusFrame::Kind kind, qint64 time) {
        TBusFrame frame;
        frame.kind = kind;
        frame.TimeMs = time;
        if (kind == TBusFrame::Kind::Request)
            frame.Bytes = std::span(reinterpret_cast<const quint8*>(request.constData()), 8);
        model.Add(frame);
    };
    // Frames at times 0 to 3 are added, with a timeout at time 1.
    for (int i = 0; i < 4; ++i)
        add(i == 1 ? TBusFrame::Kind::Unanswered : TBusFrame::Kind::Request, i);
    model.Publish();
    EXPECT_EQ(model.rowCount(), 4);
    for (int i = 4; i < 7; ++i)
        add(TBusFrame::Kind::Request, i);
    model.Publish();
    // Of the seven frames, the newest 5, at times 2 to 6, remain.
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.Frame(0)->TimeMs, 2);
    EXPECT_EQ(model.Frame(4)->TimeMs, 6);

    // Switching the filter rebuilds the rows at once, unlike added frames, which wait for Publish.
    model.SetErrorsOnly(true);
    EXPECT_EQ(model.rowCount(), 0);  // the timeout at 1 has gone
    add(TBusFrame::Kind::Unanswered, 7);
    EXPECT_EQ(model.rowCount(), 0);  // shown at the next batch
    model.Publish();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.Frame(0)->TimeMs, 7);
    // Twelve requests move the ring on to times 15 to 19, so the timeout at 7 drops out too.
    for (int i = 8; i < 20; ++i)
        add(TBusFrame::Kind::Request, i);
    model.Publish();
    EXPECT_EQ(model.rowCount(), 0);
    model.SetErrorsOnly(false);
    // Turning the filter off again shows the 5 kept frames.
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.Frame(0)->TimeMs, 15);
}

}  // namespace
