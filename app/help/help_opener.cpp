/*
 * Writes embedded documents into a help folder inside the writable application data location and
 * passes each written path to an opener function, using a viewer function when the opener
 * declines. The constructor chooses both functions: the defaults use QDesktopServices and
 * THelpWindow, and callers can supply their own. Each path written is remembered, so the
 * destructor can delete those files and then any folders left empty. Every failure is reported
 * through Prompts, over the owner window when it still exists.
 */
#include "app/help/help_opener.h"

#include "app/help/help_window.h"
#include "app/help/manual_pictures.h"
#include "app/prompts.h"
#include "channels/supported_profiles.h"
#include "files/save_file.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace {

const QString HelpFolderName = QStringLiteral("Help");
// The resource type passed to LoadResourceText when a document's bytes are fetched.
const QString DocumentResourceType = QStringLiteral("TEXT");

THelpOpener::DocumentOpener DesktopOpener() {
    return [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

// The owner is held through a QPointer; if the owner is destroyed first, the viewer is called with
// null, and THelpWindow::Show then makes a window that deletes itself on close.
THelpOpener::DocumentViewer OwnWindow(QWidget* owner) {
    return
        [owner = QPointer<QWidget>(owner)](const QString& path) { THelpWindow::Show(owner, path); };
}

// For example, "CHANGELOG" with ".txt" becomes "CHANGELOG.txt", while "notes.md" keeps its own
// suffix.
QString WithDefaultExtension(const QString& fileName, const QString& defaultExtension) {
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + defaultExtension : fileName;
}

}  // namespace

THelpOpener::THelpOpener(Prompts& prompts, QWidget* owner, DocumentOpener openDocument,
                         DocumentViewer showDocument)
    : m_prompts(prompts),
      m_owner(owner),
      m_openDocument(openDocument ? std::move(openDocument) : DesktopOpener()),
      m_showDocument(showDocument ? std::move(showDocument) : OwnWindow(owner)),
      m_baseFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) {
    // Without a data folder there is nothing to create and, above all, nothing to
    // remove at the end: an empty path would name the working directory.
    if (m_baseFolder.isEmpty()) return;
    m_helpFolder = m_baseFolder + QLatin1Char('/') + HelpFolderName;
    // Creates both the base folder and the help folder. If a folder cannot be made, this shows up
    // later as a failed write in WriteDocument.
    QDir().mkpath(m_helpFolder);
}

THelpOpener::~THelpOpener() {
    // Documents still open in another program go too where the system allows it;
    // what cannot be deleted stays, silently, and so do the folders holding it.
    for (const QString& path : std::as_const(m_written))
        QFile::remove(path);
    if (m_baseFolder.isEmpty()) return;
    // The help folder is removed first, so the base folder can be emptied after it; the base
    // folder stays when it still holds other files.
    QDir().rmdir(m_helpFolder);  // only when empty
    QDir().rmdir(m_baseFolder);
}

bool THelpOpener::OpenDocument(const HelpDocument& document) {
    return OpenDocument(QString::fromUtf8(document.FileName),
                        QString::fromUtf8(document.ResourceName),
                        QString::fromUtf8(document.DefaultExtension));
}

bool THelpOpener::OpenDocument(const QString& fileName, const QString& resourceName,
                               const QString& defaultExtension) {
    if (m_helpFolder.isEmpty()) {
        ReportError(QStringLiteral("The application data folder is not known."));
        return false;
    }
    QByteArray text;
    try {
        // A missing or unreadable resource arrives as an EResourceError, whose message is
        // reported.
        text = LoadResourceText(resourceName, DocumentResourceType);
    } catch (const EResourceError& error) {
        ReportError(QString::fromStdString(error.what()));
        return false;
    }
    const QString path =
        m_helpFolder + QLatin1Char('/') + WithDefaultExtension(fileName, defaultExtension);
    // Only names ending in .html, in any case, get their pictures embedded; ".htm" and text files
    // are written unchanged.
    if (path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)) text = WithPicturesInside(text);
    if (!WriteDocument(path, text)) return false;
    // A document opened several times is listed once, so the destructor removes it once.
    if (!m_written.contains(path)) m_written << path;
    // The opener answers false when no program took the file; only then is the document shown in
    // our own window.
    if (!m_openDocument(path)) m_showDocument(path);
    return true;
}

bool THelpOpener::WriteDocument(const QString& path, const QByteArray& text) {
    // QSaveFile writes to a temporary file and replaces the target only when committed, so a
    // failed write leaves an earlier copy intact.
    QSaveFile file(path);
    // Each step runs only if the one before succeeded; the CR LF is added after the resource
    // bytes.
    const bool opened = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
                        file.write("\r\n", 2) == 2;
    // The failure text comes from FinishSave after a successful write, or from the file's
    // errorString when opening or writing failed.
    const std::optional<QString> failure = opened ? FinishSave(file) : file.errorString();
    if (failure) ReportError(*failure);
    return !failure;
}

// The box is titled with the program's name.
void THelpOpener::ReportError(const QString& message) {
    // The owner is null here once it has been destroyed, and the box then has no parent.
    m_prompts.Error({m_owner.data(), QGuiApplication::applicationDisplayName()}, message);
}
