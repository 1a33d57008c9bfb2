/*
 * Gives the database's enumerations their display names and translates between those names and the
 * words stored in tags. The name switches are generated from the X-macro lists in the header,
 * while two small tables pair tag words with enumeration values. Both tables go through the same
 * two templates, one listing all pairs and one looking up a single word, and these take their
 * display names from the switches.
 */
#include "app/serverapi/DbRecordEnums.h"

#include "coreutil/UiString.h"

#include <cstddef>

namespace {

// A word a release status or type tag stores and the enumeration value it stands for.
template <typename Enum>
struct DbRecordTagWord
{
    const char *word;
    Enum value;
};

// Other has no entry, so it is not offered in the status list.
const DbRecordTagWord<DbAlbumStatus> dbAlbumStatusTagWords[] = {
    {"official", DbAlbumStatus::Official},
    {"promotion", DbAlbumStatus::Promotion},
    {"bootleg", DbAlbumStatus::Bootleg},
    {"pseudo-release", DbAlbumStatus::PseudoRelease},
};

// The array order is the order of the offered list: broadcast comes before other here, although
// its number is higher.
const DbRecordTagWord<DbAlbumGroupType> dbAlbumGroupTypeTagWords[] = {
    {"album", DbAlbumGroupType::Album},
    {"single", DbAlbumGroupType::Single},
    {"ep", DbAlbumGroupType::Ep},
    {"broadcast", DbAlbumGroupType::Broadcast},
    {"other", DbAlbumGroupType::Other},
};

// Taking the array by reference lets the compiler deduce its length, so a new table row needs no
// count changed.
template <typename Enum, std::size_t count>
QList<QPair<QString, QString>> dbRecordTagWordList(const DbRecordTagWord<Enum> (&words)[count])
{
    QList<QPair<QString, QString>> list;
    for (const DbRecordTagWord<Enum> &entry : words)
        list.append({toUiString(entry.value).toString(false), QString::fromLatin1(entry.word)});
    return list;
}

template <typename Enum, std::size_t count>
QString dbRecordTagWordName(const DbRecordTagWord<Enum> (&words)[count], const QString &word)
{
    for (const DbRecordTagWord<Enum> &entry : words) {
        // The comparison is case-sensitive: "official" gives the display name, while "Official"
        // falls through and comes back unchanged.
        if (word == QLatin1String(entry.word))
            return toUiString(entry.value).toString(false);
    }
    return word;
}

} // namespace

// Turns one X-macro row into a case label; the enumerator name is part of the row but not needed
// here.
#define QUAVERO_DB_RECORD_ENUM_CASE(value, name, id) \
    case value: return UiString(id);

UiString toUiString(DbAlbumStatus value)
{
    // The rows carry plain integers, and a scoped enumeration does not convert to them implicitly,
    // hence the cast. Two rows with the same number would fail to compile as duplicate cases.
    switch (static_cast<int>(value)) {
        QUAVERO_DB_ALBUM_STATUS(QUAVERO_DB_RECORD_ENUM_CASE)
    }
    return UiString();
}

UiString toUiString(DbAlbumGroupType value)
{
    switch (static_cast<int>(value)) {
        QUAVERO_DB_ALBUM_GROUP_TYPE(QUAVERO_DB_RECORD_ENUM_CASE)
    }
    return UiString();
}

UiString toUiString(DbAlbumGroupContentType value)
{
    switch (static_cast<int>(value)) {
        QUAVERO_DB_ALBUM_GROUP_CONTENT_TYPE(QUAVERO_DB_RECORD_ENUM_CASE)
    }
    return UiString();
}

UiString toUiString(DbMediumFormat value)
{
    switch (static_cast<int>(value)) {
        QUAVERO_DB_MEDIUM_FORMAT(QUAVERO_DB_RECORD_ENUM_CASE)
    }
    return UiString();
}

#undef QUAVERO_DB_RECORD_ENUM_CASE

QList<QPair<QString, QString>> releaseStatusTagWords()
{
    return dbRecordTagWordList(dbAlbumStatusTagWords);
}

QString releaseStatusTagName(const QString &word)
{
    return dbRecordTagWordName(dbAlbumStatusTagWords, word);
}

QList<QPair<QString, QString>> releaseTypeTagWords()
{
    return dbRecordTagWordList(dbAlbumGroupTypeTagWords);
}

QString releaseTypeTagName(const QString &word)
{
    return dbRecordTagWordName(dbAlbumGroupTypeTagWords, word);
}
