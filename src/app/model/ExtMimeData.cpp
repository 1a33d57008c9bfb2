#include "app/model/ExtMimeData.h"

#include "app/model/MimeDataEntry.h"
#include "app/model/VariantMimeDataEntry.h"
#include "guiutil/CodedImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <memory>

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

const ExtMimeData *ExtMimeData::fromClipboard(QObject *parent)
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
        return fromText(data->text(), parent);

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

ExtMimeData *ExtMimeData::fromText(const QString &text, QObject *parent)
{
    // Entries are made under a scratch owner, which deletes them when the text is no table.
    QObject scratch;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<MimeDataEntry *> cells;
    int columns = 0;
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList rowCells = lines.at(row).split(QLatin1Char('\t'));
        if (row == 0)
            columns = rowCells.size();
        else if (rowCells.size() != columns)
            return nullptr;
        for (const QString &cell : rowCells)
            cells.append(new VariantMimeDataEntry(cell, ModelDataProvider::Plain, &scratch));
    }
    auto root = new MimeDataEntry(lines.size(), columns, &scratch);
    for (int i = 0; i < cells.size(); ++i)
        root->setChild(i, cells.at(i));
    return new ExtMimeData(root, parent);
}
