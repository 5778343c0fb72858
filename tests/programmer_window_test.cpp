// The firmware updater's window on the in-memory port, and the Update FW flow.
#include "app/updater/programmer_window.h"
#include "tests/support/child.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

class ProgrammerTest : public ::testing::Test {
protected:
    // The raw pointer is taken before ownership moves into the window, so tests can open, inspect
    // and break the port; it stays valid only while window lives.
    ProgrammerTest() {
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        window = std::make_unique<TForm_Programmer>(std::move(owned), prompts);
    }
    // The questions asked.
    QStringList Asked() const { return prompts.Texts({RecordingPrompts::Kind::Ask}); }
    QString File(const QString& name, qint64 size) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Every byte is 0x3C; files over 4096 bytes are sized by resize instead, which is quick
        // and gives the exact length.
        QByteArray bytes(static_cast<int>(std::min<qint64>(size, 4096)), 0x3C);
        if (size <= 4096) {
            file.write(bytes);
        } else {
            file.resize(size);  // sparse: quick, and as large as it needs to be
        }
        return file.fileName();
    }

    QTemporaryDir dir;
    FakeSerialPort* port = nullptr;
    RecordingPrompts prompts;
    std::unique_ptr<TForm_Programmer> window;
    // Bound to the prompts' answer, so setting it decides how the next question is answered.
    bool& answer = prompts.agree;
};

TEST_F(ProgrammerTest, ImagesAreLoadedShownAndRefused) {
    EXPECT_EQ(Child<QPlainTextEdit>(*window, "Memo_Path").toPlainText(),
              "Click the \"Open File...\" button or drag and drop a file onto this window.");
    const QString one = File("one.bin", 1);
    window->LoadImageFile(one);
    EXPECT_EQ(window->Image().Bytes(), QByteArray(1, 0x3C));
    EXPECT_EQ(Child<QPlainTextEdit>(*window, "Memo_Path").toPlainText(), "Open file:\n" + one);
    EXPECT_EQ(window->HexModel()->rowCount(), 1);
    // A row is an eight-digit hex offset, two spaces, then each byte followed by a space.
    EXPECT_EQ(window->HexModel()->index(0).data().toString(), "00000000  3C ");

    const QString image = File("image.bin", 40);
    window->LoadImageFile(image);
    // Sixteen bytes per row: 40 bytes make rows at offsets 0, 0x10 and 0x20, the last holding only
    // 8.
    EXPECT_EQ(window->HexModel()->rowCount(), 3);
    EXPECT_EQ(window->HexModel()->index(2).data().toString(), "00000020  3C 3C 3C 3C 3C 3C 3C 3C ");

    const QString empty = File("empty.bin", 0);
    // An empty file is refused with a warning and the image loaded before it stays.
    window->LoadImageFile(empty);
    ASSERT_EQ(prompts.Told().size(), 1u);
    EXPECT_EQ(prompts.Told()[0], std::make_pair(QMessageBox::Warning, empty + " is empty."));
    EXPECT_EQ(window->Image().Path(), image);  // the image loaded before stays

    const QString large = File("large.bin", 10'000'003);
    // Just over ten million bytes is refused; the 40-byte image stays.
    window->LoadImageFile(large);
    EXPECT_TRUE(prompts.Told().back().second.contains("too large"))
        << prompts.Told().back().second.toStdString();
    EXPECT_EQ(window->Image().Bytes().size(), 40);

    answer = false;
    // Reopening the loaded path asks first; with the answer No it is not reloaded.
    window->LoadImageFile(image);
    EXPECT_EQ(Asked().back(), image + " is already open. Do you want to reload it?");
    window->LoadImageFile(dir.filePath("missing.bin"));
    EXPECT_EQ(prompts.Told().back().second, "File access error.");
}

TEST_F(ProgrammerTest, ProgramMemoryNeedsALinkAndAnImage) {
    // The checks come in order: an active link first, then a loaded image, then a confirmation.
    Child<QPushButton>(*window, "Button_DelProgMem").click();
    EXPECT_EQ(prompts.Told().back(),
              std::make_pair(QMessageBox::Information, QString("Communication port is inactive.")));
    window->SetConnected(true);
    ASSERT_TRUE(port->IsOpen());
    Child<QPushButton>(*window, "Button_DelProgMem").click();
    EXPECT_EQ(prompts.Told().back(),
              std::make_pair(QMessageBox::Critical, QString("No file selected.")));

    window->LoadImageFile(File("image.bin", 300));
    Child<QPushButton>(*window, "Button_DelProgMem").click();
    EXPECT_EQ(Asked().back(), "Program the device memory?");
    // Programming starts at once: Abort turns on, opening files turns off, and the first step
    // clears memory.
    EXPECT_TRUE(window->Engine().Shown().Programming);
    EXPECT_TRUE(Child<QPushButton>(*window, "Button_Abort").isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*window, "Button_OpenFile").isEnabled());
    EXPECT_EQ(Child<QLabel>(*window, "Label_Progress").text(), "Clearing memory...");

    // A file dropped while programming asks first; Cancel leaves the programming running.
    answer = false;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(File("other.BIN", 10))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drag-enter and drop events are sent straight to the window; processEvents then runs
    // anything the drop queued before the question is checked.
    QApplication::sendEvent(window.get(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    QCoreApplication::processEvents();
    EXPECT_EQ(Asked().back(),
              "Cancel programming and open the file: \"" + dir.filePath("other.BIN") + "\"?");
    EXPECT_TRUE(window->Engine().Shown().Programming);

    Child<QPushButton>(*window, "Button_Close").click();  // asks, and No keeps the window
    EXPECT_EQ(Asked().back(), "Cancel programming?");
    EXPECT_TRUE(window->Engine().Shown().Programming);
    answer = true;
    // With the answer Yes, Abort stops programming and turns itself off.
    Child<QPushButton>(*window, "Button_Abort").click();
    EXPECT_FALSE(window->Engine().Shown().Programming);
    EXPECT_FALSE(Child<QPushButton>(*window, "Button_Abort").isEnabled());
}

// The port lost mid-update: the box says what the gateway is left with and what to do,
// with an icon that does not pass for good news; before the erase, that nothing changed.
TEST_F(ProgrammerTest, AnAbortedUpdateSaysWhatTheGatewayIsLeftWith) {
    // The target label shows port, rate with 8N1, and gateway address on three lines.
    window->TakePort("/dev/ttyUSB1", 9600, 5);
    EXPECT_EQ(Child<QLabel>(*window, "Lb_Target").text(),
              "Port: /dev/ttyUSB1\n9600 Bd, 8N1\nGateway address: 5");
    window->SetConnected(true);
    window->LoadImageFile(File("image.bin", 3000));
    Child<QPushButton>(*window, "Button_DelProgMem").click();
    // One tick sends the erase, so losing the port afterwards leaves the gateway with partial
    // firmware and a three-line critical message.
    window->Engine().Tick();  // the erase goes out
    port->Lose("Input/output error");
    ASSERT_FALSE(prompts.Told().empty());
    EXPECT_EQ(prompts.Told().back().first, QMessageBox::Critical);
    const QStringList lines = prompts.Told().back().second.split('\n');
    ASSERT_EQ(lines.size(), 3) << prompts.Told().back().second.toStdString();
    EXPECT_EQ(lines[0], "Programming aborted.");
    EXPECT_TRUE(lines[1].contains("firmware is now incomplete")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("boot loader stays ready and takes a new update"));
    EXPECT_TRUE(lines[2].contains("\"Program Memory...\"")) << lines[2].toStdString();

    window->SetConnected(true);
    Child<QPushButton>(*window, "Button_DelProgMem").click();
    // Disconnecting before any tick aborts before the erase, so a warning says nothing changed.
    window->SetConnected(false);
    EXPECT_EQ(prompts.Told().back(),
              std::make_pair(QMessageBox::Warning,
                             QString("Programming aborted.\nNothing was written yet: the "
                                     "gateway's firmware is as it was.")));
}

TEST_F(ProgrammerTest, ClosingReportsWhetherItWasConnected) {
    window->SetConnected(true);
    window->show();
    Child<QPushButton>(*window, "Button_Close").click();
    // The result records whether the link was up when Close was pressed, and Close shuts the port.
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(port->IsOpen());
    window->show();
    Child<QPushButton>(*window, "Button_Close").click();
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(ProgrammerTest, ProgramArguments) {
    const QStringList listed = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"};
    // A COM number picks from the listed ports by count, so COM2 becomes the second one; all five
    // settings apply and the link opens.
    window->ApplyArguments({"COM2", "9600", "2", "1", "5"}, listed);
    EXPECT_TRUE(prompts.Told().empty()) << prompts.Told().front().second.toStdString();
    EXPECT_EQ(window->Engine().PortName(), "/dev/ttyUSB0");
    EXPECT_EQ(window->Engine().BaudRate(), 9600u);
    EXPECT_EQ(window->Engine().Parity(), TParity::Even);
    EXPECT_EQ(window->Engine().StopBits(), TStopBits::One);
    EXPECT_EQ(window->Engine().SlaveAddress(), 5);
    EXPECT_TRUE(window->Connected());

    // Parsing stops at the first bad argument: the rate before it is applied, the stop bits after
    // it keep their old value.
    window->ApplyArguments({"/dev/ttyS0", "4800", "x", "2", "7"}, listed);
    ASSERT_EQ(prompts.Told().size(), 1u);
    EXPECT_TRUE(prompts.Told()[0].second.startsWith(
        "Error parsing command line parameters. Exception message: "));
    EXPECT_EQ(window->Engine().BaudRate(), 4800u);  // what came before the error stays
    EXPECT_EQ(window->Engine().StopBits(), TStopBits::One);
    // A COM number beyond the three listed ports is refused with a second message.
    window->ApplyArguments({"COM9", "9600", "0", "1", "1"}, listed);
    EXPECT_EQ(prompts.Told().size(), 2u);
    port->openFailure = "No such file or directory";
    window->ApplyArguments({"/dev/ttyS0", "9600", "0", "1", "1"}, listed);
    ASSERT_EQ(prompts.Told().size(), 3u);
    // A port that fails to open gives the same opening text followed by the port's own error, and
    // leaves the window unconnected.
    EXPECT_EQ(prompts.Told()[2].second,
              "Error parsing command line parameters. Exception message: No such "
              "file or directory");
    EXPECT_FALSE(window->Connected());
}

class UpdateFlowTest : public MainWindowTest {
protected:
    void SetUp() override {
        Open("/dev/ttyUSB0");
        // Every updater the main window builds gets a fresh fake port, recorded here so tests can
        // inspect it.
        form->UpdaterPortFactory = [this] {
            auto owned = std::make_unique<FakeSerialPort>();
            updaterPort = owned.get();
            return owned;
        };
    }
    FakeSerialPort* updaterPort = nullptr;
};

TEST_F(UpdateFlowTest, TheUpdaterTakesTheLinkAndGivesItBack) {
    frame->ChooseBaud(5);  // 9600 Bd
    // Address position 4 gives gateway address 5.
    frame->ChooseAddress(4);
    TForm_Programmer& updater = form->Updater();
    bool shownHidden = false;
    // Runs in place of the modal loop and checks the state while the updater holds the link: main
    // window hidden with its menu disabled, main link closed, updater port open at the chosen
    // rate.
    updater.RunModal = [&] {
        shownHidden = !form->isVisible() && !form->menuBar()->isEnabled();
        EXPECT_FALSE(form->Komunikator().Active());
        EXPECT_TRUE(updaterPort->IsOpen());
        EXPECT_EQ(updaterPort->userBaudRate, 9600u);
        EXPECT_EQ(updater.Engine().SlaveAddress(), 5);
        EXPECT_EQ(Child<QLabel>(updater, "Lb_Target").text(),
                  "Port: /dev/ttyUSB0\n9600 Bd, 8N1\nGateway address: 5");
        EXPECT_EQ(updater.windowTitle(), "Veltrosa - Update FW");
        return int(QDialog::Accepted);
    };
    form->show();
    module.Act_UpgradeFW->trigger();
    EXPECT_TRUE(shownHidden);
    EXPECT_TRUE(form->isVisible());
    // An accepted run gives the link back to the main window and restarts its update timer.
    EXPECT_TRUE(form->Komunikator().Active());  // connected again: the updater was
    EXPECT_TRUE(module.Act_UpgradeFW->isEnabled());
    EXPECT_TRUE(Child<QTimer>(frame, "Timer_Update").isActive());

    updater.RunModal = [] { return int(QDialog::Rejected); };
    module.Act_UpgradeFW->trigger();
    // A rejected run leaves the main window disconnected, ready to connect again, and raises no
    // error.
    EXPECT_FALSE(form->Komunikator().Active());
    EXPECT_TRUE(module.Act_Connect->isEnabled());
    EXPECT_TRUE(Errors().empty());

    port->openFailure = "gone";  // the link does not open: its own error, nothing else
    module.Act_UpgradeFW->trigger();
    // When the main link cannot be opened, its connection error is the only one raised and the
    // action stays enabled.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].first, "Connection failed. Check communication settings.");
    EXPECT_TRUE(module.Act_UpgradeFW->isEnabled());
}

}  // namespace
