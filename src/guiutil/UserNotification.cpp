/*
 * Turns a notification into an HTML paragraph with the icon as an image.
 */
#include "guiutil/UserNotification.h"

#include "guiutil/IconProvider.h"

#include <QTextDocument>

QString UserNotification::toRichText() const
{
    const QString url = IconProvider::iconUrl(IconProvider::iconId(type), IconProvider::defaultIconExtent());
    const QString shown = Qt::mightBeRichText(text) ? text : text.toHtmlEscaped();
    // One arg call fills both places, so a %1 within the text stays untouched.
    return QStringLiteral("<p><img src='%1'/> %2</p>").arg(url, shown);
}
