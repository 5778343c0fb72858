// veltrosa: the service console for the EnOcean / Modbus RTU gateway.

#include "app/data_module.h"
#include "app/main_form.h"
#include "channels/supported_profiles.h"
#include "link/port_path.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationName(QStringLiteral("Veltrosa"));
    QApplication::setApplicationVersion(QStringLiteral("V2.2.0"));
    // The desktop entry's name, so the window and the menu item are one application.
    QGuiApplication::setDesktopFileName(QStringLiteral("veltrosa"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/logo_app.svg")));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Service console for the EnOcean / Modbus RTU gateway."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("The serial port to list and choose, for example /dev/ttyUSB0."),
        QStringLiteral("PATH"));
    options.addOption(port);
    const QCommandLineOption connectAtStart(QStringLiteral("connect"),
                                            QStringLiteral("Connect to the gateway at once."));
    options.addOption(connectAtStart);
    options.addPositionalArgument(
        QStringLiteral("updater"),
        QStringLiteral("The firmware updater's port, bit rate, parity "
                       "(0 none, 1 odd, 2 even), stop bits and slave address."),
        QStringLiteral("[PORT BAUD PARITY STOPBITS ADDRESS]"));
    options.process(app);

    try {
        SupportedProfilesRx();  // the program cannot work without its profile catalogue
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Veltrosa"), QString::fromUtf8(e.what()));
        return 1;
    }
    TDataModule1 dataModule;
    TMainForm mainForm(dataModule, SerialPortPath(options.value(port)));
    // Five positional arguments set the firmware updater's port: PORT BAUD PARITY STOPBITS ADDRESS.
    mainForm.updaterArguments = options.positionalArguments();
    mainForm.ShowPlaced();
    QTimer::singleShot(0, &mainForm, [&] {
        // For the start-up figure: the window is on screen once the loop runs.
        if (qEnvironmentVariableIsSet("VELTROSA_REPORT_SHOWN"))
            std::fputs("veltrosa: window shown\n", stderr);
        if (options.isSet(connectAtStart)) dataModule.Act_Connect->trigger();
    });
    return QApplication::exec();
}
