#include "app/comm/frame_pocitadlo.h"
#include "app/main_form.h"
#include "app/message_box.h"
#include "app/progress_line.h"
#include "app/recent_folders.h"
#include "app/tx/tx_channels_view.h"
#include "channels/rx_sensor.h"
#include "gateway/register_codec.h"
#include "tests/support/child.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/qt_printers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The colour a label's text is painted in: a label inside a tool bar paints with
// the button text colour unless told otherwise.
QColor PaintedColour(const QLabel* label) {
    return label->palette().color(label->foregroundRole());
}

TEST(CounterPanel, ShowsCountsAndTheStatusInItsColour) {
    TFrame_Pocitadlo panel;
    EXPECT_EQ(Child<QLabel>(panel, "Label_Tx").text(), "");
    TPocitadloCounts counts;
    counts.Tx = 1'000'000'000;
    counts.Rx = 7;
    counts.Err = 2;
    counts.Status = StatusCrcError;
    counts.StatusText = "CRC error";
    panel.ShowCounts(counts);
    EXPECT_EQ(Child<QLabel>(panel, "Label_Tx").text(), "Tx = 1000000000");
    EXPECT_EQ(Child<QLabel>(panel, "Label_Rx").text(), "Rx = 7");
    EXPECT_EQ(Child<QLabel>(panel, "Label_Error").text(), "Err = 2");
    EXPECT_EQ(Child<QLabel>(panel, "Lb_CountersStatus").text(), "CRC error");
    EXPECT_EQ(PaintedColour(&Child<QLabel>(panel, "Lb_CountersStatus")), QColor(Qt::red));
    counts.Status = StatusAnswerOk;
    panel.ShowCounts(counts);
    EXPECT_EQ(PaintedColour(&Child<QLabel>(panel, "Lb_CountersStatus")), QColor(0, 128, 0));
    counts.Status = StatusNone;  // the text of the last status stays, in the window text colour
    panel.ShowCounts(counts);
    EXPECT_EQ(PaintedColour(&Child<QLabel>(panel, "Lb_CountersStatus")),
              panel.palette().color(QPalette::WindowText));
}

// Counts that change faster than the eye follows are shown at a pace; the latest
// always comes, and a new status at once.
TEST(CounterPanel, CountsComeAtAPaceAndTheLatestAlways) {
    TFrame_Pocitadlo panel;
    TPocitadloCounts counts;
    counts.Status = StatusAnswerOk;
    counts.StatusText = "Connected - answer OK";
    for (quint32 n = 1; n <= 5; ++n) {
        counts.Tx = n;
        panel.ShowCounts(counts);
    }
    EXPECT_EQ(Child<QLabel>(panel, "Label_Tx").text(), "Tx = 1");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Child<QLabel>(panel, "Label_Tx").text() == "Tx = 5"; }));
    counts.Tx = 6;
    counts.Status = StatusTimeout;
    counts.StatusText = "Timeout";
    panel.ShowCounts(counts);
    EXPECT_EQ(Child<QLabel>(panel, "Label_Tx").text(), "Tx = 6");
    EXPECT_EQ(Child<QLabel>(panel, "Lb_CountersStatus").text(), "Timeout");
}

TEST_F(MainWindowTest, ConnectShowsTheLinkStateAndCounters) {
    Open("/dev/ttyUSB0");
    EXPECT_EQ(form->Komunikator().GetPortName(), "/dev/ttyUSB0");
    EXPECT_EQ(Child<QComboBox>(frame, "AfPortComboBox1").currentText(), "/dev/ttyUSB0");
    EXPECT_TRUE(module.Act_Connect->isEnabled());
    EXPECT_FALSE(module.Act_Disconnect->isEnabled());

    module.Act_Connect->trigger();
    EXPECT_TRUE(form->Komunikator().Active());
    EXPECT_EQ(Child<QLabel>(*form, "Lb_CommStatus").text(), "Connected");
    EXPECT_TRUE(Child<QCheckBox>(frame, "ChB_Connect").isChecked());
    EXPECT_FALSE(Child<QComboBox>(frame, "AfPortComboBox1").isEnabled());
    EXPECT_FALSE(module.Act_Connect->isEnabled());

    EXPECT_FALSE(Child<QToolButton>(frame, "SpeedButton_ReScan").isEnabled());

    TickAndAnswer();  // the service block comes first
    EXPECT_EQ(Child<QLabel>(*form, "Lb_CommStatus").text(), "Connected - answer OK");
    EXPECT_EQ(PaintedColour(&Child<QLabel>(*form, "Lb_CommStatus")), QColor(0, 128, 0));
    EXPECT_EQ(Child<QLabel>(frame, "Label_Tx").text(), "Tx = 1");
    // The counts come at their pace: the reply's count a moment after its status.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Child<QLabel>(frame, "Label_Rx").text() == "Rx = 1"; }));
    EXPECT_EQ(Child<QLabel>(*form, "StatusBar1_Progress").text(), "Service data updated.");
    EXPECT_EQ(Child<QLabel>(*form, "Lb_ProgressInfo").text(), "Service data updated.");

    Child<QCheckBox>(frame, "ChB_Connect").click();  // the box disconnects as the menu does
    EXPECT_FALSE(form->Komunikator().Active());
    EXPECT_EQ(Child<QLabel>(*form, "Lb_CommStatus").text(), "Disconnected");
    EXPECT_EQ(PaintedColour(&Child<QLabel>(*form, "Lb_CommStatus")), QColor(Qt::red));
    EXPECT_EQ(Child<QLabel>(*form, "StatusBar1_Progress").text(), "");
    EXPECT_TRUE(Child<QComboBox>(frame, "AfPortComboBox1").isEnabled());
    EXPECT_TRUE(Child<QToolButton>(frame, "SpeedButton_ReScan").isEnabled());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MainWindowTest, FirstStartLeavesTheUsbBoxClear) {
    Open();
    EXPECT_FALSE(Child<QCheckBox>(frame, "ChB_USB").isChecked());
    EXPECT_EQ(Child<QComboBox>(frame, "ComboBox_BaudRate").currentIndex(), 13);
    Close();
    Open();  // and so does the next start
    EXPECT_FALSE(Child<QCheckBox>(frame, "ChB_USB").isChecked());
    frame->ChooseBaud(5);
    frame->ChooseBaud(13);  // back on the preset: the box follows the lists from now on
    EXPECT_TRUE(Child<QCheckBox>(frame, "ChB_USB").isChecked());
}

TEST_F(MainWindowTest, ConnectFailureTellsThePlainAdviceAndTheReason) {
    Open();
    port->openFailure = "No such file or directory";
    Child<QCheckBox>(frame, "ChB_Connect").click();
    port->openFailure = "Permission denied";
    port->openFailureHint = "The port belongs to the group dialout: ...";
    Child<QCheckBox>(frame, "ChB_Connect").click();
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0].first, "Connection failed. Check communication settings.");
    EXPECT_EQ(Errors()[0].second, "No such file or directory");
    // lack of permission adds the port's hint as one more line
    EXPECT_EQ(Errors()[1].first,
              "Connection failed. Check communication settings.\n"
              "The port belongs to the group dialout: ...");
    EXPECT_EQ(Errors()[1].second, "Permission denied");
    EXPECT_FALSE(Child<QCheckBox>(frame, "ChB_Connect").isChecked());
    EXPECT_TRUE(module.Act_Connect->isEnabled());
    EXPECT_EQ(Child<QLabel>(*form, "Lb_CommStatus").text(), "Disconnected - communication error");
}

TEST_F(MainWindowTest, UnsavedChangesQuestion) {
    Open();
    struct Case {
        QMessageBox::StandardButton answer;
        bool saveConfirmed;
        bool connects;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, false, false},
        {QMessageBox::Yes, false, false},  // the save dialog was cancelled
        {QMessageBox::Yes, true, true},
        {QMessageBox::No, false, true},
    };
    for (const Case& c : cases) {
        form->Gateway().SetModified(true);
        prompts.shown.clear();
        prompts.answers = {c.answer};
        module.SaveConfiguration = [&] { return c.saveConfirmed; };
        module.Act_Connect->trigger();
        const QStringList asked = prompts.Texts({RecordingPrompts::Kind::Ask});
        for (const QString& question : asked)
            EXPECT_EQ(question, "Save changes to XML file?");
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(form->Komunikator().Active(), c.connects) << int(c.answer);
        EXPECT_EQ(Child<QCheckBox>(frame, "ChB_Connect").isChecked(), c.connects);
        EXPECT_EQ(form->Gateway().Modified(), !c.connects);
        if (c.connects) module.Act_Disconnect->trigger();
    }
}

TEST_F(MainWindowTest, SettingsAreWrittenAndRestored) {
    Open();
    frame->ChoosePort("/dev/ttyS0");
    frame->ChooseBaud(5);
    frame->ChooseAddress(4);
    frame->ChooseParity(2);
    frame->ChooseStopbits(1);
    Child<QTabWidget>(*form, "PageControl1").setCurrentIndex(1);
    Close();
    {
        QSettings settings;
        EXPECT_EQ(settings.value("CommSetting/ComNum").toString(), "/dev/ttyS0");
        EXPECT_EQ(settings.value("CommSetting/BR_Index").toInt(), 5);
        EXPECT_EQ(settings.value("Main/TableIndex").toInt(), 1);
        EXPECT_TRUE(settings.contains("Main/Width"));
    }
    Open();
    EXPECT_EQ(Child<QComboBox>(frame, "AfPortComboBox1").currentText(), "/dev/ttyS0");
    EXPECT_EQ(form->Komunikator().GetPortName(), "/dev/ttyS0");
    EXPECT_EQ(form->Komunikator().GetBaudRate(), 9600u);
    EXPECT_EQ(form->Komunikator().SlaveAddress(), 5);
    EXPECT_EQ(form->Komunikator().GetSettings().Parity, TParity::Even);
    EXPECT_EQ(form->Komunikator().GetSettings().Stopbits, TStopBits::Two);
    EXPECT_FALSE(Child<QCheckBox>(frame, "ChB_USB").isChecked());
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1").currentIndex(), 1);
    EXPECT_TRUE(Child<QCheckBox>(frame, "ChB_Reconnect").isChecked());  // on unless cleared
    Child<QCheckBox>(frame, "ChB_Reconnect").setChecked(false);
    Close();
    Open();
    EXPECT_FALSE(Child<QCheckBox>(frame, "ChB_Reconnect").isChecked());
}

// A port whose device vanishes and comes back, as a USB gateway restarting: the
// link here is a symbolic link to a character device, taken away and made again.
class PortReturnTest : public MainWindowTest {
protected:
    void SetUp() override {
        link = folder.filePath("gw");
        Plug();
        Open(link);
        module.Act_Connect->trigger();
        ASSERT_TRUE(module.Act_Disconnect->isEnabled());
    }
    void Plug() { ASSERT_TRUE(QFile::link("/dev/null", link)); }
    void Unplug() {
        QFile::remove(link);
        port->Lose("Input/output error");
    }
    bool Connected() const { return form->Komunikator().Active(); }
    // The lost-line box, while it is open.
    QMessageBox* LostNotice() const {
        auto* box = form->findChild<QMessageBox*>("LostNotice");
        return box && box->isVisible() ? box : nullptr;
    }

    QTemporaryDir folder;
    QString link;
};

TEST_F(PortReturnTest, TheConsoleConnectsAgainWhenThePortIsBack) {
    Unplug();
    EXPECT_FALSE(Connected());
    EXPECT_TRUE(module.Act_Disconnect->isEnabled());  // it ends the wait
    EXPECT_EQ(Child<QLabel>(*form, "Lb_CommStatus").toolTip(),
              QStringLiteral("Waiting for %1 to return...").arg(link));
    // The whole name, where the tool bar has room for it.
    EXPECT_EQ(Child<QLabel>(*form, "Lb_CommStatus").text(),
              Child<QLabel>(*form, "Lb_CommStatus").toolTip());
    QTest::qWait(3 * PortReturnWatch::LookIntervalMs);  // still away: nothing happens
    EXPECT_FALSE(Connected());
    ASSERT_TRUE(LostNotice());  // the lost link is told, in a box that waits for nothing
    EXPECT_EQ(LostNotice()->text(), "The connection to the gateway was lost.");
    EXPECT_EQ(LostNotice()->detailedText(), "Input/output error");
    EXPECT_TRUE(Errors().empty());

    port->openFailure = "Permission denied";  // back, but not ready at the first look
    Plug();
    QTest::qWait(2 * PortReturnWatch::LookIntervalMs);
    EXPECT_FALSE(Connected());
    port->openFailure.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Connected(); }, 2000));
    EXPECT_EQ(Child<QComboBox>(frame, "AfPortComboBox1").currentText(),
              link);                // no longer marked missing
    EXPECT_TRUE(Errors().empty());  // no question, no further box
    EXPECT_FALSE(LostNotice());     // the loss is over
    EXPECT_TRUE(QRegularExpression("^Reconnected at \\d\\d:\\d\\d:\\d\\d after \\d+ s$")
                    .match(Child<QLabel>(*form, "StatusBar1_LinkHistory").text())
                    .hasMatch())
        << Child<QLabel>(*form, "StatusBar1_LinkHistory").text().toStdString();
    TickAndAnswer();  // the first full read, as at any connect
    EXPECT_EQ(form->Komunikator().Counts().StatusText, "Connected - answer OK");
    module.Act_Disconnect->trigger();  // the session is over, and so is its history
    EXPECT_EQ(Child<QLabel>(*form, "StatusBar1_LinkHistory").text(), "");
}

// A reconnect by the watch continues the session: the telegram log and the
// channels stay. A connect the user asks for starts afresh.
TEST_F(PortReturnTest, AReconnectKeepsTheLogAndTheChannels) {
    auto* office = form->RxList().Get<TRxEnOcSensor>(3);
    office->SetIDNumber("01-8A-2B-3C");
    office->SetDeviceType("A5-02-05");
    office->Free = false;
    for (int i = 0; i < 5; ++i)
        office->DoTelegram();
    auto* log = Child<TdlgTelegramLog>(*form, "dlgTelegramLog").Model;
    ASSERT_EQ(log->rowCount(), 5);
    auto& rxPage = Child<TdlgRxChannels>(*form, "dlgRxChannels");
    auto& txPage = Child<TdlgTxChannels>(*form, "dlgTxChannels");
    Child<QTableView>(rxPage, "grid_RxChannels").selectRow(3);
    Child<QTableView>(txPage, "grid_TxChannels").selectRow(2);
    Unplug();
    EXPECT_EQ(Child<QLabel>(rxPage, "Lb_SaveConfirm").text(), "");
    Plug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Connected(); }, 2000));
    EXPECT_EQ(log->rowCount(), 5);
    EXPECT_FALSE(office->Free);
    EXPECT_TRUE(Child<QRadioButton>(rxPage, "nxRB_TeachIn").isEnabled());
    // Save and Remove still act on the selected channels, and say so.
    EXPECT_EQ(Child<QLabel>(rxPage, "Lb_SaveConfirm").text(), "Save to channel 3?");
    EXPECT_EQ(Child<QLabel>(rxPage, "Lb_RemoveConfirm").text(), "Remove channel 3?");
    EXPECT_EQ(Child<QLabel>(txPage, "Lb_SaveConfirm").text(), "Save to channel 2?");
    EXPECT_TRUE(Child<QPushButton>(txPage, "iBtn_Remove").isEnabled());

    module.Act_Disconnect->trigger();
    module.Act_Connect->trigger();
    EXPECT_EQ(log->rowCount(), 0);
    EXPECT_TRUE(office->Free);
    EXPECT_EQ(Child<QLabel>(*form, "StatusBar1_LinkHistory").text(), "");
}

// Connect pressed while the port is away fails, and the watch goes on.
TEST_F(PortReturnTest, AFailedConnectWhileWaitingKeepsWatching) {
    Unplug();
    port->openFailure = "No such file or directory";
    module.Act_Connect->trigger();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].first, "Connection failed. Check communication settings.");
    EXPECT_EQ(Child<QLabel>(*form, "Lb_CommStatus").toolTip(),
              QStringLiteral("Waiting for %1 to return...").arg(link));
    EXPECT_TRUE(module.Act_Disconnect->isEnabled());
    port->openFailure.reset();
    Plug();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Connected(); }, 2000));
}

TEST_F(PortReturnTest, DisconnectAnotherPortOrTheOptionClearedStopsTheWatch) {
    const std::function<void()> stops[] = {
        [&] { module.Act_Disconnect->trigger(); },
        [&] { Child<QComboBox>(frame, "AfPortComboBox1").activated(0); },
        [&] { Child<QCheckBox>(frame, "ChB_Reconnect").setChecked(false); },
    };
    for (const auto& stop : stops) {
        frame->ChoosePort(link);
        Child<QCheckBox>(frame, "ChB_Reconnect").setChecked(true);
        if (!Connected()) module.Act_Connect->trigger();
        Unplug();
        stop();
        EXPECT_FALSE(Child<QLabel>(*form, "Lb_CommStatus").text().startsWith("Waiting"));
        EXPECT_FALSE(module.Act_Disconnect->isEnabled());
        Plug();
        QTest::qWait(3 * PortReturnWatch::LookIntervalMs);
        EXPECT_FALSE(Connected());
    }
    frame->ChoosePort(link);
    Child<QCheckBox>(frame, "ChB_Reconnect").setChecked(false);
    module.Act_Connect->trigger();
    Unplug();
    EXPECT_FALSE(
        Child<QLabel>(*form, "Lb_CommStatus").text().startsWith("Waiting"));  // the option is off
}

TEST_F(MainWindowTest, ReadingStopsAtTheFirstMissingValue) {
    {
        QSettings settings;
        settings.setValue("CommSetting/ComNum", "/dev/ttyUSB0");
        settings.setValue("CommSetting/BR_Index", 5);
        settings.setValue("CommSetting/Parity_Index", 2);  // after the gap: not read
    }
    Open();
    EXPECT_EQ(form->Komunikator().GetBaudRate(), 9600u);
    EXPECT_EQ(Child<QComboBox>(frame, "ComboBox_BaudRate").currentText(), "9.6 kBd");
    EXPECT_EQ(form->Komunikator().SlaveAddress(), 1);
    EXPECT_EQ(form->Komunikator().GetSettings().Parity, TParity::None);
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1").currentIndex(), 0);
}

TEST_F(MainWindowTest, EmptyPortNameStillReadsTheLinkSettings) {
    auto store = [](bool withGap) {
        QSettings settings;
        settings.clear();
        settings.setValue("Main/Width", 900);
        if (!withGap) {
            for (const char* name :
                 {"Main/Height", "Main/Left", "Main/Top", "Main/State", "Main/TableIndex"}) {
                settings.setValue(name, 0);
            }
            settings.setValue("Main/Height", 700);
        }
        settings.setValue("CommSetting/ComNum", "");
        settings.setValue("CommSetting/BR_Index", 5);
        settings.setValue("CommSetting/SlaveAddr_Index", 4);
        settings.setValue("CommSetting/Parity_Index", 0);
        settings.setValue("CommSetting/Stopbit_Index", 0);
    };
    store(true);
    Open();
    EXPECT_EQ(form->width(), 900);                          // read before the gap, and kept
    EXPECT_EQ(form->Komunikator().GetBaudRate(), 115200u);  // the gap in "Main" ends the reading
    Close();
    store(false);
    Open();
    EXPECT_EQ(form->Komunikator().GetBaudRate(), 9600u);
    EXPECT_EQ(form->Komunikator().SlaveAddress(), 5);
}

TEST_F(MainWindowTest, UsbPreset) {
    Open();
    frame->ChooseBaud(5);
    EXPECT_FALSE(Child<QCheckBox>(frame, "ChB_USB").isChecked());
    frame->ChooseBaud(13);
    EXPECT_TRUE(Child<QCheckBox>(frame, "ChB_USB").isChecked());

    frame->ChooseBaud(5);
    frame->ChooseAddress(4);
    frame->ChooseParity(2);
    frame->ChooseStopbits(1);
    Child<QCheckBox>(frame, "ChB_USB").click();
    EXPECT_TRUE(Child<QCheckBox>(frame, "ChB_USB").isChecked());
    EXPECT_EQ(Child<QComboBox>(frame, "ComboBox_BaudRate").currentIndex(), 13);
    EXPECT_EQ(Child<QComboBox>(frame, "ComboBox_Addr").currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>(frame, "Cb_Parity").currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>(frame, "Cb_Stopbit").currentIndex(), 0);
    EXPECT_EQ(form->Komunikator().GetBaudRate(), 115200u);
    EXPECT_EQ(form->Komunikator().SlaveAddress(), 1);
    EXPECT_EQ(form->Komunikator().GetSettings().Parity, TParity::None);
    EXPECT_EQ(form->Komunikator().GetSettings().Stopbits, TStopBits::One);

    Child<QCheckBox>(frame, "ChB_USB").click();  // clearing the box changes nothing else
    EXPECT_FALSE(Child<QCheckBox>(frame, "ChB_USB").isChecked());
    EXPECT_EQ(Child<QComboBox>(frame, "ComboBox_BaudRate").currentIndex(), 13);
}

// The list shows what Connect opens: a chosen port that is gone stays chosen,
// marked, until it returns or the user chooses another.
TEST_F(MainWindowTest, PortListKeepsTheChosenPortMarkedWhileItIsMissing) {
    Open();
    frame->ChoosePort("/dev/ttyUSB0");
    frame->ListPorts = [] { return QStringList{"/dev/ttyS0", "/dev/ttyS1"}; };
    frame->RefreshPorts();
    EXPECT_EQ(Child<QComboBox>(frame, "AfPortComboBox1").currentText(),
              "/dev/ttyUSB0 (not present)");
    EXPECT_EQ(frame->ChosenPort(), "/dev/ttyUSB0");
    EXPECT_EQ(form->Komunikator().GetPortName(), "/dev/ttyUSB0");

    frame->ListPorts = [] { return QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}; };
    frame->RefreshPorts();
    EXPECT_EQ(Child<QComboBox>(frame, "AfPortComboBox1").currentText(), "/dev/ttyUSB0");
    EXPECT_EQ(Child<QComboBox>(frame, "AfPortComboBox1").count(), 3);  // and "Network port..."

    frame->ListPorts = [] { return QStringList{}; };
    frame->RefreshPorts();
    EXPECT_EQ(Child<QComboBox>(frame, "AfPortComboBox1").currentText(),
              "/dev/ttyUSB0 (not present)");
    frame->ListPorts = [] { return QStringList{"/dev/ttyS0"}; };
    frame->RefreshPorts();
    Child<QComboBox>(frame, "AfPortComboBox1")
        .activated(Child<QComboBox>(frame, "AfPortComboBox1").findText("/dev/ttyS0"));
    EXPECT_EQ(form->Komunikator().GetPortName(), "/dev/ttyS0");
    EXPECT_EQ(Child<QComboBox>(frame, "AfPortComboBox1").count(),
              2);  // the missing one is no longer chosen; "Network port..." stays
    Close();
    EXPECT_EQ(QSettings().value("CommSetting/ComNum").toString(), "/dev/ttyS0");
}

// "Network port..." asks for a name: a good one is chosen, listed as a network port,
// never marked missing by a rescan, and kept for the next run; a wrong one is refused
// with its reason and the chosen port stays.
TEST_F(MainWindowTest, ANetworkPortIsTypedListedAndKept) {
    Open();
    frame->ChoosePort("/dev/ttyS0");
    QComboBox& list = Child<QComboBox>(frame, "AfPortComboBox1");
    const auto problems = [&] { return prompts.Texts({RecordingPrompts::Kind::Warn}, frame); };
    prompts.lines = {"tcp://gateway-7"};
    list.activated(list.findText("Network port..."));
    ASSERT_EQ(problems().size(), 1);
    EXPECT_TRUE(problems()[0].contains("names no TCP port")) << problems()[0].toStdString();
    EXPECT_EQ(frame->ChosenPort(), "/dev/ttyS0");
    EXPECT_EQ(list.currentText(), "/dev/ttyS0");

    prompts.lines.clear();  // cancelled
    list.activated(list.findText("Network port..."));
    EXPECT_EQ(frame->ChosenPort(), "/dev/ttyS0");

    prompts.lines = {"rfc2217://192.0.2.7:3001"};
    list.activated(list.findText("Network port..."));
    EXPECT_EQ(frame->ChosenPort(), "rfc2217://192.0.2.7:3001");
    EXPECT_EQ(form->Komunikator().GetPortName(), "rfc2217://192.0.2.7:3001");
    EXPECT_EQ(list.currentText(), "rfc2217://192.0.2.7:3001 (network)");
    frame->ListPorts = [] { return QStringList{"/dev/ttyS0"}; };
    frame->RefreshPorts();
    EXPECT_EQ(list.currentText(), "rfc2217://192.0.2.7:3001 (network)");
    EXPECT_EQ(list.findText("rfc2217://192.0.2.7:3001 (not present)"), -1);

    module.Act_Connect->trigger();  // a port that connected is kept
    module.Act_Disconnect->trigger();

    prompts.lines = {"tcp://gatewy-7:4001"};  // mistyped, and never connected: not kept
    list.activated(list.findText("Network port..."));
    EXPECT_EQ(list.currentText(), "tcp://gatewy-7:4001 (network)");
    list.activated(list.findText("/dev/ttyS0"));
    EXPECT_EQ(list.findText("tcp://gatewy-7:4001 (network)"), -1);
    Close();
    Open();
    QComboBox& again = Child<QComboBox>(frame, "AfPortComboBox1");
    EXPECT_EQ(again.currentText(), "/dev/ttyS0");
    EXPECT_NE(again.findText("rfc2217://192.0.2.7:3001 (network)"), -1);
    EXPECT_EQ(again.itemText(again.count() - 1), "Network port...");

    // Delete on a kept port in the open list forgets it.
    again.view()->setCurrentIndex(
        again.model()->index(again.findText("rfc2217://192.0.2.7:3001 (network)"), 0));
    QTest::keyClick(again.view(), Qt::Key_Delete);
    EXPECT_EQ(again.findText("rfc2217://192.0.2.7:3001 (network)"), -1);
    EXPECT_TRUE(frame->NetworkPorts().isEmpty());
    EXPECT_EQ(again.currentText(), "/dev/ttyS0");
}

TEST(CommunicationPanel, WithoutAChosenPortTheFirstListedIsChosen) {
    TGWYKomunikator gateway(std::make_unique<FakeSerialPort>());
    RecordingPrompts prompts;
    TFrame_Komunikace panel(prompts);
    panel.ListPorts = [] { return QStringList{"/dev/ttyS0", "/dev/ttyS1"}; };
    panel.Bind(&gateway);
    EXPECT_EQ(Child<QComboBox>(panel, "AfPortComboBox1").currentText(), "/dev/ttyS0");
    EXPECT_EQ(gateway.GetPortName(), "/dev/ttyS0");
    EXPECT_FALSE(Child<QCheckBox>(panel, "ChB_USB")
                     .isChecked());  // the start-up default, although the lists hold the preset
}

TEST_F(MainWindowTest, RawViewRows) {
    Open();
    const RxRawModel* model = Child<TdlgRxChannelsRAW>(*form, "dlgRxChannelsRAW").Model;
    auto cell = [&](int row, int column) {
        return model->data(model->index(row, column), Qt::DisplayRole).toString();
    };
    auto* heard = form->RxList().Get<TRxEnOcSensor>(3);
    auto* unheard = form->RxList().Get<TRxEnOcSensor>(4);
    auto assign = [&] {
        for (auto* record : {heard, unheard}) {
            record->Description = "Office";
            RegisterCodec::LoadBlock(
                *record, RegisterCodec::Block::RxId,
                std::vector<quint16>{0x0A, 0x0E, 0x28, 0x01, 0xA5, 0x02, 0x05, 0, 0, 0});
            RegisterCodec::LoadBlock(
                *record, RegisterCodec::Block::RxRaw,
                std::vector<quint16>{0x0A, 0x0E, 0x28, 0x01, 0xA5, 0x0A, 0x0E, 0x28, 0x08, 0});
        }
        heard->Counter = 5;
        heard->Error = 0;
        heard->ErrorText = heard->GetErrorText();
    };
    assign();
    heard->DoChange();  // the link is closed: only number and description
    EXPECT_EQ(cell(3, RxRawModel::ChannelColumn), "3");
    EXPECT_EQ(cell(3, RxRawModel::DescriptionColumn), "Office");
    EXPECT_EQ(cell(3, RxRawModel::IdColumn), "");

    module.Act_Connect->trigger();  // connecting starts the records afresh
    assign();
    heard->DoChange();
    unheard->DoChange();
    EXPECT_EQ(cell(3, RxRawModel::IdColumn), "01-28-0E-0A");
    EXPECT_EQ(cell(3, RxRawModel::RorgColumn), "A5");
    EXPECT_EQ(cell(3, RxRawModel::DataColumn), "08; 28; 0E; 0A");
    EXPECT_EQ(cell(3, RxRawModel::ErrorColumn), "(0) - OK");
    EXPECT_EQ(model->data(model->index(3, RxRawModel::TypeColumn), Qt::UserRole).toInt(), 1);
    EXPECT_FALSE(model->data(model->index(3, RxRawModel::TypeColumn), Qt::DecorationRole).isNull());
    EXPECT_EQ(cell(4, RxRawModel::IdColumn), "01-28-0E-0A");  // assigned, nothing heard yet
    EXPECT_EQ(cell(4, RxRawModel::RorgColumn), "");
    EXPECT_EQ(cell(4, RxRawModel::DataColumn), "");

    RegisterCodec::LoadBlock(*heard, RegisterCodec::Block::RxId,
                             std::vector<quint16>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0});
    heard->DoChange();  // the device was removed
    EXPECT_EQ(cell(3, RxRawModel::IdColumn), "");
    EXPECT_EQ(cell(3, RxRawModel::DescriptionColumn), "Office");
}

TEST_F(MainWindowTest, ProgressTextsFollowTheReads) {
    Open();
    module.Act_Connect->trigger();
    const std::pair<quint16, const char*> cases[] = {
        // in the order of the first full read, then of the cycle
        {1000, "Service data updated."},       {400, "Rx configuration reading..."},
        {700, "Rx configuration read."},       {0, "Rx data reading..."},
        {2200, "Rx data reading..."},          {2300, "Rx data updated."},
        {5600, "Tx configuration reading..."}, {5700, "Tx configuration read."},
        {900, "Rx data reading..."},
    };
    for (const auto& [start, text] : cases) {
        AnswerUntilRead(start);
        EXPECT_EQ(Child<QLabel>(*form, "StatusBar1_Progress").text(), text) << start;
    }
    form->Komunikator().ReadRegisters(1375, 1);  // a block of no area
    gateway->Answer();
    EXPECT_EQ(Child<QLabel>(*form, "StatusBar1_Progress").text(), "") << 1375;

    form->Gateway().FreeChannel(GatewaySession::Direction::Rx, 7);
    TickAndAnswer();
    ASSERT_EQ(gateway->LastRequest().start, 1010);  // the job, acknowledged
    TickAndAnswer();  // the read cycle goes on: the confirmation stays to be read
    ASSERT_EQ(gateway->LastRequest().function, 3);
    EXPECT_EQ(Child<QLabel>(*form, "StatusBar1_Progress").text(), "Rx channel 7 removed.");
}

// A confirmation holds off the read cycle's texts for its time, and only those.
TEST(ProgressLineHold, AConfirmationStaysUntilItsTimeIsUp) {
    QStringList shown;
    ProgressLine line([&](const QString& text) { shown << text; }, 20);
    line.ShowRoutine("Rx data reading...");
    line.ShowConfirmation("Data sent. (address: 1060; data: 2)");
    line.ShowRoutine("Rx data reading...");
    line.ShowRoutine("Tx configuration reading...");
    line.ShowConfirmation("Data sent. (address: 1053; data: 10)");  // a write is news: at once
    EXPECT_EQ(shown, (QStringList{"Rx data reading...", "Data sent. (address: 1060; data: 2)",
                                  "Data sent. (address: 1053; data: 10)"}));
    line.ShowRoutine("Rx data updated.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 4; }, 2000));
    EXPECT_EQ(shown.last(), "Rx data updated.");  // the latest, once

    line.ShowConfirmation("Rx channel 7 removed.");
    line.ShowRoutine("Rx data reading...");
    line.Clear();  // the link closed: at once, and nothing comes back later
    QTest::qWait(60);
    EXPECT_EQ(shown.mid(4), (QStringList{"Rx channel 7 removed.", ""}));
}

// The smallest screen the console is made for takes the whole window: no page may
// ask for more, or a maximised window would run past the screen's edge.
TEST_F(MainWindowTest, TheWindowFitsA1024By768Screen) {
    Open();
    const QSize needed = form->minimumSize();
    EXPECT_LE(needed.width(), 1024);
    EXPECT_LE(needed.height(), 768 - 48);  // the window manager's title bar and a panel
}

// Alt and a letter opens each menu: every menu has a letter, and no two share one.
TEST_F(MainWindowTest, EveryMenuOpensWithAltAndItsOwnLetter) {
    Open();
    QSet<int> letters;
    for (QAction* menu : form->menuBar()->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
        ASSERT_FALSE(mnemonic.isEmpty()) << menu->text().toStdString();
        EXPECT_FALSE(letters.contains(mnemonic[0].toCombined())) << menu->text().toStdString();
        letters << mnemonic[0].toCombined();
    }
    EXPECT_EQ(letters.size(), 4);
}

TEST_F(MainWindowTest, ControlsCarryTheirNamesForToolsAndScreenReaders) {
    Open();
    for (const char* name :
         {"iSpdBtn_Connect", "iSpdBtn_Disconnect", "Lb_CommStatus", "PageControl1",
          "AfPortComboBox1", "ComboBox_BaudRate", "ComboBox_Addr", "Cb_Parity", "Cb_Stopbit",
          "ChB_USB", "ChB_Connect", "grid_RxChannels", "Lb_ProgressInfo"}) {
        const QWidget* widget = form->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name;
        // A label is read by its own text; its description says what it is.
        const bool label = qobject_cast<const QLabel*>(widget) != nullptr;
        EXPECT_FALSE(label ? widget->accessibleDescription().isEmpty()
                           : widget->accessibleName().isEmpty())
            << name;
    }
    EXPECT_EQ(Child<QToolButton>(*form, "iSpdBtn_Connect").accessibleName(), "Connect");
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1").tabText(0), "Communication");
    for (const char* page :
         {"TbSh_CommunicationSettings", "TbSh_RxChannels", "TbSh_RxChannelsHEX"}) {
        EXPECT_NE(form->findChild<QWidget*>(page), nullptr) << page;
    }
    EXPECT_EQ(module.Act_Connect->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(module.LoadXML->statusTip(),
              "Loads gateway configuration from XML file (Ctrl+O) (Drag and drop a file onto the "
              "application window.)");
    EXPECT_EQ(module.LoadXML->toolTip(), "Load XML");
}

}  // namespace

// Tab leaves every table, and the page keys turn the pages from wherever the focus is.
TEST_F(MainWindowTest, TabLeavesTablesAndPageKeysWorkFromAnywhere) {
    Open();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTabWidget* pages = &Child<QTabWidget>(*form, "PageControl1");
    const int count = pages->count();
    for (int page = 0; page < count; ++page) {
        pages->setCurrentIndex(page);
        const auto tables = pages->currentWidget()->findChildren<QAbstractItemView*>();
        for (QAbstractItemView* table : tables) {
            if (!table->isVisible()) continue;
            SCOPED_TRACE(table->objectName().toStdString());
            table->setFocus();
            QTest::keyClick(table, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), table);
            struct Key {
                Qt::Key key;
                Qt::KeyboardModifiers modifiers;
                int step;
            };
            const Key keys[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
                                {Qt::Key_PageDown, Qt::ControlModifier, 1},
                                {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
                                {Qt::Key_PageUp, Qt::ControlModifier, -1}};
            for (const Key& k : keys) {
                pages->setCurrentIndex(page);
                table->setFocus();
                QTest::keyClick(table, k.key, k.modifiers);
                EXPECT_EQ(pages->currentIndex(), (page + k.step + count) % count) << k.key;
            }
            pages->setCurrentIndex(page);
        }
    }
}

// Each kind of file dialog opens where that kind was last chosen; first in the
// user's documents folder, or the home folder without one.
TEST_F(MainWindowTest, FileDialogsOpenInTheFolderLastUsedForTheirKind) {
    using RecentFolders::Kind;
    QTemporaryDir home, configurations, firmware;
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", realHome); });
    // No documents folder: the home folder, not a name that is no folder.
    EXPECT_EQ(RecentFolders::For(Kind::Log), home.path());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));

    EXPECT_EQ(RecentFolders::For(Kind::Configuration), documents);
    RecentFolders::Remember(Kind::Configuration, configurations.filePath("site.xml"));
    RecentFolders::Remember(Kind::Firmware, firmware.filePath("gw-2.20.bin"));
    RecentFolders::Remember(Kind::Firmware, QString());  // a cancelled dialog
    EXPECT_EQ(RecentFolders::For(Kind::Configuration), configurations.path());
    EXPECT_EQ(RecentFolders::For(Kind::Firmware), firmware.path());
    EXPECT_EQ(RecentFolders::For(Kind::Log), documents);
    firmware.remove();  // a folder that is gone is not offered
    EXPECT_EQ(RecentFolders::For(Kind::Firmware), documents);
}

// Message boxes keep IDs and EEPs whole: their hyphens do not break a line.
TEST(MessageBoxTexts, IdsAndEepsAreNotBrokenAtTheirHyphens) {
    const QString shown = MessageBox::KeepIdsWhole(
        "Enter a hexadecimal number from FF-FF-FF-01 to FF-FF-FF-28 for A5-02-05, not 12-A.");
    EXPECT_EQ(shown.count(QChar(0x2011)), 3 + 3 + 2);
    EXPECT_TRUE(shown.endsWith("12-A."));  // not an ID: left as it is
    EXPECT_EQ(QString(shown).replace(QChar(0x2011), '-'),
              "Enter a hexadecimal number from FF-FF-FF-01 to FF-FF-FF-28 for A5-02-05, not 12-A.");
}

// At its smallest the window still shows every page's name and whole listing lines.
TEST_F(MainWindowTest, TheSmallestWindowKeepsTabNamesAndListingLinesWhole) {
    Open();
    form->ShowPlaced();
    EXPECT_GE(form->minimumWidth(),
              Child<QTabWidget>(*form, "PageControl1").tabBar()->sizeHint().width());
    const QListWidget* listing =
        &Child<QListWidget>(Child<TdlgGWYSettings>(*form, "dlgGWYSettings"), "LstB_Settings");
    EXPECT_GE(listing->minimumWidth(), listing->fontMetrics().horizontalAdvance(QString(30, '=')));
}
