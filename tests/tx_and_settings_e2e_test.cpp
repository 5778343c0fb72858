// The console against the simulated gateway: a Tx channel defined in the Tx view is
// sent when SEND is pressed, and a settings change comes back in the listings.
#include "app/config/configuration_files.h"
#include "app/config/load_config_dialog.h"
#include "app/config/progress_dialog.h"
#include "app/main_form.h"
#include "tests/support/child.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_prompts.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait.h"

#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Each test runs its own simulator process and a full main form on that simulator's link. Members
// are declared in dependency order, so module, sim and prompts exist before form is built from
// them.
class AgainstSimulator : public ::testing::Test {
protected:
    AgainstSimulator() : sim({"--empty", "--seed", "3"}), form(module, sim.Link(), {}, &prompts) {
        // User-scope settings are redirected into the temporary directory so that nothing the test
        // saves reaches the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    }
    QStringList Errors() const { return prompts.Errors(); }
    // The destructor body runs before any member is destroyed, so the disconnect happens while
    // form, module and sim are all still alive.
    ~AgainstSimulator() override { module.Act_Disconnect->trigger(); }

    // Reads the whole simulator trace each call and searches it for the request text. A trace that
    // cannot be opened counts as not found.
    bool TraceHas(const QString& request) const {
        QFile file(sim.TracePath());
        return file.open(QIODevice::ReadOnly) &&
               QString::fromLatin1(file.readAll()).contains(request);
    }

    QTemporaryDir settings;
    SimProcess sim;
    TDataModule1 module;
    RecordingPrompts prompts;
    TMainForm form;
};

TEST_F(AgainstSimulator, TxChannelDefinedInTheViewIsSentBySend) {
    TdlgTxChannels* view = &Child<TdlgTxChannels>(form, "dlgTxChannels");
    module.Act_Connect->trigger();
    ASSERT_TRUE(form.Komunikator().Active()) << Errors().join('\n').toStdString();
    // The chip ID text is filled from the gateway's service block, so a non-empty text shows that
    // the first reads after connecting have been answered.
    ASSERT_TRUE(WaitUntil([&] { return !view->ChipIdText().isEmpty(); }, 15s));

    Child<QTableView>(view, "grid_TxChannels")
        .setCurrentIndex(view->Model->index(8, TxChannelsModel::colChannel));
    Child<QLineEdit>(view, "MskEdt_NewID").setText("FF-FF-FF-0A");
    Child<QLineEdit>(view, "MskEdt_DestID").setText("05-10-20-02");
    Child<QLineEdit>(view, "MskEdt_V1").setText("1");
    Child<QLineEdit>(view, "MskEdt_Description").setText("Blinds east");
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    ASSERT_TRUE(WaitUntil(
        [&] { return Child<QLabel>(form, "StatusBar1_Progress").text() == "Tx channel 8 saved."; },
        15s))
        << Errors().join('\n').toStdString();
    // The save is a function-16 write of 20 registers at 5160, which is 5000 + 20 × 8, the block
    // of Tx channel 8.
    ASSERT_TRUE(TraceHas("req 16 5160 20"));

    view->CellClicked(8, TxChannelsModel::colSEND);
    ASSERT_TRUE(WaitUntil([&] { return form.TxList().Get<TTxEnOcSensor>(8)->Counter > 0; }, 15s))
        << Errors().join('\n').toStdString();
    // The SEND click is a single-register function-6 write at 5179, which is 5000 + 20 × 8 + 19.
    EXPECT_TRUE(TraceHas("req 6 5179 1"));
    EXPECT_EQ(view->Model->Text(8, TxChannelsModel::colIDNum), "FF-FF-FF-0A");
    EXPECT_EQ(view->Model->Text(8, TxChannelsModel::colDescription), "Blinds east");
    // After the send the channel's Send value is 0 again, so it is not sent a second time.
    EXPECT_EQ(form.TxList().Get<TTxEnOcSensor>(8)->Send, 0);  // sent once, as asked
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(AgainstSimulator, SettingsChangeComesBackInTheListings) {
    TdlgGWYSettings* view = &Child<TdlgGWYSettings>(form, "dlgGWYSettings");
    module.Act_Connect->trigger();
    ASSERT_TRUE(form.Komunikator().Active()) << Errors().join('\n').toStdString();
    // The listing is filled once 22 entries have arrived. Parity index 0 shows that the RS232
    // frame has also been loaded from the gateway, so the later change is not overwritten by a
    // late read.
    ASSERT_TRUE(
        WaitUntil([&] { return Child<QListWidget>(view, "LstB_Settings").count() == 22; }, 15s));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "Cb_Parity")
                       .currentIndex() == 0;
        },
        15s));

    Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "Cb_Parity")
        .setCurrentIndex(2);
    // Choosing index 2 must come back as "Parity:   2" in listing row 20 and as EVEN in the combo,
    // after a one-register write at 1008.
    view->iBtn_SaveClick();
    EXPECT_TRUE(WaitUntil(
        [&] { return Child<QListWidget>(view, "LstB_Settings").item(20)->text() == "Parity:   2"; },
        15s))
        << Child<QListWidget>(view, "LstB_Settings").item(20)->text().toStdString();
    EXPECT_TRUE(TraceHas("req 6 1008 1"));
    EXPECT_EQ(Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "Cb_Parity")
                  .currentText(),
              "EVEN");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Requests of the trace from a mark on, writes only.
QStringList Writes(const QString& trace) {
    // Each trace line is split on spaces. Field 1 must be "req" and field 2 the function code 16.
    // Fields 2 to 4 are kept as "function address count". An unopened file reads as empty and
    // gives an empty list.
    QFile file(trace);
    file.open(QIODevice::ReadOnly);
    QStringList writes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // The size check guards mid(2, 3), which needs fields 2, 3 and 4 to be present.
        if (f.size() >= 5 && f[1] == "req" && f[2] == "16")
            writes << QString::fromLatin1(f.mid(2, 3).join(' '));
    }
    return writes;
}

// SetUp saves a site file with Rx channel 3 defined and then connects, so each test starts a load
// from a real file against a live simulator.
class ConnectedLoad : public AgainstSimulator {
protected:
    void SetUp() override {
        files = &form.Files();
        TdlgLoadConfig* options = files->Options();
        // The lambda reads withTx only when the options dialog runs, so a test can clear it after
        // SetUp and before it calls LoadConfigurationFromFile.
        options->RunModal = [this, options] {
            Child<QCheckBox>(options, "NxChB_RxChannels").setChecked(true);
            Child<QCheckBox>(options, "NxChB_TxChannels").setChecked(withTx);
            Child<QPushButton>(options, "iBtn_OK").click();
        };
        auto* office = form.RxList().Get<TRxEnOcSensor>(3);
        office->SetIDNumber("01-8A-2B-3C");
        office->SetDeviceType("A5-02-05");
        office->Free = false;
        // The file is saved before connecting, so it holds the channel set up just above and no
        // state read back from the gateway.
        ASSERT_TRUE(files->SaveConfigurationToFile(path.filePath("site.xml")));
        module.Act_Connect->trigger();
        ASSERT_TRUE(form.Komunikator().Active()) << Errors().join('\n').toStdString();
    }

    QTemporaryDir path;
    ConfigurationFiles* files = nullptr;
    bool withTx = true;
};

TEST_F(ConnectedLoad, WritesTwelveJobsInOrderAndTellsWhenLoaded) {
    QString shown;
    // The hook stands in for the modal run of the progress dialog. It waits up to 60 s for the
    // final text, then records what was shown and checks the OK button and the full gauge.
    files->RunProgress = [&](QDialog* dialog) {
        auto* progress = static_cast<TdlgProgress*>(dialog);
        WaitUntil(
            [&] { return Child<QLabel>(progress, "Lb_Info").text() == "Configuration loaded."; },
            60s);
        shown = Child<QLabel>(progress, "Lb_Info").text();
        EXPECT_TRUE(Child<QPushButton>(progress, "iBtn_OK").isVisibleTo(progress));
        EXPECT_EQ(Child<QProgressBar>(progress, "Gauge1").value(), 100);
    };
    files->LoadConfigurationFromFile(path.filePath("site.xml"));
    EXPECT_EQ(shown, "Configuration loaded.");
    QStringList expected;
    // The Rx blocks are 400, 500, 600 and 700, and the Tx blocks are 5000 to 5700, each 100
    // registers. Together they make the twelve writes, and their order is part of the check.
    for (int block = 0; block < 4; ++block)
        expected << QStringLiteral("16 %1 100").arg(400 + 100 * block);
    for (int block = 0; block < 8; ++block)
        expected << QStringLiteral("16 %1 100").arg(5000 + 100 * block);
    EXPECT_EQ(Writes(sim.TracePath()), expected);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// A gateway that acknowledges and does not keep: the dialog ends without claiming
// the configuration loaded, and the console names the channels the gateway did not take.
TEST_F(ConnectedLoad, BlocksTheGatewayDoesNotKeepAreNamed) {
    withTx = false;
    // The simulator answers "ok" when it accepts the fault command. The test stops if it does not.
    ASSERT_EQ(sim.Command("fault forget 1"), "ok");
    QString shown;
    files->RunProgress = [&](QDialog* dialog) {  // as exec() does: until the dialog is done
        QEventLoop loop;
        QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        // The timer caps the wait at 60 s in case the dialog never emits finished.
        QTimer::singleShot(60s, &loop, &QEventLoop::quit);
        loop.exec();
        shown = Child<QLabel>(dialog, "Lb_Info").text();
    };
    files->LoadConfigurationFromFile(path.filePath("site.xml"));
    // With withTx false only Rx channels are loaded, and exactly one error names the channels the
    // gateway did not keep.
    EXPECT_EQ(Errors(), QStringList{"The gateway did not confirm Rx channels 0 to 9."});
    EXPECT_NE(shown, "Configuration loaded.");
}

// The dialog closed while the writes go on: it goes, and the window's own
// progress handler reports the rest.
TEST_F(ConnectedLoad, ProgressDialogClosedEarlyDoesNoHarm) {
    withTx = false;
    // Returning at once lets the dialog go while the writes are still queued. The test then
    // follows progress only through the main form's status bar.
    files->RunProgress = [](QDialog*) {};
    files->LoadConfigurationFromFile(path.filePath("site.xml"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Child<QLabel>(form, "StatusBar1_Progress").text() ==
                   "Rx channels 30 to 39 rewritten.";
        },
        30s))
        << Child<QLabel>(form, "StatusBar1_Progress").text().toStdString();
    // The connection must still be active after the dialog is gone.
    EXPECT_TRUE(form.Komunikator().Active());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

}  // namespace
