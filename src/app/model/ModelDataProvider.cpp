/*
 * Turns the values of an audio file into what a table cell shows, sorts by or hands out raw, and
 * turns typed names back into the codes a tag stores. A request enters with a file and a column
 * type, branches by category to a tag item, a path or an audio attribute, and ends in the overload
 * for a plain value, which formats it by role and display hint. The way back splits a text at the
 * value separator and looks each part up in the name tables. An invalid QVariant stands for an
 * empty cell throughout, and no function here keeps state between calls.
 */
#include "app/model/ModelDataProvider.h"

#include "app/serverapi/DbRecordEnums.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "coreutil/VariantUtil.h"
#include "guiutil/CodedImage.h"
#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

constexpr int displayRole = Qt::DisplayRole;
constexpr int thumbnailExtent = 32;

// A part that is not known is passed as -1, as the callers for a pure date or a pure time do.
QString partialDateTimeText(int year, int month, int day, int hour, int minute, int second, int millisecond,
                            const QString &format)
{
    PartialDateTime value;
    value.initialize(year, month, day, hour, minute, second, millisecond);
    return value.toString(format);
}

QString sampleRateText(int rate)
{
    const double k = rate / 1000.0;
    const double m = k / 1000.0;
    const UiString hertz(0x89bab9c4_msg);
    if (m >= 1)
        return UiString::fromText(QStringLiteral("%L1 M%2")).arg(m, 0, 2).arg(hertz).toString(true);
    if (k >= 1)
        return UiString::fromText(QStringLiteral("%L1 k%2")).arg(k, 0, 1).arg(hertz).toString(true);
    return UiString::fromText(QStringLiteral("%L1 %2")).arg(rate).arg(hertz).toString(true);
}

// One black star for a rating of 0 and one more for each further quarter.
QString ratingStars(double rating)
{
    // Infinity and NaN have to go first; converted to int for the length of the row they would
    // have no defined result.
    if (!std::isfinite(rating))
        return QString();
    // A rating of 0.3 gives trunc(1.2) + 1 = 2 stars, 1.0 gives 5. At -0.25 the sum reaches 0 and
    // the text is empty.
    const double stars = std::trunc(rating * 4) + 1;
    if (stars <= 0)
        return QString();
    // A rating far beyond 1 is a broken value; its row of stars still ends.
    return QString(int(qMin(stars, 1000.0)), QChar(0x2605));
}

// Formats a whole number by its hint. Sizes are read as 64 bits, since a file can exceed the range
// of an int; the other hints read an int. The rating and image hints do not apply to whole numbers
// and leave the cell empty.
QVariant integerDisplay(const QVariant &value, ModelDataProvider::DisplayHint hint)
{
    switch (hint) {
    case ModelDataProvider::Plain:
        return UiString::capitalized(value.toString());
    case ModelDataProvider::Size:
        return UiString::fromSize(value.toLongLong(), true).toString(true);
    case ModelDataProvider::Bitrate:
        return UiString::fromBitrate(value.toInt()).toString(true);
    case ModelDataProvider::Duration:
        return UiString::fromDuration(value.toInt(), false).toString(true);
    case ModelDataProvider::SampleRate:
        return sampleRateText(value.toInt());
    case ModelDataProvider::Rating:
    case ModelDataProvider::Image:
        break;
    }
    return QVariant();
}

QVariant imageData(const CodedImage &image, int role, ModelDataProvider::DisplayHint hint)
{
    // Sorting by the encoded bytes puts identical covers next to each other without decoding them.
    if (role == ModelDataProvider::sortKeyRole)
        return image.data();
    if (role != displayRole || (hint != ModelDataProvider::Image && hint != ModelDataProvider::Plain))
        return QVariant();
    // A cell shows a thumbnail: decoding the whole cover for it costs most of a repaint.
    const QImage decoded =
        hint == ModelDataProvider::Plain ? image.image() : image.image(QSize(thumbnailExtent, thumbnailExtent));
    if (decoded.isNull())
        return QVariant();
    return decoded;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The complete suffix: everything after the first dot of the last segment, one trailing "/" left
// out unless the path is the root.
QString completeSuffix(QString path)
{
    if (path.endsWith(QLatin1Char('/')) && !FileSystem::isRoot(path))
        path.chop(1);
    // Without a slash lastIndexOf gives -1, so the whole path is the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // The first dot counts, not the last: "a.tar.gz" gives "tar.gz". A name without a dot has no
    // suffix.
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The name of what a tag item of a field that shows names stores.
QString namedValueText(const TagItem *item)
{
    // The stored text, which for a release status or type is a word that still has to be looked
    // up.
    const QString text = item->toString(QString());
    switch (item->type()) {
    case TagItemType::ReleaseStatus:
        return releaseStatusTagName(text);
    case TagItemType::ReleaseType:
        return releaseTypeTagName(text);
    default:
        return text; // a locale item's text is the name of its value
    }
}

// Whether a typed text is the name: a name typed or pasted into a cell is taken whatever its
// letter case, and with straight apostrophes where the names write typographic ones, as a
// keyboard types them (StringUtil::withStraightApostrophes).
bool isTypedName(const QString &straightTyped, const QString &name)
{
    // Only the name is converted here; the caller must pass the typed text with straight
    // apostrophes already, which spares converting it again for each entry of a table.
    return QString::compare(straightTyped, StringUtil::withStraightApostrophes(name), Qt::CaseInsensitive) == 0;
}

// The code of the value named name, first to last; empty when no value of a code has it. A name
// written as the table writes it wins over one that differs in letter case only.
template <typename Name, typename Code>
QString codeOfLocaleName(const QString &name, int first, int last, Name nameOf, Code codeOf)
{
    const QString typed = StringUtil::withStraightApostrophes(name);
    QString caseless;
    for (int value = first; value <= last; ++value) {
        const QString valueName = nameOf(value);
        if (!isTypedName(typed, valueName))
            continue;
        const QString code = codeOf(value);
        // A value without a code cannot be stored, so the search goes on to a later value of the
        // same name.
        if (code.isEmpty())
            continue;
        if (StringUtil::withStraightApostrophes(valueName) == typed)
            return code;
        // Only the first match that differs in letter case is remembered. The loop still runs on,
        // because an exact match further down must win.
        if (caseless.isEmpty())
            caseless = code;
    }
    return caseless;
}

// The code or word that a name, or a code or word of the field itself in any letter case, stands
// for; empty when it is neither.
QString codeOfName(TagItemType type, const QString &name)
{
    // The reverse of namedValueText: what that shows, this finds again. Fields that do not show
    // names end in the default and give an empty text.
    switch (type) {
    case TagItemType::ReleaseStatus:
    case TagItemType::ReleaseType: {
        const auto words = type == TagItemType::ReleaseStatus ? releaseStatusTagWords() : releaseTypeTagWords();
        const QString typed = StringUtil::withStraightApostrophes(name);
        // Two passes, so that an exact match late in the list beats a looser one before it. In
        // each pair the first text is the name shown and the second the word stored.
        for (const QPair<QString, QString> &word : words) {
            if (word.first == name || word.second == name)
                return word.second;
        }
        for (const QPair<QString, QString> &word : words) {
            if (isTypedName(typed, word.first) || isTypedName(typed, word.second))
                return word.second;
        }
        return QString();
    }
    // For the three locale fields only names are searched. A typed code usually finds nothing
    // here; isValueText recognises it, and valueOfName passes it on as written.
    case TagItemType::Language:
        // Starting after C leaves out the two entries that are no real language, AnyLanguage and
        // C; the searches below skip their "any" entry likewise.
        return codeOfLocaleName(
            name, QLocale::C + 1, QLocale::LastLanguage,
            [](int value) { return LocaleUtil::languageName(QLocale::Language(value)); },
            [](int value) { return LocaleUtil::languageToCode(QLocale::Language(value), LocaleUtil::FirstLanguageCode); });
    case TagItemType::ReleaseCountry:
        return codeOfLocaleName(
            name, QLocale::AnyCountry + 1, QLocale::LastCountry,
            [](int value) { return LocaleUtil::countryName(QLocale::Country(value)); },
            [](int value) { return LocaleUtil::countryToCode(QLocale::Country(value), LocaleUtil::FirstCountryCode); });
    case TagItemType::Script:
        return codeOfLocaleName(
            name, QLocale::AnyScript + 1, QLocale::LastScript,
            [](int value) { return LocaleUtil::scriptName(QLocale::Script(value)); },
            [](int value) { return LocaleUtil::scriptToCode(QLocale::Script(value)); });
    default:
        return QString();
    }
}

// The value a name stands for; the name itself when it names none.
QString valueOfName(TagItemType type, const QString &name)
{
    // An unknown name comes back unchanged, so a caller that must not store arbitrary text has to
    // ask unknownValueTexts first.
    const QString code = codeOfName(type, name);
    return code.isEmpty() ? name : code;
}

} // namespace

// Joins and splits alike, so a joined text can be taken apart again. The space belongs to it: "DE;
// FR" is two values, "DE;FR" is one.
const QString ModelDataProvider::valueSeparator = QStringLiteral("; ");

// The fields whose stored codes appear as names. The switches in namedValueText, codeOfName and
// isValueText must know the same types: one added only here would find no codes, and isValueText
// would accept any text for it.
bool ModelDataProvider::showsNames(TagItemType type)
{
    switch (type) {
    case TagItemType::Language:
    case TagItemType::ReleaseCountry:
    case TagItemType::Script:
    case TagItemType::ReleaseStatus:
    case TagItemType::ReleaseType:
        return true;
    default:
        return false;
    }
}

// The values as they are stored, codes and not names, joined by the separator. Items without a
// value or with an empty text are left out, so the result has no blank parts.
QString ModelDataProvider::storedValuesText(const AudioFile *file, TagItemType type)
{
    const AudioTag *tag = file ? file->tag(AudioTagType::All) : nullptr;
    if (!tag)
        return QString();
    QStringList values;
    for (const TagItem *item : tag->tagItems(type)) {
        const QString value = item->hasValue() ? item->value().toString() : QString();
        if (!value.isEmpty())
            values.append(value);
    }
    return values.join(valueSeparator);
}

// With names set, each part is replaced by the code it stands for; without it the parts are only
// split and trimmed. Blank parts are dropped, so "a; ; b" gives two values and a blank text gives
// an empty list.
QList<QVariant> ModelDataProvider::valuesOfText(TagItemType type, const QString &text, bool names)
{
    QList<QVariant> values;
    for (const QString &part : text.split(valueSeparator)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            values.append(names ? valueOfName(type, trimmed) : trimmed);
    }
    return values;
}

// Accepts a name first, then a code. The words of a release status or type were already compared
// in codeOfName, so nothing is left to try for them; the locale fields still ask whether the text
// is a code. Fields that do not show names accept any text.
bool ModelDataProvider::isValueText(TagItemType type, const QString &text)
{
    if (!codeOfName(type, text).isEmpty())
        return true;
    switch (type) {
    case TagItemType::ReleaseStatus:
    case TagItemType::ReleaseType:
        return false;
    case TagItemType::Language:
        return LocaleUtil::codeToLanguage(text) != QLocale::AnyLanguage;
    case TagItemType::ReleaseCountry:
        return LocaleUtil::codeToCountry(text) != QLocale::AnyCountry;
    case TagItemType::Script:
        return LocaleUtil::codeToScript(text) != QLocale::AnyScript;
    default:
        return true;
    }
}

// The parts that are neither a name nor a code of the field, in their order. A part listed in
// known is let through, but only when it matches letter for letter after trimming. An empty result
// means that the whole text can be taken.
QStringList ModelDataProvider::unknownValueTexts(TagItemType type, const QString &text, const QStringList &known)
{
    QStringList unknown;
    for (const QString &part : text.split(valueSeparator)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty() && !known.contains(trimmed) && !isValueText(type, trimmed))
            unknown.append(trimmed);
    }
    return unknown;
}

// The entry point for a cell. The type's number has a meaning only within its category, so the
// category is settled first and the number is then cast to the matching enum.
QVariant ModelDataProvider::data(const AudioFile *file, const ModelDataType &type, int role)
{
    if (!file)
        return QVariant();
    try {
        switch (type.category()) {
        case ModelDataTypeCategory::TagField: {
            const AudioTag *tag = file->tag(AudioTagType::All);
            if (!tag)
                return QVariant();
            const auto itemType = TagItemType(type.type());
            // A field of names shows each of its values, as a text of several values reads.
            if ((role == displayRole || role == sortKeyRole) && showsNames(itemType)
                && tag->tagItemCount(itemType) > 1) {
                QStringList names;
                for (const TagItem *item : tag->tagItems(itemType)) {
                    const QString name = namedValueText(item);
                    if (!name.isEmpty())
                        names.append(name);
                }
                return names.join(valueSeparator);
            }
            // The first item of the type, found without a copy of the item list: a sort asks this
            // of every file, and the copy's reference count is a locked write per file.
            return data(tag->tagItem(itemType, 0), role);
        }
        case ModelDataTypeCategory::FileAttribute:
            // The stream's name is the path that the file attributes are derived from.
            return data(file->stream()->name(), static_cast<FileAttributeType>(type.type()), role);
        case ModelDataTypeCategory::AudioAttribute:
            // May throw when the attributes cannot be read; the handler below turns that into an
            // empty cell.
            return data(file->attributes_E(), static_cast<AudioAttributeType>(type.type()), role);
        case ModelDataTypeCategory::None:
            break;
        }
    } catch (const Exception &) {
        // Logged where it was raised; the cell stays empty.
    }
    return QVariant();
}

// Works out the hint from the field and passes the value on to the overload that formats it. The
// raw role gets the stored code even for a field that shows names.
QVariant ModelDataProvider::data(const TagItem *item, int role)
{
    if (!item)
        return QVariant();
    DisplayHint hint = Plain;
    if (item->type() == TagItemType::Artwork)
        hint = Image;
    else if (item->type() == TagItemType::Rating)
        hint = Rating;
    // A code or word is shown by its name, and sorts by it as the column reads.
    if ((role == displayRole || role == sortKeyRole) && showsNames(item->type()))
        return namedValueText(item);
    // Only display takes the item's text. Sorting goes on with the value itself, so that numbers
    // compare as numbers.
    if (role == displayRole && hint == Plain && item->hasStringRepresentation())
        return data(QVariant(item->toString(QString())), role, Plain);
    return data(item->hasValue() ? item->value() : QVariant(), role, hint);
}

QVariant ModelDataProvider::data(const QString &path, FileAttributeType attribute, int role)
{
    // Answered for every role, unlike the other attributes, which exist for display, raw value and
    // sorting only.
    if (attribute == FileAttributeType::FilePath)
        return native(path);
    // Rejects other roles before the switch, so that they cost no question to the disk.
    if (role != displayRole && role != rawValueRole && role != sortKeyRole)
        return QVariant();
    QVariant value;
    DisplayHint hint = Plain;
    switch (attribute) {
    case FileAttributeType::FilePath:
        // Answered above; the case keeps the switch complete.
        break;
    case FileAttributeType::FileName:
        value = FileSystem::fileName(path);
        break;
    case FileAttributeType::FileNameWithoutSuffix:
        value = FileSystem::fileCompleteBaseName(path);
        break;
    case FileAttributeType::FileSuffix:
        value = completeSuffix(path);
        break;
    case FileAttributeType::FolderPath:
        value = native(FileSystem::parentPath(path));
        break;
    case FileAttributeType::FolderName:
        value = FileSystem::parentDirName(path);
        break;
    case FileAttributeType::ParentFolderPath:
        // Two steps up: for "/music/artist/album/01.flac" this is the folder "/music/artist". The
        // parent folder name below likewise starts from the parent path instead of the path.
        value = native(FileSystem::parentPath(FileSystem::parentPath(path)));
        break;
    case FileAttributeType::ParentFolderName:
        value = FileSystem::parentDirName(FileSystem::parentPath(path));
        break;
    case FileAttributeType::FileSize:
    case FileAttributeType::FileDateCreated:
    case FileAttributeType::FileDateModified:
        // A file that is gone is an empty cell, not an error in the log: the table asks again
        // for every cell it paints, and an operation that removed the file would report it.
        if (!FileSystem::isFile(path))
            return QVariant();
        // The file can still vanish between the check above and these calls, so a failure here
        // gives an empty cell as well.
        try {
            if (attribute == FileAttributeType::FileSize) {
                value = FileSystem::size_E(path);
                // The size alone needs a hint. The dates keep the plain one, since the formatting
                // overload recognises them by their type.
                hint = Size;
            } else if (attribute == FileAttributeType::FileDateCreated) {
                value = FileSystem::dateCreated_E(path);
            } else {
                value = FileSystem::dateLastModified_E(path);
            }
        } catch (const Exception &) {
            return QVariant();
        }
        break;
    }
    return data(value, role, hint);
}

QVariant ModelDataProvider::data(const AudioAttributes &attributes, AudioAttributeType attribute, int role)
{
    // Nothing is read from attributes that are not marked valid, not even the sizes.
    if (!attributes.valid)
        return QVariant();
    // A count or rate of 0 and an empty name mean that nothing is known. As invalid values they
    // leave the cell empty in every role, where a 0 would read as a measured number.
    const auto nonZero = [](int value) { return value == 0 ? QVariant() : QVariant(value); };
    const auto nonEmpty = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    QVariant value;
    switch (attribute) {
    case AudioAttributeType::AudioChannels:
        value = nonZero(attributes.channels);
        break;
    case AudioAttributeType::AudioBitrate:
        value = nonZero(attributes.bitrate);
        break;
    case AudioAttributeType::AudioBitrateType:
        value = UiString::capitalized(toUiString(attributes.bitrateType));
        break;
    case AudioAttributeType::AudioSampleRate:
        value = nonZero(attributes.sampleRate);
        break;
    case AudioAttributeType::AudioSampleSize:
        value = nonZero(attributes.bitsPerSample);
        break;
    case AudioAttributeType::PlayDuration:
        value = nonZero(attributes.duration);
        break;
    case AudioAttributeType::AudioSize:
        value = attributes.audioSize;
        break;
    case AudioAttributeType::AudioMetaDataSize:
        // Whatever in the stream is not audio: 5,000,000 bytes with 4,900,000 of audio give
        // 100,000.
        value = attributes.streamSize - attributes.audioSize;
        break;
    case AudioAttributeType::AudioContainer:
        value = UiString::capitalized(toUiString(attributes.containerType));
        break;
    case AudioAttributeType::AudioCodec:
        value = nonEmpty(attributes.codecName);
        break;
    case AudioAttributeType::AudioCodecFullName:
        value = nonEmpty(attributes.codecFullName);
        break;
    case AudioAttributeType::AudioIsLossy:
        value = UiString::capitalized(toUiString(attributes.compressionType));
        break;
    default:
        return QVariant();
    }
    // The hint comes from the column type, so that a bitrate, a sample rate and a duration, all
    // plain integers here, are each written in their own unit.
    return data(value, role, displayHint(ModelDataType(attribute)));
}

// The last step for nearly every value. The order of the checks matters: raw and invalid values
// leave untouched, other roles get nothing, and images and partial dates are converted for sorting
// too before the remaining values are returned as they are.
QVariant ModelDataProvider::data(const QVariant &value, int role, DisplayHint hint)
{
    if (role == rawValueRole || !value.isValid())
        return value;
    if (role != displayRole && role != sortKeyRole)
        return QVariant();
    const bool display = role == displayRole;
    const int type = value.userType();
    if (type == qMetaTypeId<CodedImage>())
        return imageData(value.value<CodedImage>(), role, hint);
    // Both formats write the largest unit first, so that comparing the sort texts as strings
    // follows the order of time.
    if (type == qMetaTypeId<PartialDateTime>()) {
        const PartialDateTime date = value.value<PartialDateTime>();
        return date.toString(display ? QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")
                                     : QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz"));
    }
    // Sorting must not see the formatted text: as texts "10" would come before "9".
    if (!display)
        return value;
    switch (type) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // An invalid date has no parts worth formatting. It shows as an empty text, as do the
        // invalid date and time below.
        if (!dateTime.isValid())
            return QString();
        const QDate date = dateTime.date();
        const QTime time = dateTime.time();
        return partialDateTimeText(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                                   time.msec(), QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return QString();
        // Passes -1 for the four parts of the time, which a pure date does not have.
        return partialDateTimeText(date.year(), date.month(), date.day(), -1, -1, -1, -1,
                                   QStringLiteral("yyyy-MM-dd"));
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return QString();
        return partialDateTimeText(-1, -1, -1, time.hour(), time.minute(), time.second(), time.msec(),
                                   QStringLiteral("hh:mm:ss:zzz"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Every path of this case returns, so a fraction never reaches integerDisplay, whose
        // conversions to int would lose the part after the point. Hints other than rating and
        // plain leave the cell empty.
        if (hint == Rating)
            return ratingStars(value.toDouble());
        if (hint == Plain)
            return value.toString();
        return QVariant();
    default:
        break;
    }
    if (VariantUtil::isNumericType(value))
        return integerDisplay(value, hint);
    return value.toString();
}

// The category has to be asked first, because the enums share their numbers: 8 is the file size
// among the file attributes and the container among the audio attributes.
ModelDataProvider::DisplayHint ModelDataProvider::displayHint(const ModelDataType &type)
{
    switch (type.category()) {
    case ModelDataTypeCategory::TagField:
        if (type.type() == static_cast<int>(TagItemType::Artwork))
            return Image;
        if (type.type() == static_cast<int>(TagItemType::Rating))
            return Rating;
        return Plain;
    case ModelDataTypeCategory::FileAttribute:
        // The overload for paths sets the same hint for the size by itself; a change here has to
        // be made there too.
        return type.type() == static_cast<int>(FileAttributeType::FileSize) ? Size : Plain;
    case ModelDataTypeCategory::AudioAttribute:
        // Attributes without a unit of their own fall to the default and are shown as plain text.
        switch (static_cast<AudioAttributeType>(type.type())) {
        case AudioAttributeType::AudioBitrate:
            return Bitrate;
        case AudioAttributeType::AudioSampleRate:
            return SampleRate;
        case AudioAttributeType::PlayDuration:
            return Duration;
        case AudioAttributeType::AudioSize:
        case AudioAttributeType::AudioMetaDataSize:
            return Size;
        default:
            return Plain;
        }
    case ModelDataTypeCategory::None:
        break;
    }
    return Plain;
}
