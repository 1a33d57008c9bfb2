/*
 * Resolves a variable name to a value for one file. evaluate asks the name table first and reads
 * the raw value from the model; only when that gives nothing does dynamicValue work the name out
 * from the clock, the tags, the covers or a counter. The two name maps are built once, on first
 * use, the second from the first. The file counters and the total-files callback are shared by all
 * variables, so whoever starts a run must empty the counters before the first evaluation.
 */
#include "app/script/TsVariable.h"

#include "app/model/ModelDataProvider.h"
#include "app/script/TsVariableNameTable.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/UiString.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItemType.h"

#include <QDateTime>
#include <QRandomGenerator64>
#include <QSize>
#include <QStringList>

// Each number comes from the size of the hash, so the hash must be emptied as a whole. Taking out
// one entry of three would give the next new file the number 3 a second time.
QHash<const AudioFile *, int> TsVariable::_counterHash;

namespace {

// Null until a provider is installed; "_total_files" then yields 0.
TsVariable::TotalFilesProvider totalFilesProvider = nullptr;

// The upper bound of the loops over tag types below. A type whose value lies above it is left out
// of both the size sums and the list of tag names.
constexpr int lastAudioTagType = static_cast<int>(AudioTagType::Matroska);

QVariant rawValue(const AudioFile *file, const ModelDataType &type)
{
    return ModelDataProvider::data(file, type, ModelDataProvider::rawValueRole);
}

// Looks in the combined tag only. A file without one gives an empty list, which callers treat the
// same as a tag without covers.
QList<const ArtworkTagItem *> albumCovers(const AudioFile *file)
{
    QList<const ArtworkTagItem *> covers;
    const AudioTag *tag = file->tag(AudioTagType::All);
    if (!tag)
        return covers;
    const QList<TagItem *> items = tag->tagItems(TagItemType::Artwork);
    for (const TagItem *item : items) {
        // Items of another class filed under the artwork type are dropped, so callers can use the
        // cover methods without a further check.
        if (const auto *cover = dynamic_cast<const ArtworkTagItem *>(item))
            covers.append(cover);
    }
    return covers;
}

QDateTime fileDate(const AudioFile *file, FileAttributeType attribute)
{
    return rawValue(file, ModelDataType(attribute)).toDateTime();
}

// A missing date gives an empty text rather than an invalid value, so the variable still counts as
// known.
QVariant formattedDate(const AudioFile *file, FileAttributeType attribute, const QString &format)
{
    const QDateTime date = fileDate(file, attribute);
    return date.isValid() ? date.toString(format) : QString("");
}

QVariant rawDate(const AudioFile *file, FileAttributeType attribute)
{
    const QDateTime date = fileDate(file, attribute);
    // Milliseconds are cut to whole seconds, 1999 becoming 1. A missing date gives 0, which can't
    // be told from the epoch itself.
    return qint64(date.isValid() ? date.toMSecsSinceEpoch() / 1000 : 0);
}

qint64 fileSize(const AudioFile *file)
{
    return rawValue(file, ModelDataType(FileAttributeType::FileSize)).toLongLong();
}

QVariant year(const AudioFile *file, TagItemType type)
{
    // A value that is absent or no date gives an empty text, again a valid result.
    const QVariant value = rawValue(file, ModelDataType(type));
    if (!value.canConvert<PartialDateTime>())
        return QString("");
    return value.value<PartialDateTime>().toString(QStringLiteral("yyyy"));
}

// Sums the sizes of the file's tags that lie before (prepended) or after the audio data.
int tagSize(const AudioFile *file, bool prepended)
{
    int sum = 0;
    for (int type = 0; type <= lastAudioTagType; ++type) {
        const AudioTag *tag = file->tag(static_cast<AudioTagType>(type));
        const TagInfo *info = tag ? tag->info() : nullptr;
        // A tag that doesn't say where it lies counts towards neither of the two sums.
        if (!info || !info->contains(TagInfo::PrependedKey))
            continue;
        if (info->value(TagInfo::PrependedKey).toBool() != prepended)
            continue;
        sum += info->contains(TagInfo::SizeKey) ? info->value(TagInfo::SizeKey).toInt() : -1;
    }
    return sum;
}

QString tagNames(const AudioFile *file)
{
    QStringList names;
    // Starts at 1, while tagSize starts at 0: the type numbered 0 is never named. A file with no
    // other tag gives an empty text.
    for (int type = 1; type <= lastAudioTagType; ++type) {
        if (file->tag(static_cast<AudioTagType>(type)))
            names.append(UiString::capitalized(toUiString(static_cast<AudioTagType>(type))));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

TsVariable::TsVariable(const QString &name, QObject *parent) : TsExpression(parent), _name(name) {}

QList<TsExpression *> TsVariable::childExpressions() const
{
    // A variable is a leaf of the expression tree.
    return {};
}

QVariant TsVariable::evaluate(const AudioFile *file, EvaluationContext context) const
{
    // The table goes first, so a name known to both sources gets its dynamic value only when the
    // file has none for the data type. Both lookups work on the lower-case name.
    const ModelDataType type = modelDataTypeForName(_name);
    QVariant value;
    if (type.isValid())
        value = rawValue(file, type);
    if (!value.isValid())
        value = dynamicValue(_name.toLower(), file);
    // A separator inside a value would otherwise open a further directory level in the path: "A/B"
    // becomes "AB". Only values held as a string are changed; numbers pass as they are.
    if (context == FileSystemPathContext && value.type() == QVariant::String) {
        QString text = value.toString();
        text.remove(QLatin1Char('/'));
        text.remove(QLatin1Char('\\'));
        value = text;
    }
    return value;
}

QVariant TsVariable::dynamicValue(const QString &name, const AudioFile *file)
{
    if (name == QLatin1String("_counter")) {
        // The first file asked for gets 1, the next new one 2. Asking again for the same file,
        // even from another variable, returns the number it already has.
        auto it = _counterHash.find(file);
        if (it == _counterHash.end())
            it = _counterHash.insert(file, _counterHash.size() + 1);
        return it.value();
    }
    // The prefix also catches "_covers", so every cover name must be handled inside this block; an
    // unknown one ends as an invalid value without reaching the tests below.
    if (name.startsWith(QLatin1String("_cover"))) {
        const QList<const ArtworkTagItem *> covers = albumCovers(file);
        // Null when the list is empty; each use below checks for that.
        const ArtworkTagItem *first = covers.value(0);
        // A cover without pixels (a link to a missing file, bytes no reader knows) has no size: 0,
        // as without a cover, not the image's -1 for "unknown".
        const QSize pixels = first ? first->image().size().expandedTo(QSize(0, 0)) : QSize(0, 0);
        if (name == QLatin1String("_cover_height"))
            return pixels.height();
        if (name == QLatin1String("_cover_mimetype"))
            return first ? first->image().mimeType() : QString("");
        if (name == QLatin1String("_cover_size"))
            return first ? first->image().data().size() : 0;
        if (name == QLatin1String("_cover_type"))
            return first ? UiString::capitalized(toUiString(first->artworkType())) : QString("");
        if (name == QLatin1String("_cover_width"))
            return pixels.width();
        if (name == QLatin1String("_covers"))
            return covers.size();
        return QVariant();
    }
    if (name == QLatin1String("_date"))
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    // Hyphens instead of colons keep the text usable in a file name on Windows. The hours run from
    // 00 to 23.
    if (name == QLatin1String("_datetime"))
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    if (name == QLatin1String("_file_create_date"))
        return formattedDate(file, FileAttributeType::FileDateCreated, QStringLiteral("yyyy-MM-dd"));
    if (name == QLatin1String("_file_create_datetime"))
        return formattedDate(file, FileAttributeType::FileDateCreated, QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    if (name == QLatin1String("_file_create_datetime_raw"))
        return rawDate(file, FileAttributeType::FileDateCreated);
    if (name == QLatin1String("_file_mod_date"))
        return formattedDate(file, FileAttributeType::FileDateModified, QStringLiteral("yyyy-MM-dd"));
    if (name == QLatin1String("_file_mod_datetime"))
        return formattedDate(file, FileAttributeType::FileDateModified, QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    if (name == QLatin1String("_file_mod_datetime_raw"))
        return rawDate(file, FileAttributeType::FileDateModified);
    // The display form, ready for reading; the two variables after it start from the raw byte
    // count instead.
    if (name == QLatin1String("_file_size"))
        return ModelDataProvider::data(file, ModelDataType(FileAttributeType::FileSize), Qt::DisplayRole);
    // Whole units, rounded down: 1500000 bytes give 1464 here and 1 in the megabyte variable.
    if (name == QLatin1String("_file_size_kb"))
        return qint64(fileSize(file) / 1024);
    if (name == QLatin1String("_file_size_mb"))
        return qint64(fileSize(file) / 1048576);
    if (name == QLatin1String("_length"))
        return ModelDataProvider::data(file, ModelDataType(AudioAttributeType::PlayDuration), Qt::DisplayRole);
    // The raw duration is in milliseconds, and the rest is cut off: 259900 gives 259.
    if (name == QLatin1String("_length_seconds"))
        return rawValue(file, ModelDataType(AudioAttributeType::PlayDuration)).toInt() / 1000;
    if (name == QLatin1String("_mode")) {
        // Only mono and stereo have a word. Any other channel count, including the 0 of an unknown
        // one, gives an invalid value.
        const int channels = rawValue(file, ModelDataType(AudioAttributeType::AudioChannels)).toInt();
        if (channels == 2)
            return UiString(0x9b46e9dd_msg).toString(false);
        if (channels == 1)
            return UiString(0x449d656d_msg).toString(false);
        return QVariant();
    }
    // Keeps the low 32 bits of a 64-bit number. Each evaluation draws anew, so two uses in one
    // pattern differ.
    if (name == QLatin1String("_rand"))
        return uint(QRandomGenerator64::global()->generate());
    if (name == QLatin1String("_tag"))
        return tagNames(file);
    if (name == QLatin1String("_tag_size_appended"))
        return tagSize(file, false);
    if (name == QLatin1String("_tag_size_prepended"))
        return tagSize(file, true);
    if (name == QLatin1String("_timestamp"))
        return qint64(QDateTime::currentMSecsSinceEpoch() / 1000);
    if (name == QLatin1String("_total_files"))
        return totalFilesProvider ? totalFilesProvider() : 0;
    if (name == QLatin1String("origyear"))
        return year(file, TagItemType::OriginalReleaseDate);
    if (name == QLatin1String("year"))
        return year(file, TagItemType::ReleaseDate);
    return QVariant();
}

void TsVariable::setTotalFilesProvider(TotalFilesProvider provider)
{
    // Null is allowed and brings back the 0 of an unset provider.
    totalFilesProvider = provider;
}

const QMap<ModelDataType, QString> &TsVariable::nameForModelDataTypeMap()
{
    static const QMap<ModelDataType, QString> map = [] {
        QMap<ModelDataType, QString> names;
        // If two rows share a data type, the later name replaces the earlier one.
        for (const TsVariableNameTable::NameRow &row : TsVariableNameTable::names)
            names.insert(ModelDataType(static_cast<ModelDataTypeCategory>(row.category), row.type),
                         QString::fromLatin1(row.name));
        return names;
    }();
    return map;
}

const QMap<QString, ModelDataType> &TsVariable::modelDataTypeForNameMap()
{
    static const QMap<QString, ModelDataType> map = [] {
        QMap<QString, ModelDataType> types;
        QHash<QString, ModelDataType> byCanonicalName;
        const QMap<ModelDataType, QString> &names = nameForModelDataTypeMap();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            // Keys are stored in lower case because modelDataTypeForName lowers the name it is
            // given. The second hash keeps the exact spelling, which the alias rows refer to.
            types.insert(it.value().toLower(), it.key());
            byCanonicalName.insert(it.value(), it.key());
        }
        // Runs after the canonical names, so an alias of the same spelling wins. Aliases are
        // stored as written and are found only if the table has them in lower case.
        for (const TsVariableNameTable::AliasRow &row : TsVariableNameTable::aliases)
            types.insert(QString::fromLatin1(row.alias), byCanonicalName.value(QString::fromLatin1(row.name)));
        return types;
    }();
    return map;
}

ModelDataType TsVariable::modelDataTypeForName(const QString &name)
{
    // An unknown name gives a default-constructed type; evaluate tests for this with isValid.
    return modelDataTypeForNameMap().value(name.toLower());
}

QString TsVariable::nameForModelDataType(ModelDataType type)
{
    return nameForModelDataTypeMap().value(type);
}
