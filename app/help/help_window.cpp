#include "app/help/help_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString WindowName = QStringLiteral("HelpWindow");

}  // namespace

THelpWindow::THelpWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(WindowName);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setAccessibleName(tr("Help document"));
    Browser->setOpenExternalLinks(true);
    Lb_WrittenTo = new QLabel(this);
    Lb_WrittenTo->setObjectName(QStringLiteral("Lb_WrittenTo"));
    Lb_WrittenTo->setWordWrap(true);
    Lb_WrittenTo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Browser, 1);
    layout->addWidget(Lb_WrittenTo);
}

THelpWindow* THelpWindow::Show(QWidget* owner, const QString& path) {
    auto* window =
        owner ? owner->findChild<THelpWindow*>(WindowName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        window = new THelpWindow(owner);
        if (!owner) window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->ShowDocument(path);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void THelpWindow::ShowDocument(const QString& path) {
    setWindowTitle(QFileInfo(path).fileName());
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        Browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    } else {
        QFile file(path);
        Browser->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                             : QString());
    }
    Lb_WrittenTo->setText(tr("No program on this desktop opens this file, so it is shown here. "
                             "It was written to %1 and is removed when Veltrosa ends.")
                              .arg(QDir::toNativeSeparators(path)));
}
