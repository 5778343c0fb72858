// The gateway settings view: its listings, its change marks and what Save writes.
#include "gateway/service_listings.h"
#include "tests/support/child.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

namespace {

// A service block from register 1000 with the settings a gateway might hold.
std::vector<quint16> ServiceBlock() {
    // Seventy words, one for each register from 1000 to 1069; a register's word sits at index
    // address - 1000.
    std::vector<quint16> block(70, 0);
    // Turns a register address into its index, e.g. 1053 goes to index 53, so the settings below
    // can be written by address and in any order.
    auto set = [&](int address, quint16 value) {
        block[static_cast<size_t>(address - 1000)] = value;
    };
    set(1000, 215);  // SW V2.15
    set(1009, 102);  // HW V1.02
    set(1001, 5);    // COM0 address
    set(1002, 192);  // 19.2 kBd
    set(1005, 2);    // two stop bits
    set(1006, 2);    // EVEN
    set(1053, 10);   // 10 ms
    set(1003, 12);
    set(1004, 1152);  // 115.2 kBd
    set(1007, 1);
    set(1008, 1);  // ODD
    set(1054, 5);
    set(1060, 1);
    set(1030, 1204);
    set(1031, 1198);
    set(1032, 6);
    set(1012, 0x33);
    set(1016, 0xA5);
    set(1024, 0x01);
    set(1025, 0x8A);
    set(1028, 0x208);
    return block;
}

// A block that already holds what Restore Defaults sets: addresses and stop bits 1 on both ports,
// both speeds at code 96, and parity, delays and the repeater left at 0.
// RestoreDefaultsMarksOnlyWhatChanges relies on this, because restoring over it must queue no
// write.
std::vector<quint16> DefaultBlock() {
    std::vector<quint16> block(70, 0);
    for (int address : {1001, 1003, 1005, 1007})
        block[static_cast<size_t>(address - 1000)] = 1;
    // Index 2 is register 1002 (COM0 speed) and index 4 is register 1004 (COM1 speed). The listing
    // divides the code by ten, as it does for 192 and 1152, so 96 shows as 9.6 kBd.
    block[2] = 96;
    block[4] = 96;
    return block;
}

// Collects each row's text in row order, so a shown list can be compared directly with the
// QStringList that ServiceListings returns.
QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Opens the main window on a device path without connecting; tests that need the link call
// Connect() themselves.
class SettingsViewTest : public MainWindowTest {
protected:
    void SetUp() override {
        Open("/dev/ttyUSB0");
        view = &Child<TdlgGWYSettings>(*form, "dlgGWYSettings");
        // Messages() then returns what this view reports, as SaveWithTheLinkClosedKeepsEveryMark
        // checks.
        messagesFrom = view;
    }
    // Connects the same way the tool bar's action does, so the view is cleared as it would be for
    // a user.
    void Connect() { module.Act_Connect->trigger(); }
    // No tick runs in these tests, so the queue holds every write that was saved since connecting.
    // The earlier Save's {1008, 2} therefore stays at the front after a second Save.
    std::vector<std::pair<int, int>> Writes() {
        std::vector<std::pair<int, int>> writes;
        for (const TMessage& job : form->Komunikator().Jobs()) {
            // Each setting goes out as its own function-6 write of a single register.
            EXPECT_EQ(job.Func, 6);
            writes.push_back({job.Address, job.Data.front()});
        }
        return writes;
    }

    TdlgGWYSettings* view = nullptr;
};

TEST(ServiceListings, LinesAsTheGatewaySettingsViewShowsThem) {
    const auto block = ServiceBlock();
    // Settings are read by address: the repeater from 1060; COM0 from 1001, 1002, 1006, 1005 and
    // 1053; COM1 from 1003, 1004, 1008, 1007 and 1054. Parity is listed as its raw code, 2, and
    // not by its name.
    EXPECT_EQ(ServiceListings::Settings(block), (QStringList{"==============================",
                                                             "       GATEWAY SETTINGS       ",
                                                             "==============================",
                                                             "SW version: V2.15",
                                                             "HW version: V1.02",
                                                             "",
                                                             "Repeater: 1",
                                                             "",
                                                             "Ports settings ================",
                                                             "Port:     COM0(RS485)",
                                                             "Address:  5",
                                                             "Baudrate: 19.2 kBd",
                                                             "Stopbits: 2",
                                                             "Parity:   2",
                                                             "Delay:    10 ms",
                                                             "",
                                                             "Port:     COM1(RS232)",
                                                             "Address:  12",
                                                             "Baudrate: 115.2 kBd",
                                                             "Stopbits: 1",
                                                             "Parity:   1",
                                                             "Delay:    5 ms"}));
    // Only COM0's counters (1030 to 1032) are set, so the COM1 and COM2 rows list zeros from the
    // block's empty words.
    EXPECT_EQ(ServiceListings::Counters(block),
              (QStringList{"==============================", "       MESSAGE COUNTERS       ",
                           "==============================", "Port: COM0(RS485)", "Rx:   1204",
                           "Tx:   1198", "Err:  6", "", "Port: COM1(RS232)", "Rx:   0", "Tx:   0",
                           "Err:  0", "", "Port: COM2(USB)", "Rx:   0", "Tx:   0", "Err:  0"}));
    // Shown here: ID0 comes from 1012, RORG from 1016, ID1 from 1025 and APP version from 1028.
    // Register 1024 is written but not checked.
    const QStringList element = ServiceListings::NewElement(block);
    ASSERT_EQ(element.size(), 28);
    EXPECT_EQ(element[1], "         NEW DEVICE           ");
    EXPECT_EQ(element[3], "Command: 0x0000");
    EXPECT_EQ(element[4], "Status:  0x0000");
    EXPECT_EQ(element[6], "New device data ==============");
    EXPECT_EQ(element[7], "ID0:          0x0033");
    EXPECT_EQ(element[11], "RORG:         0x00A5");
    EXPECT_EQ(element[14], "MANUFACTURER: 0x0000");
    EXPECT_EQ(element[16], "COUNTER:      0x0000");
    EXPECT_EQ(element[19], "        TRANSCEIVER ID        ");
    EXPECT_EQ(element[22], "ID1: 0x008A");
    EXPECT_EQ(element[25], "APP version: 0x0208");
    EXPECT_EQ(element[26], "API version: 0x0000");
    EXPECT_EQ(element[27], "");
    // Index 2 is register 1002, COM0's speed.
    auto odd = block;
    odd[2] = 100;  // a code the table does not hold is listed all the same
    EXPECT_EQ(ServiceListings::Settings(odd)[11], "Baudrate: 10 kBd");
}

TEST_F(SettingsViewTest, ServiceDataFillsTheListingsAndTheControls) {
    Connect();
    ReadServiceBlock(ServiceBlock());
    EXPECT_EQ(Lines(&Child<QListWidget>(view, "LstB_Settings")),
              ServiceListings::Settings(ServiceBlock()));
    // Register 1060 holds 1, and the repeater list shows it at index 1.
    EXPECT_EQ(Child<QComboBox>(view, "CB_Repeater").currentIndex(), 1);
    EXPECT_EQ(
        Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_BaudRate")
            .currentText(),
        "19.2 kBd");
    EXPECT_EQ(Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_Addr")
                  .currentText(),
              "5");
    // Parity code 2 shows as "EVEN" and stop-bit code 2 shows as "Two", while the listing shows
    // both as raw numbers.
    EXPECT_EQ(Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "Cb_Parity")
                  .currentText(),
              "EVEN");
    EXPECT_EQ(Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "Cb_Stopbits")
                  .currentText(),
              "Two");
    EXPECT_EQ(
        Child<QDoubleSpinBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "SpEdit_Delay")
            .value(),
        10);
    EXPECT_EQ(
        Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "ComboBox_BaudRate")
            .currentText(),
        "115.2 kBd");
    EXPECT_FALSE(Child<QPushButton>(view, "iBtn_Save").isEnabled());  // shown values set no mark

    // Indexes 1, 2 and 3 are registers 1001 (COM0 address), 1002 (COM0 speed) and 1003 (COM1
    // address). A value that no entry offers leaves its choice with no selection (index -1) and
    // does not throw.
    auto odd = ServiceBlock();
    odd[1] = 0;    // address 0
    odd[2] = 100;  // 10 kBd is not offered
    odd[3] = 247;
    ReadServiceBlock(odd);
    EXPECT_EQ(Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_Addr")
                  .currentIndex(),
              -1);
    EXPECT_EQ(
        Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_BaudRate")
            .currentIndex(),
        -1);
    EXPECT_EQ(Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "ComboBox_Addr")
                  .currentText(),
              "247");
}

TEST_F(SettingsViewTest, RefreshLeavesMarkedControlsAndTheListingsPlace) {
    Connect();
    ReadServiceBlock(ServiceBlock());
    // Selects a counter row so the check below can show that a refresh keeps the list's place.
    Child<QListWidget>(view, "LstB_Counters").setCurrentRow(5);
    // A change made through the signal marks the control, which enables Save.
    Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_BaudRate")
        .setCurrentIndex(0);  // as the user chooses
    EXPECT_TRUE(Child<QPushButton>(view, "iBtn_Save").isEnabled());
    auto next = ServiceBlock();
    // Index 1 is register 1001 and index 30 is register 1030, COM0's Rx counter.
    next[1] = 7;
    next[30] = 1300;
    ReadServiceBlock(next);
    // The marked speed keeps the user's choice, while the unmarked address follows the new read
    // ("7").
    EXPECT_EQ(
        Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_BaudRate")
            .currentIndex(),
        0);
    EXPECT_EQ(Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_Addr")
                  .currentText(),
              "7");
    EXPECT_EQ(Child<QListWidget>(view, "LstB_Counters").item(4)->text(), "Rx:   1300");
    EXPECT_EQ(Child<QListWidget>(view, "LstB_Counters").currentRow(), 5);
}

TEST_F(SettingsViewTest, SaveWritesOnlyTheChangedSettingsInOrder) {
    Connect();
    ReadServiceBlock(ServiceBlock());
    // The parity index is written as the code itself: index 2 goes out as {1008, 2}.
    Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "Cb_Parity")
        .setCurrentIndex(2);
    view->iBtn_SaveClick();
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{1008, 2}}));
    EXPECT_FALSE(Child<QPushButton>(view, "iBtn_Save").isEnabled());
    // Restore Defaults stays enabled after a Save even though nothing is marked any more.
    EXPECT_TRUE(Child<QPushButton>(view, "iBtn_RestoreDef").isEnabled());

    Child<QDoubleSpinBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "SpEdit_Delay")
        .setValue(15.7);  // shown as 16 ms, and written so
    Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "ComboBox_Addr")
        .setCurrentIndex(9);
    Child<QComboBox>(view, "CB_Repeater").setCurrentIndex(2);
    view->iBtn_SaveClick();
    // The new writes follow the view's order, not the order of the edits: the repeater (1060),
    // then the COM0 frame (1053, delay 15.7 rounded to 16), then the COM1 frame (address index 9
    // written as 10).
    EXPECT_EQ(Writes(),
              (std::vector<std::pair<int, int>>{{1008, 2}, {1060, 2}, {1053, 16}, {1003, 10}}));
}

TEST_F(SettingsViewTest, MarkedChoiceWithoutSelectionWritesItsFirstEntry) {
    Connect();  // nothing read yet: every choice is empty
    for (QComboBox* list :
         {&Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_Addr"),
          &Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_BaudRate"),
          &Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "Cb_Parity"),
          &Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "Cb_Stopbits")}) {
        // The change is signalled, so it marks the control. The silent reset below then leaves it
        // marked with no selection.
        list->setCurrentIndex(1);
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(-1);
    }
    Child<QComboBox>(view, "CB_Repeater").setCurrentIndex(1);
    {
        const QSignalBlocker quiet(&Child<QComboBox>(view, "CB_Repeater"));
        Child<QComboBox>(view, "CB_Repeater").setCurrentIndex(-1);
    }
    view->iBtn_SaveClick();
    // Each choice with no selection writes its first entry: repeater 0, address 1, speed code 12,
    // parity 0 and stop bits 1. The writes come in the frame's order 1001, 1002, 1006, 1005.
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{
                            {1060, 0}, {1001, 1}, {1002, 12}, {1006, 0}, {1005, 1}}));
}

TEST_F(SettingsViewTest, RestoreDefaultsMarksOnlyWhatChanges) {
    Connect();
    ReadServiceBlock(DefaultBlock());
    // Nothing differs from the defaults, so nothing is marked. Save is enabled all the same, and
    // its Save queues no write.
    view->iBtn_RestoreDefClick();
    EXPECT_FALSE(Child<QPushButton>(view, "iBtn_RestoreDef").isEnabled());
    EXPECT_TRUE(Child<QPushButton>(view, "iBtn_Save").isEnabled());
    view->iBtn_SaveClick();
    EXPECT_TRUE(Writes().empty());

    ReadServiceBlock(ServiceBlock());
    view->iBtn_RestoreDefClick();
    view->iBtn_SaveClick();
    // Only the registers that differ from the defaults are written. Register 1007 is left out
    // because ServiceBlock already holds 1 there.
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{1060, 0},
                                                          {1001, 1},
                                                          {1002, 96},
                                                          {1006, 0},
                                                          {1005, 1},
                                                          {1053, 0},
                                                          {1003, 1},
                                                          {1004, 96},
                                                          {1008, 0},
                                                          {1054, 0}}));
}

// There is no Connect, so the link stays closed and Save can only report that.
TEST_F(SettingsViewTest, SaveWithTheLinkClosedKeepsEveryMark) {
    Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_Addr")
        .setCurrentIndex(3);
    Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "Cb_Stopbits")
        .setCurrentIndex(1);
    view->iBtn_SaveClick();
    EXPECT_EQ(Messages(), std::vector<QString>{"Communication port is inactive."});
    EXPECT_TRUE(Child<TFrame_PortServiceRegs>(view, "Frm_RS485")
                    .IsMarked(&Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"),
                                                "ComboBox_Addr")));
    EXPECT_TRUE(Child<TFrame_PortServiceRegs>(view, "Frm_RS232")
                    .IsMarked(&Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"),
                                                "Cb_Stopbits")));
    EXPECT_TRUE(Child<QPushButton>(view, "iBtn_Save").isEnabled());

    Connect();  // connecting clears the view: its values and marks start afresh
    EXPECT_FALSE(Child<TFrame_PortServiceRegs>(view, "Frm_RS485").AnyMarked());
    EXPECT_EQ(Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "ComboBox_Addr")
                  .currentIndex(),
              -1);
}

TEST_F(SettingsViewTest, CancelDropsTheMarksAndTheNextReadShowsTheGateway) {
    Connect();
    ReadServiceBlock(ServiceBlock());
    // Index 0 differs from the read's 1, so the repeater is marked.
    Child<QComboBox>(view, "CB_Repeater").setCurrentIndex(0);
    view->iBtn_CancelClick();
    EXPECT_EQ(Child<QComboBox>(view, "CB_Repeater").currentIndex(), 0);  // until the next read
    EXPECT_FALSE(Child<QPushButton>(view, "iBtn_Cancel").isEnabled());
    // With no mark left, this read sets the repeater back to the gateway's 1, so the Save below
    // finds nothing to write.
    ReadServiceBlock(ServiceBlock());
    EXPECT_EQ(Child<QComboBox>(view, "CB_Repeater").currentIndex(), 1);
    view->iBtn_SaveClick();
    EXPECT_TRUE(Writes().empty());
}

// Save, Cancel and Restore Defaults disable themselves: the focus stays on the page,
// never on the tool bar's Disconnect, where the next Space would act.
TEST_F(SettingsViewTest, ButtonsThatDisableThemselvesLeaveTheFocusOnThePage) {
    Connect();
    ReadServiceBlock(ServiceBlock());
    // The view's tab is made current and the window is activated before any key is sent; without
    // this, setFocus and the key clicks would have no active window to act in.
    Child<QTabWidget>(*form, "PageControl1").setCurrentWidget(view->parentWidget());
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QComboBox* parity =
        &Child<QComboBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "Cb_Parity");
    struct Case {
        QPushButton* button;
        QWidget* focusAfter;
    };
    const Case cases[] = {
        {&Child<QPushButton>(view, "iBtn_Save"), parity},
        {&Child<QPushButton>(view, "iBtn_Cancel"), parity},
        {&Child<QPushButton>(view, "iBtn_RestoreDef"), &Child<QPushButton>(view, "iBtn_Save")}};
    for (const Case& c : cases) {
        parity->setFocus();
        // Swapping parity between indexes 1 and 2 makes a real change on every pass, so each
        // button starts out enabled.
        parity->setCurrentIndex(parity->currentIndex() == 1 ? 2 : 1);
        c.button->setFocus();
        QTest::keyClick(c.button, Qt::Key_Space);
        EXPECT_FALSE(c.button->isEnabled()) << c.button->objectName().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter)
            << c.button->objectName().toStdString();
    }
    // One last Space press, on Cancel. It must land inside the view and leave the link connected,
    // which shows Disconnect was not hit.
    Child<QPushButton>(view, "iBtn_Cancel").setFocus();
    QTest::keyClick(&Child<QPushButton>(view, "iBtn_Cancel"), Qt::Key_Space);
    EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(form->Komunikator().Active());
}

TEST_F(SettingsViewTest, ControlsCarryTheirNamesAndHints) {
    for (const char* name :
         {"LstB_Settings", "LstB_Counters", "LstB_NewElement", "CB_Repeater", "Frm_RS485",
          "Frm_RS232", "iBtn_RestoreDef", "iBtn_Save", "iBtn_Cancel"}) {
        EXPECT_NE(view->findChild<QObject*>(name), nullptr) << name;
    }
    EXPECT_EQ(Child<QPushButton>(view, "iBtn_Save").toolTip(), "Send new values");
    EXPECT_EQ(Child<QPushButton>(view, "iBtn_Cancel").toolTip(), "Discard changes");
    EXPECT_EQ(Child<QLabel>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "Lb_Caption").text(),
              "COM 0 (RS485)");
    EXPECT_EQ(Child<QLabel>(Child<TFrame_PortServiceRegs>(view, "Frm_RS232"), "Lb_Caption").text(),
              "COM 1 (RS232)");
    EXPECT_EQ(Child<QComboBox>(view, "CB_Repeater").itemText(2),
              "ON - level 2 (repeats both original and repeated telegrams)");
    // Nothing has been read yet, so the repeater shows no choice.
    EXPECT_EQ(Child<QComboBox>(view, "CB_Repeater").currentIndex(), -1);
    EXPECT_EQ(
        Child<QDoubleSpinBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "SpEdit_Delay")
            .maximum(),
        200);
    EXPECT_EQ(
        Child<QDoubleSpinBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "SpEdit_Delay")
            .singleStep(),
        10);
    EXPECT_EQ(
        Child<QDoubleSpinBox>(Child<TFrame_PortServiceRegs>(view, "Frm_RS485"), "SpEdit_Delay")
            .suffix(),
        " ms");
    // The delay registers hold whole milliseconds: neither box offers a fraction it
    // could not write.
    for (const char* port : {"Frm_RS485", "Frm_RS232"})
        EXPECT_EQ(Child<QDoubleSpinBox>(Child<TFrame_PortServiceRegs>(view, port), "SpEdit_Delay")
                      .decimals(),
                  0)
            << port;
    // The listing needs a non-empty accessible name, since it is a list of text lines with no
    // visible label of its own.
    EXPECT_FALSE(Child<QListWidget>(view, "LstB_Settings").accessibleName().isEmpty());
}

}  // namespace
