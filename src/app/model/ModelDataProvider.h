#pragma once

#include "app/model/ModelDataType.h"

#include <QList>
#include <QStringList>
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

    // Whether a tag field stores codes or words that its cells show by their names in the
    // interface language, as the editors do: language, release country, script, release status and
    // release type. Such a cell shows, and sorts by, the names of all its items, joined by
    // valueSeparator; its raw value stays the first item's stored value.
    static bool showsNames(TagItemType type);
    // The stored values of all items of such a field, as text, joined as their names are.
    static QString storedValuesText(const AudioFile *file, TagItemType type);
    // What a changed text of such a cell stands for: each part of the text (split at the separator)
    // as a value the field's items take. For the names the cell shows (names true) the value each
    // name stands for, or the part as written when it is no name; for the stored values the part
    // itself.
    static QList<QVariant> valuesOfText(TagItemType type, const QString &text, bool names);
    // Whether a part of such a text is a name of one of the field's values, in the interface
    // language, or a value the field stores (a code or word it knows). Names, codes and words are
    // taken whatever their letter case, and with straight apostrophes for typographic ones.
    static bool isValueText(TagItemType type, const QString &text);
    // The parts of such a text (split at the separator, trimmed, blank ones left out) that are no
    // value text, in their order; the known ones are passed over as well.
    static QStringList unknownValueTexts(TagItemType type, const QString &text, const QStringList &known = {});
    // Between the values of a cell that shows several.
    static const QString valueSeparator;

    // The item-data roles of the raw value and the sort key.
    static constexpr int rawValueRole = Qt::UserRole;
    static constexpr int sortKeyRole = Qt::UserRole + 1;
};
