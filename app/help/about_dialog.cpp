/*
 * Builds the about box from fixed strings: a white logo band, a two-column grid of bold captions
 * and their values, and a right-aligned OK button, stacked in a layout that fixes the dialog's
 * size. Three helpers make the caption, value and link labels, each with an object name and
 * accessibility text, so every line is read as its value described by its caption. The dialog is
 * kept between showings. Before each modal run, ExecuteCentredOn sizes the dialog and places it
 * over a window or the primary screen. On hiding, the dialog drops any focus it holds.
 */
#include "app/help/about_dialog.h"

#include "app/picture_lists.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString ApplicationName = QStringLiteral("Veltrosa");
const QString ApplicationVersion = QStringLiteral("V2.2.0");
const QString ReleaseDate = QStringLiteral("2020-05-22");
const QString Description =
    QStringLiteral("Configuration tool for bidirectional gateway EnOcean / Modbus RTU.");
const QStringList ContactLines = {
    QStringLiteral("Kelvora s.r.o."),
    QStringLiteral("Vinohradská 1511/230"),
    QStringLiteral("100 00 Praha 10"),
    QStringLiteral("Czech Republic"),
};
const QString Phone = QStringLiteral("+420 222 000 111");
const QString EmailAddress = QStringLiteral("support@kelvora.example");
const QString WebAddress = QStringLiteral("https://www.kelvora.example");
// The web site shows its English pages for this query.
const QString WebLanguageQuery = QStringLiteral("/?userLang=en");
const QString ClosingLine = QStringLiteral("© Kelvora 2020");

// The description's minimum width; with the fixed-size layout, this is what sets the width of the
// whole box.
constexpr int DescriptionWidth = 340;
// Margin used around the logo band, the details grid, and the sides and bottom of the button row.
constexpr int DetailsMargin = 16;
constexpr int LineGap = 6;

// Captions go in column 0, top-aligned so they line up with the first line of a multi-line value
// such as the contact lines.
QLabel* CaptionLabel(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    label->setAccessibleName(caption);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A value line; screen readers read the value and hear the caption as its
// description.
QLabel* ValueLabel(const QString& objectName, const QString& value, const QString& caption,
                   QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(objectName);
    // Plain text, so a value is shown as written and never taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(value);
    label->setAccessibleDescription(caption);
    // Values can be selected with the mouse, so the user can copy a version or phone number.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A link that opens in the desktop's mail program or browser. Its tooltip shows
// where it leads; it writes nothing into any status bar.
QLabel* LinkLabel(const QString& objectName, const QString& shown, const QString& target,
                  const QString& caption, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::RichText);
    label->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), shown.toHtmlEscaped()));
    // The label opens the link through the desktop itself, so no linkActivated handler is needed.
    label->setOpenExternalLinks(true);
    // Browser interaction makes the link reachable and usable from the keyboard as well as by
    // mouse.
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setToolTip(target);
    label->setStatusTip(QString());
    label->setAccessibleName(shown);
    label->setAccessibleDescription(caption);
    return label;
}

}  // namespace

TdlgAboutKelvora::TdlgAboutKelvora(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgAboutKelvora"));
    setWindowTitle(QStringLiteral("About Veltrosa"));
    setAccessibleName(windowTitle());

    iBtn_OK = new QPushButton(QStringLiteral("OK"), this);
    iBtn_OK->setObjectName(QStringLiteral("iBtn_OK"));
    iBtn_OK->setAccessibleName(QStringLiteral("OK"));
    // As the default button, OK is triggered by Enter anywhere in the dialog.
    iBtn_OK->setDefault(true);
    connect(iBtn_OK, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    // No top margin: the details grid above already ends with its own DetailsMargin.
    buttons->setContentsMargins(DetailsMargin, 0, DetailsMargin, DetailsMargin);
    buttons->addStretch();
    buttons->addWidget(iBtn_OK);

    auto* layout = new QVBoxLayout(this);
    // Zero outer margins let the white band reach the dialog's edges; each part carries its own
    // margins instead.
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(CreateLogoBand());
    layout->addWidget(CreateDetails());
    layout->addLayout(buttons);
}

QWidget* TdlgAboutKelvora::CreateLogoBand() {
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("pan_Logo"));
    // Without auto-fill, the palette's Window colour would not be painted, and the band would show
    // the theme's background.
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);

    Img_Logo = new QLabel(band);
    Img_Logo->setObjectName(QStringLiteral("Img_Logo"));
    Img_Logo->setAccessibleName(QStringLiteral("Kelvora Veltrosa logo"));
    Img_Logo->setPixmap(AppLogo());

    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(DetailsMargin, DetailsMargin, DetailsMargin, DetailsMargin);
    layout->addWidget(Img_Logo);
    // The stretch keeps the logo at the left edge.
    layout->addStretch();
    return band;
}

QWidget* TdlgAboutKelvora::CreateDetails() {
    auto* details = new QWidget(this);
    auto* grid = new QGridLayout(details);
    grid->setContentsMargins(DetailsMargin, DetailsMargin, DetailsMargin, DetailsMargin);
    grid->setVerticalSpacing(6);
    // Only column 1 stretches, so captions keep their natural width and values take any extra
    // room.
    grid->setColumnStretch(1, 1);

    Lb_Application = ValueLabel(QStringLiteral("Lb_Application"), ApplicationName,
                                QStringLiteral("Application"), details);
    Lb_Version = ValueLabel(QStringLiteral("Lb_Version"), ApplicationVersion,
                            QStringLiteral("Version"), details);
    Lb_ReleaseDate = ValueLabel(QStringLiteral("Lb_ReleaseDate"), ReleaseDate,
                                QStringLiteral("Release date"), details);
    Lb_Description = ValueLabel(QStringLiteral("Lb_Description"), Description,
                                QStringLiteral("Description"), details);
    Lb_Description->setWordWrap(true);
    Lb_Description->setMinimumWidth(DescriptionWidth);
    Lb_Description->setContentsMargins(0, LineGap, 0, LineGap);
    // The contact lines are joined with newlines, which the plain-text label shows as separate
    // lines beside one top-aligned caption.
    Lb_Contact = ValueLabel(QStringLiteral("Lb_Contact"), ContactLines.join(QLatin1Char('\n')),
                            QStringLiteral("Contact"), details);
    Lb_Phone = ValueLabel(QStringLiteral("Lb_Phone"), Phone, QStringLiteral("Phone"), details);
    Lb_Email =
        LinkLabel(QStringLiteral("Lb_Email"), EmailAddress,
                  QStringLiteral("mailto:") + EmailAddress, QStringLiteral("E-mail"), details);
    // Only the target carries the language query; the label shows the plain address.
    Lb_Web = LinkLabel(QStringLiteral("Lb_Web"), WebAddress, WebAddress + WebLanguageQuery,
                       QStringLiteral("Web"), details);
    Lb_Copyright = ValueLabel(QStringLiteral("Lb_Copyright"), ClosingLine,
                              QStringLiteral("Copyright"), details);
    Lb_Copyright->setContentsMargins(0, LineGap, 0, 0);

    int row = 0;
    const auto addLine = [&](const QString& name, const QString& caption, QLabel* value) {
        grid->addWidget(CaptionLabel(name, caption, details), row, 0);
        // The row counter is captured by reference and advanced after each line is placed.
        grid->addWidget(value, row++, 1);
    };
    addLine(QStringLiteral("Lb_CapApplication"), QStringLiteral("Application:"), Lb_Application);
    addLine(QStringLiteral("Lb_CapVersion"), QStringLiteral("Version:"), Lb_Version);
    addLine(QStringLiteral("Lb_CapReleaseDate"), QStringLiteral("Release date:"), Lb_ReleaseDate);
    // The description spans both columns without a caption, so the row is advanced here by hand.
    grid->addWidget(Lb_Description, row++, 0, 1, 2);
    addLine(QStringLiteral("Lb_CapContact"), QStringLiteral("Contact:"), Lb_Contact);
    addLine(QStringLiteral("Lb_CapPhone"), QStringLiteral("Phone:"), Lb_Phone);
    addLine(QStringLiteral("Lb_CapEmail"), QStringLiteral("E-mail:"), Lb_Email);
    addLine(QStringLiteral("Lb_CapWeb"), QStringLiteral("Web:"), Lb_Web);
    grid->addWidget(Lb_Copyright, row++, 0, 1, 2);
    return details;
}

// Returns exec()'s result code, which is Accepted when OK closes the box.
int TdlgAboutKelvora::ExecuteCentredOn(QWidget* window) {
    CentreOn(window);
    return exec();
}

void TdlgAboutKelvora::CentreOn(QWidget* window) {
    // The size is fixed first, so the centring below uses the final size rather than a stale one.
    adjustSize();
    QRect area;
    if (window) {
        area = window->geometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // Inner areas centred on each other: the window frames, which the desktop draws
    // alike for both and reports only after the first showing, then line up too.
    setGeometry(QRect(area.center() - rect().center(), size()));
}

void TdlgAboutKelvora::hideEvent(QHideEvent* event) {
    // The box lives on between showings; none of its controls keeps the focus
    // meanwhile.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    QDialog::hideEvent(event);
}
