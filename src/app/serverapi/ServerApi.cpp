/*
 * Answers lookups on the protocol's metadata keys from one table that the preprocessor builds out
 * of the shared key list. Per-key questions, such as the label of a value or whether a key is a
 * musician credit, index that constant array directly by key number. The two maps between keys and
 * tag item types are derived from it on first use, the reverse map by walking the forward one.
 * Nothing here changes after it is built, and a number outside the table gets a neutral answer
 * instead of an error.
 */
#include "app/serverapi/ServerApi.h"

#include "coreutil/Static.h"

namespace {

// Says where the label of a value comes from: nowhere, from the table row, or from the value
// itself. The names are written literally in the key list, so renaming one means changing the rows
// as well.
enum LabelKind { NoLabel, FixedLabel, SplitLabel };

// One entry of the key table. The rows are filled by position, so the order of the fields must
// match the order in which the row macro lists them.
struct KeyRow
{
    // Repeats the row's own index. The forward map reads this field while keyRow relies on the
    // position, so the two must agree.
    int key;
    TagItemType type;
    LabelKind labelKind;
    // Read for FixedLabel rows only; the rows of the other two kinds carry an empty string here.
    // It points to a string literal, so it needs no owner.
    const char *label;
    bool musicianCredit;
};

// Turns one entry of the key list into an initializer. The name is dropped because only the enum
// in the header needs it, and the trailing comma separates the rows. Row 9, for example, becomes
// {9, TagItemType::UserDefinedLink, FixedLabel, "allmusic.com", false}.
#define QUAVERO_SERVER_API_KEY_ROW(key, name, type, kind, label, credit) {key, TagItemType::type, kind, label, credit},
constexpr KeyRow keyRows[] = {QUAVERO_SERVER_API_KEYS(QUAVERO_SERVER_API_KEY_ROW)};
#undef QUAVERO_SERVER_API_KEY_ROW

// Stops the build when a row is added or removed without adjusting the count, which keyRow uses as
// its upper bound. Only the number of rows is compared, not their order: two swapped rows would
// pass here, yet keyRow would then return the wrong one for both keys.
static_assert(sizeof(keyRows) / sizeof(keyRows[0]) == serverApiKeyCount, "one row per key");

// The row of a key; rows are in key order from 0.
const KeyRow *keyRow(int key)
{
    // The enum has int as its fixed underlying type, so any number can be cast to a key, including
    // one that the table does not know. With 156 rows, 0 to 155 give a row, while -1 and 156 give
    // null, which the callers must check.
    return key >= 0 && key < serverApiKeyCount ? &keyRows[key] : nullptr;
}

} // namespace

const ServerApi &ServerApi::instance()
{
    // A local static is constructed on the first call, and the language makes that construction
    // thread-safe.
    static const ServerApi api;
    return api;
}

// Takes the key from the row's field rather than from its position. Several keys may share a type,
// as 9 and 11 both give UserDefinedLink, so this map cannot simply be inverted.
const QMap<ServerApi::MetadataKey, TagItemType> &ServerApi::keyToItemMap()
{
    return Static::constant([] {
        QMap<MetadataKey, TagItemType> map;
        for (const KeyRow &row : keyRows)
            map.insert(MetadataKey(row.key), row.type);
        return map;
    });
}

// Inverts the forward map and settles shared types in favour of the lowest key: UserDefinedLink
// gives 9 and InvolvedPeopleList gives 13. Going from a key to its type and back may therefore end
// at a different key, as 155 comes back as 9.
const QMap<TagItemType, ServerApi::MetadataKey> &ServerApi::itemToKeyMap()
{
    return Static::constant([] {
        QMap<TagItemType, MetadataKey> map;
        const QMap<MetadataKey, TagItemType> &keys = keyToItemMap();
        // QMap iterates in ascending key order, and the choice of the lowest key rests on that.
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            // Inserting into a QMap replaces an existing entry, so without this test the highest
            // key would win, for example 155 instead of 9 for UserDefinedLink.
            if (!map.contains(it.value()))
                map.insert(it.value(), it.key());
        }
        return map;
    });
}

QPair<QString, QString> ServerApi::getKeyValuePair(MetadataKey key, const QString &value)
{
    // The row decides how the value is treated; an unknown key has none, and its value comes back
    // whole with an empty label.
    const KeyRow *row = keyRow(key);
    if (!row)
        return {QString(), value};
    switch (row->labelKind) {
    case FixedLabel:
        return {QString::fromLatin1(row->label), value};
    case SplitLabel: {
        // Only the first colon separates, so later ones stay in the value: "guitar:A:B" under key
        // 66 gives ("guitar", "A:B"). A colon at the very start gives an empty label and drops the
        // colon. Spaces around it are kept, as nothing is trimmed.
        const int colon = value.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return {QString(), value};
        return {value.left(colon), value.mid(colon + 1)};
    }
    // Spelled out instead of using a default branch, so that compilers which check enum switches
    // can point out a newly added kind. It leaves the switch for the common return below.
    case NoLabel:
        break;
    }
    return {QString(), value};
}

// True for keys 66, 90, 100 and 132 in the present table. The flag is independent of the tag item
// type: key 68 also belongs to InvolvedPeopleList but is no musician credit.
bool ServerApi::isMusicianCredit(MetadataKey key)
{
    const KeyRow *row = keyRow(key);
    // The null test comes first, so an unknown key counts as no credit.
    return row && row->musicianCredit;
}
