/*
 * A dialog that holds a QTextBrowser and, below it, a label naming the file it shows. Show looks
 * for the owner's existing window by object name among its direct children and creates one only
 * when none is found. ShowDocument loads HTML by source URL or reads other files as UTF-8 text,
 * titles the window, fits the pictures and fills in the label. FitPictures runs after every load
 * and every resize, scaling each image in the document down to the current viewport width.
 */
#include "app/help/help_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Every window carries this object name, so Show can find an owner's window again.
const QString WindowName = QStringLiteral("HelpWindow");

}  // namespace

THelpWindow::THelpWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(WindowName);
    // Adds a maximize button to the dialog's title bar.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setAccessibleName(tr("Help document"));
    // Links in a document open through the desktop rather than inside the browser.
    Browser->setOpenExternalLinks(true);
    Lb_WrittenTo = new QLabel(this);
    Lb_WrittenTo->setObjectName(QStringLiteral("Lb_WrittenTo"));
    Lb_WrittenTo->setWordWrap(true);
    Lb_WrittenTo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    // The browser takes all spare height; the label keeps its own height.
    layout->addWidget(Browser, 1);
    layout->addWidget(Lb_WrittenTo);
}

THelpWindow* THelpWindow::Show(QWidget* owner, const QString& path) {
    auto* window =
        owner ? owner->findChild<THelpWindow*>(WindowName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        window = new THelpWindow(owner);
        // A window without an owner can never be found again, so it deletes itself on close. An
        // owned window is hidden on close, reused, and deleted with its owner.
        if (!owner) window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->ShowDocument(path);
    window->show();
    window->raise();
    // Raising and activating brings forward a window that is already open behind others.
    window->activateWindow();
    return window;
}

void THelpWindow::ShowDocument(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        // The source is a local file URL, so relative links resolve against the document's folder;
        // embedded pictures come as data URLs.
        Browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    } else {
        QFile file(path);
        // A file that cannot be read shows as an empty document, with no error.
        Browser->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                             : QString());
    }
    // Named by the document's own title; a text file has none but its name.
    const QString title = Browser->documentTitle();
    // For example, "CHANGELOG.txt" is titled "CHANGELOG" and "a.b.txt" is titled "a.b".
    setWindowTitle(title.isEmpty() ? QFileInfo(path).completeBaseName() : title);
    // A freshly loaded document has its images at natural size, so they are fitted again here.
    FitPictures();
    Lb_WrittenTo->setText(tr("No program on this desktop opens this file, so it is shown here. "
                             "It was written to %1 and is removed when Veltrosa ends.")
                              .arg(QDir::toNativeSeparators(path)));
}

void THelpWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Runs after the base class, so the viewport already has its new width.
    FitPictures();
}

// Qt's rich text knows no "max-width": a picture wider than the window would make
// every paragraph as wide as the picture, under a horizontal scroll bar. Each one
// is shown at most as wide as the window, in its own proportions.
void THelpWindow::FitPictures() {
    QTextDocument* document = Browser->document();
    // For example, an 880-pixel viewport with the default margin of 4 leaves 864 pixels.
    const qreal room = Browser->viewport()->width() - 4 * document->documentMargin();
    // Before the window is laid out, there may be no room at all; in that case nothing changes.
    if (room <= 0) return;
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextFragment fragment = piece.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture =
                document->resource(QTextDocument::ImageResource, QUrl(image.name()))
                    .value<QImage>();
            if (picture.isNull()) continue;
            const qreal width = std::min<qreal>(picture.width(), room);
            // A picture already at the right width is left alone, so a resize rewrites formats
            // only when a size changes.
            if (qFuzzyCompare(image.width(), width)) continue;
            image.setWidth(width);
            // The proportions are kept: a 1200×600 picture with 864 pixels of room becomes
            // 864×432, and it returns to its natural width once the room exceeds 1200.
            image.setHeight(picture.height() * width / picture.width());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // The cursor selects exactly this fragment and replaces its format with the resized
            // one.
            cursor.setCharFormat(image);
        }
    }
}
