#pragma once

#include <QStringList>

// Which image formats the installed Qt image plug-ins read and write. Each list is built once.
class ImageUtil
{
public:
    ImageUtil() = delete;

    static const QStringList &supportedReadFormats();
    static const QStringList &supportedWriteFormats();
    // Of "JPEG", "PNG", "TIFF", "GIF" and "BMP", in this order, those that can be written.
    static const QStringList &supportedCommonWriteFormats();
};
