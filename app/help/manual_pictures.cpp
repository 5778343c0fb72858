/*
 * Rewrites each src="pictures/NAME.png" in the HTML as a base64 PNG data URL read from the
 * :/help-pictures/ resource folder. The text between matches is copied unchanged. A reference
 * whose picture cannot be opened is kept as written.
 */
#include "app/help/manual_pictures.h"

#include <QFile>
#include <QRegularExpression>

QByteArray WithPicturesInside(const QByteArray& html) {
    static const QRegularExpression reference(
        QStringLiteral(R"re(src="pictures/([\w.-]+\.png)")re"));
    QString text = QString::fromUtf8(html);
    QString result;
    qsizetype done = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QFile picture(QStringLiteral(":/help-pictures/") + match.captured(1));
        if (!picture.open(QIODevice::ReadOnly)) continue;  // the reference stays as written
        // Because done advances only past replaced matches, a skipped reference is copied along
        // with the next chunk.
        result += QStringView(text).mid(done, match.capturedStart() - done);
        result += QStringLiteral("src=\"data:image/png;base64,") +
                  QString::fromLatin1(picture.readAll().toBase64()) + QLatin1Char('"');
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
    return result.toUtf8();
}
