// The gateway configuration file and the clipboard form of one channel.
#include "files/configuration_file.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/register_codec.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace ConfigurationFile;

class ConfigurationFileTest : public ::testing::Test {
protected:
    ConfigurationFileTest()
        : rx(TSensorList::MakeChannels<TRxEnOcSensor>()),
          tx(TSensorList::MakeChannels<TTxEnOcSensor>()) {
        auto* office = rx->Get<TRxEnOcSensor>(3);
        office->Description = QString::fromUtf8("Büro <Nord> & \"Süd\"");
        office->SetIDNumber("01-8A-2B-3C");
        office->SetDeviceType("A5-02-05");
        office->Free = false;
        rx->GetSensor(7)->Description = "spare, no device";
        auto* blinds = tx->Get<TTxEnOcSensor>(5);
        blinds->SetIDNumber("FF-FF-FF-0A");
        blinds->SetDestinationID("05-10-20-02");
        blinds->SetDeviceType("A5-20-01");
        blinds->SetTxValue(0, 50);
        blinds->SetLRN(1);
        blinds->SetSend(105);
        blinds->Free = false;
        blinds->Description = "Blinds";
    }
    QString Save(bool withRx, bool withTx,
                 const QDateTime& now = QDateTime(QDate(2017, 3, 13), QTime(14, 5, 9))) {
        const QString path = dir.filePath("site.xml");
        auto document = DocumentForSave(path, now);
        EXPECT_TRUE(document.has_value());
        if (!document) return path;
        if (withRx) {
            EXPECT_TRUE(ReplaceChannels(*document, Kind::Rx, *rx));
        }
        if (withTx) {
            EXPECT_TRUE(ReplaceChannels(*document, Kind::Tx, *tx));
        }
        EXPECT_FALSE(WriteDocument(path, *document).has_value());
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<TSensorList> rx;
    std::unique_ptr<TSensorList> tx;
};

TEST_F(ConfigurationFileTest, NewFileHasTheHeaderInOrderAndNoDeclaration) {
    const QByteArray bytes = ReadAll(Save(true, true));
    EXPECT_TRUE(
        bytes.startsWith("<GWYConfiguration Application=\"Veltrosa\" Version=\"V2.2.0\" "
                         "ExportDate=\"2017-03-13T14:05:09Z\">"))
        << bytes.left(120).toStdString();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count("<RxChannel>"), 40);
    EXPECT_EQ(bytes.count("<TxChannel>"), 40);
    EXPECT_LT(bytes.indexOf("<RxChannels>"), bytes.indexOf("<TxChannels>"));
    EXPECT_TRUE(bytes.contains("&lt;Nord") && bytes.contains("&amp;")) << bytes.toStdString();
}

TEST_F(ConfigurationFileTest, BothKindsComeBackWhole) {
    const QString path = Save(true, true);
    QDomDocument document;
    ASSERT_TRUE(ReadDocument(path, document));
    ASSERT_TRUE(CheckHeader(document));
    auto rxBack = TSensorList::MakeChannels<TRxEnOcSensor>();
    auto txBack = TSensorList::MakeChannels<TTxEnOcSensor>();
    ASSERT_TRUE(ReadChannels(document, Kind::Rx, *rxBack));
    ASSERT_TRUE(ReadChannels(document, Kind::Tx, *txBack));
    for (int i = 0; i < 40; ++i) {
        const auto& a = *rx->Get<TRxEnOcSensor>(i);
        const auto& b = *rxBack->Get<TRxEnOcSensor>(i);
        EXPECT_EQ(b.Description, a.Description) << i;
        EXPECT_EQ(b.IDNumber, a.IDNumber) << i;
        EXPECT_EQ(b.DeviceType, a.DeviceType) << i;
        EXPECT_EQ(b.Free, a.Free) << i;
        EXPECT_EQ(RegisterCodec::TxWords(*txBack->Get<TTxEnOcSensor>(i)),
                  RegisterCodec::TxWords(*tx->Get<TTxEnOcSensor>(i)))
            << i;
        EXPECT_EQ(txBack->GetSensor(i)->Description, tx->GetSensor(i)->Description) << i;
    }
}

TEST_F(ConfigurationFileTest, SavingOneKindKeepsTheOtherContainerAndForeignContent) {
    const QString path = dir.filePath("site.xml");
    WriteAll(path,
             "<GWYConfiguration Version=\"V1.0.0\" Application=\"Veltrosa\" Site=\"Hall 2\">"
             "<Notes>keep me</Notes><RxChannels><RxChannel><Channel>9</Channel>"
             "<Description>old</Description></RxChannel></RxChannels></GWYConfiguration>");
    Save(false, true, QDateTime(QDate(2020, 5, 22), QTime(8, 0, 0)));
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(
        bytes.startsWith("<GWYConfiguration Application=\"Veltrosa\" Version=\"V2.2.0\" "
                         "ExportDate=\"2020-05-22T08:00:00Z\" Site=\"Hall 2\">"))
        << bytes.left(140).toStdString();
    EXPECT_TRUE(bytes.contains("<Notes>keep me</Notes>"));
    EXPECT_TRUE(bytes.contains("<Description>old</Description>"));
    EXPECT_EQ(bytes.count("<TxChannel>"), 40);
}

TEST_F(ConfigurationFileTest, AFileOfAnotherKindIsNeverOverwritten) {
    const QString path = dir.filePath("other.xml");
    for (const QByteArray& content :
         {QByteArray("<Other Application=\"Veltrosa\"/>"),
          QByteArray("<GWYConfiguration Application=\"veltrosa\"/>"), QByteArray("not xml")}) {
        WriteAll(path, content);
        EXPECT_FALSE(DocumentForSave(path, QDateTime::currentDateTime()).has_value())
            << content.toStdString();
        QDomDocument document;
        EXPECT_FALSE(ReadDocument(path, document) && CheckHeader(document));
        EXPECT_EQ(ReadAll(path), content);
    }
}

// A disk that fills up half-way through: the file size limit stands in for it.
TEST_F(ConfigurationFileTest, AFailedWriteLeavesTheEarlierFileWhole) {
    const QString path = Save(true, true);
    const QByteArray before = ReadAll(path);
    ASSERT_GT(before.size(), 8192);
    auto document = DocumentForSave(path, QDateTime::currentDateTime());
    ASSERT_TRUE(document);
    ASSERT_TRUE(ReplaceChannels(*document, Kind::Rx, *TSensorList::MakeChannels<TRxEnOcSensor>()));
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto error = WriteDocument(path, *document);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(error.has_value());
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"site.xml"});  // no leftovers
}

TEST_F(ConfigurationFileTest, ChannelNumbersDecideWhereAnElementGoes) {
    auto element = [](const QString& name, const QString& channel, const QString& description) {
        return QStringLiteral(
                   "<%1>%2<Description>%3</Description><IDNumber>01-02-03-04</IDNumber>"
                   "<DeviceType>A5-02-05</DeviceType></%1>")
            .arg(name, channel.isEmpty() ? QString() : "<Channel>" + channel + "</Channel>",
                 description);
    };
    QDomDocument document;
    ASSERT_TRUE(document.setContent(
        "<GWYConfiguration Application=\"Veltrosa\"><rxchannels>" +
        element("RxChannel", "40", "forty") + element("RxChannel", "-1", "minus") +
        element("RxChannel", "", "nameless") + element("RXCHANNEL", "5", "first") +
        element("RxChannel", "5", "second") + "</rxchannels></GWYConfiguration>"));
    auto records = TSensorList::MakeChannels<TRxEnOcSensor>();
    ASSERT_TRUE(ReadChannels(document, Kind::Rx, *records));
    EXPECT_EQ(records->GetSensor(0)->Description, "nameless");
    EXPECT_EQ(records->GetSensor(5)->Description, "second");
    EXPECT_EQ(records->GetSensor(39)->Description, "");
    auto txRecords = TSensorList::MakeChannels<TTxEnOcSensor>();
    EXPECT_TRUE(ReadChannels(document, Kind::Tx, *txRecords));  // no container: nothing read
    EXPECT_TRUE(txRecords->GetSensor(0)->Free);

    auto descriptions = TSensorList::MakeChannels<TRxEnOcSensor>();
    descriptions->Get<TRxEnOcSensor>(5)->SetIDNumber("0A-0B-0C-0D");
    ReadDescriptions(document, Kind::Rx, *descriptions);
    EXPECT_EQ(descriptions->GetSensor(5)->Description, "second");
    EXPECT_EQ(descriptions->GetSensor(5)->IDNumber, "0A-0B-0C-0D");
}

// A learn flag or send option the gateway does not have would make it refuse the
// block, and a rewrite would repeat for ever: such a file is refused.
TEST_F(ConfigurationFileTest, ValuesTheGatewayWouldRefuseFailTheRead) {
    const std::pair<const char*, const char*> cases[] = {{"2", "0"}, {"0", "4"}, {"0", "112"}};
    for (const auto& [learn, send] : cases) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(
            QStringLiteral(
                "<GWYConfiguration Application=\"Veltrosa\"><TxChannels><TxChannel>"
                "<Channel>1</Channel><IDNumber>FF-FF-FF-01</IDNumber>"
                "<DestinationID>FF-FF-FF-FF</DestinationID><DeviceType>F6-02-01</DeviceType>"
                "<LRN>%1</LRN><Send>%2</Send></TxChannel></TxChannels></GWYConfiguration>")
                .arg(learn, send)));
        auto records = TSensorList::MakeChannels<TTxEnOcSensor>();
        EXPECT_FALSE(ReadChannels(document, Kind::Tx, *records)) << learn << " " << send;
    }
    QDomDocument bad;
    ASSERT_TRUE(bad.setContent(QStringLiteral(
        "<GWYConfiguration Application=\"Veltrosa\"><RxChannels><RxChannel><Channel>1</Channel>"
        "<IDNumber>zz</IDNumber></RxChannel></RxChannels></GWYConfiguration>")));
    auto records = TSensorList::MakeChannels<TRxEnOcSensor>();
    EXPECT_FALSE(ReadChannels(bad, Kind::Rx, *records));
}

// A number is taken as a whole: one out of its field's range fails the file, never
// wrapped into the range.
TEST_F(ConfigurationFileTest, NumbersOutOfTheirRangeFailTheFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"LRN", "4294967297"}, {"Send", "4294967296"}, {"Value1", "70000"}, {"Value2", "-5"}};
    for (const auto& [field, number] : cases) {
        QString text = ReadAll(Save(true, true));
        const QString element = QStringLiteral("<%1>").arg(field);
        const qsizetype at = text.indexOf(element, text.indexOf("<TxChannel>"));
        ASSERT_GE(at, 0) << field;
        const qsizetype end = text.indexOf('<', at + element.size());
        text.replace(at + element.size(), end - at - element.size(), number);
        WriteAll(dir.filePath("site.xml"), text.toUtf8());
        EXPECT_FALSE(LoadWholeFile(dir.filePath("site.xml"))) << field << " " << number;
    }
}

// Hostile documents are refused before a tree is built: too deep, too long, or not a
// regular file (a FIFO would keep the open waiting).
TEST_F(ConfigurationFileTest, DeepHugeAndUnreadableDocumentsAreRefused) {
    auto nested = [](int depth) {
        return "<GWYConfiguration Application=\"Veltrosa\">" + QByteArray("<a>").repeated(depth) +
               QByteArray("</a>").repeated(depth) + "</GWYConfiguration>";
    };
    const std::pair<const char*, QByteArray> cases[] = {
        {"40,000 levels", nested(40'000)},
        {"64 levels and one more", nested(64)},
        {"over 16 MB", "<GWYConfiguration Application=\"Veltrosa\"><RxChannels>" +
                           QByteArray(17 * 1024 * 1024, ' ') + "</RxChannels></GWYConfiguration>"},
    };
    for (const auto& [name, bytes] : cases) {
        WriteAll(dir.filePath("hostile.xml"), bytes);
        EXPECT_FALSE(LoadWholeFile(dir.filePath("hostile.xml"))) << name;
        QDomDocument holder;
        EXPECT_TRUE(ClipboardChannel(QString::fromUtf8(bytes), Kind::Rx, holder).isNull()) << name;
    }
    WriteAll(dir.filePath("shallow.xml"), nested(62));  // within the bound: read
    QDomDocument shallow;
    EXPECT_TRUE(ReadDocument(dir.filePath("shallow.xml"), shallow));

    const QString fifo = dir.filePath("fifo.xml");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(LoadWholeFile(fifo));  // refused at once, not waiting for a writer
    QFile::link(Save(true, true), dir.filePath("link.xml"));
    EXPECT_TRUE(LoadWholeFile(dir.filePath("link.xml")));  // a link to a file is a file
}

// Each refused file says why, after the message's first line: what is wrong with it,
// and where in it.
TEST_F(ConfigurationFileTest, ARefusedFileSaysWhyAndWhere) {
    const QByteArray head =
        "<GWYConfiguration Application=\"Veltrosa\" ExportDate=\"2017-03-13T14:05:09Z\">\n";
    const QByteArray tx =
        "<IDNumber>FF-FF-FF-01</IDNumber><DestinationID>FF-FF-FF-FF"
        "</DestinationID><DeviceType>F6-02-01</DeviceType>";
    struct Case {
        const char* name;
        std::optional<QByteArray> content;  // none: no such file
        const char* begins;
        const char* ends;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "The file does not exist.", ""},
        {"empty", QByteArray(), "The file is empty.", ""},
        {"not XML", "\x89PNG\r\n", "It is not XML: line 1, column ", ""},
        {"broken", head + "<RxChannels>\n</TxChannels>", "The XML breaks off at line 3, column ",
         ""},
        {"too deep", "<a>" + QByteArray("<a>").repeated(64) + QByteArray("</a>").repeated(65),
         "Line 1, column ", "the elements nest deeper than 64 levels."},
        {"another root", "<html><body/></html>",
         "Not a configuration file: its root element is <html>, not <GWYConfiguration>.", ""},
        {"another application", "<GWYConfiguration Application=\"veltrosa\"/>",
         "Not a configuration file: its Application is \"veltrosa\", not \"Veltrosa\" (line 1, "
         "column ",
         ""},
        {"no export date", "<GWYConfiguration Application=\"Veltrosa\"/>",
         "Not a configuration file as this tool saves it: it has no ExportDate (line 1, ", ""},
        {"bad export date", "<GWYConfiguration Application=\"Veltrosa\" ExportDate=\"today\"/>",
         "Not a configuration file as this tool saves it: its ExportDate \"today\" is not a date "
         "like 2017-03-13T14:05:09Z",
         ""},
        {"bad ID",
         head + "<RxChannels>\n<RxChannel><Channel>4</Channel><IDNumber>zz</IDNumber>"
                "</RxChannel></RxChannels></GWYConfiguration>",
         "Error reading Rx channels from file: channel 4 (line 3, column ",
         "): Invalid ID number string."},
        {"number out of range",
         head + "<TxChannels><TxChannel><Channel>2</Channel>" + tx +
             "<Value1>70000</Value1>"
             "</TxChannel></TxChannels></GWYConfiguration>",
         "Error reading Tx channels from file: channel 2 (line 2, column ",
         "): '70000' is not a valid Value1."},
        {"send option",
         head + "<TxChannels><TxChannel><Channel>1</Channel>" + tx +
             "<LRN>7</LRN></TxChannel>"
             "</TxChannels></GWYConfiguration>",
         "Error reading Tx channels from file: channel 1 (line 2, column ",
         "): A learn flag or send option the gateway does not have."},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("%1.xml").arg(c.name));
        if (c.content) WriteAll(path, *c.content);
        QString fault;
        EXPECT_FALSE(LoadWholeFile(path, &fault)) << c.name;
        EXPECT_TRUE(fault.startsWith(c.begins)) << c.name << ": " << fault.toStdString();
        EXPECT_TRUE(fault.endsWith(c.ends)) << c.name << ": " << fault.toStdString();
    }
    QString fault;
    EXPECT_FALSE(LoadWholeFile(dir.path(), &fault));
    EXPECT_EQ(fault, "It is a folder, not a file.");
    EXPECT_EQ(ReadErrorText("/a/b.xml", fault),
              "Error reading file: \"/a/b.xml\"\nIt is a folder, not a file.");
    EXPECT_EQ(ReadErrorText("/a/b.xml"), "Error reading file: \"/a/b.xml\"");

    // A file the user may not read; root reads every file, so only others can see it.
    const QString locked = Save(true, true);
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(LoadWholeFile(locked, &fault));
        EXPECT_EQ(fault, "You have no permission to read it.");
    }
    // A save refuses a file of another kind and says why.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    WriteAll(locked, "<html/>");
    EXPECT_FALSE(DocumentForSave(locked, QDateTime::currentDateTime(), &fault));
    EXPECT_TRUE(fault.startsWith("Not a configuration file")) << fault.toStdString();
}

TEST_F(ConfigurationFileTest, ReportsAsTheOptionsDialogShowsThem) {
    EXPECT_EQ(Banner(Kind::Rx), "=== Rx channels ============================================");
    EXPECT_EQ(Banner(Kind::Rx).size(), 60);
    const QStringList lines = ChannelReport(*rx);
    ASSERT_EQ(lines.size(), 200);
    EXPECT_EQ(
        lines.mid(15, 5),
        (QStringList{"Channel:\t\t3", QString::fromUtf8("Description:\tBüro <Nord> & \"Süd\""),
                     "ID number:\t01-8A-2B-3C", "EEP:\t\tA5-02-05", ""}));

    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<GWYConfiguration Application=\"Veltrosa\" ExportDate=\"2017-03-13T14:05:09Z\"/>")));
    EXPECT_EQ(LoadReportHead("/some/where/site.xml", document),
              (QStringList{"File name:\tsite.xml", "Application:\tVeltrosa", "Version:\t\t",
                           "Export date:\t2017-03-13 14:05:09", ""}));
    for (const char* date : {"", "13.03.2017", "2017-13-40T00:00:00Z"}) {
        document.documentElement().setAttribute("ExportDate", date);
        EXPECT_FALSE(LoadReportHead("a.xml", document).has_value()) << date;
    }
    document.documentElement().setAttribute("ExportDate",
                                            "2017/03/13T14.05.09Z");  // digits by place
    EXPECT_EQ(LoadReportHead("a.xml", document)->at(3), "Export date:\t2017-03-13 14:05:09");
    document.documentElement().setAttribute("ExportDate", "2017-03-13");
    EXPECT_EQ(LoadReportHead("a.xml", document)->at(3), "Export date:\t2017-03-13 00:00:00");
    document.documentElement().removeAttribute("ExportDate");
    EXPECT_FALSE(LoadReportHead("a.xml", document).has_value());
}

TEST_F(ConfigurationFileTest, ClipboardCarriesOneChannel) {
    const QString text = ClipboardText(*tx->GetSensor(5), Kind::Tx);
    EXPECT_TRUE(text.startsWith(
        "<?xml version=\"1.0\" "
        "encoding=\"utf-8\"?>\n<TxChannels>\n\t<TxChannel>\n\t\t<Channel>5</Channel>"))
        << text.toStdString();
    QDomDocument holder;
    const QDomElement channel = ClipboardChannel(text, Kind::Tx, holder);
    ASSERT_FALSE(channel.isNull());
    TTxEnOcSensor pasted(17);
    ASSERT_TRUE(pasted.ReadFromXml(channel));
    EXPECT_EQ(RegisterCodec::TxWords(pasted), RegisterCodec::TxWords(*tx->Get<TTxEnOcSensor>(5)));
    EXPECT_TRUE(ClipboardChannel(text, Kind::Rx, holder).isNull());
    EXPECT_TRUE(ClipboardChannel("no xml", Kind::Tx, holder).isNull());
    EXPECT_TRUE(ClipboardChannel("", Kind::Tx, holder).isNull());
}

}  // namespace
