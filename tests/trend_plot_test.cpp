#include "app/plot/trend_plots.h"
#include "channels/record_clock.h"
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/value_formatting.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

#include "app/plot/read_gaps.h"
#include "app/plot/trend_chart.h"
#include "gateway/gateway_session.h"
#include "gateway/register_codec.h"
#include "tests/support/child.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/recording_prompts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime Noon(QDate(2026, 12, 12), QTime(12, 0, 0));

// A temperature and humidity sensor (A5-04-01) on Rx channel 3, its telegrams
// arriving as the gateway's change block brings them.
class TrendPlotTest : public ::testing::Test {
protected:
    TrendPlotTest() : session(std::make_unique<FakeSerialPort>()), plots(prompts, &owner) {
        RecordClock::Set([this] { return clock; });
        plots.Follow(session);
    }
    ~TrendPlotTest() override { RecordClock::Set(nullptr); }

    TRxEnOcSensor& Record() { return *session.RxChannels().Get<TRxEnOcSensor>(3); }

    void Telegram(int secondsAfterNoon, quint16 tenthsOfDegree, quint16 humidity, quint16 counter,
                  quint32 id = 0x01802233) {
        clock = Noon.addSecs(secondsAfterNoon);
        std::vector<quint16> block(100, 0);
        block[0] = 3;
        block[60] = 255;
        const quint16 data[] = {tenthsOfDegree, humidity, 1, 0, 0, 0, 60, counter, 0, 0};
        std::copy(std::begin(data), std::end(data), block.begin() + 1);
        const quint16 ids[] = {quint16(id & 0xFF),
                               quint16((id >> 8) & 0xFF),
                               quint16((id >> 16) & 0xFF),
                               quint16(id >> 24),
                               0xA5,
                               0x04,
                               0x01,
                               3,
                               0,
                               0};  // heard just now
        std::copy(std::begin(ids), std::end(ids), block.begin() + 11);
        RegisterCodec::LoadBlock(Record(), RegisterCodec::Block::RxChange, block);
    }

    static QList<QPointF> At(std::initializer_list<std::pair<int, double>> points) {
        QList<QPointF> list;
        for (const auto& [seconds, value] : points)
            list.append(QPointF(Noon.addSecs(seconds).toMSecsSinceEpoch(), value));
        return list;
    }

    QDateTime clock = Noon;
    GatewaySession session;
    QWidget owner;
    RecordingPrompts prompts;
    TrendPlots plots;
};

// A plot opens over the main window, the next a step further, not where the window
// manager would put it.
TEST_F(TrendPlotTest, PlotsOpenOverTheMainWindowEachAStepFurther) {
    owner.setGeometry(200, 150, 1200, 700);
    TTrendPlotWindow* first = plots.Open(Record());
    TTrendPlotWindow* second = plots.Open(*session.RxChannels().Get<TRxEnOcSensor>(4));
    EXPECT_LE((first->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(),
              8);
    EXPECT_EQ(second->pos() - first->pos(), QPoint(32, 32));
}

TEST_F(TrendPlotTest, PlotsTheChannelsValuesWithTheirUnitsAsTelegramsCome) {
    Telegram(0, 200, 500, 1);
    TTrendPlotWindow* window = plots.Open(Record());
    EXPECT_EQ(window->windowTitle(), "Plot - Rx channel 3 - 01-80-22-33 A5-04-01");
    EXPECT_EQ(plots.Open(Record()), window);  // one window a channel

    Telegram(10, 205, 520, 2);
    Telegram(20, 210, 540, 3);
    Telegram(30, 190, 560, 4);
    session.RxChannels()
        .Get<TRxEnOcSensor>(2)
        ->DoTelegram();  // another channel's telegram is not this plot's

    ASSERT_EQ(window->History().Count(), 4);
    const TrendChart& chart = *&Child<TrendChart>(window, "TrendChart");
    const int temperature = window->Line(0);
    const int humidity = window->Line(1);
    ASSERT_TRUE(temperature >= 0 && humidity >= 0);
    EXPECT_EQ(Record().ValueTexts[0], "19.0°C");  // the table's text of the last one
    EXPECT_EQ(chart.LineName(temperature), "Temperature");
    EXPECT_EQ(chart.LineUnit(temperature), "°C");
    EXPECT_EQ(chart.Points(temperature), At({{0, 20.0}, {10, 20.5}, {20, 21.0}, {30, 19.0}}));
    EXPECT_EQ(chart.LineName(humidity), "Humidity");
    EXPECT_EQ(chart.LineUnit(humidity), "%");
    EXPECT_EQ(chart.Points(humidity), At({{0, 50.0}, {10, 52.0}, {20, 54.0}, {30, 56.0}}));
    // each unit has its own axis, fitted round its values
    const auto degrees = chart.ValueRange(temperature);
    ASSERT_TRUE(degrees);
    EXPECT_LT(degrees->first, 19.0);
    EXPECT_GT(degrees->second, 21.0);
    EXPECT_LT(degrees->second, 30.0);
    // the last ten minutes, to the next whole bucket
    const auto [from, to] = chart.TimeRange();
    EXPECT_EQ(to - from, 600'000);
    EXPECT_GT(to, Noon.addSecs(30).toMSecsSinceEpoch());
    EXPECT_LE(to, Noon.addSecs(32).toMSecsSinceEpoch());
}

// A line is named as the EEP of the channel's device names its value: "Value n" is
// left for a value the EEP does not name, and for one in another unit than its name's,
// as a D2-01 switch's measurement in the place of its output value.
TEST(TrendPlotLegend, LinesAreNamedAsTheDevicesEepNamesThem) {
    struct Case {
        const char* eep;
        std::array<quint16, 7> words;
        std::vector<std::pair<QString, QString>> lines;  // name and unit, value by value
    };
    const Case cases[] = {
        {"A5-07-03",
         {1, 33, 350},
         {{"Occupancy", ""}, {"Supply voltage", "V"}, {"Illuminance", "lx"}}},
        {"D2-32-00", {125, 0, 0, 0, 1}, {{"Current 1", "A"}, {"Value 5", ""}, {"Power fail", ""}}},
        {"D2-01-12",
         {4, 100, 0, 0, 0, 0},
         {{"Output value", "%"},
          {"Value 3", ""},
          {"Value 4", ""},
          {"Value 5", ""},
          {"Value 6", ""}}},
        {"D2-01-12", {7, 34464, 1, 2, 1}, {{"Value 2", "Wh"}, {"Value 3", ""}}},
        {"A5-10-01",
         {1, 2},
         {{"Value 1", ""},
          {"Value 2", ""},
          {"Value 3", ""},
          {"Value 4", ""},
          {"Value 5", ""},
          {"Value 6", ""}}},
    };
    RecordingPrompts prompts;
    for (const Case& c : cases) {
        TRxEnOcSensor record(0);
        record.SetDeviceType(QString::fromLatin1(c.eep));
        TTrendPlotWindow window(record, prompts);
        window.AddReading(Noon.toMSecsSinceEpoch(),
                          StringsFormatting::FormatValues(record.EepNumber(), c.words,
                                                          StringsFormatting::Direction::Rx));
        const TrendChart& chart = Child<TrendChart>(&window, "TrendChart");
        std::vector<std::pair<QString, QString>> lines;
        for (int v = 0; v < 7; ++v) {
            if (window.Line(v) >= 0)
                lines.emplace_back(chart.LineName(window.Line(v)), chart.LineUnit(window.Line(v)));
        }
        EXPECT_EQ(lines, c.lines) << c.eep << " " << c.words[0];
    }
}

// Values of one unit share an axis; each value without a unit is scaled on its own,
// and every axis names what it scales.
TEST(TrendChartAxes, EachLineIsScaledOnItsOwnUnitsAxis) {
    TrendChart chart;
    const int flow = chart.AddLine("Value 5", "");
    const int count = chart.AddLine("Value 6", "");
    const int supply = chart.AddLine("Value 1", "°C");
    const int room = chart.AddLine("Value 2", "°C");
    chart.SetPoints(flow, {{0, 0.0}, {1, 1.0}});
    chart.SetPoints(count, {{0, 100.0}, {1, 200.0}});
    chart.SetPoints(supply, {{0, 40.0}});
    chart.SetPoints(room, {{0, 20.0}});
    const auto counted = chart.ValueRange(count);
    ASSERT_TRUE(counted);
    EXPECT_GT(counted->first, 50.0);
    EXPECT_LT(counted->second, 250.0);
    EXPECT_LT(chart.ValueRange(flow)->second, 2.0);
    EXPECT_EQ(chart.ValueRange(supply), chart.ValueRange(room));
    EXPECT_LT(chart.ValueRange(room)->first, 20.0);
    EXPECT_GT(chart.ValueRange(room)->second, 40.0);
    EXPECT_EQ(chart.AxisTitle(flow), "Value 5");
    EXPECT_EQ(chart.AxisTitle(count), "Value 6");
    EXPECT_EQ(chart.AxisTitle(room), "Value 1, Value 2 (°C)");
}

// A value without a unit that has only been 0 or 1 is a flag, drawn in a lane of its
// own; a unit, or any other number, makes it a value with an axis.
TEST(TrendChartAxes, FlagsAreValuesWithoutUnitThatOnlyWere0Or1) {
    TrendChart chart;
    const std::pair<QString, QList<QPointF>> cases[] = {
        {"", {{0, 0.0}, {1, 1.0}, {2, 1.0}}}, {"", {{0, 1.0}}},
        {"", {{0, 0.0}, {1, 2.0}}},           {"", {{0, 0.5}}},
        {"%", {{0, 0.0}, {1, 1.0}}},          {"", {}},
    };
    const bool flag[] = {true, true, false, false, false, false};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int line = chart.AddLine(QStringLiteral("Value %1").arg(i), cases[i].first);
        chart.SetPoints(line, cases[i].second);
        EXPECT_EQ(chart.IsFlag(line), flag[i]) << i;
    }
}

// The read cycle reaches a channel once a round of 14 ticks; silence up to three
// rounds is its own pace, anything longer a gap in which telegrams went unheard.
TEST(ReadGapsRule, AGapIsMoreThanThreeRoundsWithoutAnAnsweredRead) {
    using std::chrono::milliseconds;
    struct Case {
        milliseconds tick;
        qint64 silenceMs;
        bool gap;
    };
    const Case cases[] = {
        {milliseconds(100), 500, false},   // one unanswered request: a slow tick
        {milliseconds(100), 4200, false},  // three whole rounds at 115.2 kBd
        {milliseconds(100), 4201, true},
        {milliseconds(100), 46000, true},    // the link down for 46 s
        {milliseconds(300), 12000, false},   // 9600 Bd: rounds of 4.2 s
        {milliseconds(2400), 46000, false},  // 1200 Bd: a round takes 33.6 s
        {milliseconds(2400), 100801, true},
    };
    for (const Case& c : cases) {
        ReadGaps gaps;
        EXPECT_FALSE(gaps.Read(1'000'000, c.tick));  // the first read ends no gap
        const auto gap = gaps.Read(1'000'000 + c.silenceMs, c.tick);
        EXPECT_EQ(gap.has_value(), c.gap) << c.tick.count() << " " << c.silenceMs;
        if (gap) {
            EXPECT_EQ(*gap, std::make_pair(qint64{1'000'000}, 1'000'000 + c.silenceMs));
        }
        EXPECT_EQ(gaps.Gaps().size(), c.gap ? 1 : 0);
    }
    // Gaps older than the plots' day are forgotten.
    ReadGaps gaps;
    gaps.Read(0, milliseconds(100));
    gaps.Read(60'000, milliseconds(100));
    gaps.Read(60'000 + TrendHistory::KeptMs + 1, milliseconds(100));
    ASSERT_EQ(gaps.Gaps().size(), 1);
    EXPECT_EQ(gaps.Gaps().front().first, 60'000);
}

// A line is not drawn across the time the gateway went unheard: the session's reads
// tell the open plots, and the plots opened later, of each gap.
TEST_F(TrendPlotTest, ALinkDownBreaksTheLines) {
    Telegram(0, 200, 500, 1);
    TTrendPlotWindow* window = plots.Open(Record());
    const auto read = [&](int secondsAfterNoon) {
        clock = Noon.addSecs(secondsAfterNoon);
        emit session.RegistersRead(900, std::vector<quint16>(100, 0));
    };
    read(1);
    read(2);
    EXPECT_TRUE(Child<TrendChart>(window, "TrendChart").Breaks().isEmpty());
    read(48);  // 46 s without an answer
    Telegram(48, 215, 520, 2);
    const QList<TrendChart::Break> gap{
        {Noon.addSecs(2).toMSecsSinceEpoch(), Noon.addSecs(48).toMSecsSinceEpoch()}};
    EXPECT_EQ(Child<TrendChart>(window, "TrendChart").Breaks(), gap);
    // The line stops at the gap's start; readings the gateway kept from within the gap
    // are joined to those after it.
    const TrendChart& chart = Child<TrendChart>(window, "TrendChart");
    const qint64 start = Noon.addSecs(2).toMSecsSinceEpoch();
    const std::tuple<qint64, qint64, bool> segments[] = {{start - 1000, start + 1000, true},
                                                         {start, start + 1, true},
                                                         {start - 1000, start, false},
                                                         {start + 1, start + 46000, false},
                                                         {start + 46000, start + 47000, false}};
    for (const auto& [from, to, crosses] : segments)
        EXPECT_EQ(chart.CrossesBreak(from, to), crosses) << from - start << " " << to - start;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(plots.Windows().empty());
    EXPECT_EQ(Child<TrendChart>(plots.Open(Record()), "TrendChart").Breaks(), gap);
}

TEST_F(TrendPlotTest, PauseHoldsThePictureAndAnotherDeviceStartsAfresh) {
    Telegram(0, 200, 500, 1);
    TTrendPlotWindow* window = plots.Open(Record());
    Child<QPushButton>(window, "ibtn_Pause").click();
    Telegram(10, 230, 500, 2);
    EXPECT_EQ(Child<TrendChart>(window, "TrendChart").Points(window->Line(0)), At({{0, 20.0}}));
    EXPECT_EQ(window->History().Count(), 2);  // still taken
    Child<QPushButton>(window, "ibtn_Pause").click();
    EXPECT_EQ(Child<TrendChart>(window, "TrendChart").Points(window->Line(0)),
              At({{0, 20.0}, {10, 23.0}}));

    Telegram(20, 150, 500, 1, 0x01802244);
    EXPECT_EQ(window->windowTitle(), "Plot - Rx channel 3 - 01-80-22-44 A5-04-01");
    EXPECT_EQ(Child<TrendChart>(window, "TrendChart").Points(window->Line(0)), At({{20, 15.0}}));
}

TEST_F(TrendPlotTest, ADayOfReadingsIsThinnedWithoutLosingItsPeak) {
    Telegram(0, 200, 500, 1);
    TTrendPlotWindow* window = plots.Open(Record());
    const qint64 start = Noon.toMSecsSinceEpoch();
    const qint64 day = 24 * 3600;
    window->Now = [&] { return start + day * 1000; };
    std::array<QString, 7> texts;
    for (qint64 s = 1; s <= day; ++s) {
        texts[0] = s == 40000 ? QStringLiteral("99.0°C") : QStringLiteral("20.0°C");
        window->AddReading(start + s * 1000, texts);
    }
    // 10 minutes: a point a reading
    EXPECT_LE(Child<TrendChart>(window, "TrendChart").Points(window->Line(0)).size(), 600 + 2);
    Child<QComboBox>(window, "cb_Span").setCurrentIndex(TTrendPlotWindow::OneDay);
    const QList<QPointF> points = Child<TrendChart>(window, "TrendChart").Points(window->Line(0));
    EXPECT_LE(points.size(), 2 * TTrendPlotWindow::Buckets + 2);
    EXPECT_TRUE(
        std::any_of(points.begin(), points.end(), [](const QPointF& p) { return p.y() == 99.0; }));
    EXPECT_EQ(points.back().x(), start + day * 1000);
}

// A paused plot exports the readings its picture shows, not those taken since,
// even one stamped with the same second as the last shown.
TEST_F(TrendPlotTest, APausedPlotExportsWhatItShows) {
    Telegram(0, 200, 500, 1);
    TTrendPlotWindow* window = plots.Open(Record());
    Telegram(10, 215, 520, 2);
    Child<QPushButton>(window, "ibtn_Pause").click();
    Telegram(10, 230, 520, 3);
    Telegram(16, 240, 520, 4);
    QTemporaryDir dir;
    auto exported = [&] {
        prompts.files << dir.filePath("plot.csv");
        Child<QPushButton>(window, "ibtn_ExportCsv").click();
        QStringList lines = QString::fromUtf8(ReadAll(dir.filePath("plot.csv"))).split("\r\n");
        lines.removeAll(QString());
        return lines.mid(1);
    };
    QStringList rows = exported();
    ASSERT_EQ(rows.size(), 2) << rows.join('|').toStdString();
    EXPECT_TRUE(rows[1].startsWith("2026-12-12 12:00:10.000")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains("21")) << rows[1].toStdString();
    Child<QPushButton>(window, "ibtn_Pause").click();
    rows = exported();
    ASSERT_EQ(rows.size(), 4) << rows.join('|').toStdString();
    EXPECT_TRUE(rows[3].startsWith("2026-12-12 12:00:16.000")) << rows[3].toStdString();
}

TEST_F(TrendPlotTest, ExportsTheReadingsShownAndThePicture) {
    Telegram(0, 200, 500, 1);
    TTrendPlotWindow* window = plots.Open(Record());
    Telegram(10, 215, 520, 2);
    QTemporaryDir dir;
    const auto errors = [&] {
        const QStringList texts = prompts.Texts({RecordingPrompts::Kind::Error}, window);
        return std::vector<QString>(texts.begin(), texts.end());
    };

    prompts.files << dir.filePath("plot.csv");
    Child<QPushButton>(window, "ibtn_ExportCsv").click();
    const QStringList lines = QString::fromUtf8(ReadAll(dir.filePath("plot.csv"))).split("\r\n");
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Time")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("Temperature (°C)")) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].startsWith("2026-12-12 12:00:10.000")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("21")) << lines[2].toStdString();

    prompts.files << dir.filePath("plot.png");
    Child<QPushButton>(window, "ibtn_ExportPng").click();
    const QImage picture(dir.filePath("plot.png"));
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.height(),
              Child<TrendChart>(window, "TrendChart").height());  // the title line above the plot
    // the picture says what it shows
    EXPECT_EQ(window->ExportTitle(),
              "Rx channel 3 - 01-80-22-33 A5-04-01 - 10 minutes from 2026-12-12 11:50 to "
              "2026-12-12 12:00");

    prompts.files << dir.filePath("no/plot.csv");
    Child<QPushButton>(window, "ibtn_ExportCsv").click();
    EXPECT_EQ(
        errors(),
        std::vector<QString>{
            QStringLiteral("Error writing to the file: \"%1\"").arg(dir.filePath("no/plot.csv"))});
}

}  // namespace
