/*
 * Asks Qt for its readable and writable image formats and keeps the answers as string lists. Each
 * list is filled at the first call, so plug-in paths must be set before that.
 */
#include "guiutil/ImageUtil.h"

#include <QImageReader>
#include <QImageWriter>

namespace {

QStringList toStrings(const QList<QByteArray> &names)
{
    QStringList list;
    for (const QByteArray &name : names)
        list.append(QString::fromLatin1(name.constData())); // up to the first zero byte
    return list;
}

} // namespace

const QStringList &ImageUtil::supportedReadFormats()
{
    static const QStringList formats = toStrings(QImageReader::supportedImageFormats());
    return formats;
}

const QStringList &ImageUtil::supportedWriteFormats()
{
    static const QStringList formats = toStrings(QImageWriter::supportedImageFormats());
    return formats;
}

const QStringList &ImageUtil::supportedCommonWriteFormats()
{
    static const QStringList formats = [] {
        QStringList list;
        for (const char *name : {"JPEG", "PNG", "TIFF", "GIF", "BMP"}) {
            const QString format = QString::fromLatin1(name);
            // Qt reports format names in lower case, such as "jpeg", so an exact comparison would
            // miss them. The result keeps the upper-case spelling and order given here.
            if (supportedWriteFormats().contains(format, Qt::CaseInsensitive))
                list.append(format);
        }
        return list;
    }();
    return formats;
}
