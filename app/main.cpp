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

namespace {

const QString Version = QStringLiteral("V2.2.0");

// The console's options; the help and the version texts come from them.
struct Options {
    QCommandLineParser parser;
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("The serial port to list and choose, for example "
                                           "/dev/ttyUSB0."),
                            QStringLiteral("PATH")};
    QCommandLineOption connectAtStart{QStringLiteral("connect"),
                                      QStringLiteral("Connect to the gateway at once.")};

    Options() {
        parser.setApplicationDescription(
            QStringLiteral("Service console for the EnOcean / Modbus RTU gateway."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(port);
        parser.addOption(connectAtStart);
        parser.addPositionalArgument(
            QStringLiteral("updater"),
            QStringLiteral("The firmware updater's port, bit rate, parity "
                           "(0 none, 1 odd, 2 even), stop bits and slave address."),
            QStringLiteral("[PORT BAUD PARITY STOPBITS ADDRESS]"));
    }
};

void NameApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltrosa"));
    QCoreApplication::setApplicationVersion(Version);
}

// --help and --version need no window, and so no display: they are answered before
// the window system is opened.
bool AsksForTextOnly(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "-?" ||
            argument == "--help-all" || argument == "--version" || argument == "-v")
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (AsksForTextOnly(argc, argv)) {
        QCoreApplication text(argc, argv);
        NameApplication();
        Options options;
        options.parser.process(text);  // prints the text and ends the program
        return 0;
    }
    QApplication app(argc, argv);
    NameApplication();
    // The desktop entry's name, so the window and the menu item are one application.
    QGuiApplication::setDesktopFileName(QStringLiteral("veltrosa"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/logo_app.svg")));
    Options options;
    options.parser.process(app);

    try {
        SupportedProfilesRx();  // the program cannot work without its profile catalogue
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Veltrosa"), QString::fromUtf8(e.what()));
        return 1;
    }
    TDataModule1 dataModule;
    TMainForm mainForm(dataModule, SerialPortPath(options.parser.value(options.port)));
    // Five positional arguments set the firmware updater's port: PORT BAUD PARITY STOPBITS ADDRESS.
    mainForm.updaterArguments = options.parser.positionalArguments();
    mainForm.ShowPlaced();
    QTimer::singleShot(0, &mainForm, [&] {
        // For the start-up figure: the window is on screen once the loop runs.
        if (qEnvironmentVariableIsSet("VELTROSA_REPORT_SHOWN"))
            std::fputs("veltrosa: window shown\n", stderr);
        if (options.parser.isSet(options.connectAtStart)) dataModule.Act_Connect->trigger();
    });
    return QApplication::exec();
}
