/*
 * Turns each kind of picture, or its index, into a resource name and renders it at its list's
 * fixed size. An unknown index or a missing file gives a null pixmap or an empty icon.
 */
#include "app/picture_lists.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

// Every picture is an SVG in the resource system under ":/pictures/", drawn at the
// size of its list. The views ask for the same pictures on every row refresh, so
// each rendering is kept in the pixmap cache.

namespace {

QString PicturePath(const QString& name) { return QStringLiteral(":/pictures/%1.svg").arg(name); }

// The name of a numbered picture, such as "devtype_07"; empty for a negative index.
QString NumberedName(const char* prefix, int index, int digits) {
    if (index < 0) return {};
    // For example, NumberedName("devtype_", 7, 2) gives "devtype_07". The width is a minimum, so
    // an index of 123 gives "devtype_123".
    return QLatin1String(prefix) + QStringLiteral("%1").arg(index, digits, 10, QLatin1Char('0'));
}

bool PictureExists(const QString& name) {
    // An empty name, from a negative index or an unmatched enum value, is rejected without looking
    // at the resources.
    return !name.isEmpty() && QFile::exists(PicturePath(name));
}

QPixmap Render(const QString& name, QSize size, qreal ratio) {
    // The key holds the size and the ratio, so each rendering size is cached on its own.
    const QString key = QStringLiteral("veltrosa/%1/%2x%3@%4")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;

    QSvgRenderer renderer(PicturePath(name));
    // An SVG that does not load gives a null pixmap and nothing is cached, so it is tried again on
    // the next call.
    if (!renderer.isValid()) return {};
    // The pixmap is sized in device pixels: 16x16 at ratio 2.0 gives 32x32, which
    // setDevicePixelRatio then lays out as 16x16.
    pixmap = QPixmap(size * ratio);
    // Filled first, since a new QPixmap's contents are undefined.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // Painting is ended before the pixmap is cached and returned.
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// A picture at the screen's pixel density, for labels and table cells.
QPixmap Picture(const QString& name, QSize size) {
    if (!PictureExists(name)) return {};
    // Without a GUI application the picture is drawn at ratio 1.0.
    return Render(name, size, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

// An icon that carries the picture for normal and for dense screens.
QIcon Icon(const QString& name, QSize size) {
    if (!PictureExists(name)) return {};
    QIcon icon;
    // Both the 1x and the 2x renderings go into the icon, so Qt can pick one for the screen.
    icon.addPixmap(Render(name, size, 1.0));
    icon.addPixmap(Render(name, size, 2.0));
    return icon;
}

QString MenuPictureName(MenuPicture picture) {
    switch (picture) {
        case MenuPicture::Connect: return QStringLiteral("menu_connect");
        case MenuPicture::Disconnect: return QStringLiteral("menu_disconnect");
        case MenuPicture::LoadXml: return QStringLiteral("menu_open");
        case MenuPicture::SaveXml: return QStringLiteral("menu_save");
        case MenuPicture::SaveLog: return QStringLiteral("menu_log");
        case MenuPicture::UpdateFirmware: return QStringLiteral("menu_update_firmware");
        case MenuPicture::Help: return QStringLiteral("menu_help");
        case MenuPicture::About: return QStringLiteral("menu_about");
    }
    // Reached only for a value outside the listed enumerators, which then has no picture.
    return {};
}

QString ContextPictureName(ContextPicture picture) {
    switch (picture) {
        case ContextPicture::Copy: return QStringLiteral("context_copy");
        case ContextPicture::Paste: return QStringLiteral("context_paste");
        case ContextPicture::Clear: return QStringLiteral("context_clear");
    }
    return {};
}

QString CommandPictureName(int index) {
    switch (index) {
        case ConnectCommandPicture: return QStringLiteral("command_connect");
        case DisconnectCommandPicture: return QStringLiteral("command_disconnect");
        // Any other index has no name, so CommandIcon gives an empty icon.
        default: return {};
    }
}

}  // namespace

// Device types use two-digit numbers; signal bars use one digit.
QIcon DeviceTypeIcon(int ico) { return Icon(NumberedName("devtype_", ico, 2), DeviceTypeIconSize); }

QIcon SignalIcon(int bars) { return Icon(NumberedName("signal_", bars, 1), SignalIconSize); }

QPixmap ManufacturerLogo(int index) {
    return Picture(NumberedName("manufacturer_", index, 1), ManufacturerLogoSize);
}

QIcon CommandIcon(int index) { return Icon(CommandPictureName(index), CommandIconSize); }

QIcon MenuIcon(MenuPicture picture) { return Icon(MenuPictureName(picture), MenuIconSize); }

QPixmap TxSendButton(int index) {
    return Picture(NumberedName("send_", index, 1), TxSendButtonSize);
}

QIcon ContextIcon(ContextPicture picture) {
    return Icon(ContextPictureName(picture), ContextIconSize);
}

QPixmap ProductPicture(int index) {
    return Picture(NumberedName("product_", index, 2), ProductPictureSize);
}

QPixmap AppLogo() { return Picture(QStringLiteral("logo_app"), AppLogoSize); }

QPixmap ProtocolLogo() { return Picture(QStringLiteral("logo_protocol"), ProtocolLogoSize); }
