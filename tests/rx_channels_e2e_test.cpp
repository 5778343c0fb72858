// The console against the simulated gateway: a device announced by teach-in is
// saved into a channel, and its telegrams then arrive in that channel's row.
#include "app/main_form.h"
#include "tests/support/child.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_prompts.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Column = RxChannelsModel::Column;

TEST(RxChannelsAgainstSimulator, TaughtInDeviceIsSavedAndHeard) {
    QTemporaryDir settings;
    // Settings go to a temporary directory for the run, which leaves the user's stored settings
    // untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    SimProcess sim({"--empty", "--seed", "2"});
    TDataModule1 module;
    RecordingPrompts prompts;
    TMainForm form(module, sim.Link(), {}, &prompts);
    const auto errors = [&] { return prompts.Errors(); };
    // The view is looked up once by object name; it lives as long as the form does.
    TdlgRxChannels* view = &Child<TdlgRxChannels>(form, "dlgRxChannels");

    module.Act_Connect->trigger();
    ASSERT_TRUE(form.Komunikator().Active()) << errors().join('\n').toStdString();
    // Connecting puts the view in teach-in mode, so the simulated teach-in fills the panel without
    // further input.
    EXPECT_TRUE(Child<QRadioButton>(view, "nxRB_TeachIn").isChecked());

    EXPECT_EQ(sim.Command("teach 05-44-55-66 A5-02-05 60"), "ok");
    // The announcement arrives through the gateway read cycle, hence the wait rather than an
    // immediate check.
    ASSERT_TRUE(WaitUntil(
        [&] { return Child<QLineEdit>(view, "MskEdt_NewID").text() == "05-44-55-66"; }, 15s));
    EXPECT_EQ(Child<QLabel>(view, "Img_ManufID").toolTip(),
              "Manufacturer: Pressac Communications Ltd. (0x03C)");

    // The current row names channel 12 as the save target.
    Child<QTableView>(view, "grid_RxChannels")
        .setCurrentIndex(view->Model->index(12, Column::colChannel));
    Child<QLineEdit>(view, "MskEdt_Description").setText("Meeting room");
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    // The table and the channel list change at once; the status text appears only after the queued
    // write reports its text.
    EXPECT_EQ(view->Model->Text(12, Column::colDescription), "Meeting room");
    EXPECT_EQ(form.RxList().GetSensor(12)->Description, "Meeting room");
    ASSERT_TRUE(WaitUntil(
        [&] { return Child<QLabel>(form, "StatusBar1_Progress").text() == "Rx channel 12 saved."; },
        15s))
        << errors().join('\n').toStdString();
    EXPECT_EQ(view->Model->Text(12, Column::colIDNum), "05-44-55-66");

    // Channel 12's telegram must land in row 12, next to the saved ID, profile and description.
    EXPECT_EQ(sim.Command("telegram 12"), "ok");
    // The saved record carries the teach-in's counter and no error code until the
    // gateway's own figures come in.
    ASSERT_TRUE(
        WaitUntil([&] { return !view->Model->Text(12, Column::colErrorCode).isEmpty(); }, 15s));
    // The A5-02-05 profile shows its value in degrees Celsius.
    EXPECT_TRUE(view->Model->Text(12, Column::colValue).endsWith(QString::fromUtf8("°C")));
    EXPECT_EQ(view->Model->Text(12, Column::colIDNum), "05-44-55-66");
    EXPECT_EQ(view->Model->Text(12, Column::colDevType), "A5-02-05");
    EXPECT_EQ(view->Model->Text(12, Column::colDescription), "Meeting room");
    EXPECT_EQ(view->Model->Text(12, Column::colErrorCode), "(0) - OK");
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    module.Act_Disconnect->trigger();
}

}  // namespace
