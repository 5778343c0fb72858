// The console's configuration files, clipboard and telegram log page, driven
// through the window on the in-memory port.
#include "app/config/configuration_files.h"
#include "app/config/load_config_dialog.h"
#include "files/configuration_file.h"
#include "tests/support/child.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QTextLayout>

namespace {

class FilesTest : public MainWindowTest {
protected:
    void SetUp() override {
        Open("/dev/ttyUSB0");
        files = &form->Files();
        files->SetClipboardText = [this](const QString& text) { clipboard = text; };
        files->ClipboardText = [this] { return clipboard; };
        options = files->Options();
        options->RunModal = [this] {
            Child<QCheckBox>(options, "NxChB_RxChannels").setChecked(rx);
            Child<QCheckBox>(options, "NxChB_TxChannels").setChecked(tx);
            Child<QCheckBox>(options, "NxChb_Descriptionsonly").setChecked(descriptionsOnly);
            reports << Child<QPlainTextEdit>(options, "Memo_Report").toPlainText();
            Child<QPushButton>(options, "iBtn_OK").click();
        };
        auto* office = form->RxList().Get<TRxEnOcSensor>(3);
        office->SetIDNumber("01-8A-2B-3C");
        office->SetDeviceType("A5-02-05");
        office->Description = "Office";
        office->Free = false;
        office->EnableNotify();
        auto* blinds = form->TxList().Get<TTxEnOcSensor>(5);
        blinds->SetIDNumber("FF-FF-FF-0A");
        blinds->SetDestinationID("05-10-20-02");
        blinds->SetDeviceType("A5-20-01");
        blinds->Free = false;
        blinds->Description = "Blinds";
        blinds->EnableNotify();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The captions of the file dialogs shown.
    QStringList Asked() const {
        return prompts.Texts({RecordingPrompts::Kind::OpenFile, RecordingPrompts::Kind::SaveFile});
    }
    // The errors and questions of the window's boxes.
    QStringList Shown() const {
        return prompts.Texts({RecordingPrompts::Kind::Error, RecordingPrompts::Kind::Ask},
                             form.get());
    }

    QTemporaryDir dir;
    ConfigurationFiles* files = nullptr;
    TdlgLoadConfig* options = nullptr;
    QStringList& answers = prompts.files;  // the files the dialogs choose, in turn
    QStringList reports;
    QString clipboard;
    bool rx = true, tx = true, descriptionsOnly = false;
};

TEST_F(FilesTest, SaveXmlWritesBothKindsAndClearsTheModifiedFlag) {
    form->Gateway().SetModified(true);
    answers << Path("site.xml");
    EXPECT_TRUE(files->SaveXml());
    EXPECT_EQ(Asked(), QStringList{"Save Configuration to XML File"});
    EXPECT_FALSE(form->Gateway().Modified());
    EXPECT_TRUE(reports.front().startsWith("=== Rx channels ====="));
    const QByteArray bytes = ReadAll(Path("site.xml"));
    EXPECT_EQ(bytes.count("<RxChannel>"), 40);
    EXPECT_EQ(bytes.count("<TxChannel>"), 40);
    EXPECT_EQ(Child<QGroupBox>(options, "GroupBox1").title(),
              " Select items to be loaded ");  // back to load mode

    // Tx only into the same file: the Rx channels stay, and so does the flag.
    form->Gateway().SetModified(true);
    rx = false;
    form->TxList().GetSensor(5)->Description = "Blinds east";
    answers << Path("site.xml");
    EXPECT_TRUE(files->SaveXml());
    EXPECT_TRUE(form->Gateway().Modified());
    EXPECT_TRUE(ReadAll(Path("site.xml")).contains("<Description>Office</Description>"));
    EXPECT_TRUE(ReadAll(Path("site.xml")).contains("<Description>Blinds east</Description>"));
}

TEST_F(FilesTest, AForeignFileIsNotOverwrittenAndTheSaveDialogComesAgain) {
    QFile foreign(Path("other.xml"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("<Other/>");
    foreign.close();
    answers << Path("other.xml");  // and then cancelled
    EXPECT_FALSE(files->SaveXml());
    EXPECT_EQ(Shown(),
              QStringList{QStringLiteral("Error writing to the file: \"%1\"\nNot a "
                                         "configuration file: its root element is <Other>, "
                                         "not <GWYConfiguration>.")
                              .arg(Path("other.xml"))});
    EXPECT_EQ(Asked().size(), 2);
    EXPECT_EQ(ReadAll(Path("other.xml")), "<Other/>");
}

TEST_F(FilesTest, LoadWhileDisconnectedReplacesTheTickedKindOnly) {
    answers << Path("site.xml");
    ASSERT_TRUE(files->SaveXml());
    form->RxList().Get<TRxEnOcSensor>(9)->SetIDNumber("05-05-05-05");
    form->RxList().GetSensor(9)->Free = false;
    form->TxList().GetSensor(5)->Description = "changed";
    tx = false;
    files->LoadConfigurationFromFile(Path("site.xml"));
    EXPECT_TRUE(form->RxList().GetSensor(9)->Free);  // not in the file's channels
    EXPECT_EQ(
        Child<TdlgRxChannels>(*form, "dlgRxChannels").Model->Text(3, RxChannelsModel::colIDNum),
        "01-8A-2B-3C");
    EXPECT_EQ(form->TxList().GetSensor(5)->Description, "changed");
    EXPECT_TRUE(reports.back().startsWith(
        "File name:\tsite.xml\nApplication:\tVeltrosa\nVersion:\t\tV2.2.0"));

    // Descriptions only: nothing else changes.
    tx = true;
    descriptionsOnly = true;
    form->RxList().GetSensor(3)->Description = "renamed";
    form->RxList().Get<TRxEnOcSensor>(3)->SetIDNumber("0A-0A-0A-0A");
    files->LoadConfigurationFromFile(Path("site.xml"));
    EXPECT_EQ(form->RxList().GetSensor(3)->Description, "Office");
    EXPECT_EQ(form->RxList().GetSensor(3)->IDNumber, "0A-0A-0A-0A");
    EXPECT_EQ(form->TxList().GetSensor(5)->Description, "Blinds");
    EXPECT_TRUE(Shown().isEmpty());
}

// The report's values stand in one column, after one tab or two.
TEST_F(FilesTest, TheReportLinesItsValuesUp) {
    answers << Path("site.xml");
    ASSERT_TRUE(files->SaveXml());
    files->LoadConfigurationFromFile(Path("site.xml"));
    const auto& memo = Child<QPlainTextEdit>(options, "Memo_Report");
    QTextOption tabs;
    tabs.setTabStopDistance(memo.tabStopDistance());
    QSet<int> columns;
    for (const QString& line : reports.back().split('\n')) {
        if (!line.contains('\t')) continue;
        QTextLayout layout(line, memo.font());
        layout.setTextOption(tabs);
        layout.beginLayout();
        const QTextLine laid = layout.createLine();
        layout.endLayout();
        columns << qRound(laid.cursorToX(line.lastIndexOf('\t') + 1));
    }
    EXPECT_EQ(columns.size(), 1) << reports.back().toStdString();
}

TEST_F(FilesTest, UnticingBothKindsDisablesOkAndDescriptionsOnly) {
    Child<QCheckBox>(options, "NxChb_Descriptionsonly").setChecked(true);
    Child<QCheckBox>(options, "NxChB_RxChannels").setChecked(false);
    Child<QCheckBox>(options, "NxChB_TxChannels").setChecked(false);
    EXPECT_FALSE(Child<QPushButton>(options, "iBtn_OK").isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(options, "NxChb_Descriptionsonly").isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(options, "NxChb_Descriptionsonly").isChecked());
    Child<QCheckBox>(options, "NxChB_TxChannels").setChecked(true);
    EXPECT_TRUE(Child<QPushButton>(options, "iBtn_OK").isEnabled());
}

// The box names the file, then why it was refused; the whole and the partial load alike.
TEST_F(FilesTest, BadFilesAreRefusedWithTheirReasonAndChangeNothing) {
    const std::pair<QByteArray, const char*> cases[] = {
        {"not xml", "It is not XML: line 1, column "},
        {"<GWYConfiguration Application=\"VELTROSA\" ExportDate=\"2017-03-13T14:05:09Z\"/>",
         "Not a configuration file: its Application is \"VELTROSA\", not \"Veltrosa\""},
        {"<GWYConfiguration Application=\"Veltrosa\" "
         "ExportDate=\"2017-03-13T14:05:09Z\"><RxChannels>"
         "<RxChannel><Channel>4</Channel><IDNumber>zz</IDNumber></RxChannel></RxChannels></"
         "GWYConfiguration>",
         "Error reading Rx channels from file: channel 4 (line 1, column "}};
    const QString first = QStringLiteral("Error reading file: \"%1\"\n").arg(Path("bad.xml"));
    for (const auto& [content, reason] : cases) {
        QFile file(Path("bad.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        prompts.shown.clear();
        files->LoadConfigurationFromFile(Path("bad.xml"));
        ASSERT_EQ(Shown().size(), 1) << content.toStdString();
        EXPECT_TRUE(Shown()[0].startsWith(first + reason)) << Shown()[0].toStdString();
        prompts.shown.clear();
        files->LoadChannelsFromFile(ConfigurationFile::Kind::Rx, false, Path("bad.xml"));
        ASSERT_EQ(Shown().size(), 1) << content.toStdString();
        EXPECT_TRUE(Shown()[0].startsWith(first + reason)) << Shown()[0].toStdString();
        EXPECT_EQ(form->RxList().GetSensor(3)->IDNumber, "01-8A-2B-3C");
    }
}

TEST_F(FilesTest, PartialLoadFreesMissingChannelsButKeepsTheirDescriptions) {
    answers << Path("rx.xml");
    files->SaveChannelsToFile(ConfigurationFile::Kind::Rx);
    EXPECT_FALSE(ReadAll(Path("rx.xml")).contains("<TxChannels>"));
    auto* other = form->RxList().Get<TRxEnOcSensor>(11);
    other->SetIDNumber("0B-0B-0B-0B");
    other->Free = false;
    other->Description = "kept";
    QByteArray bytes = ReadAll(Path("rx.xml"));
    files->LoadChannelsFromFile(ConfigurationFile::Kind::Rx, false, Path("rx.xml"));
    // The file names channel 11 as free with an empty description: it wins.
    EXPECT_TRUE(other->Free);
    EXPECT_EQ(form->RxList().GetSensor(3)->IDNumber, "01-8A-2B-3C");

    // A file naming only channel 3 frees the rest, whose descriptions stay.
    other->Free = false;
    other->Description = "kept";
    QFile file(Path("one.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<GWYConfiguration Application=\"Veltrosa\"><RxChannels><RxChannel><Channel>3</Channel>"
        "<Description>Office</Description><IDNumber>01-8A-2B-3C</IDNumber>"
        "<DeviceType>A5-02-05</DeviceType></RxChannel></RxChannels></GWYConfiguration>");
    file.close();
    files->LoadChannelsFromFile(ConfigurationFile::Kind::Rx, false, Path("one.xml"));
    EXPECT_TRUE(other->Free);
    EXPECT_EQ(other->Description, "kept");
    EXPECT_FALSE(form->RxList().GetSensor(3)->Free);
    (void)bytes;
}

TEST_F(FilesTest, CopyOnThreePasteOnSeventeen) {
    files->CopyChannel(ConfigurationFile::Kind::Rx, 3);
    EXPECT_TRUE(clipboard.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RxChannels>"));
    files->PasteChannel(ConfigurationFile::Kind::Rx, 17);
    const auto* pasted = form->RxList().Get<TRxEnOcSensor>(17);
    EXPECT_EQ(pasted->Channel, 17);
    EXPECT_EQ(pasted->IDNumber, "01-8A-2B-3C");
    EXPECT_EQ(pasted->DeviceType, "A5-02-05");
    EXPECT_EQ(pasted->Description, "Office");
    EXPECT_EQ(
        Child<TdlgRxChannels>(*form, "dlgRxChannels").Model->Text(17, RxChannelsModel::colIDNum),
        "01-8A-2B-3C");
    EXPECT_TRUE(form->Gateway().Modified());

    // Unusable clipboard content, or values the gateway would refuse: nothing happens.
    form->Gateway().SetModified(false);
    for (const QString& text : {QString("plain words"), QString("<TxChannels/>"),
                                ConfigurationFile::ClipboardText(*form->TxList().GetSensor(5),
                                                                 ConfigurationFile::Kind::Tx)
                                    .replace("<LRN>0</LRN>", "<LRN>3</LRN>")}) {
        clipboard = text;
        files->PasteChannel(ConfigurationFile::Kind::Tx, 20);
        EXPECT_TRUE(form->TxList().GetSensor(20)->Free) << text.toStdString();
    }
    EXPECT_FALSE(form->Gateway().Modified());
}

TEST_F(FilesTest, LogPageAddsRowsSavesAndWarnsOnceWhenFull) {
    TdlgTelegramLog* log = &Child<TdlgTelegramLog>(*form, "dlgTelegramLog");
    const auto shownByLog = [&](RecordingPrompts::Kind kind) {
        const QStringList texts = prompts.Texts({kind}, log);
        return std::vector<QString>(texts.begin(), texts.end());
    };
    const auto warnings = [&] { return shownByLog(RecordingPrompts::Kind::Warn); };
    const auto errors2 = [&] { return shownByLog(RecordingPrompts::Kind::Error); };
    module.Act_Connect->trigger();
    std::vector<quint16> service(70, 0);
    service[24] = 0x01;
    service[25] = 0x8A;
    service[26] = 0x2B;
    service[27] = 0x3C;
    ReadServiceBlock(service);
    auto* sender = form->TxList().Get<TTxEnOcSensor>(5);
    sender->SetIDNumber("00-00-00-00");
    sender->Free = false;
    sender->DoTelegram();
    EXPECT_EQ(log->Model->rowCount(), 1);
    EXPECT_EQ(log->Model->Log().Cell(0, 3), "01-8A-2B-3C");
    EXPECT_EQ(log->Model->Log().Cell(0, 1), "Tx");

    prompts.files << Path("log.csv");
    prompts.filter = 0;  // CSV
    module.SaveLog->trigger();
    EXPECT_TRUE(ReadAll(Path("log.csv.CSV")).startsWith("Channel,Direction,"));
    prompts.files << Path("no/such/folder/log");
    prompts.filter = 1;  // XML
    module.SaveLog->trigger();
    EXPECT_EQ(errors2().size(), 1u);  // an XML save that fails is reported too

    for (int i = 1; i < TelegramLog::MaxRows; ++i)
        sender->DoTelegram();
    EXPECT_EQ(log->Model->rowCount(), TelegramLog::MaxRows);
    // A recording goes on when the log is full: the rows the log refuses are in the file.
    log->StartRecording(Path("full.csv"));
    sender->DoTelegram();
    sender->DoTelegram();
    log->StopRecording();
    EXPECT_EQ(ReadAll(Path("full.csv")).count("\r\n"), 3);
    EXPECT_EQ(warnings(),
              std::vector<QString>{
                  "The number of messages in the telegram log has reached its maximum value."});
    Child<QPushButton>(log, "iBtn_ClearLog").click();
    EXPECT_EQ(log->Model->rowCount(), 0);
    sender->DoTelegram();
    EXPECT_EQ(log->Model->rowCount(), 1);
    module.Act_Connect->trigger();
}

// The header's sort indicator goes as soon as the rows are no longer in its order.
TEST_F(FilesTest, TheLogsSortIndicatorGoesWhenItsOrderNoLongerHolds) {
    TdlgTelegramLog* log = &Child<TdlgTelegramLog>(*form, "dlgTelegramLog");
    auto* sender = form->TxList().Get<TTxEnOcSensor>(5);
    sender->DoTelegram();
    sender->DoTelegram();
    QHeaderView* header = Child<QTableView>(log, "grid_Log").horizontalHeader();
    const std::function<void()> breakers[] = {
        [&] { sender->DoTelegram(); }, [&] { Child<QPushButton>(log, "iBtn_ClearLog").click(); }};
    for (const auto& breaker : breakers) {
        header->sectionClicked(0);
        EXPECT_TRUE(header->isSortIndicatorShown());
        breaker();
        EXPECT_FALSE(header->isSortIndicatorShown());
        sender->DoTelegram();
    }
}

TEST_F(FilesTest, RecordingKeepsEveryRowAcrossClearUntilStopped) {
    TdlgTelegramLog* log = &Child<TdlgTelegramLog>(*form, "dlgTelegramLog");
    const auto errors = [&] { return prompts.Texts({RecordingPrompts::Kind::Error}, log); };
    QString chosen = Path("no/such/folder/rec.csv");
    prompts.files << chosen;
    module.Act_Connect->trigger();
    auto* office = form->RxList().Get<TRxEnOcSensor>(3);
    office->Free = false;

    EXPECT_EQ(Child<QPushButton>(log, "ibtn_Record").text(), "Record to file...");
    Child<QPushButton>(log, "ibtn_Record").click();  // a folder that is not there
    EXPECT_EQ(errors().size(), 1);
    EXPECT_FALSE(log->Recording());
    EXPECT_EQ(Child<QPushButton>(log, "ibtn_Record").text(), "Record to file...");

    chosen = Path("rec.csv");
    prompts.files << chosen;
    Child<QPushButton>(log, "ibtn_Record").click();
    EXPECT_EQ(Child<QPushButton>(log, "ibtn_Record").text(), "Stop Recording");
    for (int counter : {1, 2, 3}) {
        office->Counter = counter;
        office->DoTelegram();
    }
    Child<QPushButton>(log, "iBtn_ClearLog").click();
    for (int counter : {4, 5}) {
        office->Counter = counter;
        office->DoTelegram();
    }
    Child<QPushButton>(log, "ibtn_Record").click();
    EXPECT_EQ(Child<QPushButton>(log, "ibtn_Record").text(), "Record to file...");
    office->DoTelegram();

    const QList<QByteArray> lines = ReadAll(chosen).split('\n');
    ASSERT_EQ(lines.size(), 7);  // the header, five rows, nothing after the last line end
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(lines[row].split(',')[8], QByteArray::number(row)) << lines[row].data();
    EXPECT_EQ(log->Model->rowCount(), 3);
    EXPECT_EQ(errors().size(), 1);
    module.Act_Connect->trigger();
}

// The link closed for the load does not open again: the window says disconnected.
TEST_F(FilesTest, AFailedReconnectLeavesTheWindowDisconnected) {
    answers << Path("site.xml");
    ASSERT_TRUE(files->SaveXml());
    module.Act_Connect->trigger();
    ASSERT_TRUE(form->Komunikator().Active());
    port->openFailure = "Device gone";
    files->LoadConfigurationFromFile(Path("site.xml"));
    EXPECT_FALSE(form->Komunikator().Active());
    EXPECT_TRUE(module.Act_Connect->isEnabled());
    EXPECT_FALSE(module.Act_Disconnect->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(frame, "ChB_Connect").isChecked());
    EXPECT_EQ(Shown(),
              (QStringList{"Overwrite gateway configuration?",
                           QStringLiteral("Error reading file: \"%1\"\nThe port did not open "
                                          "again to write the channels: Device gone")
                               .arg(Path("site.xml"))}));
    EXPECT_EQ(Asked().size(), 2);  // then "Load XML..." is offered again
}

// The open dialog comes first; the question about unsaved changes only when a file was chosen.
TEST_F(FilesTest, LoadXmlAsksAboutChangesOnlyForAChosenFile) {
    const auto questions = [&] {
        return prompts.Texts({RecordingPrompts::Kind::Ask}).count("Save changes to XML file?");
    };
    prompts.agree = false;
    form->Gateway().SetModified(true);
    files->LoadXml();  // cancelled at the open dialog
    EXPECT_EQ(questions(), 0);
    EXPECT_TRUE(form->Gateway().Modified());
    answers << Path("site.xml");
    ASSERT_TRUE(files->SaveXml());
    form->Gateway().SetModified(true);
    answers << Path("site.xml");
    files->LoadXml();
    EXPECT_EQ(questions(), 1);
    EXPECT_FALSE(form->Gateway().Modified());
}

TEST_F(FilesTest, AFileDroppedOnTheWindowIsLoaded) {
    answers << Path("site.xml");
    ASSERT_TRUE(files->SaveXml());
    form->RxList().GetSensor(3)->Description = "changed";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("site.xml"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->RxList().GetSensor(3)->Description, "Office");
    EXPECT_EQ(files->OpenFolder(), QFileInfo(Path("site.xml")).absolutePath());
}

}  // namespace

// Whatever changes the selected channel, its panel shows the channel as it now is:
// Save after a change of the description alone writes what the table shows, never
// the panel's older contents.
TEST_F(FilesTest, ThePanelShowsTheSelectedChannelAfterEveryChange) {
    using Kind = ConfigurationFile::Kind;
    struct View {
        Kind kind;
        int row;
        QTableView* table;
        QLineEdit* id;
        QLineEdit* description;
        QPushButton* save;
        QPushButton* remove;
        int idColumn;
        const char* oldId;
        const char* newId;
        const char* oldDescription;
    };
    auto* rxView = &Child<TdlgRxChannels>(*form, "dlgRxChannels");
    auto* txView = &Child<TdlgTxChannels>(*form, "dlgTxChannels");
    const View views[] = {
        {Kind::Rx, 3, &Child<QTableView>(rxView, "grid_RxChannels"),
         &Child<QLineEdit>(rxView, "MskEdt_NewID"), &Child<QLineEdit>(rxView, "MskEdt_Description"),
         &Child<QPushButton>(rxView, "iBtn_SaveNew"), &Child<QPushButton>(rxView, "iBtn_Remove"),
         RxChannelsModel::colIDNum, "01-8A-2B-3C", "01-8A-2B-3D", "Office"},
        {Kind::Tx, 5, &Child<QTableView>(txView, "grid_TxChannels"),
         &Child<QLineEdit>(txView, "MskEdt_DestID"),
         &Child<QLineEdit>(txView, "MskEdt_Description"),
         &Child<QPushButton>(txView, "iBtn_SaveNew"), &Child<QPushButton>(txView, "iBtn_Remove"),
         TxChannelsModel::colDestID, "05-10-20-02", "05-10-20-03", "Blinds"},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.kind == Kind::Rx ? "Rx" : "Tx");
        const TCustomSensor& record =
            *(v.kind == Kind::Rx ? form->RxList() : form->TxList()).GetSensor(v.row);
        auto idOf = [&] {
            return v.kind == Kind::Rx ? record.IDNumber
                                      : dynamic_cast<const TTxEnOcSensor&>(record).DestinationID;
        };
        v.table->selectRow(v.row);
        ASSERT_EQ(v.description->text(), v.oldDescription);
        const QString path = Path("channels.xml");
        answers << path;
        files->SaveChannelsToFile(v.kind);
        const QByteArray saved = ReadAll(path);

        // A whole load with another ID and description.
        WriteAll(path, QByteArray(saved)
                           .replace(v.oldId, v.newId)
                           .replace(QByteArray(">") + v.oldDescription + "<", ">Loaded<"));
        files->LoadChannelsFromFile(v.kind, false, path);
        EXPECT_EQ(v.id->text(), v.newId);
        EXPECT_EQ(v.description->text(), "Loaded");

        // Descriptions only.
        WriteAll(path, QByteArray(saved).replace(QByteArray(">") + v.oldDescription + "<",
                                                 ">Described<"));
        files->LoadChannelsFromFile(v.kind, true, path);
        EXPECT_EQ(v.description->text(), "Described");

        // A typed cell, then Save with a new description: the typed ID stays.
        QAbstractItemModel* model = v.table->model();
        model->setData(model->index(v.row, v.idColumn), v.oldId, Qt::EditRole);
        EXPECT_EQ(v.id->text(), v.oldId);
        v.description->setText("Renamed");
        v.save->click();
        EXPECT_EQ(idOf(), v.oldId);
        EXPECT_EQ(record.Description, "Renamed");

        // A paste of another ID.
        clipboard = ConfigurationFile::ClipboardText(record, v.kind).replace(v.oldId, v.newId);
        files->PasteChannel(v.kind, v.row);
        EXPECT_EQ(v.id->text(), v.newId);

        // A remove empties the panel: Save cannot bring the channel back as it was.
        v.remove->click();
        EXPECT_TRUE(record.Free);
        EXPECT_EQ(v.description->text(), "");
        EXPECT_NE(v.id->text(), v.newId);
    }
}
