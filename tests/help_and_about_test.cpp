/*
 * Tests the help opener, the help window, the embedded manual, the picture lists and the about box
 * with GoogleTest and Qt Test. The help opener writes a document from an embedded text resource
 * into a Help folder under the application data folder, appends CR LF, then passes the path to a
 * desktop callback or, when that declines, to a callback for the program's own window. The fixture
 * gives each test its own application name, so the data folder differs per test, and removes that
 * folder both before and after the test. Both opener callbacks only record paths, so the tests
 * read back what was opened and what was shown.
 */
#include "app/help/about_dialog.h"
#include "app/help/help_opener.h"
#include "app/help/help_window.h"
#include "app/help/manual_pictures.h"
#include "app/picture_lists.h"
#include "channels/picture_catalogue.h"
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "tests/support/child.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_prompts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file never equals non-empty
// expected content.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    // Makes the parent folders first, so a test can put files into Help or Logs before the opener
    // has created them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT here only returns from this helper: the failure is recorded, but the calling
    // test keeps running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// ------------------------------------------------------------------ help opener

class HelpOpener : public ::testing::Test {
protected:
    // Each test has a data folder of its own: test processes run side by side, and
    // the main window's own help opener removes the program's folder when it ends.
    void SetUp() override {
        // Test mode makes writableLocation return a test location instead of the user's real data
        // folder, so the removeRecursively calls below cannot reach real user data.
        QStandardPaths::setTestModeEnabled(true);
        m_applicationName = QCoreApplication::applicationName();
        // Process id plus test name gives each test in each process its own AppDataLocation,
        // because that location is derived from the application name set here.
        QCoreApplication::setApplicationName(
            QStringLiteral("Veltrosa-%1-%2")
                .arg(QCoreApplication::applicationPid())
                .arg(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QDir(BaseFolder()).removeRecursively();  // what an interrupted earlier run left
    }
    // The folder is removed before the old name comes back, because BaseFolder is computed from
    // the current application name; in the other order the wrong folder would be deleted.
    void TearDown() override {
        QDir(BaseFolder()).removeRecursively();
        QCoreApplication::setApplicationName(m_applicationName);
    }

    // Computed on every call, so it follows the name that SetUp set.
    static QString BaseFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    static QString HelpFolder() { return BaseFolder() + "/Help"; }

    // The first callback stands in for the desktop's handler: it records the path and returns
    // desktopHasProgram. A test sets that to false to make the opener fall back to the second
    // callback, which records paths shown in the program's own window.
    std::unique_ptr<THelpOpener> MakeOpener() {
        return std::make_unique<THelpOpener>(
            prompts, nullptr,
            [this](const QString& path) {
                opened.append(path);
                return desktopHasProgram;
            },
            [this](const QString& path) { shownHere.append(path); });
    }
    // Only prompts of the Error kind, so prompts of other kinds do not affect these checks.
    QStringList Errors() const { return prompts.Texts({RecordingPrompts::Kind::Error}); }

    bool desktopHasProgram = true;
    QStringList opened;
    QStringList shownHere;  // in the program's own help window
    RecordingPrompts prompts;

private:
    QString m_applicationName;
};

// The Help folder must exist right after construction, before any document is opened, and files
// already in it must be left as they are.
TEST_F(HelpOpener, PreparesTheHelpFolderKeepingWhatIsThere) {
    WriteFile(HelpFolder() + "/kept.txt", "earlier");
    auto opener = MakeOpener();
    EXPECT_EQ(opener->BaseFolder(), BaseFolder());
    EXPECT_EQ(opener->HelpFolder(), HelpFolder());
    EXPECT_TRUE(QDir(HelpFolder()).exists());
    EXPECT_EQ(ReadFile(HelpFolder() + "/kept.txt"), "earlier");
}

// For each menu document the file written must be the resource bytes, with pictures embedded for
// HTML, plus exactly one CR LF, and it must be opened once at its path.
TEST_F(HelpOpener, WritesEachMenuDocumentAsResourceBytesAndCrLfThenOpensIt) {
    struct Case {
        HelpDocument Document;
        const char* WrittenName;
        const char* ResourceName;
    };
    const Case cases[] = {
        {HelpDocuments::AppManual, "Veltrosa_AppManualEN.html", "AppManual_EN"},
        {HelpDocuments::GatewayManual, "Veltrosa_GWYManualEN.html", "GWYManual_EN"},
        {HelpDocuments::ChangeLog, "CHANGELOG.txt", "CHANGELOG"},
    };
    auto opener = MakeOpener();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.WrittenName);
        // Cleared on each pass, so the check at the end of the pass sees only this document's
        // path.
        opened.clear();
        const QString path = HelpFolder() + "/" + c.WrittenName;
        EXPECT_TRUE(opener->OpenDocument(c.Document));
        const QByteArray resource = LoadResourceText(c.ResourceName, "TEXT");
        EXPECT_FALSE(resource.endsWith("\r\n"));  // so the CR LF below is the opener's own
        // an HTML manual carries its pictures inside
        const QByteArray written =
            QString(c.WrittenName).endsWith(".html") ? WithPicturesInside(resource) : resource;
        EXPECT_TRUE(ReadFile(path) == written + "\r\n");  // (a megabyte: not printed)
        EXPECT_EQ(opened, QStringList{path});
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Opening twice rewrites the file from the resource, replacing what was written in between, and
// calls the desktop callback both times, so opened holds the path twice.
TEST_F(HelpOpener, OpeningAgainRewritesTheFileAndOpensItAgain) {
    auto opener = MakeOpener();
    const QString path = HelpFolder() + "/Veltrosa_AppManualEN.html";
    ASSERT_TRUE(opener->OpenDocument(HelpDocuments::AppManual));
    WriteFile(path, "changed meanwhile");
    ASSERT_TRUE(opener->OpenDocument(HelpDocuments::AppManual));
    EXPECT_TRUE(ReadFile(path) ==
                WithPicturesInside(LoadResourceText("AppManual_EN", "TEXT")) + "\r\n");
    EXPECT_EQ(opened, (QStringList{path, path}));
}

TEST_F(HelpOpener, FileNameWithItsOwnExtensionIsUsedAsItIs) {
    auto opener = MakeOpener();
    // The name already has an extension, so the ".txt" default is not appended.
    ASSERT_TRUE(opener->OpenDocument("release-notes.md", "CHANGELOG", ".txt"));
    EXPECT_EQ(opened, QStringList{HelpFolder() + "/release-notes.md"});
    EXPECT_FALSE(QFile::exists(HelpFolder() + "/release-notes.md.txt"));
}

// The expected message is taken from the exception LoadResourceText throws. The opener must report
// exactly that message, once, open nothing and write nothing into Help.
TEST_F(HelpOpener, MissingResourceIsReportedAndNothingIsWrittenOrOpened) {
    QString reason;
    try {
        LoadResourceText("NoSuchManual", "TEXT");
    } catch (const EResourceError& error) {
        reason = QString::fromStdString(error.what());
    }
    ASSERT_FALSE(reason.isEmpty());

    auto opener = MakeOpener();
    EXPECT_FALSE(opener->OpenDocument("NoSuchManual", "NoSuchManual", ".html"));
    EXPECT_EQ(Errors(), QStringList{reason});
    EXPECT_TRUE(opened.isEmpty());
    // NoDotAndDotDot drops "." and "..", so an empty folder gives an empty list.
    EXPECT_TRUE(QDir(HelpFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(HelpOpener, FileThatCannotBeWrittenIsReportedAndNotOpened) {
    auto opener = MakeOpener();
    // A folder in the document's place: no file can take its name.
    ASSERT_TRUE(QDir().mkpath(HelpFolder() + "/CHANGELOG.txt"));
    EXPECT_FALSE(opener->OpenDocument(HelpDocuments::ChangeLog));
    // Exactly one error whose text is not empty; the wording is left to the opener.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_FALSE(Errors().front().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

// The data folder also holds what the user keeps (logs, recordings): only the
// documents the opener wrote go, and the folders they leave empty.
TEST_F(HelpOpener, EndingRemovesOnlyTheDocumentsItWrote) {
    // The folder above the data folder must outlive the opener, so removal stops at the data
    // folder itself.
    const QString parent = QFileInfo(BaseFolder()).absolutePath();
    {
        // Leaving this scope destroys the opener. Its destructor must delete the two documents and
        // then the Help and data folders they leave empty.
        auto opener = MakeOpener();
        ASSERT_TRUE(opener->OpenDocument(HelpDocuments::ChangeLog));
        ASSERT_TRUE(opener->OpenDocument(HelpDocuments::AppManual));
    }
    EXPECT_FALSE(QDir(BaseFolder()).exists());
    EXPECT_TRUE(QDir(parent).exists());

    auto opener = MakeOpener();
    ASSERT_TRUE(opener->OpenDocument(HelpDocuments::ChangeLog));
    // Files the opener did not write, one in Logs and one in Help itself, keep both folders. After
    // reset only CHANGELOG.txt may be gone.
    WriteFile(BaseFolder() + "/Logs/telegrams.csv", "kept");
    WriteFile(HelpFolder() + "/notes.txt", "mine");
    opener.reset();
    EXPECT_FALSE(QFile::exists(HelpFolder() + "/CHANGELOG.txt"));
    EXPECT_EQ(ReadFile(BaseFolder() + "/Logs/telegrams.csv"), "kept");
    EXPECT_EQ(ReadFile(HelpFolder() + "/notes.txt"), "mine");
}

TEST_F(HelpOpener, DocumentNoProgramTakesIsShownInTheProgramsOwnWindow) {
    auto opener = MakeOpener();
    ASSERT_TRUE(opener->OpenDocument(HelpDocuments::AppManual));
    EXPECT_TRUE(shownHere.isEmpty());

    // With the desktop callback returning false, the opener must hand the same path to the
    // in-program window instead.
    desktopHasProgram = false;
    ASSERT_TRUE(opener->OpenDocument(HelpDocuments::AppManual));
    EXPECT_EQ(shownHere, QStringList{HelpFolder() + "/Veltrosa_AppManualEN.html"});
}

// Show is given a file path. The window takes its title from the HTML title, shows the file's text
// and names the file written.
TEST(HelpWindow, ShowsTheDocumentAndNamesTheFileWritten) {
    QTemporaryDir folder;
    const QString manual = folder.filePath("Veltrosa_AppManualEN.html");
    const QString changes = folder.filePath("CHANGELOG.txt");
    // A picture far wider than the window, as the manual's screenshots are for a small one.
    QImage wide(3000, 20, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded into memory and embedded as a data URI, so the page needs no picture file
    // beside it.
    wide.save(&buffer, "PNG");
    WriteFile(manual,
              "<html><head><title>Veltrosa User Manual</title></head><body>"
              "<h1>Connecting</h1><p><img src=\"data:image/png;base64," +
                  png.toBase64() + "\"></p></body></html>");
    WriteFile(changes, "V2.2.0 <first>");
    QWidget owner;

    THelpWindow* window = THelpWindow::Show(&owner, manual);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Veltrosa User Manual");
    // A horizontal scroll range of 0 means the 3000-pixel picture is fitted to the window's width.
    EXPECT_EQ(Child<QTextBrowser>(window, "Browser").horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(Child<QTextBrowser>(window, "Browser").toPlainText().contains("Connecting"));
    EXPECT_TRUE(Child<QLabel>(window, "Lb_WrittenTo").text().contains(manual));

    EXPECT_EQ(THelpWindow::Show(&owner, changes), window);  // one window, the latest document
    EXPECT_EQ(Child<QTextBrowser>(window, "Browser").toPlainText(),
              "V2.2.0 <first>");  // plain text stays plain
    // A plain-text file has no title element; the expected title is the file name without its
    // extension.
    EXPECT_EQ(window->windowTitle(), "CHANGELOG");
    EXPECT_TRUE(Child<QLabel>(window, "Lb_WrittenTo").text().contains(changes));
}

// The manual is opened by a browser from the help folder alone: its links stay
// inside the page and it needs no other file.
TEST(HelpDocumentsContent, ManualIsSelfContainedAndItsContentsLinksLand) {
    // The raw resource still refers to pictures/ files; WithPicturesInside replaces those
    // references with PNG data URIs.
    const QByteArray source = LoadResourceText("AppManual_EN", "TEXT");
    const QString manual = QString::fromUtf8(WithPicturesInside(source));
    // Rejects any src or href whose value starts with anything other than '#', 'mailto:' or a PNG
    // data URI, that is, any reference to another file or site.
    EXPECT_FALSE(manual.contains(
        QRegularExpression(R"re((src|href)\s*=\s*"(?!#|mailto:|data:image/png))re")));

    // every picture of the windows is in the manual, and every one it shows is there
    QStringList shown;
    // Collects the picture file names that the raw source refers to as pictures/NAME.
    for (const auto& match :
         QRegularExpression(R"re(src="pictures/([^"]+)")re").globalMatch(QString::fromUtf8(source)))
        shown << match.captured(1);
    // Both lists are sorted so order does not matter. Equality means every picture in the resource
    // folder is used and every referenced one exists.
    QStringList pictures = QDir(":/help-pictures").entryList(QDir::Files);
    shown.sort();
    pictures.sort();
    EXPECT_EQ(shown, pictures);
    // Each reference must have become exactly one embedded data URI.
    EXPECT_EQ(manual.count("src=\"data:image/png;base64,"), shown.size());
    EXPECT_FALSE(manual.contains("<link", Qt::CaseInsensitive));

    // Every in-page link must land on an id somewhere in the manual.
    QSet<QString> anchors;
    for (const auto& match : QRegularExpression(R"re(id="([^"]+)")re").globalMatch(manual)) {
        anchors.insert(match.captured(1));
    }
    int links = 0;
    for (const auto& match : QRegularExpression(R"re(href="#([^"]+)")re").globalMatch(manual)) {
        EXPECT_TRUE(anchors.contains(match.captured(1))) << match.captured(1).toStdString();
        ++links;
    }
    EXPECT_GE(links, 17);  // at least the table of contents
}

// ------------------------------------------------------------------ picture lists

bool HasInk(const QPixmap& pixmap) {
    // Converting to ARGB32 lets qAlpha read transparency whatever format the pixmap had. Returns
    // at the first pixel that is not fully transparent, and false for an empty or fully
    // transparent image.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) return true;
        }
    }
    return false;
}

// Divides by the device pixel ratio, so a 64×64-pixel pixmap at ratio 2 counts as 32×32, matching
// the list's logical size.
QSize ShownSize(const QPixmap& pixmap) { return pixmap.deviceIndependentSize().toSize(); }

struct PictureList {
    const char* Name;
    QSize Size;
    std::vector<std::pair<int, QPixmap>> Pictures;  // position, picture
};

// Every picture a list offers is drawn at the list's size, shows something, and
// differs from the other pictures of its list.
void ExpectDrawnAndDistinct(const PictureList& list) {
    // Adds the list name, and below the position, to every failure message.
    SCOPED_TRACE(list.Name);
    for (const auto& [position, picture] : list.Pictures) {
        SCOPED_TRACE(position);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(ShownSize(picture), list.Size);
        EXPECT_TRUE(HasInk(picture));
    }
    // Compares each pair once (j > i): the six signal pictures give 15 comparisons.
    for (size_t i = 0; i < list.Pictures.size(); ++i) {
        for (size_t j = i + 1; j < list.Pictures.size(); ++j) {
            EXPECT_NE(list.Pictures[i].second.toImage(), list.Pictures[j].second.toImage())
                << "positions " << list.Pictures[i].first << " and " << list.Pictures[j].first;
        }
    }
}

// Union of the type icons from the Rx and Tx catalogues and the Rx RORG icons. The set drops
// duplicates, and -1, which stands for an entry without an icon, is removed.
std::set<int> CatalogueIcos() {
    std::set<int> icos;
    for (const TSupportedProfiles* catalogue :
         {&SupportedProfilesRx(), static_cast<TSupportedProfiles*>(&SupportedProfilesTx())}) {
        for (const ProfileEntry& entry : TypeEntries(*catalogue))
            icos.insert(entry.TypeIco);
    }
    QStringList rorgs;
    SupportedProfilesRx().ListRorgs(rorgs);
    for (int index = 0; index < rorgs.size(); ++index) {
        icos.insert(SupportedProfilesRx().RorgIco(index));
    }
    icos.erase(-1);
    return icos;
}

TEST(PictureLists, EveryIconTheProfileCataloguesNameIsDrawn) {
    PictureList list{"CImgLst_DevType", DeviceTypeIconSize, {}};
    for (int ico : CatalogueIcos()) {
        list.Pictures.emplace_back(ico, DeviceTypeIcon(ico).pixmap(DeviceTypeIconSize));
    }
    // A lower bound, so an empty or shrunken catalogue cannot pass by vacuously checking nothing.
    ASSERT_GE(list.Pictures.size(), 25u);
    ExpectDrawnAndDistinct(list);
}

TEST(PictureLists, EveryProductOfThePictureCatalogueHasItsPicture) {
    for (const TPictureListItem& item : PictureCatalogue::Items()) {
        SCOPED_TRACE(item.Product.toStdString());
        const QPixmap picture = ProductPicture(item.PictureIndex);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(ShownSize(picture), ProductPictureSize);
        EXPECT_TRUE(HasInk(picture));
    }
}

TEST(PictureLists, TheWindowsPicturesAreDrawnAtTheirListsSizes) {
    PictureList signal{"CImgLst_Signal", SignalIconSize, {}};
    // 0 to 5 bars inclusive gives six pictures; 6 is out of range and must give none.
    for (int bars = 0; bars <= 5; ++bars) {
        signal.Pictures.emplace_back(bars, SignalIcon(bars).pixmap(SignalIconSize));
    }
    PictureList manufacturers{"CImgLst_ManufID", ManufacturerLogoSize, {}};
    for (int index = 0; index <= 2; ++index) {
        manufacturers.Pictures.emplace_back(index, ManufacturerLogo(index));
    }
    PictureList commands{"CImgLst_CommMenu32x32", CommandIconSize, {}};
    for (int index : {ConnectCommandPicture, DisconnectCommandPicture}) {
        commands.Pictures.emplace_back(index, CommandIcon(index).pixmap(CommandIconSize));
    }
    PictureList menu{"CImgLst_CommMenu16x16", MenuIconSize, {}};
    for (MenuPicture picture :
         {MenuPicture::Connect, MenuPicture::Disconnect, MenuPicture::LoadXml, MenuPicture::SaveXml,
          MenuPicture::SaveLog, MenuPicture::UpdateFirmware, MenuPicture::Help,
          MenuPicture::About}) {
        menu.Pictures.emplace_back(static_cast<int>(picture),
                                   MenuIcon(picture).pixmap(MenuIconSize));
    }
    PictureList send{"CImgLst_TxSendButton", TxSendButtonSize, {}};
    for (int index : {SendIdlePicture, SendButtonPicture, SendSentPicture}) {
        send.Pictures.emplace_back(index, TxSendButton(index));
    }
    PictureList context{"CImgLst_ContextClipbrd", ContextIconSize, {}};
    for (ContextPicture picture :
         {ContextPicture::Copy, ContextPicture::Paste, ContextPicture::Clear}) {
        context.Pictures.emplace_back(static_cast<int>(picture),
                                      ContextIcon(picture).pixmap(ContextIconSize));
    }
    // Lists of one picture only check size and ink; there is no pair to compare.
    PictureList appLogo{"AppLogo", AppLogoSize, {{0, AppLogo()}}};
    PictureList protocolLogo{"ProtocolLogo", ProtocolLogoSize, {{0, ProtocolLogo()}}};

    // The braced list copies each PictureList; each one is then checked separately.
    for (const PictureList& list :
         {signal, manufacturers, commands, menu, send, context, appLogo, protocolLogo}) {
        ExpectDrawnAndDistinct(list);
    }
}

TEST(PictureLists, PositionsWithoutAPictureGiveNone) {
    EXPECT_TRUE(DeviceTypeIcon(-1).isNull());  // a profile without an icon
    // One past the highest icon the tests expect; each list gives a null result just beyond either
    // end of its range.
    EXPECT_TRUE(DeviceTypeIcon(26).isNull());
    EXPECT_TRUE(SignalIcon(-1).isNull());
    EXPECT_TRUE(SignalIcon(6).isNull());
    EXPECT_TRUE(ManufacturerLogo(-1).isNull());  // a manufacturer without a logo
    EXPECT_TRUE(ManufacturerLogo(3).isNull());
    EXPECT_TRUE(CommandIcon(2).isNull());
    EXPECT_TRUE(TxSendButton(3).isNull());
    EXPECT_TRUE(ProductPicture(0).isNull());
    EXPECT_TRUE(ProductPicture(21).isNull());
}

// ------------------------------------------------------------------ about box

QString Href(const QString& richText) {
    // Captures only the first href; the result is empty when there is none.
    return QRegularExpression(R"re(href="([^"]*)")re").match(richText).captured(1);
}

// Labels named Lb_Cap… are captions and must be bold, all others not bold; every label also needs
// an accessible name for screen readers.
TEST(AboutBox, ShowsTheProgramAndTheMaker) {
    TdlgAboutKelvora about;
    EXPECT_EQ(about.windowTitle(), "About Veltrosa");
    const std::pair<const char*, const char*> lines[] = {
        {"Lb_CapApplication", "Application:"},
        {"Lb_Application", "Veltrosa"},
        {"Lb_CapVersion", "Version:"},
        {"Lb_Version", "V2.2.0"},
        {"Lb_CapReleaseDate", "Release date:"},
        {"Lb_ReleaseDate", "2020-05-22"},
        {"Lb_Description", "Configuration tool for bidirectional gateway EnOcean / Modbus RTU."},
        {"Lb_CapContact", "Contact:"},
        {"Lb_Contact", "Kelvora s.r.o.\nVinohradská 1511/230\n100 00 Praha 10\nCzech Republic"},
        {"Lb_CapPhone", "Phone:"},
        {"Lb_Phone", "+420 222 000 111"},
        {"Lb_CapEmail", "E-mail:"},
        {"Lb_CapWeb", "Web:"},
        {"Lb_Copyright", "© Kelvora 2020"},
    };
    for (const auto& [name, text] : lines) {
        SCOPED_TRACE(name);
        const auto* label = about.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
        EXPECT_FALSE(label->accessibleName().isEmpty());
        EXPECT_EQ(label->font().bold(), QByteArray(name).startsWith("Lb_Cap"));
    }
    EXPECT_TRUE(Child<QLabel>(about, "Lb_Description").wordWrap());
    EXPECT_FALSE(Child<QLabel>(about, "Img_Logo").pixmap().isNull());
}

TEST(AboutBox, LinksOpenANewMailAndTheEnglishWebSite) {
    TdlgAboutKelvora about;
    // For each link label: href target, the text shown between the tags, a tooltip equal to the
    // target, no status tip, and links opened by the label itself.
    struct Case {
        QLabel* Label;
        const char* Shown;
        const char* Target;
    };
    const Case cases[] = {
        {&Child<QLabel>(about, "Lb_Email"), "support@kelvora.example",
         "mailto:support@kelvora.example"},
        {&Child<QLabel>(about, "Lb_Web"), "https://www.kelvora.example",
         "https://www.kelvora.example/?userLang=en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shown);
        EXPECT_EQ(Href(c.Label->text()), c.Target);
        EXPECT_TRUE(c.Label->text().contains(QString(">%1<").arg(c.Shown)));
        EXPECT_EQ(c.Label->toolTip(), c.Target);
        EXPECT_TRUE(c.Label->statusTip().isEmpty());
        EXPECT_TRUE(c.Label->openExternalLinks());
        EXPECT_EQ(c.Label->accessibleName(), c.Shown);
    }
}

// Shows the box modally on `window`, notes where it stood, and closes it the way
// `close` does.
struct Showing {
    // Stays -1 if ExecuteCentredOn never returns a value.
    int Result = -1;
    QPoint Centre;
    QPoint WindowCentre;
};

Showing ShowAndClose(TdlgAboutKelvora& about, QWidget& window, const std::function<void()>& close) {
    Showing showing;
    // The zero-delay timer fires only once the dialog's modal loop runs, because ExecuteCentredOn
    // blocks until the box closes; so the by-reference captures are still alive when it fires.
    QTimer::singleShot(0, &about, [&] {
        // As a user meets it: shown, active, a button in focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&about));
        showing.Centre = about.geometry().center();
        showing.WindowCentre = window.geometry().center();
        Child<QPushButton>(about, "iBtn_OK").setFocus();
        close();
    });
    // Rejects after ten seconds if the close never happens; the Result is then Rejected, not
    // Accepted, so the test fails instead of hanging.
    QTimer::singleShot(10000, &about, &QDialog::reject);  // never hang the suite
    showing.Result = about.ExecuteCentredOn(&window);
    return showing;
}

TEST(AboutBox, ShowsCentredOnTheWindowEachTimeAndOkClosesIt) {
    QWidget window;
    window.setGeometry(100, 120, 900, 640);
    window.show();
    // With no parent, only ExecuteCentredOn can place the box over the window.
    TdlgAboutKelvora about;  // no parent: the centring is the box's own doing
    EXPECT_TRUE(Child<QPushButton>(about, "iBtn_OK").isDefault());

    const Showing first =
        ShowAndClose(about, window, [&] { Child<QPushButton>(about, "iBtn_OK").click(); });
    EXPECT_EQ(first.Result, QDialog::Accepted);
    // A tolerance of one pixel allows for integer rounding when the two centres are computed.
    EXPECT_LE((first.Centre - first.WindowCentre).manhattanLength(), 1);
    // The OK button had focus while the box was shown; after it closes no focused widget may
    // remain.
    EXPECT_EQ(about.focusWidget(), nullptr);

    // After the window moves, the second centre must differ from the first, so the position is
    // computed again on each showing and not kept.
    window.move(400, 40);
    const Showing second =
        ShowAndClose(about, window, [&] { QTest::keyClick(&about, Qt::Key_Return); });
    EXPECT_EQ(second.Result, QDialog::Accepted);
    EXPECT_LE((second.Centre - second.WindowCentre).manhattanLength(), 1);
    EXPECT_NE(second.Centre, first.Centre);
}

}  // namespace
