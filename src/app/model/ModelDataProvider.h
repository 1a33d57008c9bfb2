#pragma once

#include "app/model/ModelDataType.h"

#include <QVariant>

class AudioFile;
class QString;
class TagItem;
struct AudioAttributes;

// The value of any data type of an audio file, and how a view shows it. Every answer depends on
// the item-data role: Qt::DisplayRole gives the text (or picture) a view shows, Qt::UserRole the
// raw value, Qt::UserRole + 1 a key that sorts correctly; other roles give no value, except the
// file path. No value is an invalid QVariant, shown as an empty cell. Nothing here throws: a file
// that is gone or whose audio properties cannot be read has no value. Static functions only,
// without state; the file store caches their answers.
class ModelDataProvider
{
public:
    ModelDataProvider() = delete;

    // How a raw value becomes display text.
    enum DisplayHint : qint32 {
        Plain = 0,
        Size = 1,       // bytes
        Bitrate = 2,    // bit/s
        Duration = 3,   // milliseconds
        SampleRate = 4, // Hz
        Rating = 5,     // 0 to 1
        Image = 6,
    };

    static QVariant data(const AudioFile *file, const ModelDataType &type, int role);
    static QVariant data(const TagItem *item, int role);
    static QVariant data(const QString &path, FileAttributeType attribute, int role);
    static QVariant data(const AudioAttributes &attributes, AudioAttributeType attribute, int role);
    // The formatting step that the others end in: the raw value unchanged, or turned into a
    // display text or sort key by its type and the hint.
    static QVariant data(const QVariant &value, int role, DisplayHint hint);

    static DisplayHint displayHint(const ModelDataType &type);

    // The item-data roles of the raw value and the sort key.
    static constexpr int rawValueRole = Qt::UserRole;
    static constexpr int sortKeyRole = Qt::UserRole + 1;
};
