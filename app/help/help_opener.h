#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class Prompts;

// One document that the program carries as a "TEXT" resource and writes into the
// help folder when the user asks for it.
struct HelpDocument {
    const char* FileName;
    const char* ResourceName;
    const char* DefaultExtension;
};

// The documents of the Help menu. The manuals are plain HTML files, which every
// Linux desktop opens in its browser.
namespace HelpDocuments {
inline constexpr HelpDocument AppManual{"Veltrosa_AppManualEN", "AppManual_EN", ".html"};
inline constexpr HelpDocument GatewayManual{"Veltrosa_GWYManualEN", "GWYManual_EN", ".html"};
inline constexpr HelpDocument ChangeLog{"CHANGELOG", "CHANGELOG", ".txt"};
}  // namespace HelpDocuments

// Writes an embedded document into the help folder under the user's application
// data folder and hands it to the desktop's "open" action; where the desktop has no
// program for it, the document is shown in a window of our own that names the file.
// One instance lives for the whole run: it creates the folders when it is created
// and, when it is destroyed, removes the documents it wrote and the folders they
// leave empty. Whatever else the data folder holds (logs, recordings) stays.
class THelpOpener {
public:
    // Receives the path of a written document; answers whether a program took it.
    using DocumentOpener = std::function<bool(const QString& path)>;
    // Shows a written document that no program took.
    using DocumentViewer = std::function<void(const QString& path)>;

    // Empty functions stand for the desktop's "open" action and a help window owned by
    // `owner`; failures are told over it.
    explicit THelpOpener(Prompts& prompts, QWidget* owner = nullptr,
                         DocumentOpener openDocument = {}, DocumentViewer showDocument = {});
    ~THelpOpener();

    THelpOpener(const THelpOpener&) = delete;
    THelpOpener& operator=(const THelpOpener&) = delete;

    // Writes the resource's bytes and CR LF to the help folder under the file name
    // (with the default extension when it has none), replacing an earlier copy,
    // and opens it. A failure is reported and answers false.
    bool OpenDocument(const QString& fileName, const QString& resourceName,
                      const QString& defaultExtension);
    bool OpenDocument(const HelpDocument& document);

    const QString& BaseFolder() const { return m_baseFolder; }
    const QString& HelpFolder() const { return m_helpFolder; }

private:
    bool WriteDocument(const QString& path, const QByteArray& text);
    void ReportError(const QString& message);

    Prompts& m_prompts;
    QPointer<QWidget> m_owner;
    DocumentOpener m_openDocument;
    DocumentViewer m_showDocument;
    QStringList m_written;
    QString m_baseFolder;
    QString m_helpFolder;
};
