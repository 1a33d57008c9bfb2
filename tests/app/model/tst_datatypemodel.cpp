// The chooser tree of data types and tag-script snippets: what each flag and data-type list builds,
// the roles of entries and groups, the variants after a data type, the clean-up of empty and lone
// groups, and the lookups by data type and tag-script text.
#include "support/TestMain.h"

#include "support/Screenshot.h"
#include "support/TestCatalogue.h"

#include "app/model/DataTypeModel.h"
#include "app/model/ModelDataType.h"
#include "app/script/DefaultNames.h"
#include "app/script/TsFunction.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItemCategory.h"
#include "tagutil/TagItemType.h"

#include <QAbstractItemModelTester>
#include <QTreeView>

// Makes the flag set usable as a test-table column: construction_data() adds a column of this type
// and construction() fetches it back from Qt's type-erased storage.
Q_DECLARE_METATYPE(DataTypeModelFlags)

namespace DataTypeModelTests {

namespace {

using Types = QList<ModelDataType>;

// The list covers the whole tag field category, including fields without a text form, so
// tagFieldsAlone() can see which of them the model drops.
QList<ModelDataType> tagFields()
{
    return ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField});
}

// Reads the direct children only, in row order, so a comparison with a fixed list checks both the
// order and the number of rows at one level.
QStringList rowLabels(const QStandardItem *parent)
{
    QStringList labels;
    for (int row = 0; row < parent->rowCount(); ++row)
        labels.append(parent->child(row)->text());
    return labels;
}

// Counts the pickable entries of a whole subtree by recursion. An item is an entry when its
// tag-script role holds a valid variant, and a valid but empty string still counts. Groups have no
// such value and add just their descendants: for "[empty]" next to "Tags" > "Basic tags" > "Title"
// the result is 1 + 0 + 0 + 1 = 2.
int entryCount(const QStandardItem *parent)
{
    int count = 0;
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem *child = parent->child(row);
        count += (child->data(DataTypeModel::tagScriptRole).isValid() ? 1 : 0) + entryCount(child);
    }
    return count;
}

// The tag-script texts of the rows that follow the item under its parent, up to count of them.
QStringList followingTexts(const QStandardItem *item, int count)
{
    QStringList texts;
    // The item must be non-null and sit inside a group: QStandardItem::parent() returns null for
    // top-level items. The loop stops at the end of the group, so the result can be shorter than
    // count.
    const QStandardItem *parent = item->parent();
    for (int row = item->row() + 1; row < parent->rowCount() && texts.size() < count; ++row)
        texts.append(parent->child(row)->data(DataTypeModel::tagScriptRole).toString());
    return texts;
}

// Searches from the invisible root, so the entry is found at whatever depth its group has. The
// result is null when the model has no entry for the data type; callers that expect one use the
// pointer without a further check.
QStandardItem *entryFor(DataTypeModel &model, const ModelDataType &dataType)
{
    return DataTypeModel::itemForDataType(model.invisibleRootItem(), dataType);
}

} // namespace

class TestDataTypeModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test function. The label comparisons and icon
    // checks further down depend on this set-up.
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        ModelDataType::registerMetaType();
        // The root path list is a static shared by the whole process, so the path is added just
        // when it is not there yet.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    // The disc folder that the pattern editor offers is the one of a new library's default
    // patterns in each interface language, so the editor finds it there.
    void discFolderOfTheDefaultPatterns_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::newRow("English") << "en" << "$ifgreater(%discCount%,1,Disc %discNumber%,)";
        QTest::newRow("German") << "de" << "$ifgreater(%discCount%,1,CD %discNumber%,)";
    }

    // Builds the model and asks DefaultNames for the same part while the row's language is active,
    // then expects both to give the same script. A translation changed on one side alone makes one
    // of the two comparisons fail.
    void discFolderOfTheDefaultPatterns()
    {
        QFETCH(QString, language);
        QFETCH(QString, script);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // The language has to be switched before the model is built and localizedPart() is called,
        // since both results are expected in that language.
        UiString::createTranslations_E(QLocale(language), english);
        DataTypeModel model({ModelDataType(TagItemType::DiscNumber)}, DataTypeModelFlag::TagScriptVariants);
        // The variants of the disc number come in a fixed order: index 0 is the two-digit form and
        // index 1 the disc folder.
        const QStringList texts = followingTexts(entryFor(model, TagItemType::DiscNumber), 3);
        const QString defaultPart = DefaultNames::localizedPart(QStringLiteral("$ifgreater(%discCount%,1,Disc %discNumber%,)"));
        // English is restored before the comparisons, because a failing QCOMPARE returns from the
        // function at once and would leave the other language active for the tests that follow.
        UiString::createTranslations_E(english, english);
        // value(1) gives an empty string when the list is too short, so a lost variant shows up as
        // a failed comparison and not as an out-of-range access.
        QCOMPARE(texts.value(1), script);
        QCOMPARE(defaultPart, script);
    }

    // Walks the full tree, with all data types and three of the optional parts, by position: root
    // groups first, then the variants next to their data type, then the two groups that are not
    // built from data types.
    void contentAssistTree()
    {
        const DataTypeModelFlags flags = DataTypeModelFlag::TagScriptVariants
                                         | DataTypeModelFlag::DynamicAttributeItems | DataTypeModelFlag::FunctionItems;
        // Pins the numeric value of the combination, 8 + 16 + 32 = 56, so renumbering these flags
        // is noticed here.
        QCOMPARE(int(flags), 0x38);
        DataTypeModel model(ModelDataType::allDataTypes(), flags);
        // The tester checks the model's structural rules, such as consistent parents and indexes,
        // and reports a breach as a failure of the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStandardItem *root = model.invisibleRootItem();
        QCOMPARE(rowLabels(root), (QStringList{"Tags", "File attributes", "Audio attributes", "Dynamic attributes",
                                               "Functions"}));
        const QStandardItem *tags = root->child(0);
        QCOMPARE(tags->child(0)->text(), QStringLiteral("Basic tags"));
        QCOMPARE(tags->child(0)->child(0)->text(), QStringLiteral("Title"));

        // Variants after their data type.
        QStandardItem *trackNumber = entryFor(model, TagItemType::TrackNumber);
        // Guards the pointer before the lines below dereference it.
        QVERIFY(trackNumber);
        QCOMPARE(followingTexts(trackNumber, 1), QStringList{"$num(%trackNumber%,2)"});
        QCOMPARE(trackNumber->parent()->child(trackNumber->row() + 1)->text(),
                 QStringLiteral("Track number (2 digits)"));
        QStandardItem *discNumber = entryFor(model, TagItemType::DiscNumber);
        // The third text belongs to the next data type, the disc count. Asking for one row more
        // than there are variants proves that exactly two follow the disc number.
        QCOMPARE(followingTexts(discNumber, 3),
                 (QStringList{"$num(%discNumber%,2)", "$ifgreater(%discCount%,1,Disc %discNumber%,)",
                              "%discCount%"}));
        QCOMPARE(discNumber->parent()->child(discNumber->row() + 2)->text(),
                 QStringLiteral("\"Disc \" + disc number"));
        QStandardItem *albumArtist = entryFor(model, TagItemType::AlbumArtist);
        QCOMPARE(followingTexts(albumArtist, 1), QStringList{"$if(%albumArtist%,%artist%)"});
        QCOMPARE(albumArtist->parent()->child(albumArtist->row() + 1)->text(),
                 QStringLiteral("Album artist or artist"));
        QStandardItem *releaseDate = entryFor(model, TagItemType::ReleaseDate);
        // Three variants, then the compilation flag as the next data type. The decade forms append
        // a literal 0 to digits cut from the year: for 1987 the first three digits plus 0 give
        // 1980.
        QCOMPARE(followingTexts(releaseDate, 4),
                 (QStringList{"$date(%releaseDate%,yyyy)", "$mid($date(%releaseDate%,yyyy),3)0",
                              "$left($date(%releaseDate%,yyyy),3)0", "%partOfCompilation%"}));
        QCOMPARE(releaseDate->parent()->child(releaseDate->row() + 2)->text(),
                 QStringLiteral("Release date (decade, 2 digits)"));
        QStandardItem *duration = entryFor(model, AudioAttributeType::PlayDuration);
        QCOMPARE(followingTexts(duration, 2), (QStringList{"$/(%playDuration%,1000)", "$fmtduration(%playDuration%)"}));
        QStandardItem *fileSize = entryFor(model, FileAttributeType::FileSize);
        QCOMPARE(followingTexts(fileSize, 1), QStringList{"$fmtsize(%fileSize%)"});
        // The title has no variants: the next entry is the artist.
        QCOMPARE(followingTexts(entryFor(model, TagItemType::Title), 1), QStringList{"%artist%"});

        // No album cover without TagItemsWithoutText.
        QVERIFY(!entryFor(model, TagItemType::Artwork));
        // Same data types and one flag more, so the artwork entry can come from that flag alone.
        DataTypeModel withCovers(ModelDataType::allDataTypes(), flags | DataTypeModelFlag::TagItemsWithoutText);
        QVERIFY(entryFor(withCovers, TagItemType::Artwork));

        // The dynamic attributes: two counters with 1 to 3 digits, twelve plain entries.
        const QStandardItem *dynamic = root->child(3);
        // Two counters with three rows each plus twelve plain entries make 18. Rows 0 to 2 belong
        // to the first counter and rows 3 to 5 to the second, so row 2 is the first one's
        // three-digit form and row 4 the second one's two-digit form.
        QCOMPARE(dynamic->rowCount(), 18);
        QCOMPARE(dynamic->child(0)->text(), QStringLiteral("Selected file count"));
        QCOMPARE(dynamic->child(2)->data(DataTypeModel::tagScriptRole).toString(),
                 QStringLiteral("$num(%_total_files%,3)"));
        QCOMPARE(dynamic->child(2)->text(), QStringLiteral("Selected file count (3 digits)"));
        QCOMPARE(dynamic->child(4)->data(DataTypeModel::tagScriptRole).toString(),
                 QStringLiteral("$num(%_counter%,2)"));
        QCOMPARE(dynamic->child(13)->data(DataTypeModel::tagScriptRole).toString(),
                 QStringLiteral("$date(yyyy-MM-dd hh-mm-ss)"));
        QCOMPARE(dynamic->child(17)->text(), QStringLiteral("Channel mode"));

        const QStandardItem *functions = root->child(4);
        // The rows run from 0 to 66. The first, one from the middle and the last are compared, so
        // an inserted, lost or moved function shifts at least one of the checked positions or the
        // count.
        QCOMPARE(functions->rowCount(), 67);
        QCOMPARE(functions->child(0)->text(), QStringLiteral("+"));
        QCOMPARE(functions->child(32)->data(DataTypeModel::tagScriptRole).toString(),
                 QStringLiteral("$ifgreater(num1,num2,truepart,falsepart)"));
        QCOMPARE(functions->child(66)->data(DataTypeModel::tagScriptRole).toString(),
                 QStringLiteral("$validate(text,replace)"));

        QTreeView view;
        view.setModel(&model);
        view.setHeaderHidden(true);
        // Tall enough for every row of every expanded group.
        view.resize(520, 24 * (entryCount(root) + 30));
        // Expanding comes after setModel(), because the expanded state belongs to the rows of the
        // model in the view. The 30 extra rows in the height make up for the group rows, which
        // entryCount() leaves out.
        view.expandAll();
        view.show();
        // The picture is taken once the window system has shown the window; before that the view
        // may not have been painted.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        TestSupport::saveScreenshot(&view, QStringLiteral("datatypemodel-content-assist"));
    }

    // Each row gives the input, the labels expected at the root and the number of entries in the
    // whole tree. Together they describe which groups survive the clean-up.
    void construction_data()
    {
        QTest::addColumn<Types>("dataTypes");
        QTest::addColumn<DataTypeModelFlags>("flags");
        QTest::addColumn<QStringList>("rootLabels");
        QTest::addColumn<int>("entries");
        const DataTypeModelFlags none;
        const Types title{TagItemType::Title};
        const Types fileAttributes = ModelDataType::byTypeCategories({ModelDataTypeCategory::FileAttribute});
        QTest::newRow("nothing") << Types{} << none << QStringList{} << 0;
        // Title sits under "Tags" > "Basic tags". As the only root group "Tags" is removed and its
        // category moves up, but the category itself stays even with a single entry.
        QTest::newRow("title alone: its category stays") << title << none << QStringList{"Basic tags"} << 1;
        // Here "[empty]" is a second root row, so "Tags" is not alone and keeps its place. The
        // entries are "[empty]" and "Title".
        QTest::newRow("title and empty entry") << title << DataTypeModelFlags(DataTypeModelFlag::EmptyItem)
                                               << QStringList{"[empty]", "Tags"} << 2;
        QTest::newRow("file attributes alone stay grouped") << fileAttributes << none
                                                            << QStringList{"File attributes"} << 11;
        // One more than the 11 plain file attributes: the formatted file size is the single
        // variant in this group.
        QTest::newRow("file attributes with variants")
            << fileAttributes << DataTypeModelFlags(DataTypeModelFlag::TagScriptVariants)
            << QStringList{"File attributes"} << 12;
        QTest::newRow("separators alone") << Types{} << DataTypeModelFlags(DataTypeModelFlag::SeparatorItems)
                                          << QStringList{"Separators"} << 10;
        QTest::newRow("dynamic attributes alone")
            << Types{} << DataTypeModelFlags(DataTypeModelFlag::DynamicAttributeItems)
            << QStringList{"Dynamic attributes"} << 18;
        QTest::newRow("functions alone") << Types{} << DataTypeModelFlags(DataTypeModelFlag::FunctionItems)
                                         << QStringList{"Functions"} << 67;
        // The audio type is passed first, yet the file group is expected first: the order of the
        // groups does not follow the order of the list.
        QTest::newRow("audio and file attributes")
            << Types{AudioAttributeType::AudioCodec, FileAttributeType::FileName} << none
            << QStringList{"File attributes", "Audio attributes"} << 2;
        // A field without an identifier gets no entry even when items without text are asked for,
        // since there is no script to insert. Its groups stay empty and disappear.
        QTest::newRow("a data type without variable name") << Types{TagItemType::DiscToc}
                                                           << DataTypeModelFlags(DataTypeModelFlag::TagItemsWithoutText)
                                                           << QStringList{} << 0;
        // A default-constructed data type adds nothing by itself; the single entry comes from the
        // flag.
        QTest::newRow("no data type and empty entry") << Types{ModelDataType()}
                                                      << DataTypeModelFlags(DataTypeModelFlag::EmptyItem)
                                                      << QStringList{"[empty]"} << 1;
    }

    void construction()
    {
        QFETCH(Types, dataTypes);
        QFETCH(DataTypeModelFlags, flags);
        QFETCH(QStringList, rootLabels);
        QFETCH(int, entries);
        DataTypeModel model(dataTypes, flags);
        QCOMPARE(rowLabels(model.invisibleRootItem()), rootLabels);
        // The root labels alone would not notice an entry lost deeper in the tree, so the entries
        // of all levels are counted as well.
        QCOMPARE(entryCount(model.invisibleRootItem()), entries);
    }

    // Tag fields alone lose the lone "tags" group: the categories that hold a field with a text
    // form take its place, in category order.
    void tagFieldsAlone()
    {
        DataTypeModel model(tagFields(), {});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList labels = rowLabels(model.invisibleRootItem());
        QCOMPARE(labels.first(), QStringLiteral("Basic tags"));
        QVERIFY(!labels.contains(QStringLiteral("Tags")));
        QVERIFY(!labels.contains(QStringLiteral("Album cover"))); // covers have no text form
        // One category is missing, the one for covers, because a group that ends up without
        // entries is removed. The second model below includes fields without text and reaches the
        // full number.
        QCOMPARE(labels.size(), tagItemCategoryCount - 1);
        DataTypeModel withCovers(tagFields(), DataTypeModelFlag::TagItemsWithoutText);
        QCOMPARE(withCovers.rowCount(), tagItemCategoryCount);
    }

    // Checks what a view or editor reads from an item: the flags decide whether it can be picked,
    // the script role what is inserted, and the data type role which field it stands for.
    void entryAndGroupRoles()
    {
        DataTypeModel model(Types{TagItemType::Title, TagItemType::TrackNumber},
                            DataTypeModelFlag::EmptyItem | DataTypeModelFlag::SeparatorItems
                                | DataTypeModelFlag::TagScriptVariants);
        QStandardItem *root = model.invisibleRootItem();
        QCOMPARE(rowLabels(root), (QStringList{"[empty]", "Separators", "Tags"}));

        const QStandardItem *empty = root->child(0);
        // 33 is Qt::ItemIsSelectable (1) plus Qt::ItemIsEnabled (32). Groups further down have 32
        // alone: they can be opened but not picked.
        QCOMPARE(int(empty->flags()), 33);
        // The script must be valid and empty at the same time. Validity marks the row as an entry,
        // while an invalid value would make it look like a group.
        QVERIFY(empty->data(DataTypeModel::tagScriptRole).isValid());
        QVERIFY(empty->data(DataTypeModel::tagScriptRole).toString().isEmpty());
        QVERIFY(!empty->data(DataTypeModel::dataTypeRole).isValid());
        QVERIFY(!empty->data(Qt::ToolTipRole).isValid());
        QVERIFY(!empty->data(Qt::DecorationRole).isValid());

        const QStandardItem *separators = root->child(1);
        QCOMPARE(int(separators->flags()), 32);
        QCOMPARE(rowLabels(separators), (QStringList{"-", "[Space]", "_", ".", ",", ";", "(", "[", ")", "]"}));
        // The label and the inserted text differ: the row shows a bare hyphen but inserts one with
        // a space on each side.
        QCOMPARE(separators->child(0)->data(DataTypeModel::tagScriptRole).toString(), DataTypeModel::hyphenSeparator);
        QCOMPARE(DataTypeModel::hyphenSeparator, QStringLiteral(" - "));
        QCOMPARE(separators->child(1)->data(DataTypeModel::tagScriptRole).toString(), QStringLiteral(" "));
        // Commas and brackets are inserted in single quotes, as they would otherwise read as
        // script syntax, such as the comma between function arguments. A space needs no quotes.
        QCOMPARE(separators->child(4)->data(DataTypeModel::tagScriptRole).toString(), QStringLiteral("','"));
        QCOMPARE(separators->child(9)->data(DataTypeModel::tagScriptRole).toString(), QStringLiteral("']'"));
        QVERIFY(!separators->child(0)->data(Qt::DecorationRole).isValid());

        const QStandardItem *tags = root->child(2);
        QCOMPARE(int(tags->flags()), 32);
        QVERIFY(!tags->icon().isNull());
        QVERIFY(!tags->data(DataTypeModel::dataTypeRole).isValid());
        QVERIFY(!tags->data(DataTypeModel::tagScriptRole).isValid());

        QStandardItem *title = entryFor(model, TagItemType::Title);
        QCOMPARE(int(title->flags()), 33);
        QCOMPARE(title->text(), QStringLiteral("Title"));
        QCOMPARE(title->data(Qt::ToolTipRole).toString(), QStringLiteral("%title%"));
        QCOMPARE(title->data(DataTypeModel::dataTypeRole).value<ModelDataType>(), ModelDataType(TagItemType::Title));
        QVERIFY(!title->icon().isNull());
        // Title has no variants, so the track number is one row below it and its two-digit form
        // two rows below.
        const QStandardItem *variant = title->parent()->child(title->row() + 2);
        QCOMPARE(variant->data(DataTypeModel::tagScriptRole).toString(), QStringLiteral("$num(%trackNumber%,2)"));
        // A variant carries no field of its own, so a search for the track number finds the plain
        // entry and not this row.
        QCOMPARE(variant->data(DataTypeModel::dataTypeRole).value<ModelDataType>().category(),
                 ModelDataTypeCategory::None);
    }

    void lookups()
    {
        DataTypeModel model(Types{TagItemType::Title, TagItemType::TrackNumber},
                            DataTypeModelFlag::EmptyItem | DataTypeModelFlag::TagScriptVariants);
        const QModelIndex title = model.indexForDataType(TagItemType::Title);
        QVERIFY(title.isValid());
        QCOMPARE(title.data().toString(), QStringLiteral("Title"));
        // itemFromIndex() gives an item whose parent() is null at the top level, so a non-null
        // parent proves that the lookup searched below the root.
        QVERIFY(model.itemFromIndex(title)->parent()); // under its category, not at the root
        QVERIFY(!model.indexForDataType(TagItemType::Artist).isValid());
        QVERIFY(!model.indexForDataType(ModelDataType()).isValid());
        // Variants carry a data type of category None, yet a search with that category must not
        // return one, whatever number comes with it.
        QVERIFY(!model.indexForDataType(ModelDataType(ModelDataTypeCategory::None, 104)).isValid());
        const QModelIndex variant = model.indexForTagScript(QStringLiteral("$num(%trackNumber%,2)"));
        QVERIFY(variant.isValid());
        QCOMPARE(variant.data().toString(), QStringLiteral("Track number (2 digits)"));
        // The variant is the row right after its data type, the same placing that
        // contentAssistTree() checks through the items.
        QCOMPARE(model.indexForDataType(TagItemType::TrackNumber).row() + 1, variant.row());
        // An empty text finds nothing, although the "[empty]" entry of this model has an empty
        // script.
        QVERIFY(!model.indexForTagScript(QString()).isValid());
        QVERIFY(!model.indexForTagScript(QStringLiteral("%artist%")).isValid());
        // A null starting item is allowed and gives a null result.
        QVERIFY(!DataTypeModel::itemForTagScript(nullptr, QStringLiteral("%title%")));

        QCOMPARE(DataTypeModel::tagScriptIdentifier(TagItemType::AlbumArtist), QStringLiteral("%albumArtist%"));
        QCOMPARE(DataTypeModel::tagScriptIdentifier(FileAttributeType::FileName), QStringLiteral("%fileName%"));
        // Types without a variable name give an empty identifier, not a pair of percent signs.
        QVERIFY(DataTypeModel::tagScriptIdentifier(TagItemType::DiscToc).isEmpty());
        QVERIFY(DataTypeModel::tagScriptIdentifier(ModelDataType()).isEmpty());
    }

    // Every offered function is one the library runs, with the argument count offered.
    void functionsAreAccepted()
    {
        DataTypeModel model({}, DataTypeModelFlag::FunctionItems);
        // With no data types and one flag, the function group is the sole root row, so child(0) is
        // that group.
        const QStandardItem *functions = model.invisibleRootItem()->child(0);
        QCOMPARE(functions->rowCount(), 67);
        for (int row = 0; row < functions->rowCount(); ++row) {
            const QString text = functions->child(row)->data(DataTypeModel::tagScriptRole).toString();
            const QString name = functions->child(row)->text();
            // The label must be the bare function name inside the script text, because the
            // argument count below is cut out by the length of that name.
            QVERIFY2(text.startsWith(QLatin1Char('$') + name + QLatin1Char('(')) && text.endsWith(QLatin1Char(')')),
                     qPrintable(text));
            // Skips the dollar sign, the name and the opening bracket, then counts commas. For
            // "$ifgreater(num1,num2,truepart,falsepart)" the name has 9 characters, so the cut is
            // at 11; three commas are left, which means four arguments.
            const int argumentCount = text.mid(name.size() + 2).count(QLatin1Char(',')) + 1;
            QVERIFY2(TsFunction::accepts(name, argumentCount), qPrintable(text));
        }
    }
};

} // namespace DataTypeModelTests

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QUAVERO_TEST_MAIN(DataTypeModelTests::TestDataTypeModel)
#include "tst_datatypemodel.moc"
