// The bridge's configuration, from the command line and a file: what is refused
// before anything is opened, and how the two combine.
#include "bridge/bridge_options.h"
#include "tests/support/qt_printers.h"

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

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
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
