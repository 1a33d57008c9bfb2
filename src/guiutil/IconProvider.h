#pragma once

#include "coreutil/MessageType.h"

#include <QHash>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QStringList>

// The program's icons by name. Below each root path an icon is a folder named after it holding
// one PNG file per pixel size ("16.png", "32.png"), or a subfolder "mac" with them, which is then
// used alone. Icons are cached, also the names that were not found. GUI thread only.
class IconProvider
{
public:
    IconProvider() = delete;

    // The icon of the name; a null icon when no root has it and the style has no fallback.
    static QIcon icon(const char *name);
    // A path or data URL of the icon as an image source in rich text. The first extent asked for
    // a name decides its URL for the rest of the run.
    static QString iconUrl(const char *name, int extent);
    // 32 on screens of more than 1920 x 1080 pixels, 24 otherwise; found once.
    static const int &defaultIconExtent();
    static const QSize &defaultIconSize();
    // The extent for a screen of that size.
    static int iconExtentForScreen(const QSize &screenSize);
    // The icon name of a message type: "info", "warning", "error", "question"; empty otherwise.
    static const char *iconId(MessageType type);

    // Folders searched for icon folders, in order; the application appends ":/icons" at start-up.
    static QStringList _iconRootPaths;
    static QHash<QString, QIcon> _iconCache;
    static QHash<QString, QString> _iconUrlCache;

private:
    static QString iconFolder(const QString &name);
};
