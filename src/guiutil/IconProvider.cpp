/*
 * Finds icons by name in folders below the root paths and hands them out as QIcon objects or as
 * image sources for rich text. Both forms go through a lookup by name, first in a static cache,
 * then on disk; an image source that has no file of the wanted size is rendered from the QIcon.
 * The root paths must be filled before the first request, because failed lookups are cached too.
 * The default extent is likewise settled at its first use.
 */
#include "guiutil/IconProvider.h"

#include "coreutil/ByteArrayUtil.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

QStringList IconProvider::_iconRootPaths;
QHash<QString, QIcon> IconProvider::_iconCache;
QHash<QString, QString> IconProvider::_iconUrlCache;

namespace {

// A null name becomes an empty one, for which no folder is searched.
QString nameOf(const char *name)
{
    return QString::fromLatin1(name ? name : "");
}

} // namespace

// The first root that has the folder wins; images of the same name under later roots are not
// merged in.
QString IconProvider::iconFolder(const QString &name)
{
    if (name.isEmpty())
        return QString();
    for (const QString &root : qAsConst(_iconRootPaths)) {
        const QString folder = FileSystem::joinPath(root, name);
        if (!FileSystem::exists(folder))
            continue;
        const QString mac = folder + QStringLiteral("/mac");
        return FileSystem::exists(mac) ? mac : folder;
    }
    return QString();
}

QIcon IconProvider::icon(const char *name)
{
    const QString key = nameOf(name);
    const auto cached = _iconCache.constFind(key);
    if (cached != _iconCache.constEnd())
        return *cached;

    QIcon result;
    const QString folder = iconFolder(key);
    if (!folder.isEmpty()) {
        try {
            const QStringList entries = FileSystem::entryList_E(folder, QDir::Files | QDir::Hidden | QDir::System,
                                                                QDir::NoSort, false, false, nullptr);
            // An empty size lets QIcon take the size from the image itself. The many files become
            // one icon, from which Qt picks the best fit for each request.
            for (const QString &entry : entries)
                result.addFile(FileSystem::joinPath(folder, entry), QSize(), QIcon::Normal, QIcon::Off);
        } catch (const Exception &) {
            // The exception has logged itself; the images added so far make the icon.
        }
    }
    if (result.isNull()) {
        static const QHash<QString, QStyle::StandardPixmap> fallbacks = {
            {QStringLiteral("info"), QStyle::SP_MessageBoxInformation},
            {QStringLiteral("warning"), QStyle::SP_MessageBoxWarning},
            {QStringLiteral("error"), QStyle::SP_MessageBoxCritical},
            {QStringLiteral("question"), QStyle::SP_MessageBoxQuestion},
        };
        const auto fallback = fallbacks.constFind(key);
        if (fallback != fallbacks.constEnd())
            result = QApplication::style()->standardIcon(*fallback);
    }
    if (result.isNull())
        Logger::warning(0x9b7ef223_msg, {key});
    // A null icon is stored as well, so an unknown name is searched and logged only once.
    _iconCache.insert(key, result);
    return result;
}

QString IconProvider::iconUrl(const char *name, int extent)
{
    const QString key = nameOf(name);
    const auto cached = _iconUrlCache.constFind(key);
    if (cached != _iconUrlCache.constEnd())
        return *cached;

    QString url;
    const QString folder = iconFolder(key);
    if (!folder.isEmpty()) {
        const QString path = FileSystem::joinPath(folder, QString::number(extent) + QStringLiteral(".png"));
        if (FileSystem::exists(path))
            url = path;
    }
    // With only a 32 pixel file and an extent of 24, no "24.png" exists, so the icon is scaled
    // down and embedded as base64 PNG data. QIcon does not scale up, so a larger extent can yield
    // a smaller picture.
    if (url.isEmpty()) {
        const QPixmap pixmap = icon(name).pixmap(extent, extent, QIcon::Normal, QIcon::Off);
        if (!pixmap.isNull()) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            pixmap.save(&buffer, "PNG");
            url = QStringLiteral("data:image/png;base64,%1").arg(ByteArrayUtil::toBase64(buffer.data()));
        }
    }
    _iconUrlCache.insert(key, url);
    return url;
}

int IconProvider::iconExtentForScreen(const QSize &screenSize)
{
    // Both sides must exceed the limit: 2560 x 1440 gives 32, while 1920 x 1080 and 3440 x 1080
    // give 24.
    return screenSize.width() >= 1921 && screenSize.height() >= 1081 ? 32 : 24;
}

const int &IconProvider::defaultIconExtent()
{
    // Computed at the first call and then kept, even if the primary screen changes later or there
    // was none yet.
    static const int extent = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? iconExtentForScreen(screen->geometry().size()) : 24;
    }();
    return extent;
}

const QSize &IconProvider::defaultIconSize()
{
    static const QSize size(defaultIconExtent(), defaultIconExtent());
    return size;
}

const char *IconProvider::iconId(MessageType type)
{
    switch (type) {
    case MessageType::Info:
        return "info";
    case MessageType::Warning:
        return "warning";
    case MessageType::Error:
        return "error";
    case MessageType::Question:
        return "question";
    default:
        return "";
    }
}
