// The bridge's configuration, from the command line and a file: what is refused
// before anything is opened, and how the two combine.
#include "bridge/bridge_options.h"
#include "tests/support/qt_printers.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::variant<BridgeOptions, QString> Parse(const QStringList& arguments,
                                           const QProcessEnvironment& environment = {}) {
    return ParseBridgeOptions(arguments, environment);
}

QString Problem(const QStringList& arguments) {
    const auto parsed = Parse(arguments);
    const auto* problem = std::get_if<QString>(&parsed);
    return problem ? *problem : QString();
}

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& text,
                  QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.setPermissions(permissions);
    return file.fileName();
}

TEST(BridgeOptions, BadInputIsRefusedWithItsReason) {
    const QStringList broker{"--broker", "mqtt://127.0.0.1:1883"};
    struct Case {
        QStringList arguments;
        const char* says;
    };
    const Case cases[] = {
        {{"--gateway", "a=/dev/ttyUSB0"}, "No broker"},
        {broker, "No gateway"},
        {{"--broker", "http://host", "--gateway", "a=/dev/x"}, "mqtt://HOST[:PORT]"},
        {{"--broker", "mqtt://host:0", "--gateway", "a=/dev/x"}, "1 to 65535"},
        {{"--broker", "mqtt://host/path", "--gateway", "a=/dev/x"}, "mqtt://HOST[:PORT]"},
        {broker + QStringList{"--gateway", "Hall=/dev/x"}, "1 to 32 of a-z"},
        {broker + QStringList{"--gateway", QString(33, u'a') + "=/dev/x"}, "1 to 32 of a-z"},
        {broker + QStringList{"--gateway", "a/b=/dev/x"}, "1 to 32 of a-z"},
        {broker + QStringList{"--gateway", "a"}, "NAME=PORT"},
        {broker + QStringList{"--gateway", "a="}, "has no port"},
        {broker + QStringList{"--gateway", "a=tcp://host:0"}, "tcp://host:0"},
        {broker + QStringList{"--gateway", "a=/dev/x,baud=12345"}, "not a speed"},
        {broker + QStringList{"--gateway", "a=/dev/x,address=0"}, "1 to 247"},
        {broker + QStringList{"--gateway", "a=/dev/x,address= 7"}, "1 to 247"},
        {broker + QStringList{"--gateway", "a=/dev/x,baud=+9600"}, "not a speed"},
        {broker + QStringList{"--gateway", "a=/dev/x,baud=4294976896"},
         "not a speed"},  // 2^32 + 9600
        {{"--broker", "mqtt://host:+80", "--gateway", "a=/dev/x"}, "mqtt://HOST[:PORT]"},
        {broker + QStringList{"--gateway", "bridge=/dev/x"}, "bridge's own topic level"},
        {broker + QStringList{"--gateway", "hall=/dev/x", "--gateway", "hall_rx1=/dev/y"},
         "name of a channel of \"hall\""},
        {broker + QStringList{"--gateway", "a=/dev/x,parity=odd"}, "unknown gateway setting"},
        {broker + QStringList{"--gateway", "a=/dev/x", "--gateway", "a=/dev/y"}, "given twice"},
        {broker + QStringList{"--gateway", "a=/dev/x", "--gateway", "b=/dev/x"}, "two gateways"},
        {broker + QStringList{"--gateway", "a=/dev/x", "--prefix", "a/+/b"}, "topic levels"},
        {broker + QStringList{"--gateway", "a=/dev/x", "--prefix", "#"}, "topic levels"},
        {broker + QStringList{"--gateway", "a=/dev/x", "--discovery-prefix", "ha/"},
         "topic levels"},
        {broker + QStringList{"--gateway", "a=/dev/x", "--password", "secret"}, "never taken"},
        {broker + QStringList{"--gateway", "a=/dev/x", "--password-file", "/nonexistent"},
         "cannot be read"},
        {broker + QStringList{"--gateway", "a=/dev/x", "--tls-ca", "/nonexistent"}, "no such CA"},
        {broker + QStringList{"--gateway", "a=/dev/x", "--colour", "red"}, "unknown option"},
        {broker + QStringList{"--gateway"}, "needs a value"},
        {broker + QStringList{"stray"}, "unexpected argument"},
        {broker + QStringList{"--config", "/nonexistent"}, "cannot be read"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Problem(c.arguments).contains(c.says))
            << c.arguments.join(' ').toStdString() << ": " << Problem(c.arguments).toStdString();
    }
}

// Secrets are never repeated in a refusal, and a password must be its owner's alone.
TEST(BridgeOptions, SecretsAreNeverShownAndAPasswordFileIsTheOwnersAlone) {
    QTemporaryDir dir;
    const QStringList gateway{"--gateway", "a=/dev/x"};
    const QString open = WriteFile(dir, "open", "s3cret\n", QFile::ReadOwner | QFile::ReadOther);
    const QString own = WriteFile(dir, "own", "s3cret\n");
    struct Case {
        QStringList arguments;
        const char* says;
    };
    const Case cases[] = {
        {QStringList{"--broker", "mqtt://site7:s3cret@host"} + gateway, "--username and"},
        {QStringList{"--broker", "mqtt://h", "--password=s3cret"} + gateway, "never taken"},
        {QStringList{"--broker", "mqtt://h", "--password", "s3cret"} + gateway, "never taken"},
        {QStringList{"--broker", "mqtt://h", "--frobnicate=s3cret"} + gateway, "--frobnicate"},
        {QStringList{"--broker", "mqtt://h", "--username", "u", "--password-file", open} + gateway,
         "mode 0404"},
        {QStringList{"--broker", "mqtt://h", "--password-file", own} + gateway, "needs --username"},
        {QStringList{"--broker", "mqtt://h", "--username", "u", "--password-file", "/dev/null"} +
             gateway,
         "no regular file"},
    };
    for (const Case& c : cases) {
        const QString problem = Problem(c.arguments);
        EXPECT_TRUE(problem.contains(c.says)) << problem.toStdString();
        EXPECT_FALSE(problem.contains("s3cret")) << problem.toStdString();
    }
    EXPECT_TRUE(Problem({"--broker=mqtt://h", "--username=u", "--password-file=" + own,
                         "--gateway=a=/dev/x"})
                    .isEmpty());
}

// One port under two spellings is one port: the two gateways would take the line from
// each other.
TEST(BridgeOptions, APortIsComparedByWhatItStandsFor) {
    QTemporaryDir dir;
    const QString device = WriteFile(dir, "ttyUSB0", "");
    QFile::link(device, dir.filePath("by-id"));
    const QStringList broker{"--broker", "mqtt://h"};
    const QList<QStringList> spellings = {
        {"tcp://127.0.0.1:3000", "tcp://localhost:3000"},
        {"tcp://127.0.0.1:3000", "rfc2217://127.0.0.1:3000"},
        {"modbus+tcp://[::1]:502", "tcp://[0:0:0:0:0:0:0:1]:502"},
        {device, dir.path() + "/../" + QFileInfo(dir.path()).fileName() + "/ttyUSB0"},
        {device, dir.filePath("by-id")},
    };
    for (const QStringList& pair : spellings) {
        const QString problem =
            Problem(broker + QStringList{"--gateway", "a=" + pair[0], "--gateway", "b=" + pair[1]});
        EXPECT_TRUE(problem.contains("given to two gateways")) << pair.join(' ').toStdString();
    }
    EXPECT_TRUE(Problem(broker + QStringList{"--gateway", "a=tcp://127.0.0.1:3000", "--gateway",
                                             "b=tcp://127.0.0.1:3001"})
                    .isEmpty());
}

TEST(BridgeOptions, AFileGivesTheSameKeysAndTheCommandLineAddsAndOverrides) {
    QTemporaryDir dir;
    const QString password = WriteFile(dir, "password", "s3cret\n");
    const QString config = WriteFile(dir, "bridge.conf",
                                     "# a site's bridge\n"
                                     "broker = mqtts://broker.example:8884\n"
                                     "username = site7\n"
                                     "password-file = " +
                                         password.toUtf8() +
                                         "\n"
                                         "gateway = hall=/dev/ttyUSB0,baud=19200,address=7\n"
                                         "gateway = roof=rfc2217://box:3001\n"
                                         "prefix = site7/veltrosa\n"
                                         "allow-commands = true\n");
    const auto parsed = Parse({"--config", config, "--gateway", "cellar=modbus+tcp://[::1]:502",
                               "--broker", "mqtt://localhost"});
    ASSERT_TRUE(std::holds_alternative<BridgeOptions>(parsed))
        << std::get<QString>(parsed).toStdString();
    const BridgeOptions& options = std::get<BridgeOptions>(parsed);
    EXPECT_EQ(options.Broker.Host, "localhost");
    EXPECT_EQ(options.Broker.Port, 1883);
    EXPECT_FALSE(options.Broker.Tls);
    EXPECT_EQ(options.Username, "site7");
    EXPECT_EQ(options.Password, "s3cret");
    EXPECT_EQ(options.Prefix, "site7/veltrosa");
    EXPECT_TRUE(options.AllowCommands);
    ASSERT_EQ(options.Gateways.size(), 3u);
    EXPECT_EQ(options.Gateways[0].Name, "hall");
    EXPECT_EQ(options.Gateways[0].Port, "/dev/ttyUSB0");
    EXPECT_EQ(options.Gateways[0].BaudRate, 19200u);
    EXPECT_EQ(options.Gateways[0].Address, 7);
    EXPECT_EQ(options.Gateways[2].Port, "modbus+tcp://[::1]:502");

    // A line the file cannot hold is named with its place.
    const QString bad = WriteFile(dir, "bad.conf", "broker = mqtt://h\n\ngatway = a=/dev/x\n");
    EXPECT_TRUE(Problem({"--config", bad}).contains("bad.conf:3: unknown option \"gatway\""))
        << Problem({"--config", bad}).toStdString();

    // A line is read whole or refused: its tail never becomes an option of its own.
    const QByteArray comment = "# " + QByteArray(MaxConfigLineBytes, 'x');
    const QString hidden =
        WriteFile(dir, "hidden.conf",
                  "broker = mqtt://h\ngateway = a=/dev/x\n" + comment + "allow-commands = true\n");
    EXPECT_TRUE(Problem({"--config", hidden}).contains("hidden.conf:3: the line is longer than"))
        << Problem({"--config", hidden}).toStdString();
    const QString longFine =
        WriteFile(dir, "long.conf",
                  "broker = mqtt://h\n# " + QByteArray(MaxConfigLineBytes - 3, 'x') +
                      "\ngateway = a=/dev/x\n");
    EXPECT_TRUE(Problem({"--config", longFine}).isEmpty())
        << Problem({"--config", longFine}).toStdString();
}

TEST(BridgeOptions, ThePasswordMayComeFromTheEnvironment) {
    QProcessEnvironment environment;
    environment.insert(PasswordVariable, "from-env");
    const auto parsed =
        Parse({"--broker", "mqtt://h", "--gateway", "a=/dev/x", "--allow-commands"}, environment);
    ASSERT_TRUE(std::holds_alternative<BridgeOptions>(parsed));
    EXPECT_EQ(std::get<BridgeOptions>(parsed).Password, "from-env");
    EXPECT_TRUE(std::get<BridgeOptions>(parsed).AllowCommands);
    EXPECT_FALSE(std::get<BridgeOptions>(Parse({"--broker", "mqtt://h", "--gateway", "a=/dev/x"}))
                     .AllowCommands);
}

}  // namespace
