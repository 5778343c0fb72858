// The Rx channels view driven through its own widgets, on the in-memory port.
#include "app/channel_context_menu.h"
#include "app/picturelist/picture_list_dialog.h"
#include "app/plot/trend_plots.h"
#include "channels/supported_profiles.h"
#include "gateway/register_codec.h"
#include "tests/support/child.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace {

using Column = RxChannelsModel::Column;

// Fixture for driving the Rx channels page through its named child widgets. SetUp opens the form
// and finds the view. The helpers select rows, type IDs key by key, pick a profile and feed
// service blocks, so each test reads as a sequence of user actions. Checks go through the view
// model's text and the communicator's queued jobs.
class RxViewTest : public MainWindowTest {
protected:
    void SetUp() override {
        // The form exists only after Open, so the view can be looked up only afterwards.
        Open("/dev/ttyUSB0");
        view = &Child<TdlgRxChannels>(*form, "dlgRxChannels");
    }
    void Connect() { module.Act_Connect->trigger(); }
    // Focus, key and tooltip tests need a shown, active window. Tab 1 is the Rx Channels page, as
    // ControlsCarryTheirNames checks.
    void ShowPage() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        Child<QTabWidget>(*form, "PageControl1").setCurrentIndex(1);
    }
    void SelectRow(int row) {
        // Setting the current index on the channel column also selects that row, and the selection
        // is what names the panel's target channel.
        Child<QTableView>(view, "grid_RxChannels")
            .setCurrentIndex(view->Model->index(row, Column::colChannel));
    }
    // Each index is looked up within the values chosen before it, so RORG must be set before FUNC,
    // and FUNC before TYPE.
    void ChooseProfile(quint8 rorg, quint8 func, quint8 type) {
        const TSupportedProfiles& catalogue = SupportedProfilesRx();
        Child<QComboBox>(view, "CB_RORG").setCurrentIndex(catalogue.RorgIndex(rorg));
        Child<QComboBox>(view, "CB_FUNC").setCurrentIndex(catalogue.FuncIndex(rorg, func));
        Child<QComboBox>(view, "CB_TYPE").setCurrentIndex(catalogue.TypeIndex(rorg, func, type));
    }
    // The box is emptied and the cursor put at its start, so the keys fill the ID from its first
    // digit. Typing key by key lets the box filter and format the input, turning 018a2b3c into
    // 01-8A-2B-3C.
    void TypeId(const QString& keys) {
        Child<QLineEdit>(view, "MskEdt_NewID").clear();
        Child<QLineEdit>(view, "MskEdt_NewID").setCursorPosition(0);
        QTest::keyClicks(&Child<QLineEdit>(view, "MskEdt_NewID"), keys);
    }
    QString Cell(int row, Column column) const { return view->Model->Text(row, column); }
    // A service block from register 1000 carrying a teach-in.
    std::vector<quint16> TeachIn(quint16 id0, quint16 rorg, quint16 func, quint16 type,
                                 quint16 manufacturer, quint16 counter = 0) {
        // The block is 70 words, the size of the service block read. From word 12 come the ID
        // bytes, lowest first, so 0x66, 0x55, 0x44, 0x05 read as 05-44-55-66. Then come RORG,
        // FUNC, TYPE, the manufacturer, the signal value 60 (shown as -60 dBm) and the teach-in
        // counter at word 21.
        std::vector<quint16> block(70, 0);
        const quint16 words[] = {id0,  0x55, 0x44,         0x05, rorg,
                                 func, type, manufacturer, 60,   counter};
        std::copy(std::begin(words), std::end(words), block.begin() + 12);
        return block;
    }
    // The second read raises the counter at word 21, Service::WordOf(TeachInCounter), from 0 to 1;
    // that change is what gets the teach-in reported.
    void Learn(const std::vector<quint16>& block) {
        ReadServiceBlock(block);  // no report for counter 0 from a fresh record
        auto second = block;
        second[21] = 1;
        ReadServiceBlock(second);
    }

    // Owned by the form; valid from SetUp on.
    TdlgRxChannels* view = nullptr;
};

TEST_F(RxViewTest, ManualSaveWhileConnectedQueuesTheChannelsIdWords) {
    // Connected, so saving also queues a write to the gateway.
    Connect();
    // Manual mode makes the ID box editable; in teach-in mode it is read-only.
    Child<QRadioButton>(view, "nxRB_Manually").click();
    SelectRow(7);
    EXPECT_EQ(Child<QLabel>(view, "pan_RxConfigTitle").text(), "Configure Channel 7");
    EXPECT_EQ(Child<QLabel>(view, "Lb_SaveConfirm").text(), "Save to channel 7?");
    EXPECT_EQ(Child<QLabel>(view, "Lb_RemoveConfirm").text(), "Remove channel 7?");
    TypeId("018a2b3c");
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), "01-8A-2B-3C");
    ChooseProfile(0xA5, 0x02, 0x05);
    QTest::keyClicks(&Child<QLineEdit>(view, "MskEdt_Description"), "Office");
    Child<QPushButton>(view, "iBtn_SaveNew").click();

    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Cell(7, Column::colIDNum), "01-8A-2B-3C");
    EXPECT_EQ(Cell(7, Column::colDevType), "A5-02-05");
    EXPECT_EQ(Cell(7, Column::colDescription), "Office");
    EXPECT_EQ(Cell(7, Column::colValue), "");  // nothing heard yet
    EXPECT_TRUE(form->Gateway().Modified());
    // Saving queues one multi-word write of the channel's ten ID words at 400 + 7*10 = 470: the ID
    // bytes lowest first, then RORG, FUNC and TYPE, then three zero words. Its text is the status
    // message for the save.
    const auto& jobs = form->Komunikator().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Func, 16);
    EXPECT_EQ(jobs[0].Address, 470);
    EXPECT_EQ(jobs[0].Data,
              (std::vector<quint16>{0x3C, 0x2B, 0x8A, 0x01, 0xA5, 0x02, 0x05, 0, 0, 0}));
    EXPECT_EQ(jobs[0].Text, "Rx channel 7 saved.");
}

// The focus frame lands on cell 0 when the table gets the focus: that is no
// selection, and the panel must not take it for one.
TEST_F(RxViewTest, TheFocusFrameAloneNamesNoChannel) {
    Child<QCheckBox>(frame, "ChB_USB").click();
    Child<QCheckBox>(frame, "ChB_USB").click();
    Connect();
    ShowPage();
    Child<QTableView>(view, "grid_RxChannels").setFocus();
    ASSERT_TRUE(Child<QTableView>(view, "grid_RxChannels").currentIndex().isValid());

    // With no channel named, the title loses its number, the confirm text is empty and neither
    // button can act.
    EXPECT_EQ(view->SelectedIndex(), -1);
    EXPECT_EQ(Child<QLabel>(view, "pan_RxConfigTitle").text(), "Configure Channel");
    EXPECT_EQ(Child<QLabel>(view, "Lb_SaveConfirm").text(), "");
    EXPECT_FALSE(Child<QPushButton>(view, "iBtn_SaveNew").isEnabled());
    EXPECT_FALSE(Child<QPushButton>(view, "iBtn_Remove").isEnabled());
}

// Whatever changes the selection (a click, Ctrl+click, a screen reader) changes the
// target with it; no selection leaves no target.
TEST_F(RxViewTest, ThePanelFollowsTheTablesSelection) {
    ShowPage();
    QTableView* grid = &Child<QTableView>(view, "grid_RxChannels");
    SelectRow(7);
    ASSERT_EQ(view->SelectedIndex(), 7);
    const QRect row7 = grid->visualRect(view->Model->index(7, Column::colChannel));
    // Ctrl+click on the selected row deselects it, leaving no selection at all.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, row7.center());
    EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(view->SelectedIndex(), -1);
    EXPECT_EQ(Child<QLabel>(view, "pan_RxConfigTitle").text(), "Configure Channel");
    EXPECT_FALSE(Child<QPushButton>(view, "iBtn_SaveNew").isEnabled());
    EXPECT_FALSE(Child<QPushButton>(view, "iBtn_Remove").isEnabled());

    // The accessibility table interface changes the selection without any click, the path a screen
    // reader takes, and the panel has to follow it all the same.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    table->tableInterface()->selectRow(5);
    EXPECT_EQ(view->SelectedIndex(), 5);
    EXPECT_EQ(Child<QLabel>(view, "pan_RxConfigTitle").text(), "Configure Channel 5");
    EXPECT_TRUE(Child<QPushButton>(view, "iBtn_SaveNew").isEnabled());

    // The save goes to row 5, the channel the accessible selection named, and row 7 stays empty.
    TypeId("018a2b3c");
    ChooseProfile(0xA5, 0x02, 0x05);
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    EXPECT_EQ(Cell(5, Column::colIDNum), "01-8A-2B-3C");
    EXPECT_EQ(Cell(7, Column::colIDNum), "");
}

// Fixed columns keep their widths whatever they show; a long text is cut with an
// ellipsis, whole in the tooltip, and the values take the room that is left.
TEST_F(RxViewTest, ColumnsKeepTheirWidthsAndLongTextsAreElided) {
    ShowPage();
    form->setWindowState(Qt::WindowNoState);
    // A fixed size keeps the column widths comparable. The widths are taken before any data is
    // shown.
    form->resize(1372, 766);  // the window's starting size
    QTableView* grid = &Child<QTableView>(view, "grid_RxChannels");
    auto widths = [&] {
        std::vector<int> all;
        for (int c = 0; c < Column::ColumnCount; ++c)
            all.push_back(grid->columnWidth(c));
        return all;
    };
    const auto before = widths();
    Connect();
    auto* record = form->RxList().Get<TRxEnOcSensor>(2);
    // Row 2 gets an A5-04-01 device whose data block carries error code 7 in word 9, which gives
    // the longest error text. In DisconnectReturnsToManualAndConfigurationOnly, word 6 gives the
    // signal, word 8 the delay and word 9 the error code.
    RegisterCodec::LoadBlock(
        *record, RegisterCodec::Block::RxId,
        std::vector<quint16>{0x0A, 0x0E, 0x28, 0x01, 0xA5, 0x04, 0x01, 0, 0, 0});
    RegisterCodec::LoadBlock(*record, RegisterCodec::Block::RxData,
                             std::vector<quint16>{210, 455, 1, 0, 0, 0, 70, 3, 600, 7});
    record->DoChange();
    ASSERT_EQ(Cell(2, Column::colErrorCode), "(7) - Timeout (10 minutes without received data)");
    const auto after = widths();
    // Only the value column may change width; every other column must keep the width it had before
    // the data came in.
    for (int c = 0; c < Column::ColumnCount; ++c) {
        if (c != Column::colValue) {
            EXPECT_EQ(after[c], before[c]) << "column " << c;
        }
    }
    // The value column takes the room left over: it is at least as wide as the error column, and
    // the value text fits in it.
    EXPECT_GE(grid->columnWidth(Column::colValue), grid->columnWidth(Column::colErrorCode));
    EXPECT_LT(grid->fontMetrics().horizontalAdvance(Cell(2, Column::colValue)),
              grid->columnWidth(Column::colValue));
    // Without wrapping, the long error text is elided rather than making row 2 taller than row 3.
    EXPECT_FALSE(grid->wordWrap());
    EXPECT_EQ(grid->rowHeight(2), grid->rowHeight(3));

    const QRect error = grid->visualRect(view->Model->index(2, Column::colErrorCode));
    // A tooltip request on the elided error cell shows the whole text.
    QHelpEvent help(QEvent::ToolTip, error.center(), grid->viewport()->mapToGlobal(error.center()));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "(7) - Timeout (10 minutes without received data)");
    const QRect id = grid->visualRect(view->Model->index(2, Column::colIDNum));
    // The ID fits its cell, so a tooltip request there shows none; the wait lets the earlier
    // tooltip close.
    QHelpEvent fits(QEvent::ToolTip, id.center(), grid->viewport()->mapToGlobal(id.center()));
    QApplication::sendEvent(grid->viewport(), &fits);
    EXPECT_TRUE(WaitUntil([] { return !QToolTip::isVisible(); }));
}

TEST_F(RxViewTest, LongTextsAreThereWhole) {
    ShowPage();
    // A chosen profile whose title does not fit its box: whole as tooltip and status text,
    // and the dropped-down list as wide as its longest entry.
    ChooseProfile(0xA5, 0x02, 0x05);
    // The selected profile's text is repeated as the tooltip and the status tip.
    EXPECT_EQ(Child<QComboBox>(view, "CB_TYPE").toolTip(),
              Child<QComboBox>(view, "CB_TYPE").currentText());
    EXPECT_EQ(Child<QComboBox>(view, "CB_TYPE").statusTip(),
              Child<QComboBox>(view, "CB_TYPE").currentText());
    // This finds the widest TYPE entry in the list's own font; the drop-down list must be at least
    // that wide.
    int longest = 0;
    for (int i = 0; i < Child<QComboBox>(view, "CB_TYPE").count(); ++i) {
        longest = std::max(longest,
                           Child<QComboBox>(view, "CB_TYPE")
                               .view()
                               ->fontMetrics()
                               .horizontalAdvance(Child<QComboBox>(view, "CB_TYPE").itemText(i)));
    }
    EXPECT_GE(Child<QComboBox>(view, "CB_TYPE").view()->minimumWidth(), longest);

    // An open ID editor shows a whole ID, however narrow its column.
    auto* record = form->RxList().Get<TRxEnOcSensor>(4);
    record->SetIDNumber("01-8A-2B-3C");
    record->Free = false;
    record->EnableNotify();
    // The ID column is narrowed to 30 pixels, yet the editor opened on it must still show the
    // whole ID.
    Child<QTableView>(view, "grid_RxChannels").setColumnWidth(Column::colIDNum, 30);
    Child<QTableView>(view, "grid_RxChannels").edit(view->Model->index(4, Column::colIDNum));
    auto* text = Child<QTableView>(view, "grid_RxChannels").findChild<QLineEdit*>("CellText");
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance("01-8A-2B-3C"));
}

TEST_F(RxViewTest, SaveWhileDisconnectedChangesOnlyTheTable) {
    // While disconnected, selecting a row shows no save confirmation, and the ID box takes typing
    // without a switch to manual mode.
    SelectRow(3);
    EXPECT_EQ(Child<QLabel>(view, "Lb_SaveConfirm").text(), "");
    TypeId("0102030A");
    ChooseProfile(0xD5, 0x00, 0x01);
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    EXPECT_EQ(Cell(3, Column::colIDNum), "01-02-03-0A");
    EXPECT_EQ(Cell(3, Column::colDevType), "D5-00-01");
    // No jobs are queued without a connection, though the configuration counts as modified.
    EXPECT_TRUE(form->Komunikator().Jobs().empty());
    EXPECT_TRUE(form->Gateway().Modified());
}

TEST_F(RxViewTest, SaveRefusesWhatIsNotADevice) {
    SelectRow(2);
    // Seven digits leave the last slot empty. The message names the gap, and the empty character
    // at position 10, the last of the eleven, is selected.
    TypeId("018A2B3");
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "   Missing character.   ");
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").selectionStart(), 10);
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").selectedText().size(), 1);

    // An ID of all zeros has the right form but is refused as an ID.
    TypeId("00000000");
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    EXPECT_EQ(Messages().back(), "   Invalid ID number.   ");

    TypeId("018A2B3C");
    // With no RORG chosen, the profile check fails even though the ID is valid.
    Child<QComboBox>(view, "CB_RORG").setCurrentIndex(-1);
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    EXPECT_EQ(Messages().back(), "   EEP is not selected.   ");
    // There is one message per refused save, and channel 2 was never written.
    EXPECT_EQ(Messages().size(), 3u);
    EXPECT_TRUE(view->Model->Text(2, Column::colIDNum).isEmpty());
}

TEST_F(RxViewTest, TeachInFillsThePanelOnlyInTeachInMode) {
    Connect();
    EXPECT_TRUE(Child<QRadioButton>(view, "nxRB_TeachIn").isChecked());
    // Teach-in mode makes the ID box read-only; its contents come from the gateway.
    EXPECT_TRUE(Child<QLineEdit>(view, "MskEdt_NewID").isReadOnly());
    // Manufacturer 10 shows as 0x00A in the tooltip.
    Learn(TeachIn(0x66, 0xA5, 0x02, 0x05, 10));
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), "05-44-55-66");
    EXPECT_EQ(Child<QComboBox>(view, "CB_TYPE").currentText().left(4), "0x05");
    EXPECT_FALSE(Child<QComboBox>(view, "CB_RORG").isEnabled());
    EXPECT_FALSE(Child<QComboBox>(view, "CB_FUNC").isEnabled());
    EXPECT_EQ(Child<QLabel>(view, "Lb_NewSignal").text(), "-60 dBm");
    EXPECT_EQ(Child<QLabel>(view, "Img_ManufID").toolTip(),
              "Manufacturer: Kieback + Peter (0x00A)");
    EXPECT_FALSE(Child<QLabel>(view, "Img_ManufID").pixmap().isNull())
        << Child<QLabel>(view, "Img_ManufID").pixmap().width();
    // The learn panel turns pink on a new teach-in and then returns to another colour.
    EXPECT_EQ(Child<QWidget>(view, "Pan_LrnData").palette().color(QPalette::Window),
              QColor(255, 215, 215));
    EXPECT_TRUE(WaitUntil([&] {
        return Child<QWidget>(view, "Pan_LrnData").palette().color(QPalette::Window) !=
               QColor(255, 215, 215);
    }));

    // In manual mode a teach-in leaves a typed ID alone.
    Child<QRadioButton>(view, "nxRB_Manually").click();
    TypeId("01020304");
    Learn(TeachIn(0x77, 0xA5, 0x02, 0x05, 9999));
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(),
              "01-02-03-04");  // manual mode: untouched
}

TEST_F(RxViewTest, LearnedDeviceWithoutProfileLeavesFuncAndTypeOpen) {
    Connect();
    // 9999 matches no FUNC, TYPE or manufacturer. RORG A5 is set and locked, FUNC and TYPE are
    // left unselected and open for the user, and the manufacturer shows N/A.
    Learn(TeachIn(0x66, 0xA5, 9999, 9999, 9999));
    EXPECT_EQ(Child<QComboBox>(view, "CB_RORG").currentText(), "0xA5: 4BS Telegram");
    EXPECT_FALSE(Child<QComboBox>(view, "CB_RORG").isEnabled());
    EXPECT_TRUE(Child<QComboBox>(view, "CB_FUNC").isEnabled());
    EXPECT_EQ(Child<QComboBox>(view, "CB_FUNC").currentIndex(), -1);
    EXPECT_EQ(Child<QComboBox>(view, "CB_TYPE").currentIndex(), -1);
    EXPECT_EQ(Child<QLabel>(view, "Img_ManufID").toolTip(), "Manufacturer: N/A");
    // Saving without FUNC and TYPE is refused before anything is queued.
    SelectRow(9);
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    EXPECT_EQ(Messages().back(), "   EEP is not selected.   ");
    EXPECT_TRUE(form->Komunikator().Jobs().empty());
}

TEST_F(RxViewTest, LearnedContactIsSavedInOneStep) {
    Connect();
    // A D5 device gets TYPE 0x01 even though the teach-in names no FUNC or TYPE.
    Learn(TeachIn(0x66, 0xD5, 9999, 9999, 70));
    EXPECT_EQ(Child<QComboBox>(view, "CB_TYPE").currentText().left(4), "0x01");
    SelectRow(12);
    Child<QPushButton>(view, "iBtn_SaveNew").click();
    EXPECT_TRUE(Messages().empty());
    // Three jobs are queued. First comes the command word 0x090C, the store-teach-in command for
    // channel 12 (0x0900 with 12 = 0x0C in the low byte). Then come the FUNC and TYPE words at 400
    // + 12*10 + 5 = 525 and 526. The last job carries the status text.
    const auto& jobs = form->Komunikator().Jobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].Address, 1010);
    EXPECT_EQ(jobs[0].Data, std::vector<quint16>{0x090C});
    EXPECT_EQ(jobs[1].Address, 525);
    EXPECT_EQ(jobs[1].Data, std::vector<quint16>{0x00});
    EXPECT_EQ(jobs[2].Address, 526);
    EXPECT_EQ(jobs[2].Data, std::vector<quint16>{0x01});
    EXPECT_EQ(jobs[2].Text, "Rx channel 12 saved.");
    EXPECT_EQ(Cell(12, Column::colDevType), "D5-00-01");
}

TEST_F(RxViewTest, TypedTypeAndIdCells) {
    auto* record = form->RxList().Get<TRxEnOcSensor>(5);
    record->SetIDNumber("01-8A-2B-3C");
    record->SetDeviceType("F6-02-01");
    record->Free = false;
    record->EnableNotify();
    const QModelIndex type = view->Model->index(5, Column::colDevType);
    // Only an assigned channel's type cell is editable; row 6 is free.
    EXPECT_TRUE(view->Model->flags(type) & Qt::ItemIsEditable);
    EXPECT_FALSE(view->Model->flags(view->Model->index(6, Column::colDevType)) &
                 Qt::ItemIsEditable);

    // Lower-case input is accepted and stored in upper case.
    EXPECT_TRUE(view->Model->setData(type, "a5-02-05", Qt::EditRole));
    EXPECT_EQ(record->DeviceType, "A5-02-05");
    EXPECT_EQ(Cell(5, Column::colDevType), "A5-02-05");

    // A rejected type reports an error and keeps the stored type. Each field needs two hex digits,
    // so A5-2-05 is refused too.
    EXPECT_FALSE(view->Model->setData(type, "A7-02-05", Qt::EditRole));
    EXPECT_EQ(Messages().back(), "Invalid rorg-func-type string.");
    EXPECT_EQ(record->DeviceType, "A5-02-05");
    EXPECT_FALSE(view->Model->setData(type, "A5-2-05", Qt::EditRole));
    EXPECT_EQ(Messages().back(), "Invalid rorg-func-type string.");
    // The editor opens again with the typed text, all of it selected.
    ASSERT_TRUE(WaitUntil([&] {
        return Child<QTableView>(view, "grid_RxChannels").findChild<QLineEdit*>("CellText") !=
               nullptr;
    }));
    auto* editor = Child<QTableView>(view, "grid_RxChannels").findChild<QLineEdit*>("CellText");
    EXPECT_EQ(editor->text(), "A5-2-05");
    EXPECT_EQ(editor->selectedText(), "A5-2-05");

    const QModelIndex id = view->Model->index(5, Column::colIDNum);
    // A truncated ID is refused with its own message.
    EXPECT_FALSE(view->Model->setData(id, "01-8A", Qt::EditRole));
    EXPECT_EQ(Messages().back(), "Invalid ID number string.");
    EXPECT_TRUE(view->Model->setData(id, "", Qt::EditRole));  // an empty ID is the free position's
    EXPECT_EQ(record->IDNumber, "FF-FF-FF-FF");
    EXPECT_EQ(Cell(5, Column::colIDNum), "FF-FF-FF-FF");
}

TEST_F(RxViewTest, CellButtonAppliesTheTypedId) {
    auto* record = form->RxList().Get<TRxEnOcSensor>(1);
    record->SetIDNumber("01-8A-2B-3C");
    record->SetDeviceType("A5-02-05");
    record->Free = false;
    record->EnableNotify();
    // The ID editor carries a button that applies the typed text to the record directly.
    Child<QTableView>(view, "grid_RxChannels").edit(view->Model->index(1, Column::colIDNum));
    auto* editor = Child<QTableView>(view, "grid_RxChannels").findChild<QLineEdit*>("CellText");
    ASSERT_NE(editor, nullptr);
    editor->setText("01-8A-2B-3D");
    Child<QTableView>(view, "grid_RxChannels").findChild<QToolButton*>("CellButton")->click();
    EXPECT_EQ(record->IDNumber, "01-8A-2B-3D");
}

TEST_F(RxViewTest, RefreshesLeaveAnOpenEditorAlone) {
    const QModelIndex description = view->Model->index(8, Column::colDescription);
    Child<QTableView>(view, "grid_RxChannels").edit(description);
    auto* editor = Child<QTableView>(view, "grid_RxChannels").findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("half typed");
    form->RxList().GetSensor(8)->EnableNotify();  // the read cycle refreshes the row
    // The refresh must not overwrite the typed text in the open editor.
    EXPECT_EQ(editor->text(), "half typed");
}

TEST_F(RxViewTest, DeleteKeyRemovesTheSelectedAssignedChannel) {
    auto* record = form->RxList().Get<TRxEnOcSensor>(6);
    record->SetIDNumber("01-8A-2B-3C");
    record->Free = false;
    record->EnableNotify();
    // Delete acts on the selected row only when the table has keyboard focus in an active window,
    // hence the show and the wait.
    SelectRow(6);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Child<QTabWidget>(*form, "PageControl1").setCurrentIndex(1);
    Child<QTableView>(view, "grid_RxChannels").setFocus();
    QTest::keyClick(&Child<QTableView>(view, "grid_RxChannels"), Qt::Key_Delete);
    EXPECT_TRUE(record->Free);
    EXPECT_TRUE(form->Gateway().Modified());
}

TEST_F(RxViewTest, DescriptionCellIsAlwaysTaken) {
    // Row 30 is free, yet its description is still stored, non-ASCII letters included, and the
    // configuration is marked modified.
    const QModelIndex description = view->Model->index(30, Column::colDescription);
    EXPECT_TRUE(view->Model->setData(description, QString::fromUtf8("Küche"), Qt::EditRole));
    EXPECT_EQ(form->RxList().GetSensor(30)->Description, QString::fromUtf8("Küche"));
    EXPECT_EQ(Cell(30, Column::colDescription), QString::fromUtf8("Küche"));
    EXPECT_TRUE(form->Gateway().Modified());
}

TEST_F(RxViewTest, RemoveClearsTheChannelAndQueuesTheDelete) {
    Connect();
    auto* record = form->RxList().Get<TRxEnOcSensor>(4);
    record->SetIDNumber("01-8A-2B-3C");
    record->Description = "Door";
    record->Free = false;
    record->EnableNotify();
    SelectRow(4);
    Child<QPushButton>(view, "iBtn_Remove").click();
    EXPECT_TRUE(record->Free);
    // Removing also clears the description and the row's ID cell.
    EXPECT_EQ(record->Description, "");
    EXPECT_EQ(Cell(4, Column::colIDNum), "");
    const auto& jobs = form->Komunikator().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    // The delete command is 0x0F04: 0x0F00 with channel 4 in the low byte, just as
    // DeleteRxCommand(39) gives 0x0F27.
    EXPECT_EQ(jobs[0].Data, std::vector<quint16>{0x0F04});
}

TEST_F(RxViewTest, SelectingAFreeChannelKeepsThePanel) {
    Child<QRadioButton>(view, "nxRB_Manually").click();
    TypeId("01020304");
    ChooseProfile(0xF6, 0x02, 0x01);
    Child<QLineEdit>(view, "MskEdt_Description").setText("kept");
    // Selecting a free channel renames the target but keeps the typed ID, description and profile.
    SelectRow(20);
    EXPECT_EQ(Child<QLabel>(view, "pan_RxConfigTitle").text(), "Configure Channel 20");
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), "01-02-03-04");
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_Description").text(), "kept");
    EXPECT_EQ(Child<QComboBox>(view, "CB_RORG").currentText(), "0xF6: RPS Telegram");
}

TEST_F(RxViewTest, DisconnectReturnsToManualAndConfigurationOnly) {
    Connect();
    auto* record = form->RxList().Get<TRxEnOcSensor>(0);
    // ID words 1, 2, 3, 4 are the ID bytes lowest first, giving 04-03-02-01. In the data block,
    // 235 becomes 23.5°C, word 8 (12) the delay, word 6 (70) the signal and word 9 (0) the error
    // code.
    RegisterCodec::LoadBlock(*record, RegisterCodec::Block::RxId,
                             std::vector<quint16>{1, 2, 3, 4, 0xA5, 2, 5, 0, 0, 0});
    RegisterCodec::LoadBlock(*record, RegisterCodec::Block::RxData,
                             std::vector<quint16>{235, 0, 0, 0, 0, 0, 70, 3, 12, 0});
    record->EnableNotify();
    EXPECT_EQ(Cell(0, Column::colValue), "23.5°C");
    EXPECT_EQ(Cell(0, Column::colDelay), "12 s");
    EXPECT_EQ(Cell(0, Column::colSignaldBm), "-70 dBm");
    EXPECT_EQ(Cell(0, Column::colErrorCode), "(0) - OK");
    // After disconnecting, the configured ID stays while live values and counts are cleared, and
    // teach-in can no longer be chosen.
    module.Act_Disconnect->trigger();
    EXPECT_TRUE(Child<QRadioButton>(view, "nxRB_Manually").isChecked());
    EXPECT_FALSE(Child<QRadioButton>(view, "nxRB_TeachIn").isEnabled());
    EXPECT_EQ(Cell(0, Column::colIDNum), "04-03-02-01");
    EXPECT_EQ(Cell(0, Column::colValue), "");
    EXPECT_EQ(Cell(0, Column::colTelegramCount), "");
}

TEST_F(RxViewTest, IdBoxTakesHexadecimalDigitsOnly) {
    Child<QRadioButton>(view, "nxRB_Manually").click();
    // Non-hex keys are dropped: from 0g1x only 0 and 1 are kept.
    TypeId("0g1x");
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), "01---");
    // Connecting switches to teach-in, which leaves the box empty and read-only, so further keys
    // have no effect.
    Connect();  // teach-in mode: the box is read-only
    QTest::keyClicks(&Child<QLineEdit>(view, "MskEdt_NewID"), "AB");
    EXPECT_EQ(Child<QLineEdit>(view, "MskEdt_NewID").text(), "---");
}

TEST_F(RxViewTest, ContextMenuEnablesWhatTheSelectionAllows) {
    auto* record = form->RxList().Get<TRxEnOcSensor>(2);
    record->SetIDNumber("01-8A-2B-3C");
    record->Free = false;
    record->EnableNotify();
    // The menu is requested over row 2 each time, but what it enables follows the selected row.
    // Row commands need an assigned, selected channel (2, not the free 3). Paste needs a selected
    // row and non-empty clipboard text. File commands stay enabled in every case.
    const QPoint rowTwo =
        Child<QTableView>(view, "grid_RxChannels").visualRect(view->Model->index(2, 0)).center();
    struct Case {
        int selected;  // -1: none
        const char* clipboard;
        bool rowCommands, paste;
    };
    const Case cases[] = {{-1, "text", false, false},
                          {3, "", false, false},
                          {3, "text", false, true},
                          {2, "", true, false}};
    for (const Case& c : cases) {
        Child<QTableView>(view, "grid_RxChannels").clearSelection();
        if (c.selected >= 0) SelectRow(c.selected);
        QGuiApplication::clipboard()->setText(c.clipboard);
        emit Child<QTableView>(view, "grid_RxChannels").customContextMenuRequested(rowTwo);
        EXPECT_EQ(Child<QAction>(view, "MenuRemove").isEnabled(), c.rowCommands) << c.selected;
        EXPECT_EQ(Child<QAction>(view, "MenuCopy").isEnabled(), c.rowCommands) << c.selected;
        EXPECT_EQ(Child<QAction>(view, "MenuExtract").isEnabled(), c.rowCommands) << c.selected;
        EXPECT_EQ(Child<QAction>(view, "MenuPaste").isEnabled(), c.paste)
            << c.selected << c.clipboard;
        EXPECT_EQ(Child<QAction>(view, "MenuPlotValues").isEnabled(), c.rowCommands) << c.selected;
        for (QAction* file :
             {&Child<QAction>(view, "MenuLoadDescriptions"),
              &Child<QAction>(view, "MenuLoadChannels"), &Child<QAction>(view, "MenuSaveChannels")})
            EXPECT_TRUE(file->isEnabled());
        // The menu is hidden so the next case starts with it closed.
        Child<ChannelContextMenu>(view, "PopupMenu1").hide();
    }
}

// "Plot values..." opens one window a channel, and each window follows its own channel.
TEST_F(RxViewTest, PlotValuesOpensAWindowPerChannel) {
    // Triggering twice per channel must still make only one window per channel. The IDs end in 32
    // and 35, so the two records differ.
    for (int channel : {2, 5}) {
        auto* record = form->RxList().Get<TRxEnOcSensor>(channel);
        record->SetIDNumber(QStringLiteral("01-8A-2B-3%1").arg(channel));
        record->Free = false;
        record->EnableNotify();
        SelectRow(channel);
        Child<QAction>(view, "MenuPlotValues").trigger();
        Child<QAction>(view, "MenuPlotValues").trigger();
    }
    const auto windows = form->Plots().Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->Channel(), 2);
    EXPECT_EQ(windows[1]->Channel(), 5);
    EXPECT_TRUE(windows[1]->isVisible());

    auto* record = form->RxList().Get<TRxEnOcSensor>(5);
    record->SetValueText(0, QStringLiteral("21.5°C"));
    // A telegram on channel 5 adds a point only to channel 5's window.
    record->DoTelegram();
    EXPECT_EQ(windows[1]->History().Count(), 1);
    EXPECT_EQ(windows[0]->History().Count(), 0);

    SelectRow(7);  // a free channel has nothing to plot
    Child<QAction>(view, "MenuPlotValues").trigger();
    EXPECT_EQ(form->Plots().Windows().size(), 2u);
}

TEST_F(RxViewTest, PictureListSetsTheProfile) {
    Child<QRadioButton>(view, "nxRB_Manually").click();
    Child<TdlgPicturelist>(*form, "dlgPicturelist")
        .SetEEPFilter("D2-01-0B");  // leaves the smart plug selected
    // RunModal is replaced so the dialog returns Accepted without a modal loop. The filter leaves
    // D2-01-0B chosen, and the panel then takes that profile over.
    Child<TdlgPicturelist>(*form, "dlgPicturelist").RunModal = [] {
        return int(QDialog::Accepted);
    };
    Child<QPushButton>(view, "iBtn_PictureList").click();
    EXPECT_EQ(Child<QComboBox>(view, "CB_RORG").currentText(), "0xD2: VLD Telegram");
    EXPECT_TRUE(Child<QComboBox>(view, "CB_FUNC").currentText().startsWith("0x01: "));
    EXPECT_EQ(Child<QComboBox>(view, "CB_TYPE").currentText().left(4), "0x0B");
    EXPECT_FALSE(Child<QLabel>(view, "Img_NewDevType").pixmap().isNull());

    Child<TdlgPicturelist>(*form, "dlgPicturelist").RunModal = [] {
        return int(QDialog::Rejected);
    };
    ChooseProfile(0xF6, 0x02, 0x01);
    Child<QPushButton>(view, "iBtn_PictureList").click();  // cancelled: the choice stays
    EXPECT_EQ(Child<QComboBox>(view, "CB_RORG").currentText(), "0xF6: RPS Telegram");
}

TEST_F(RxViewTest, ControlsCarryTheirNames) {
    // The tests look widgets up by these object names, so each one must exist on the view.
    for (const char* name :
         {"grid_RxChannels", "nxRB_TeachIn", "nxRB_Manually", "MskEdt_NewID", "CB_RORG", "CB_FUNC",
          "CB_TYPE", "MskEdt_Description", "iBtn_SaveNew", "iBtn_Remove", "iBtn_PictureList",
          "pan_RxConfigTitle", "Pan_LrnData", "Img_ManufID"}) {
        QWidget* widget = view->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name;
    }
    // Status tips and the tab title are user-visible text and are checked word for word.
    EXPECT_EQ(Child<QRadioButton>(view, "nxRB_TeachIn").statusTip(),
              "Use \"LEARN\" button to get the configuration data");
    EXPECT_EQ(Child<QPushButton>(view, "iBtn_Remove").statusTip(), "Clears the selected channel");
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1").tabText(1), "Rx Channels");
}

}  // namespace
