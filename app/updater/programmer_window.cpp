/*
 * A dialog that loads a .bin firmware image, shows it as hex and drives a TBootLoaderEngine to
 * program a gateway over a serial port. The engine owns the port and the programming state. The
 * window feeds it settings and commands from its buttons, from command-line arguments and from
 * TakePort, and redraws itself from engine.Shown() through the OnChanged callback. A loaded
 * FirmwareImage hands its bytes to both the engine and the HexViewModel. The close box, Escape and
 * the Close button all end in CloseWindow, which asks before abandoning a run and reports through
 * the dialog result whether a link was open.
 */
#include "app/updater/programmer_window.h"

#include "app/dropped_files.h"
#include "app/focus_keeping.h"
#include "app/picture_lists.h"
#include "app/prompts.h"
#include "app/recent_folders.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

// Shown in the path box until a file has been loaded.
const QString PathHint =
    QStringLiteral("Click the \"Open File...\" button or drag and drop a file onto this window.");

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// A given RGB value colours the label's text; nullopt restores the parent's text colour, so the
// label must have a parent.
void Colour(QLabel* label, std::optional<quint32> rgb) {
    QPalette palette = label->palette();
    palette.setColor(
        QPalette::WindowText,
        rgb ? QColor::fromRgb(*rgb) : label->parentWidget()->palette().color(QPalette::WindowText));
    label->setPalette(palette);
}

}  // namespace

// An empty result means the URLs hold no usable .bin file; the drag and drop handlers rely on
// this.
QString DroppedBinFile(const QList<QUrl>& urls) {
    return FirstDroppedFile(urls, QStringLiteral("bin"));
}

TForm_Programmer::TForm_Programmer(std::unique_ptr<SerialPort> port, Prompts& shownPrompts,
                                   QWidget* parent)
    : QDialog(parent), prompts(shownPrompts), engine(std::move(port)) {
    setObjectName(QStringLiteral("Form_Programmer"));
    setAcceptDrops(true);
    // The model must exist before BuildFileArea, which attaches it to the hex list view.
    hexModel = new HexViewModel(this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(BuildCommunication());
    layout->addWidget(BuildFileArea(), 1);
    resize(900, 560);

    engine.OnChanged = [this] { ShowEngine(); };
    engine.OnResult = [this](const TBootLoaderEngine::Result& result) { ShowResult(result); };
    // An aborted update may leave the gateway without a working firmware: the box says
    // so with an icon that does not pass for good news.
    engine.OnAborted = [this](UpdateStage stage) {
        const QString retry =
            tr("Check the cable or the network port, tick \"Connected\", and once the status "
               "shows \"Communication OK\" press \"Program Memory...\" to program the image "
               "again.");
        const QString text = AbortedUpdateText(stage, retry);
        // Only an abort before anything was erased gets a warning; every other stage is reported
        // as an error.
        if (stage == UpdateStage::NotErased) {
            prompts.Warn(this, text);
        } else {
            prompts.Error(this, text);
        }
    };
    // Draws the initial state before the timer starts.
    ShowEngine();
    engine.StartTimer();  // the loop runs as long as the window lives
}

QWidget* TForm_Programmer::BuildCommunication() {
    auto* panel = new QGroupBox(tr("Communication"), this);
    CheckBox_Connected = new QCheckBox(tr("Connected"), panel);
    CheckBox_Connected->setObjectName(QStringLiteral("CheckBox_Connected"));
    // clicked is emitted only by the user's click, not by setChecked, so ShowEngine can sync the
    // tick without calling SetConnected.
    connect(CheckBox_Connected, &QCheckBox::clicked, this, &TForm_Programmer::SetConnected);
    Label_ErrInfo = new QLabel(panel);
    Label_ErrInfo->setObjectName(QStringLiteral("Label_ErrInfo"));
    Label_ErrInfo->setAccessibleDescription(tr("Link status"));
    Lb_Target = new QLabel(panel);
    Lb_Target->setObjectName(QStringLiteral("Lb_Target"));
    Lb_Target->setAccessibleName(tr("Gateway to program"));
    Lb_Target->setWordWrap(true);
    // Selectable, so the port and address can be copied.
    Lb_Target->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Lb_FWVer = new QLabel(panel);
    Lb_FWVer->setObjectName(QStringLiteral("Lb_FWVer"));
    QFont bold = Lb_FWVer->font();
    bold.setBold(true);
    Lb_FWVer->setFont(bold);
    auto* logo = new QLabel(panel);
    logo->setPixmap(AppLogo());
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(CheckBox_Connected);
    layout->addWidget(Label_ErrInfo);
    layout->addSpacing(12);
    layout->addWidget(Lb_Target);
    layout->addSpacing(12);
    layout->addWidget(Lb_FWVer);
    layout->addStretch();
    layout->addWidget(logo);
    panel->setMinimumWidth(240);
    return panel;
}

QWidget* TForm_Programmer::BuildFileArea() {
    auto* area = new QWidget(this);
    Button_OpenFile = Button(QStringLiteral("Button_OpenFile"), tr("Open File..."), area);
    connect(Button_OpenFile, &QPushButton::clicked, this, &TForm_Programmer::OpenFileClicked);
    Memo_Path = new QPlainTextEdit(PathHint, area);
    Memo_Path->setObjectName(QStringLiteral("Memo_Path"));
    Memo_Path->setAccessibleName(tr("Image file"));
    Memo_Path->setReadOnly(true);
    // Four lines tall; LoadImageFile adds a scroll bar when the text grows beyond three lines.
    Memo_Path->setMaximumHeight(Memo_Path->fontMetrics().lineSpacing() * 4);
    Memo_FromFile = new QListView(area);
    Memo_FromFile->setObjectName(QStringLiteral("Memo_FromFile"));
    Memo_FromFile->setAccessibleName(tr("Image bytes"));
    Memo_FromFile->setModel(hexModel);
    // Uniform row sizes spare the view from measuring every line, so a large image only formats
    // the rows in sight.
    Memo_FromFile->setUniformItemSizes(true);
    // A fixed-width font keeps the hex columns aligned.
    Memo_FromFile->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo_FromFile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ProgressBar1 = new QProgressBar(area);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    Button_DelProgMem = Button(QStringLiteral("Button_DelProgMem"), tr("Program Memory..."), area);
    connect(Button_DelProgMem, &QPushButton::clicked, this, &TForm_Programmer::ProgramClicked);
    Label_Progress = new QLabel(area);
    Label_Progress->setObjectName(QStringLiteral("Label_Progress"));
    // A long file name must not widen the window: the line takes the room there is,
    // and wraps rather than losing the elapsed time at its end.
    Label_Progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Label_Progress->setWordWrap(true);
    Lb_SizeInfo = new QLabel(area);
    Lb_SizeInfo->setObjectName(QStringLiteral("Lb_SizeInfo"));
    Button_Abort = Button(QStringLiteral("Button_Abort"), tr("Cancel"), area);
    connect(Button_Abort, &QPushButton::clicked, this, &TForm_Programmer::AbortClicked);
    Button_Close = Button(QStringLiteral("Button_Close"), tr("Close"), area);
    // CloseWindow's result is not needed here, so a lambda discards it.
    connect(Button_Close, &QPushButton::clicked, this, [this] { CloseWindow(); });

    auto* top = new QHBoxLayout;
    top->addWidget(Button_OpenFile, 0, Qt::AlignTop);
    top->addWidget(Memo_Path, 1);
    auto* progress = new QHBoxLayout;
    progress->addWidget(Label_Progress, 1);
    progress->addWidget(Lb_SizeInfo, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_DelProgMem);
    buttons->addStretch();
    buttons->addWidget(Button_Abort);
    buttons->addWidget(Button_Close);
    auto* layout = new QVBoxLayout(area);
    layout->addLayout(top);
    layout->addWidget(Memo_FromFile, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(progress);
    layout->addLayout(buttons);
    return area;
}

// The engine's state, as the widgets show it.
void TForm_Programmer::ShowEngine() {
    const TBootLoaderEngine::Display& shown = engine.Shown();
    // setChecked only when the engine's state differs from the tick.
    if (CheckBox_Connected->isChecked() != shown.Connected)
        CheckBox_Connected->setChecked(shown.Connected);
    Label_ErrInfo->setText(TBootLoaderEngine::StatusText(shown.LinkStatus));
    ShowTarget();
    Colour(Label_ErrInfo, TBootLoaderEngine::StatusColor(shown.LinkStatus));
    Lb_FWVer->setText(shown.VersionLine);
    Label_Progress->setText(shown.ProgressText);
    Lb_SizeInfo->setText(shown.SizeText);
    ProgressBar1->setMaximum(shown.ProgressMaximum);
    ProgressBar1->setValue(shown.ProgressValue);
    ProgressBar1->setVisible(shown.ProgressVisible);
    // A transfer's start disables Open File and its end disables Cancel: each hands
    // the focus to the other.
    if (shown.OpenFileEnabled) Button_OpenFile->setEnabled(true);
    if (shown.CancelEnabled) Button_Abort->setEnabled(true);
    // Both buttons that end up enabled were enabled just above, so focus always moves to an
    // enabled button. When a transfer starts, Cancel is already enabled when Open File is disabled
    // and hands the focus over.
    SetEnabledKeepingFocus(Button_OpenFile, shown.OpenFileEnabled, Button_Abort);
    SetEnabledKeepingFocus(Button_Abort, shown.CancelEnabled, Button_OpenFile);
}

// Which gateway a "Program Memory..." would write: its port, line settings and
// address, as the port will be opened at the next "Connected".
void TForm_Programmer::ShowTarget() {
    // One letter for the parity: O, E or N.
    const QString parity = engine.Parity() == TParity::Odd    ? QStringLiteral("O")
                           : engine.Parity() == TParity::Even ? QStringLiteral("E")
                                                              : QStringLiteral("N");
    // For 19200 baud, even parity and one stop bit the second line reads "19200 Bd, 8E1"; an empty
    // port name shows as "(none)".
    const QString text = tr("Port: %1\n%2 Bd, 8%3%4\nGateway address: %5")
                             .arg(engine.PortName().isEmpty() ? tr("(none)") : engine.PortName())
                             .arg(engine.BaudRate())
                             .arg(parity)
                             .arg(engine.StopBits() == TStopBits::Two ? 2 : 1)
                             .arg(int{engine.SlaveAddress()});
    // Setting only a changed text keeps a mouse selection in the label across redraws.
    if (Lb_Target->text() != text) Lb_Target->setText(text);
}

void TForm_Programmer::ShowResult(const TBootLoaderEngine::Result& result) {
    if (result.Completed) {
        prompts.Inform(this, result.Text);
    } else {
        prompts.Error(this, result.Text);
    }
}

// Expects at least five arguments: port, baud rate, parity, stop bits and slave address.
void TForm_Programmer::ApplyArguments(const QStringList& arguments,
                                      const QStringList& listedPorts) {
    try {
        // Throws for any argument that does not parse as an integer, naming the argument.
        auto number = [&](int i) {
            bool ok = false;
            const int value = arguments.at(i).toInt(&ok);
            if (!ok)
                throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value")
                                             .arg(arguments.at(i))
                                             .toStdString());
            return value;
        };
        // On Linux a port is a device path; "COM" and a number names the n-th listed port.
        QString port = arguments.at(0);
        // "COM3" names the third listed port, listedPorts.at(2). "COM0", a number beyond the list
        // or a non-number is rejected, and a name containing '/' is used as a path.
        if (port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) && !port.contains(u'/')) {
            bool ok = false;
            const int n = port.mid(3).toInt(&ok);
            if (!ok || n < 1 || n > listedPorts.size())
                throw std::runtime_error(
                    QStringLiteral("%1 is not a listed port").arg(port).toStdString());
            port = listedPorts.at(n - 1);
        }
        // Settings apply one by one, so an error further on leaves the earlier ones set, e.g. a
        // bad parity leaves the port and baud rate in place.
        engine.SetPortName(port);
        engine.SetBaudRate(static_cast<quint32>(number(1)));
        const int parity = number(2);
        if (parity < 0 || parity > 2) throw std::runtime_error("the parity must be 0, 1 or 2");
        // 0 means none, 1 odd and 2 even.
        engine.SetParity(parity == 1 ? TParity::Odd : parity == 2 ? TParity::Even : TParity::None);
        const int stopBits = number(3);
        if (stopBits != 1 && stopBits != 2)
            throw std::runtime_error("the stop bits must be 1 or 2");
        engine.SetStopBits(stopBits == 2 ? TStopBits::Two : TStopBits::One);
        const int slave = number(4);
        // Only addresses 1 to 247 are accepted.
        if (slave < 1 || slave > 247)
            throw std::runtime_error("the slave address must be 1 to 247");
        engine.SetSlaveAddress(static_cast<quint8>(slave));
        engine.Connect();  // a port that cannot be opened is reported as an argument error
    } catch (const std::exception& e) {
        // Every failure above, including a failed Connect, ends up in this one message.
        prompts.Error(this, tr("Error parsing command line parameters. Exception message: ") +
                                QString::fromUtf8(e.what()));
    }
}

// Changes port, baud rate and address but leaves parity and stop bits as they are, and does not
// connect.
void TForm_Programmer::TakePort(const QString& portName, quint32 baudRate, quint8 slaveAddress) {
    engine.SetPortName(portName);
    engine.SetBaudRate(baudRate);
    engine.SetSlaveAddress(slaveAddress);
    ShowTarget();
}

void TForm_Programmer::SetConnected(bool connected) {
    if (!connected) {
        engine.Disconnect();
        return;
    }
    try {
        // A failed open throws.
        engine.Connect();  // reopened with the settings of now
    } catch (const std::exception& e) {
        // The tick is set back, since the link did not open.
        CheckBox_Connected->setChecked(false);
        prompts.Error(this, QString::fromUtf8(e.what()));
    }
}

void TForm_Programmer::LoadImageFile(const QString& path) {
    // Opening a file during a run needs consent first, and the run is then cancelled.
    if (engine.Shown().Programming) {
        if (!Confirm(tr("Cancel programming and open the file: \"%1\"?").arg(path),
                     QMessageBox::Cancel))
            return;
        engine.ResetProgramming();
    }
    const QFileInfo file(path);
    // Unreadable paths and directories are rejected before the loader is called.
    if (!file.isReadable() || file.isDir()) {
        prompts.Warn(this, FirmwareImage::Message(FirmwareImage::Load::CannotOpen, path));
        return;
    }
    // An empty file is rejected before the loader is called.
    if (file.size() == 0) {
        prompts.Warn(this, FirmwareImage::Message(FirmwareImage::Load::Empty, path));
        return;
    }
    // Reopening the current path asks first.
    if (path == image.Path() &&
        !Confirm(tr("%1 is already open. Do you want to reload it?").arg(path), QMessageBox::No)) {
        return;
    }
    const FirmwareImage::Load loaded = image.LoadFile(path);
    if (loaded != FirmwareImage::Load::Loaded) {
        // After a failed load the previous image stays shown if the image still reports one
        // loaded; otherwise the hex view is emptied.
        if (!image.Loaded()) hexModel->Clear();
        prompts.Warn(this, FirmwareImage::Message(loaded, path));
        return;
    }
    // The engine gets the bytes and the bare file name; the path box shows the full path.
    engine.SetImage(image.Bytes(), file.fileName());
    Memo_Path->setPlainText(tr("Open file:") + u'\n' + path);
    // A scroll bar appears only once the text exceeds three lines.
    Memo_Path->setVerticalScrollBarPolicy(
        Memo_Path->document()->lineCount() > 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    hexModel->SetBytes(image.Bytes());
}

bool TForm_Programmer::Confirm(const QString& question, QMessageBox::StandardButton refusal) {
    // Offers Yes and the given refusal button, which is also passed as the third field.
    return prompts.Confirm(this, {question, QMessageBox::Yes | refusal, refusal});
}

QString TForm_Programmer::ChooseImageFile() {
    Prompts::FileQuestion question;
    question.caption = tr("Open File");
    question.filters = {QStringLiteral("Binary files (*.bin *.BIN)")};
    question.kind = RecentFolders::Kind::Firmware;
    return prompts.ChooseFileToOpen(this, question).path;
}

void TForm_Programmer::OpenFileClicked() {
    // The engine's loop is paused while the file dialog and the loading run, and restarts
    // afterwards whatever the outcome.
    engine.StopTimer();
    const QString path = ChooseImageFile();
    if (!path.isEmpty()) {
        if (!QFileInfo::exists(path)) {
            prompts.Inform(this, tr("File does not exist."));
        } else {
            LoadImageFile(path);
        }
    }
    engine.StartTimer();
}

void TForm_Programmer::ProgramClicked() {
    // Programming needs an open link and a loaded image.
    if (!CheckBox_Connected->isChecked()) {
        prompts.Inform(this, tr("Communication port is inactive."));
        return;
    }
    if (!image.Loaded()) {
        prompts.Error(this, tr("No file selected."));
        return;
    }
    const QString question =
        engine.Shown().Programming ? tr("Restart programming?") : tr("Program the device memory?");
    if (!Confirm(question, QMessageBox::No)) return;
    engine.StartProgramming();
}

void TForm_Programmer::AbortClicked() {
    // Outside a run there is nothing to cancel, so no question is asked.
    if (!engine.Shown().Programming) return;
    if (Confirm(tr("Cancel programming?"), QMessageBox::No)) engine.ResetProgramming();
}

// Closing asks first while programming; the result says whether it was connected.
bool TForm_Programmer::CloseWindow() {
    if (engine.Shown().Programming && !Confirm(tr("Cancel programming?"), QMessageBox::No))
        return false;
    // Reset also runs when nothing is programming.
    engine.ResetProgramming();
    const bool connected = CheckBox_Connected->isChecked();
    if (connected) engine.Disconnect();
    // Accepted tells the caller a link was open; it is closed just before.
    done(connected ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

// RunModal, when set, replaces exec.
int TForm_Programmer::Run() { return RunModal ? RunModal() : exec(); }

void TForm_Programmer::showEvent(QShowEvent* event) {
    // Version and status are cleared on each show until the engine reports again.
    Lb_FWVer->clear();
    Label_ErrInfo->clear();
    QDialog::showEvent(event);
}

void TForm_Programmer::closeEvent(QCloseEvent* event) {
    // The event is ignored so the window stays open when CloseWindow's question is refused; when
    // it goes ahead, done hides the dialog.
    event->ignore();
    CloseWindow();
}

// Escape reaches reject, so it asks the same question as the close box.
void TForm_Programmer::reject() { CloseWindow(); }

void TForm_Programmer::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is accepted only when it carries a .bin file.
    if (!DroppedBinFile(event->mimeData()->urls()).isEmpty()) event->acceptProposedAction();
}

void TForm_Programmer::dropEvent(QDropEvent* event) {
    const QString path = DroppedBinFile(event->mimeData()->urls());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // Queued, so the load and its message boxes run after the drop event has returned.
    QMetaObject::invokeMethod(
        this, [this, path] { LoadImageFile(path); }, Qt::QueuedConnection);
}
