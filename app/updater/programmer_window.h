#pragma once

#include "app/updater/hex_view_model.h"
#include "updater/boot_loader_engine.h"
#include "updater/firmware_image.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <memory>

class Prompts;
class SerialPort;

// The firmware updater: a window with a serial port of its own that loads a ".bin"
// image, shows the gateway's firmware version and programs the image through the
// boot loader. While it is shown, the main window is hidden and disconnected.
class TForm_Programmer : public QDialog {
    Q_OBJECT
public:
    TForm_Programmer(std::unique_ptr<SerialPort> port, Prompts& prompts, QWidget* parent = nullptr);

    // The five positional program arguments: port, bit rate, parity (0 none, 1 odd,
    // 2 even), stop bits, slave address. A port named "COM" and a number is the n-th
    // listed port. A wrong argument is reported; those before it stay applied.
    void ApplyArguments(const QStringList& arguments, const QStringList& listedPorts);

    // The port the main window hands over: reopened with these settings when
    // "Connected" is checked next.
    void TakePort(const QString& portName, quint32 baudRate, quint8 slaveAddress);
    void SetConnected(bool connected);  // as a click on "Connected"
    bool Connected() const { return CheckBox_Connected->isChecked(); }

    void LoadImageFile(const QString& path);
    void SetBaudRate(quint32 baudRate) { engine.SetBaudRate(baudRate); }

    TBootLoaderEngine& Engine() { return engine; }
    const FirmwareImage& Image() const { return image; }
    HexViewModel* HexModel() const { return hexModel; }

    // Runs the window modally; answers QDialog::Accepted when it closed connected.
    std::function<int()> RunModal;
    int Run();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* BuildCommunication();
    QWidget* BuildFileArea();
    void ShowEngine();
    void ShowTarget();
    // Asked with Yes and `refusal`, which Enter presses.
    bool Confirm(const QString& question, QMessageBox::StandardButton refusal);
    QString ChooseImageFile();
    void OpenFileClicked();
    void ProgramClicked();
    void AbortClicked();
    bool CloseWindow();
    void ShowResult(const TBootLoaderEngine::Result& result);

    QCheckBox* CheckBox_Connected;
    QLabel* Label_ErrInfo;
    QLabel* Lb_Target;
    QLabel* Lb_FWVer;
    QPushButton* Button_OpenFile;
    QPlainTextEdit* Memo_Path;
    QListView* Memo_FromFile;
    QProgressBar* ProgressBar1;
    QPushButton* Button_DelProgMem;
    QLabel* Label_Progress;
    QLabel* Lb_SizeInfo;
    QPushButton* Button_Abort;
    QPushButton* Button_Close;

    Prompts& prompts;
    TBootLoaderEngine engine;
    FirmwareImage image;
    HexViewModel* hexModel;
};

// The first ".bin" file, in any letter case, among dropped URLs; empty when none.
QString DroppedBinFile(const QList<QUrl>& urls);
