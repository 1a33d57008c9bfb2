/*
 * Offers one stored value in the mime formats it can fill. The list of formats is worked out from
 * two views of the value, raw and as displayed, and requests are answered from the same views. The
 * URL list is the exception, as it is made from the stored coded image.
 */
#include "app/model/VariantMimeDataEntry.h"

#include "app/model/ExtMimeData.h"
#include "guiutil/CodedImage.h"

#include <QImage>
#include <QUrl>

VariantMimeDataEntry::VariantMimeDataEntry(const QVariant &value, ModelDataProvider::DisplayHint displayHint,
                                           QObject *parent)
    : MimeDataEntry(0, 0, parent)
    , _value(value)
    , _displayHint(displayHint)
{
}

QVariant VariantMimeDataEntry::rawValue() const
{
    // The plain hint is used on purpose of the raw role, so the entry's display hint has no
    // influence here.
    return ModelDataProvider::data(_value, ModelDataProvider::rawValueRole, ModelDataProvider::Plain);
}

QVariant VariantMimeDataEntry::displayValue() const
{
    return ModelDataProvider::data(_value, Qt::DisplayRole, _displayHint);
}

QStringList VariantMimeDataEntry::formatsHelper(int depth) const
{
    Q_UNUSED(depth)
    QStringList result{ExtMimeData::extendedMimeType};
    if (rawValue().isValid())
        result << ExtMimeData::dataMimeType;
    const QVariant display = displayValue();
    // The cast gives a null image for a value that is no image, so it serves as the test.
    if (!qvariant_cast<QImage>(display).isNull())
        result << ExtMimeData::imageMimeType << ExtMimeData::urlListMimeType;
    // Text of blanks alone is not offered.
    if (!display.toString().trimmed().isEmpty())
        result << ExtMimeData::textMimeType;
    return result;
}

QVariant VariantMimeDataEntry::dataHelper(const QString &format, int depth) const
{
    Q_UNUSED(depth)
    if (format == ExtMimeData::dataMimeType)
        return rawValue();
    if (format == ExtMimeData::imageMimeType || format == ExtMimeData::textMimeType)
        return displayValue();
    if (format == ExtMimeData::urlListMimeType) {
        // Only a CodedImage can be turned into a URL here; other values get an invalid result.
        if (_value.userType() != qMetaTypeId<CodedImage>())
            return QVariant();
        const QUrl url = imageToUrl(_value.value<CodedImage>());
        return url.isEmpty() ? QVariant() : QVariant(QList<QVariant>{url});
    }
    return QVariant();
}
