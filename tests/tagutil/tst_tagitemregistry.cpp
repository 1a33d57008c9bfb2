// The tag item types, their table, categories and display names, and the prototype registry through
// which every type is created.
#include "support/TestMain.h"

#include "coreutil/UiString.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownStringTagItem.h"

#include <QDomDocument>
#include <QSet>
#include <QThread>
#include <memory>
#include <typeinfo>
#include <vector>

namespace TagItemRegistryTests {

namespace {

// One row of the type table in plain ints and text, so that it can be compared with literal
// numbers. The category is -1 for the types that belong to none.
struct TypeRow
{
    int number;
    QString name;
    int dataType;
    int category;
};

// The rows of the generated table, as the program sees them.
QList<TypeRow> typeRows()
{
    // The table macro calls the macro it is given once per row, so each row turns into one
    // append(). The base class and the display name id are dropped here. The tests use a type's
    // number as its index in this list, which holds as long as the rows stay numbered from 0
    // without gaps.
    QList<TypeRow> rows;
#define QUAVERO_ROW(number, name, base, dataType, category, displayNameId)                                \
    rows.append({number, QStringLiteral(#name), dataType, category});
    QUAVERO_TAG_ITEM_TYPES(QUAVERO_ROW)
#undef QUAVERO_ROW
    return rows;
}

// Whether the item is of the base class that the table names for its type.
bool hasTableBase(const TagItem *item)
{
    // Each table row expands to a case that tries a dynamic_cast to the base class of that row;
    // the "..." takes up the columns not needed. A type outside the table matches no case and ends
    // at the return below.
    switch (item->type()) {
#define QUAVERO_BASE_CASE(number, name, base, ...)                                                         \
    case TagItemType::name:                                                                                \
        return dynamic_cast<const base *>(item) != nullptr;
        QUAVERO_TAG_ITEM_TYPES(QUAVERO_BASE_CASE)
#undef QUAVERO_BASE_CASE
    }
    return false;
}

// Has to return void, since a failing QVERIFY leaves the function with a plain return. The failure
// is recorded for the running test function, here initTestCase(), and Qt Test then runs none of
// the other tests.
void loadCatalogue(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&file));
    const QDomNodeList entries = document.documentElement().elementsByTagName(QStringLiteral("t"));
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        // An entry has one text and may have several ids, each of which is mapped to that text.
        // Ids are written in hexadecimal, so "1f" becomes the key 31. The loop ends at the null
        // element that follows the last id.
        const QString text = entry.firstChildElement(QStringLiteral("tr")).text();
        for (QDomElement id = entry.firstChildElement(QStringLiteral("id")); !id.isNull();
             id = id.nextSiblingElement(QStringLiteral("id")))
            UiString::_translations.insert(id.text().toUInt(nullptr, 16), UiString::fromText(text));
    }
}

// Also used to make values beyond the table, such as 126 or -1, to see how the lookups answer
// them.
TagItemType typeOf(int number)
{
    return static_cast<TagItemType>(number);
}

} // namespace

// Compares several views of the same types: the table expanded by macro, the items that create()
// and clone() return, the lookups by type, the category lists and the display names. Much of it
// loops over typeRows(), while literal numbers pin the rest. A type added to or removed from the
// table shifts the numbers behind it, so the counts 126 and 115, the range 109 to 119 and the
// literal rows have to be brought along.
class TestTagItemRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls this before the first test. The translations are static state shared by
        // the process, so they are loaded only if nothing has filled them yet; the display name
        // checks depend on them.
        if (UiString::_translations.isEmpty())
            loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
    }

    void tableHasEveryTypeInAlphabeticalOrder()
    {
        const QList<TypeRow> rows = typeRows();
        QCOMPARE(rows.size(), 126);
        QCOMPARE(tagItemTypeCount, 126);
        for (int i = 0; i < rows.size(); ++i) {
            // The number must equal the position, because spotRows() picks its row with
            // typeRows().at(number).
            QCOMPARE(rows.at(i).number, i);
            // The first row has no predecessor. The comparison is strict, so two names that differ
            // only in case, or not at all, fail too.
            if (i > 0)
                QVERIFY2(rows.at(i - 1).name.compare(rows.at(i).name, Qt::CaseInsensitive) < 0,
                         qPrintable(rows.at(i).name));
        }
    }

    void spotRows_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dataType");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("first") << 0 << "AcoustId" << 5 << 9 << "AcoustId";
        QTest::newRow("album before album artist") << 1 << "Album" << 5 << 0 << "album";
        QTest::newRow("album artist") << 2 << "AlbumArtist" << 5 << 0 << "album artist";
        QTest::newRow("album cover") << 16 << "Artwork" << 4 << 2 << "album cover";
        QTest::newRow("disc toc") << 32 << "DiscToc" << 6 << 12 << "binary disc TOC";
        QTest::newRow("encoder") << 35 << "Encoder" << 5 << 12 << "encoding program";
        QTest::newRow("file name") << 42 << "FileName" << 5 << 16 << "file name (tag item)";
        QTest::newRow("mix-DJ") << 60 << "MixDj" << 5 << 5 << "mix-DJ";
        QTest::newRow("rating") << 87 << "Rating" << 2 << 0 << "rating";
        // These two rows show that case is ignored in the order: "RecordingDate" comes before
        // "RecordLabel" because i sorts before l. By character code the capital L would come
        // before the small i and turn them round.
        QTest::newRow("recording date before record label") << 88 << "RecordingDate" << 1 << 11
                                                            << "recording date";
        QTest::newRow("record label") << 91 << "RecordLabel" << 5 << 1 << "record label";
        // The unknown fields of a particular format have no category, hence -1, and no display
        // name.
        QTest::newRow("unknown asf string") << 111 << "UnknownAsfString" << 5 << -1 << "";
        QTest::newRow("unknown riff string") << 119 << "UnknownRiffString" << 5 << -1 << "";
        QTest::newRow("user defined link") << 120 << "UserDefinedLink" << 5 << 7 << "user defined link";
        QTest::newRow("volume adjustment") << 122 << "VolumeAdjustment" << 6 << 10 << "volume adjustment";
        QTest::newRow("last") << 125 << "Writer" << 5 << 5 << "writer";
    }

    void spotRows()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(int, dataType);
        QFETCH(int, category);
        QFETCH(QString, displayName);
        const TypeRow row = typeRows().at(number);
        QCOMPARE(row.name, name);
        QCOMPARE(row.dataType, dataType);
        QCOMPARE(row.category, category);
        QCOMPARE(toUiString(typeOf(number)), displayName);
        // The lookup by type needs no item, so it is checked apart from the item's own dataType().
        QCOMPARE(static_cast<int>(TagItem::dataType(typeOf(number))), dataType);
    }

    // The registry holds one prototype per type, whatever the linker kept of the library.
    void everyTypeIsCreatable()
    {
        // Owns all the items made below and deletes them at the end. Its number of children
        // afterwards shows that each create() added exactly one object.
        QObject parent;
        for (const TypeRow &row : typeRows()) {
            TagItem *item = TagItem::create(typeOf(row.number), &parent);
            QVERIFY2(item, qPrintable(row.name));
            QCOMPARE(static_cast<int>(item->type()), row.number);
            QCOMPARE(item->parent(), &parent);
            QCOMPARE(static_cast<int>(item->dataType()), row.dataType);
            QVERIFY2(hasTableBase(item), qPrintable(row.name));
            // The question can be put to a type or to an item, and both must give the same answer,
            // or code that asks before creating an item would be misled.
            QCOMPARE(TagItem::hasStringRepresentation(item->type()), item->hasStringRepresentation());
            QVERIFY2(item->isEqual(item), qPrintable(row.name));
        }
        QCOMPARE(parent.children().size(), 126);
    }

    void createOutsideTheTable()
    {
        QObject parent;
        // The last type is 125, so 126 is the first number past the end. Numbers beyond either end
        // give no item instead of a default one, so a caller with an unchecked number has to test
        // for null.
        QCOMPARE(TagItem::create(typeOf(126), &parent), nullptr);
        QCOMPARE(TagItem::create(typeOf(-1), &parent), nullptr);
        // The lookups by type have no null to return; they answer with Other and with false.
        QCOMPARE(TagItem::dataType(typeOf(126)), TagItemDataType::Other);
        QVERIFY(!TagItem::hasStringRepresentation(typeOf(126)));
    }

    void createGivesDefaultItem()
    {
        QObject parent;
        TagItem *item = TagItem::create(TagItemType::Title, &parent);
        QVERIFY(dynamic_cast<TitleTagItem *>(item));
        QCOMPARE(item->toString(QString()), QString());
        QVERIFY(item->isEmpty());
        QCOMPARE(item->parent(), &parent);
        // Created items are independent of the prototype and of each other.
        QVERIFY(item->setValue(QStringLiteral("Changed")));
        // Made after the first item was changed. An empty text here means that the change reached
        // neither the prototype nor later items. Without a parent, the unique_ptr is the only
        // owner.
        std::unique_ptr<TagItem> second(TagItem::create(TagItemType::Title, nullptr));
        QCOMPARE(second->toString(QString()), QString());
        QCOMPARE(second->parent(), nullptr);
    }

    void clonesAreOfTheSameClassAndParent()
    {
        QObject parent;
        for (const TypeRow &row : typeRows()) {
            // The original has no parent, while its copy is given one. The copy's parent must
            // therefore come from the argument of clone(), and each object has one owner: the
            // unique_ptr or the parent.
            std::unique_ptr<TagItem> item(TagItem::create(typeOf(row.number), nullptr));
            TagItem *copy = item->clone(&parent);
            QCOMPARE(copy->type(), item->type());
            // The dynamic types through references: clang warns of a dereference inside typeid.
            const TagItem &copied = *copy;
            const TagItem &original = *item;
            // typeid on a reference to a polymorphic object gives its real class. This catches a
            // subclass that inherits clone() and so produces an object of its base class, which
            // the type number alone might not reveal.
            QCOMPARE(typeid(copied), typeid(original));
            QCOMPARE(copy->parent(), &parent);
            QVERIFY(copy != item.get());
            // Equality is asked from both sides, since each call runs the method of a different
            // object.
            QVERIFY2(copy->isEqual(item.get()) && item->isEqual(copy), qPrintable(row.name));
        }
    }

    // Item memory goes back to the thread that frees it and serves its next items: items freed in
    // another thread, more freed at once than a thread keeps, and items made again each keep a
    // memory and value of their own.
    void itemMemoryIsReusedSafely()
    {
        // Makes three items of every type, 378 in all, so that each item class gets several blocks
        // of memory in use at once.
        const auto makeEveryType = [] {
            std::vector<std::unique_ptr<TagItem>> items;
            for (int round = 0; round < 3; ++round)
                for (const TypeRow &row : typeRows())
                    items.emplace_back(TagItem::create(typeOf(row.number), nullptr));
            return items;
        };
        std::vector<std::unique_ptr<TagItem>> madeHere = makeEveryType();
        // The worker first frees the items made in the calling thread, then makes as many of its
        // own. The vector returned by the second call is not kept, so those items are freed at
        // once, still in the worker.
        std::unique_ptr<QThread> thread(QThread::create([&madeHere, &makeEveryType] {
            madeHere.clear();
            makeEveryType();
        }));
        thread->start();
        // The worker uses local variables by reference, so they must outlive it, and this thread
        // must not touch madeHere before the worker is done. The wait is limited to 10 seconds so
        // that a deadlock fails the test instead of hanging it.
        QVERIFY(thread->wait(10000));

        std::vector<std::unique_ptr<TitleTagItem>> titles;
        const auto append = [&titles](const QString &text) {
            titles.emplace_back(new TitleTagItem(nullptr));
            titles.back()->setText(text);
        };
        for (int i = 0; i < 300; ++i)
            append(QString::number(i));
        // Frees the 200 items at positions 50 to 249, leaving the texts 0 to 49 and 250 to 299.
        // The vector moves only its pointers to close the gap; the remaining items stay where they
        // are in memory. The next loop makes 200 new ones, which can take over the freed memory.
        titles.erase(titles.begin() + 50, titles.begin() + 250);
        for (int i = 0; i < 200; ++i)
            append(QStringLiteral("again %1").arg(i));
        // Built in the order in which the vector now holds the items: 50 + 50 survivors and 200
        // new ones, 300 in all.
        QStringList expected;
        for (int i = 0; i < 50; ++i)
            expected << QString::number(i);
        for (int i = 250; i < 300; ++i)
            expected << QString::number(i);
        for (int i = 0; i < 200; ++i)
            expected << QStringLiteral("again %1").arg(i);
        QStringList texts;
        for (const auto &title : titles)
            texts << title->text();
        // If two living items shared memory, the later setText() would show up in both, and an
        // earlier text would be missing here.
        QCOMPARE(texts, expected);
    }

    void stringRepresentation_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("hasString");
        QTest::addColumn<bool>("hasValue");
        // The three loops cover the combinations: no string form, a string form but no value in a
        // fresh item, and both. Type 16, the album cover, is the exception in the first group: it
        // has a value although it has no string form.
        for (int number : {16, 32, 33, 39, 41, 82, 122, 109, 110, 112, 115, 116, 118})
            QTest::addRow("%d", number) << number << false << (number == 16);
        for (int number : {51, 102})
            QTest::addRow("%d", number) << number << true << false;
        for (int number : {0, 19, 21, 37, 40, 55, 87, 111, 113, 114, 117, 119, 121})
            QTest::addRow("%d", number) << number << true << true;
    }

    void stringRepresentation()
    {
        QFETCH(int, number);
        QFETCH(bool, hasString);
        QFETCH(bool, hasValue);
        QCOMPARE(TagItem::hasStringRepresentation(typeOf(number)), hasString);
        // hasValue() is asked of a newly created item, so the column describes the default state
        // of a type and not what it may hold later.
        std::unique_ptr<TagItem> item(TagItem::create(typeOf(number), nullptr));
        QCOMPARE(item->hasValue(), hasValue);
    }

    void dataTypes()
    {
        QCOMPARE(TagItem::dataType(TagItemType::Artwork), TagItemDataType::Image);
        QCOMPARE(TagItem::dataType(TagItemType::UnknownAsfString), TagItemDataType::String);
        QCOMPARE(TagItem::dataType(TagItemType::UnknownApeData), TagItemDataType::Other);
        QCOMPARE(TagItem::dataType(TagItemType::IsPodcast), TagItemDataType::Boolean);
        // The hash is the plain enum number, unmixed: Writer is type 125 and Other is data type 6.
        QCOMPARE(qHash(TagItemType::Writer), 125u);
        QCOMPARE(qHash(TagItemDataType::Other), 6u);
    }

    // Every type but the format-specific unknown fields lies in exactly the category of its row, at
    // the place the category list gives it.
    void categories()
    {
        // Maps each type to the category whose list named it. Since a type is entered once only, a
        // second appearance, in the same list or another, is caught before it can overwrite the
        // first.
        QHash<int, int> listed;
        for (int category = 0; category < tagItemCategoryCount; ++category) {
            for (TagItemType type : TagItem::byCategory(static_cast<TagItemCategory>(category))) {
                QVERIFY2(!listed.contains(static_cast<int>(type)), qPrintable(QString::number(int(type))));
                listed.insert(static_cast<int>(type), category);
            }
        }
        for (const TypeRow &row : typeRows()) {
            // The 11 format-specific unknown types, 109 to 119, must be missing from every list as
            // well as having no category in their row.
            if (row.number >= 109 && row.number <= 119) {
                QVERIFY(!listed.contains(row.number));
                QCOMPARE(row.category, -1);
            } else {
                QCOMPARE(listed.value(row.number, -1), row.category);
            }
        }
        // 126 types less the 11 unknown ones. The count is needed because a type that is in no
        // list and has -1 in its row would pass the comparison above, as -1 is also the fallback
        // there.
        QCOMPARE(listed.size(), 115);
    }

    void categoryLists_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QString>("displayName");
        // The order counts, not just the members: the lists are compared element by element, and
        // this one does not follow the type numbers.
        QTest::newRow("basic") << 0 << QList<int>{104, 11, 2, 1, 108, 106, 30, 28, 94, 72, 48, 87} << "basic tags";
        QTest::newRow("album cover") << 2 << QList<int>{16} << "album cover";
        QTest::newRow("people") << 5 << QList<int>{125, 57, 83, 98, 61, 60, 10, 38, 51} << "people";
        QTest::newRow("user defined") << 17 << QList<int>{121, 33, 82} << "user defined tags";
        // Numbers past either end of the categories give an empty list and an empty name, so
        // callers can loop over the result without a check of their own.
        QTest::newRow("outside") << 18 << QList<int>{} << "";
        QTest::newRow("negative") << -1 << QList<int>{} << "";
    }

    void categoryLists()
    {
        QFETCH(int, category);
        QFETCH(QList<int>, types);
        QFETCH(QString, displayName);
        // The types are turned into ints to compare with the literal lists of the rows.
        QList<int> numbers;
        for (TagItemType type : TagItem::byCategory(static_cast<TagItemCategory>(category)))
            numbers.append(static_cast<int>(type));
        QCOMPARE(numbers, types);
        QCOMPARE(toUiString(static_cast<TagItemCategory>(category)), displayName);
    }

    void displayNames()
    {
        QCOMPARE(toUiString(TagItemType::Encoder), QStringLiteral("encoding program"));
        QCOMPARE(toUiString(TagItemType::Artwork), QStringLiteral("album cover"));
        QCOMPARE(toUiString(typeOf(126)), QString());
        QCOMPARE(toUiString(typeOf(-5)), QString());
        for (int number = 109; number <= 119; ++number)
            QCOMPARE(toUiString(typeOf(number)), QString());
        // Collects the names of the 115 types that have one. As a set keeps equal names once, its
        // final size shows that no two types share a display name, which would make them
        // impossible to tell apart by name.
        QSet<QString> names;
        for (int number = 0; number < 126; ++number) {
            if (number < 109 || number > 119) {
                QVERIFY2(!toUiString(typeOf(number)).isEmpty(), qPrintable(QString::number(number)));
                names.insert(toUiString(typeOf(number)));
            }
        }
        QCOMPARE(names.size(), 115);
    }

    void areEqual()
    {
        // a and sameAsA are different objects with the same text, so a comparison of pointers
        // alone would fail the checks that pair them.
        TitleTagItem a(QStringLiteral("A"));
        TitleTagItem sameAsA(QStringLiteral("A"));
        TitleTagItem b(QStringLiteral("B"));
        using List = QList<const TagItem *>;
        QVERIFY(TagItem::areEqual(List(), List()));
        // Null entries are allowed: null equals null, and differs from an item on whichever side
        // it stands.
        QVERIFY(TagItem::areEqual(List{nullptr}, List{nullptr}));
        QVERIFY(!TagItem::areEqual(List{nullptr}, List{&a}));
        QVERIFY(!TagItem::areEqual(List{&a}, List{nullptr}));
        QVERIFY(TagItem::areEqual(List{&a, &b}, List{&sameAsA, &b}));
        // Lists are compared position by position, so the same items in another order are not
        // equal, and neither are lists of different length.
        QVERIFY(!TagItem::areEqual(List{&a, &b}, List{&b, &a}));
        QVERIFY(!TagItem::areEqual(List{&a}, List{&a, &b}));
        // Swapping the two is harmless here because they are equal in value, unlike a and b above.
        QVERIFY(TagItem::areEqual(List{&a, &sameAsA}, List{&sameAsA, &a}));
    }
};

} // namespace TagItemRegistryTests

QUAVERO_TEST_GUILESS_MAIN(TagItemRegistryTests::TestTagItemRegistry)
#include "tst_tagitemregistry.moc"
