// The Tx channels view driven through its own widgets, on the in-memory port.
#include "app/channel_context_menu.h"
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "gateway/register_codec.h"
#include "gateway/send_options.h"
#include "tests/support/child.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait.h"

#include <QTest>

namespace {

using Column = TxChannelsModel::Column;

// Opens the form on an in-memory port named like a serial device and finds the Tx view.
// messagesFrom is pointed at the view, so Messages() reports the prompts raised for it.
class TxViewTest : public MainWindowTest {
protected:
    void SetUp() override {
        Open("/dev/ttyUSB0");
        view = &Child<TdlgTxChannels>(*form, "dlgTxChannels");
        messagesFrom = view;
    }
    // Tests that never call this stay disconnected, where a save changes only the table and queues
    // no job.
    void Connect() { module.Act_Connect->trigger(); }
    // A service block that names the gateway's chip ID 01-8A-2B-3C.
    void ReadChipId() {
        // Words 24 to 27 of the service block each carry one byte of the chip ID, the most
        // significant byte first.
        std::vector<quint16> block(70, 0);
        block[24] = 0x01;
        block[25] = 0x8A;
        block[26] = 0x2B;
        block[27] = 0x3C;
        ReadServiceBlock(block);
    }
    void SelectRow(int row) {
        Child<QTableView>(view, "grid_TxChannels")
            .setCurrentIndex(view->Model->index(row, Column::colChannel));
    }
    // FuncIndex depends on the rorg and TypeIndex on the rorg and func. The combos are therefore
    // set in that order, each after the one it depends on.
    void ChooseProfile(quint8 rorg, quint8 func, quint8 type) {
        TSupportedProfiles& catalogue = SupportedProfilesTx();
        Child<QComboBox>(view, "CB_RORG").setCurrentIndex(catalogue.RorgIndex(rorg));
        Child<QComboBox>(view, "CB_FUNC").setCurrentIndex(catalogue.FuncIndex(rorg, func));
        Child<QComboBox>(view, "CB_TYPE").setCurrentIndex(catalogue.TypeIndex(rorg, func, type));
    }
    // Real key clicks go through the box's input checks, unlike setText. Typing "018a2b3c" into
    // the destination box ends up as "01-8A-2B-3C".
    void Type(QLineEdit* box, const QString& keys) {
        box->clear();
        box->setCursorPosition(0);
        QTest::keyClicks(box, keys);
    }
    // setText places the whole base ID at once, so even out-of-range or short text reaches the
    // Save check unchanged.
    void TypeBase(const QString& group) {
        Child<QLineEdit>(view, "MskEdt_NewID").setText("FF-FF-FF-" + group);
    }
    // Fills all seven value boxes, using "0" for each position not given. SetValues({}) therefore
    // zeros every box.
    void SetValues(const QStringList& values) {
        for (int i = 0; i < 7; ++i) {
            Child<QLineEdit>(view, QStringLiteral("MskEdt_V%1").arg(i + 1))
                .setText(values.value(i, "0"));
        }
    }
    // A defined channel, as the gateway's read would leave it.
    TTxEnOcSensor& Define(int channel, const QString& sender, int learn = 0, int send = 0) {
        // Sets the record directly, as a read from the gateway would, and marks it not Free.
        // EnableNotify is called only after all fields are set.
        auto& record = *form->TxList().Get<TTxEnOcSensor>(channel);
        record.SetIDNumber(sender);
        record.SetDestinationID("FF-FF-FF-FF");
        record.SetDeviceType("A5-02-05");
        record.SetLRN(learn);
        record.SetSend(send);
        record.Free = false;
        record.EnableNotify();
        return record;
    }
    QString Cell(int row, Column column) const { return view->Model->Text(row, column); }
    // The communicator's queued jobs. A test that expects no gateway write checks this list is
    // empty.
    const std::vector<TMessage>& Jobs() { return form->Komunikator().Jobs(); }

    TdlgTxChannels* view = nullptr;
};

TEST_F(TxViewTest, SaveInChipIdModeWhileConnectedKeepsLearnAndSendOption) {
    Connect();
    Define(3, "FF-FF-FF-05", 1, 3);
    SelectRow(3);
    Child<QRadioButton>(view, "nxRB_TeachIn").click();
    EXPECT_TRUE(Child<QLineEdit>(view, "MskEdt_NewID").isReadOnly());
    // In chip-ID mode the sender box is read-only and shows 00-00-00-00.
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), "00-00-00-00");
    ChooseProfile(0xA5, 0x02, 0x05);
    SetValues({"0", "1", "2", "3", "4", "5", "6"});
    Child<QLineEdit>(view, "MskEdt_Description").setText("Heating");
    Child<QPushButton>(view, "iBtn_SaveNew").click();

    EXPECT_TRUE(Messages().empty()) << Messages().front().toStdString();
    EXPECT_EQ(Cell(3, Column::colIDNum), "00-00-00-00");
    EXPECT_EQ(Cell(3, Column::colDestID), "FF-FF-FF-FF");
    EXPECT_EQ(Cell(3, Column::colDevType), "A5-02-05");
    EXPECT_EQ(Cell(3, Column::colDescription), "Heating");
    EXPECT_TRUE(form->Gateway().Modified());
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(Jobs()[0].Func, 16);
    // 5060 is 5000 + 20 × 3, the register block of Tx channel 3.
    EXPECT_EQ(Jobs()[0].Address, 5060);
    // The 20 words are the sender bytes (all 0), the destination FF ×4, the EEP A5 02 05, the
    // seven values 0 to 6, then learn 1 and send option 3. The last two are kept from Define, not
    // taken from the form.
    EXPECT_EQ(Jobs()[0].Data,
              (std::vector<quint16>{0,    0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x02,
                                    0x05, 0, 1, 2, 3,    4,    5,    6,    1,    3}));
    EXPECT_EQ(Jobs()[0].Text, "Tx channel 3 saved.");
}

TEST_F(TxViewTest, SaveInBaseIdModeWhileDisconnectedChangesOnlyTheTable) {
    SelectRow(9);
    EXPECT_TRUE(Child<QRadioButton>(view, "nxRB_Manually").isChecked());
    TypeBase("0A");
    Type(&Child<QLineEdit>(view, "MskEdt_DestID"), "018a2b3c");
    ChooseProfile(0xF6, 0x02, 0x01);
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Cell(9, Column::colIDNum), "FF-FF-FF-0A");
    EXPECT_EQ(Cell(9, Column::colDestID), "01-8A-2B-3C");
    // While disconnected no job is queued, yet the gateway model is marked modified.
    EXPECT_TRUE(Jobs().empty());
    EXPECT_TRUE(form->Gateway().Modified());
}

TEST_F(TxViewTest, BaseIdOutsideTheRangeIsCorrectedAndNotSaved) {
    SelectRow(2);
    const std::pair<const char*, const char*> cases[] = {
        {"29", "FF-FF-FF-28"}, {"00", "FF-FF-FF-01"}, {"FF", "FF-FF-FF-28"}};
    // An out-of-range base ID is moved to the nearer bound: 29 and FF become 28, and 00 becomes
    // 01. The channel stays Free each time.
    for (const auto& [typed, corrected] : cases) {
        prompts.shown.clear();
        TypeBase(typed);
        Child<QPushButton>(view, "iBtn_SaveNew").click();
        ASSERT_EQ(Messages().size(), 1u) << typed;
        EXPECT_EQ(Messages()[0],
                  "   Invalid Base ID number. Enter a hexadecimal number from "
                  "FF-FF-FF-01 to FF-FF-FF-28.");
        EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), corrected);
        EXPECT_TRUE(form->TxList().GetSensor(2)->Free) << typed;
    }
    prompts.shown.clear();
    // The box now holds the corrected FF-FF-FF-28, so a second Save goes through.
    Child<QPushButton>(view, "iBtn_SaveNew").click();  // the corrected ID saves
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Cell(2, Column::colIDNum), "FF-FF-FF-28");
}

TEST_F(TxViewTest, SaveRefusesWhatIsNotATelegram) {
    SelectRow(4);
    struct Case {
        std::function<void()> enter;
        const char* message;
    };
    const Case cases[] = {
        {[&] { Child<QLineEdit>(view, "MskEdt_NewID").setText("FF-FF-FF-0"); },
         "   Missing character.   "},
        {[&] { Child<QLineEdit>(view, "MskEdt_DestID").setText("01-02-0"); },
         "   Missing character.   "},
        {[&] { Child<QLineEdit>(view, "MskEdt_DestID").setText("00-00-00-00"); },
         "   Invalid ID number.   "},
        {[&] { Child<QLineEdit>(view, "MskEdt_V4").setText("70000"); },
         "   Invalid number. Enter a whole number from 0 to 65535.   "},
        {[&] { Child<QLineEdit>(view, "MskEdt_V2").clear(); },
         "   Invalid number. Enter a whole number from 0 to 65535.   "},
        {[&] {
             // The blocker keeps the view from reacting to the emptied type combo, so Save meets a
             // profile with no type selected.
             const QSignalBlocker quiet(&Child<QComboBox>(view, "CB_TYPE"));
             Child<QComboBox>(view, "CB_TYPE").setCurrentIndex(-1);
         },
         "   EEP is not selected.   "},
    };
    // Every field is reset to a valid value first, so each case's single change is the only reason
    // Save refuses.
    for (const Case& c : cases) {
        TypeBase("01");
        Child<QLineEdit>(view, "MskEdt_DestID").setText("FF-FF-FF-FF");
        SetValues({});
        ChooseProfile(0xA5, 0x02, 0x05);
        prompts.shown.clear();
        c.enter();
        Child<QPushButton>(view, "iBtn_SaveNew").click();
        ASSERT_EQ(Messages().size(), 1u) << c.message;
        EXPECT_EQ(Messages()[0], c.message);
        // A refused save leaves channel 4 Free.
        EXPECT_TRUE(form->TxList().GetSensor(4)->Free) << c.message;
    }
}

TEST_F(TxViewTest, ValueBoxesAreCheckedAsTheyChange) {
    SelectRow(1);
    ChooseProfile(0xA5, 0x02, 0x05);
    prompts.shown.clear();
    QLineEdit* second = &Child<QLineEdit>(view, "MskEdt_V2");
    second->setFocus();
    second->selectAll();
    QTest::keyClick(second, Qt::Key_Backspace);  // emptied while typing: no message
    EXPECT_TRUE(Messages().empty());
    QTest::keyClicks(&Child<QLineEdit>(view, "MskEdt_V1"), "x9");  // not a digit: swallowed
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_V1").text(), "09");
    QLineEdit* fourth = &Child<QLineEdit>(view, "MskEdt_V4");
    fourth->clear();
    // V2 is refilled here so that the message which follows comes from V4's 70000 alone.
    second->setText("0");
    QTest::keyClicks(fourth, "70000");
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "   Invalid number. Enter a whole number from 0 to 65535.   ");

    prompts.shown.clear();
    fourth->setText("0");
    // V1 gets 200 and the others 0. Typing into V7 then makes "00", which is valid, so no message
    // appears and the interpretation is filled.
    SetValues({"200"});
    QTest::keyClicks(&Child<QLineEdit>(view, "MskEdt_V7"), "0");
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(Child<QLabel>(view, "Lb_ValuesInterpretation").text().isEmpty());
}

TEST_F(TxViewTest, SelectingAChannelShowsItsSenderMode) {
    Define(5, "FF-FF-FF-0A");
    Define(6, "01-8A-2B-3C");
    SelectRow(5);
    EXPECT_TRUE(Child<QRadioButton>(view, "nxRB_Manually").isChecked());
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), "FF-FF-FF-0A");
    EXPECT_FALSE(Child<QLineEdit>(view, "MskEdt_NewID").isReadOnly());
    SelectRow(6);
    EXPECT_TRUE(Child<QRadioButton>(view, "nxRB_TeachIn").isChecked());
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), "01-8A-2B-3C");
    EXPECT_TRUE(Child<QLineEdit>(view, "MskEdt_NewID").isReadOnly());
    Child<QRadioButton>(view, "nxRB_Manually")
        .click();  // back to the base text the box showed before
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), "FF-FF-FF-0A");
}

TEST_F(TxViewTest, ChipIdHintComesFromTheServiceBlock) {
    Connect();
    ReadChipId();
    EXPECT_EQ(view->ChipIdText(), "01-8A-2B-3C");
    Child<QRadioButton>(view, "nxRB_TeachIn").click();
    // The chip-ID hint is a tooltip shown only in chip-ID mode, and the manual mode clears it.
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").toolTip(), "Chip ID: 01-8A-2B-3C");
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").statusTip(), "");
    Child<QRadioButton>(view, "nxRB_Manually").click();
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").toolTip(), "");
}

// A sender that is neither 00-00-00-00 nor a base ID is shown in chip-ID mode,
// and kept by Save; the note under the box says it is no chip ID.
TEST_F(TxViewTest, AKeptSenderIsNotCalledTheChipId) {
    Connect();
    ReadChipId();
    const auto& note = Child<QLabel>(view, "Lb_SenderNote");
    // 01-8A-2B-3D differs from the chip ID read above, so it is a kept sender. The chip ID itself,
    // all zeros and a base ID show no note.
    Define(6, "01-8A-2B-3D");
    SelectRow(6);
    EXPECT_TRUE(note.text().contains("not the chip ID")) << note.text().toStdString();
    Define(7, "01-8A-2B-3C");
    SelectRow(7);
    EXPECT_EQ(note.text(), "");
    Define(8, "00-00-00-00");
    SelectRow(8);
    EXPECT_EQ(note.text(), "");
    Define(9, "FF-FF-FF-09");
    SelectRow(9);
    EXPECT_EQ(note.text(), "");
}

TEST_F(TxViewTest, LearnBoxSwitchesAnyRowAndWritesWhenConnected) {
    Define(8, "FF-FF-FF-08");
    SelectRow(2);
    // Disconnected, the click only toggles LRN and the tick. It queues no job and does not mark
    // the gateway modified.
    view->CellClicked(8, Column::colLRN);
    EXPECT_EQ(form->TxList().Get<TTxEnOcSensor>(8)->LRN, 1);
    EXPECT_TRUE(view->Model->LearnTicked(8));
    EXPECT_TRUE(Jobs().empty());
    EXPECT_FALSE(form->Gateway().Modified());

    Connect();
    Define(8, "FF-FF-FF-08", 1);
    view->CellClicked(8, Column::colLRN);
    EXPECT_FALSE(view->Model->LearnTicked(8));
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(Jobs()[0].Func, 6);
    // The learn flag is a function-6 write at 5000 + 20 × 8 + 18 = 5178, and its 0 clears the flag
    // set by Define.
    EXPECT_EQ(Jobs()[0].Address, 5000 + 20 * 8 + 18);
    EXPECT_EQ(Jobs()[0].Data, std::vector<quint16>{0});
}

// Clicks on the learn, send-option and SEND cells act without selecting the row.
TEST_F(TxViewTest, ClickCellsDoNotChangeTheSelectedRow) {
    // The form must be shown and exposed with the Tx tab current so visualRect gives real cell
    // geometry for the mouse click.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Child<QTabWidget>(*form, "PageControl1").setCurrentWidget(view->parentWidget());
    Define(8, "FF-FF-FF-08");
    SelectRow(2);
    QTableView* grid = &Child<QTableView>(view, "grid_TxChannels");
    const QRect learn = grid->visualRect(view->Model->index(8, Column::colLRN));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, learn.center());
    EXPECT_EQ(view->SelectedIndex(), 2);
    EXPECT_TRUE(view->Model->LearnTicked(8));

    // From the keyboard: Space on the cell does what a click does.
    grid->setCurrentIndex(view->Model->index(8, Column::colLRN));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(view->Model->LearnTicked(8));
}

TEST_F(TxViewTest, SendButtonWritesSendImmediately) {
    Define(7, "FF-FF-FF-07");
    view->CellClicked(7, Column::colSEND);
    // Disconnected, SEND only prompts, and Send stays 0.
    EXPECT_EQ(Messages(), std::vector<QString>{"Communication port is inactive."});
    EXPECT_EQ(form->TxList().Get<TTxEnOcSensor>(7)->Send, 0);

    Connect();
    Define(7, "FF-FF-FF-07");
    prompts.shown.clear();
    view->CellClicked(9, Column::colSEND);  // a free row: nothing
    EXPECT_TRUE(Jobs().empty());
    view->CellClicked(7, Column::colSEND);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Jobs().size(), 1u);
    // The send option register is 5000 + 20 × 7 + 19 = 5159, written with 1.
    EXPECT_EQ(Jobs()[0].Address, 5000 + 20 * 7 + 19);
    EXPECT_EQ(Jobs()[0].Data, std::vector<quint16>{1});
    EXPECT_EQ(form->TxList().Get<TTxEnOcSensor>(7)->Send, 1);
    EXPECT_EQ(Cell(7, Column::colSENDSelection), "1 - Send immediately");
}

// A chained option reaches the next channel only when it is defined; the plain ones
// never do (a later save of that channel would write an option nobody chose).
TEST_F(TxViewTest, SendOptionsOnTheLastAndOnAMiddleChannel) {
    Connect();
    // The chain option is found by its code, not by a fixed list position.
    const int chain105 = SendOptions::PositionOf(105);
    ASSERT_EQ(SendOptions::Entries()[chain105].Text,
              "105 - Send this immediately and send next channel after 300 ms");
    Define(39, "FF-FF-FF-27");
    Define(38, "FF-FF-FF-26");
    view->CellClicked(39, Column::colSENDSelection);
    view->SendOptionChosen(chain105);
    // Channel 39 has no next channel, so choosing 105 makes one write and leaves 38 untouched.
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(Jobs()[0].Address, 5000 + 20 * 39 + 19);
    EXPECT_EQ(Jobs()[0].Data, std::vector<quint16>{105});
    EXPECT_EQ(form->TxList().Get<TTxEnOcSensor>(39)->Send, 105);
    EXPECT_EQ(form->TxList().Get<TTxEnOcSensor>(38)->Send, 0);

    Define(5, "FF-FF-FF-05");
    Define(6, "FF-FF-FF-06");
    view->CellClicked(5, Column::colSENDSelection);
    view->SendOptionChosen(chain105);
    // Channel 6 is defined, so the chained option is also given to it and shown in its cell.
    EXPECT_EQ(form->TxList().Get<TTxEnOcSensor>(6)->Send, 105);
    EXPECT_EQ(Cell(6, Column::colSENDSelection), SendOptions::Entries()[chain105].Text);
    view->SendOptionChosen(SendOptions::PositionOf(3));
    EXPECT_EQ(form->TxList().Get<TTxEnOcSensor>(5)->Send, 3);
    EXPECT_EQ(form->TxList().Get<TTxEnOcSensor>(6)->Send, 105);  // untouched by a plain option

    view->CellClicked(10, Column::colSENDSelection);  // free: chained to a free 11, nothing at all
    const size_t jobs = Jobs().size();
    view->SendOptionChosen(chain105);
    EXPECT_EQ(Jobs().size(), jobs);
    // With 10 free, choosing an option changes nothing and queues no job.
    EXPECT_FALSE(form->Gateway().Modified());
}

TEST_F(TxViewTest, SendOptionListHoldsFifteenEntriesAtLeast400Wide) {
    // The fifteen entries count the empty first one.
    EXPECT_EQ(Child<QComboBox>(view, "CB_SendOptions").count(), 15);
    EXPECT_EQ(Child<QComboBox>(view, "CB_SendOptions").itemText(0), "");
    EXPECT_EQ(Child<QComboBox>(view, "CB_SendOptions").itemText(14),
              "111 - Send this immediately and send next channel after 600 ms");
    EXPECT_GE(Child<QComboBox>(view, "CB_SendOptions").view()->minimumWidth(), 400);
    EXPECT_EQ(Child<QComboBox>(view, "CB_SendOptions").maxVisibleItems(), 20);
    // Code 4 is not in the list, so the cell is empty and the position is -1.
    Define(2, "FF-FF-FF-02", 0, 4);  // a code the list does not hold shows no entry
    EXPECT_EQ(Cell(2, Column::colSENDSelection), "");
    EXPECT_EQ(view->Model->SendPosition(2), -1);
}

TEST_F(TxViewTest, SentReportLightsTheSendButtonFor100Ms) {
    auto& record = Define(7, "FF-FF-FF-07");
    EXPECT_EQ(view->Model->SendPictureOf(7), TxChannelsModel::SendButton);
    std::vector<quint16> change(100, 0);
    change[60] = 7;
    // Once the Tx change block is loaded and DoChange runs, the button shows as sent. It turns
    // back within the one-second wait.
    RegisterCodec::LoadBlock(record, RegisterCodec::Block::TxChange, change);
    record.DoChange();
    EXPECT_EQ(view->Model->SendPictureOf(7), TxChannelsModel::SendSent);
    EXPECT_TRUE(
        WaitUntil([&] { return view->Model->SendPictureOf(7) == TxChannelsModel::SendButton; },
                  std::chrono::milliseconds(1000)));
}

TEST_F(TxViewTest, TypedCells) {
    Define(12, "FF-FF-FF-0C");
    struct Case {
        Column column;
        const char* text;
        const char* shown;
        const char* message;
    };
    // The cases run in order on one row. The rejected type still shows D4-00-00 because the first
    // case stored it, and an empty destination leaves FF-FF-FF-FF without a message.
    const Case cases[] = {
        {Column::colDevType, "d4-00-00", "D4-00-00", nullptr},
        {Column::colDevType, "A7-02-05", "D4-00-00", "Invalid rorg-func-type string."},
        {Column::colDestID, "", "FF-FF-FF-FF", nullptr},
        {Column::colDestID, "01-8A", "FF-FF-FF-FF", "Invalid ID number string."},
        {Column::colIDNum, "FF-FF-FF-30", "FF-FF-FF-30", nullptr},  // no range check here
    };
    for (const Case& c : cases) {
        prompts.shown.clear();
        view->Model->setData(view->Model->index(12, c.column), c.text, Qt::EditRole);
        EXPECT_EQ(Cell(12, c.column), c.shown) << c.text;
        if (c.message) {
            EXPECT_EQ(Messages(), std::vector<QString>{c.message});
        } else {
            EXPECT_TRUE(Messages().empty()) << c.text;
        }
    }
}

TEST_F(TxViewTest, RemoveClearsTheChannelAndWritesZeros) {
    Connect();
    Define(4, "FF-FF-FF-04").Description = "Blinds";
    SelectRow(4);
    Child<QPushButton>(view, "iBtn_Remove").click();
    EXPECT_TRUE(form->TxList().GetSensor(4)->Free);
    EXPECT_EQ(Cell(4, Column::colDescription), "");
    ASSERT_EQ(Jobs().size(), 1u);
    // 5080 is 5000 + 20 × 4. Removing writes all 20 registers of the channel as zeros.
    EXPECT_EQ(Jobs()[0].Address, 5080);
    EXPECT_EQ(Jobs()[0].Data, std::vector<quint16>(20, 0));
    EXPECT_EQ(Jobs()[0].Text, "Tx channel 4 removed.");
}

TEST_F(TxViewTest, ProfileCaptionsAndInterpretation) {
    SelectRow(0);
    ChooseProfile(0xD1, 0x00, 0x00);
    // For D1-00-00 the captions Label3 and Label4 are hidden. A5-02-05 shows them again.
    EXPECT_TRUE(Child<QLabel>(view, "Label3").isHidden());
    EXPECT_TRUE(Child<QLabel>(view, "Label4").isHidden());
    ChooseProfile(0xA5, 0x02, 0x05);
    EXPECT_FALSE(Child<QLabel>(view, "Label3").isHidden());
    SetValues({"235"});
    prompts.shown.clear();
    QTest::keyClicks(&Child<QLineEdit>(view, "MskEdt_V2"), "0");
    EXPECT_FALSE(Child<QLabel>(view, "Lb_ValuesInterpretation").text().isEmpty());
    {
        const QSignalBlocker quiet(&Child<QComboBox>(view, "CB_TYPE"));
        Child<QComboBox>(view, "CB_TYPE").setCurrentIndex(-1);
    }
    QTest::keyClicks(&Child<QLineEdit>(view, "MskEdt_V3"),
                     "1");  // no complete profile: nothing to read, no message
    // With the type cleared under a signal blocker there is no complete profile. Typing then
    // empties the interpretation and raises no message.
    EXPECT_EQ(Child<QLabel>(view, "Lb_ValuesInterpretation").text(), "");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TxViewTest, ControlsCarryTheirNames) {
    for (const char* name : {"grid_TxChannels",
                             "pan_RxConfigTitle",
                             "GpB_GetID",
                             "MskEdt_NewID",
                             "nxRB_TeachIn",
                             "nxRB_Manually",
                             "MskEdt_DestID",
                             "GpB_SetDeviceType",
                             "Img_NewDevType",
                             "CB_RORG",
                             "CB_FUNC",
                             "CB_TYPE",
                             "Label3",
                             "Label4",
                             "GroupBox1",
                             "MskEdt_V1",
                             "MskEdt_V7",
                             "Lb_ValuesInterpretation",
                             "MskEdt_Description",
                             "Lb_SaveConfirm",
                             "iBtn_SaveNew",
                             "Lb_RemoveConfirm",
                             "iBtn_Remove",
                             "PopupMenu1"}) {
        // findChild searches the view's whole subtree, so a name only has to exist somewhere under
        // the view.
        EXPECT_NE(view->findChild<QObject*>(name), nullptr) << name;
    }
    EXPECT_EQ(Child<QGroupBox>(view, "GpB_GetID").title(), " 1. ID numbers ");
    EXPECT_EQ(Child<QGroupBox>(view, "GpB_SetDeviceType").title(), " 2. Select telegram type ");
    EXPECT_EQ(Child<QGroupBox>(view, "GroupBox1").title(), " 3. Values ");
    EXPECT_EQ(Child<QRadioButton>(view, "nxRB_Manually").toolTip(),
              "One of 40 Base IDs can used as Sender ID");
    EXPECT_EQ(Child<ChannelContextMenu>(view, "PopupMenu1").LoadChannels->statusTip(),
              "Load Tx channels from XML file. (Drag and drop a file onto the table.)");
    // The tab order is checked by index: tabs 3, 4 and 5 are Tx Channels, Telegram Log and Gateway
    // Settings.
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1").tabText(3), "Tx Channels");
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1").tabText(4), "Telegram Log");
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1").tabText(5), "Gateway Settings");
}

}  // namespace
