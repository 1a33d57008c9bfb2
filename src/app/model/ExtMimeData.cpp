#include "app/model/ExtMimeData.h"

#include "app/model/MimeDataEntry.h"
#include "app/model/VariantMimeDataEntry.h"
#include "guiutil/CodedImage.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>

const QString ExtMimeData::extendedMimeType = QStringLiteral("application/x-extendeddata");
const QString ExtMimeData::dataMimeType = QStringLiteral("application/x-rawdata");
const QString ExtMimeData::tagItemMimeType = QStringLiteral("application/x-tagitemdata");
const QString ExtMimeData::imageMimeType = QStringLiteral("application/x-qt-image");
const QString ExtMimeData::textMimeType = QStringLiteral("text/plain");
const QString ExtMimeData::urlListMimeType = QStringLiteral("text/uri-list");

ExtMimeData::ExtMimeData(MimeDataEntry *rootEntry, QObject *parent)
    : QMimeData()
    , _rootEntry(rootEntry)
{
    setParent(parent);
    Q_ASSERT(rootEntry);
    _rootEntry->setParent(this);
}

QStringList ExtMimeData::formats() const
{
    return _rootEntry->formatsHelper(0);
}

QVariant ExtMimeData::retrieveData(const QString &format, QVariant::Type preferredType) const
{
    Q_UNUSED(preferredType)
    return _rootEntry->dataHelper(format, 0);
}

const ExtMimeData *ExtMimeData::fromClipboard(QObject *parent, int maxRows, int maxColumns)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data)
        return nullptr;

    if (data->hasFormat(extendedMimeType)) {
        if (const auto own = qobject_cast<const ExtMimeData *>(data))
            return own;
    }

    if (data->hasText())
        return fromText(data->text(), parent, maxRows, maxColumns);

    const QImage image = imageFromMimeData(data);
    if (!image.isNull())
        return new ExtMimeData(new VariantMimeDataEntry(image, ModelDataProvider::Plain), parent);

    return nullptr;
}

QImage ExtMimeData::imageFromMimeData(const QMimeData *data)
{
    // Qt's own conversion decodes whatever size the bytes claim; the cover decoder checks it first.
    bool offered = false;
    for (const QString &format : data->formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        offered = true;
        const QByteArray bytes = data->data(format);
        if (bytes.isEmpty())
            continue;
        const QImage image = CodedImage(bytes).image();
        if (!image.isNull())
            return image;
    }
    // Without encoded bytes the picture is one this process holds in memory already.
    return offered || !data->hasImage() ? QImage() : qvariant_cast<QImage>(data->imageData());
}

ExtMimeData *ExtMimeData::fromText(const QString &text, QObject *parent, int maxRows, int maxColumns)
{
    // The lines are walked in place: splitting the whole text first would make an object per
    // line and per cell of a text far larger than any table.
    const auto forEachLine = [&text](const auto &visit) {
        for (int start = 0;;) {
            int end = text.indexOf(QLatin1Char('\n'), start);
            const bool last = end < 0;
            if (last)
                end = text.size();
            // A final empty line, and an empty text, has no row.
            if (last && start == end)
                return true;
            if (!visit(text.midRef(start, end - start)))
                return false;
            if (last)
                return true;
            start = end + 1;
        }
    };

    int lines = 0;
    int columns = 0;
    const bool table = forEachLine([&](const QStringRef &line) {
        const int cells = line.count(QLatin1Char('\t')) + 1;
        if (lines++ == 0)
            columns = cells;
        return cells == columns;
    });
    if (!table)
        return nullptr;

    const int takenColumns = qBound(0, maxColumns, columns);
    const int takenRows = qBound(0, qMin(maxRows, maxTextCells / qMax(takenColumns, 1)), lines);
    auto *root = new MimeDataEntry(takenRows, takenColumns);
    int row = 0;
    forEachLine([&](const QStringRef &line) {
        if (row == takenRows)
            return false;
        int start = 0;
        for (int column = 0; column < takenColumns; ++column) {
            int end = line.indexOf(QLatin1Char('\t'), start);
            if (end < 0)
                end = line.size();
            root->setChild(row * takenColumns + column,
                           new VariantMimeDataEntry(line.mid(start, end - start).toString(), ModelDataProvider::Plain));
            start = end + 1;
        }
        ++row;
        return true;
    });
    return new ExtMimeData(root, parent);
}

QStringList ExtMimeData::localFilePaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // A relative path ("file:name") would name a file in whatever folder the program runs in,
        // and the file system reads a path only up to a NUL ("%00"): both would load another file.
        const QString path = url.toLocalFile();
        if (QDir::isAbsolutePath(path) && !path.contains(QChar(0)))
            paths.append(path);
    }
    return paths;
}
