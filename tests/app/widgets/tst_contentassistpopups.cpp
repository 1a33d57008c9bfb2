// The content-assist popups of pattern fields on a real line edit: the regular-expression popup
// (its categories and entries, each entry a valid expression that matches what it describes, and
// insertion at the cursor) and the tag-script popup (the word at the cursor, the filtered entries,
// and a pick that replaces the word).
#include "support/TestCatalogue.h"
#include "support/TestMain.h"
#include "support/WindowsScreenshot.h"

#include "app/model/DataTypeModel.h"
#include "app/model/ModelDataType.h"
#include "app/widgets/RegExpPopup.h"
#include "app/widgets/TagScriptPopup.h"
#include "coreutil/RegexUtil.h"
#include "guiutil/ContentAssistLineEdit.h"
#include "guiutil/IconProvider.h"

#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ContentAssistPopupsTests {

namespace {

// A window with a line edit that owns the popup.
struct Field
{
    // The line edit and the layout are children of the window and go with it, so the struct
    // deletes nothing itself. The popup must be allocated with new, since the line edit takes it
    // over. The view pointer is valid only as long as this struct lives.
    explicit Field(IContentAssistPopup *popup)
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new ContentAssistLineEdit(&window);
        layout->addWidget(edit);
        edit->setContentAssistPopup(popup);
        view = popup->popupWidget();
        window.resize(400, 60);
        window.show();
    }

    void open(const QString &text, int cursor)
    {
        // The text comes first because setText() moves the cursor to the end. The popup is opened
        // last, since it works from the text and cursor it finds.
        edit->setText(text);
        edit->setCursorPosition(cursor);
        edit->showContentAssist();
    }

    QWidget window;
    ContentAssistLineEdit *edit;
    QAbstractItemView *view;
};

// The popup's entries by their shown syntax (the text before " - "), with the inserted text.
QMap<QString, QString> regExpEntries(const QTreeWidget *tree)
{
    QMap<QString, QString> entries;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *category = tree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            const QTreeWidgetItem *entry = category->child(j);
            // An entry such as "\d - a digit character" is stored under "\d". Two entries with the
            // same syntax would fall together in the map, and the count of 37 checked by the
            // caller would then be too low.
            entries.insert(entry->text(0).section(QStringLiteral(" - "), 0, 0), entry->data(0, Qt::UserRole).toString());
        }
    }
    return entries;
}

// Returns a model index rather than the item, as the view's clicked() signal needs one. If no
// entry fits, the index is invalid.
QModelIndex regExpEntry(const QTreeWidget *tree, const QString &shown)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *category = tree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            // The separator is part of the comparison, so that one syntax cannot be taken for a
            // longer one: "\" must not find the entry for "\\", which also starts with a
            // backslash.
            if (category->child(j)->text(0).startsWith(shown + QStringLiteral(" - ")))
                return tree->model()->index(j, 0, tree->model()->index(i, 0));
        }
    }
    return QModelIndex();
}

// The selectable entries the popup shows, depth first.
void shownEntries(const QAbstractItemModel *model, const QModelIndex &parent, QList<QModelIndex> &entries)
{
    // The recursion also goes into rows that cannot be selected, because those are the groups that
    // hold the entries. Entries are added to the list without clearing it, so the caller passes an
    // empty one.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.flags() & Qt::ItemIsSelectable)
            entries.append(index);
        shownEntries(model, index, entries);
    }
}

// Counts by the same rule as shownEntries(). The number for the source model can therefore be
// compared directly with the size of the list for the filtered model.
int selectableCount(const QAbstractItemModel *model, const QModelIndex &parent)
{
    int count = 0;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        count += (index.flags() & Qt::ItemIsSelectable) ? 1 : 0;
        count += selectableCount(model, index);
    }
    return count;
}

} // namespace

class TestContentAssistPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        ModelDataType::registerMetaType();
        // The list of icon folders is shared by the whole program, so the folder is added only
        // when it is not in it yet.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    // Seven categories that cannot be picked, 37 entries, whatever was typed.
    void regExpStructure()
    {
        Field field(new RegExpPopup);
        auto *tree = static_cast<QTreeWidget *>(field.view);
        // The same popup is opened again for each text. Unlike the tag-script popup, this one must
        // not filter its entries by what stands before the cursor.
        for (const QString &typed : {QString(), QStringLiteral("abc"), QStringLiteral("\\d+")}) {
            field.open(typed, typed.size());
            QStringList categories;
            int entries = 0;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *category = tree->topLevelItem(i);
                // The flags must be exactly this one. With the selectable flag added, a category
                // could be chosen like an entry.
                QCOMPARE(category->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
                categories.append(category->text(0));
                entries += category->childCount();
            }
            QCOMPARE(categories, (QStringList{"Character classes", "Character sets", "Special characters",
                                              "Conditional matches", "Match quantifiers", "Capturing groups",
                                              "Character codes"}));
            QCOMPARE(entries, 37);
            QVERIFY(field.view->isVisible());
        }
        QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("\\d - a digit character"));
        // The popup has to be wider than one of its entries, so that the description is not cut
        // off.
        QVERIFY(tree->minimumWidth() > tree->sizeHintForIndex(regExpEntry(tree, QStringLiteral("\\w"))).width());
        TestSupport::saveWindowsScreenshot({&field.window, field.view}, QStringLiteral("regexp-popup"));
    }

    // Every entry: what it inserts, and with its placeholders filled a valid expression of the
    // program that matches what the entry describes.
    void regExpEntries_data()
    {
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("matching");
        QTest::addColumn<QString>("other");
        // The shown syntax doubles as the name of the data row, and the test uses that name to
        // look the entry up in the popup. It must match the text before " - " exactly.
        const auto row = [](const char *shown, const char *inserted, const char *pattern, const QString &matching,
                            const QString &other) {
            QTest::newRow(shown) << QString::fromUtf8(inserted) << QString::fromUtf8(pattern) << matching << other;
        };
        row(".", ".", "^.$", "x", "xy");
        row("\\d", "\\d", "^\\d$", "7", "x");
        row("\\D", "\\D", "^\\D$", "x", "7");
        row("\\s", "\\s", "^\\s$", "\t", "x");
        row("\\S", "\\S", "^\\S$", "x", " ");
        // The accented letter shows that \w is expected to cover letters beyond ASCII, which needs
        // Unicode properties switched on in the expression.
        row("\\w", "\\w", "^\\w+$", QStringLiteral("é_1"), "-");
        row("\\W", "\\W", "^\\W$", "-", "a");
        // For entries with a placeholder only the fixed characters are inserted, here the empty
        // brackets. The pattern in the third column is what a user would have after filling them.
        row("[abc]", "[]", "^[abc]$", "b", "d");
        row("[^abc]", "[^]", "^[^abc]$", "d", "a");
        row("[a-z]", "[-]", "^[a-z]$", "q", "Q");
        row("\\\\", "\\\\", "^\\\\$", "\\", "/");
        // A single backslash is not a complete expression, so it is tested in front of a dot. The
        // pair matches a real dot, and no longer any character.
        row("\\", "\\", "^\\.$", ".", "x");
        row("\\a", "\\a", "^\\a$", "\a", "a");
        row("\\f", "\\f", "^\\f$", "\f", "f");
        row("\\n", "\\n", "^\\n$", "\n", "n");
        row("\\r", "\\r", "^\\r$", "\r", "r");
        row("\\t", "\\t", "^\\t$", "\t", " ");
        // Any vertical white space: a line feed as well as the vertical tab.
        row("\\v", "\\v", "^\\v\\v$", "\n\v", " \v");
        row("^", "^", "^a", "ab", "ba");
        row("$", "$", "a$", "ba", "ab");
        // The group is needed in the pattern because the alternative binds weaker than the
        // anchors. "^cat|dog$" would accept any text that begins with cat or ends in dog.
        row("Expr1|Expr2", "|", "^(?:cat|dog)$", "dog", "cow");
        row("\\b", "\\b", "\\bon\\b", "go on now", "gone");
        row("\\B", "\\B", "\\Bon\\B", "gone", "on");
        row("(?=Expr)", "(?=)", "a(?=b)", "ab", "ac");
        row("(?!Expr)", "(?!)", "a(?!b)", "ac", "ab");
        row("?", "?", "^ab?c$", "ac", "abbc");
        row("*", "*", "^ab*c$", "abbbc", "adc");
        row("+", "+", "^ab+c$", "abc", "ac");
        row("{n}", "{}", "^a{3}$", "aaa", "aa");
        row("{n,}", "{,}", "^a{2,}$", "aaaa", "a");
        // Without its lower bound the braces would match themselves.
        row("{0,n}", "{0,}", "^a{0,2}b$", "b", "a{,2}b");
        row("{n,m}", "{,}", "^a{2,3}$", "aaa", "aaaa");
        row("(Expr)", "()", "^(ab)+$", "abab", "aba");
        row("(?:Expr)", "(?:)", "^(?:ab)+$", "abab", "aab");
        // The popup inserts the backslash alone and the group number is typed after it. With \1
        // the second letter must repeat the captured one, so "aa" matches and "ab" does not.
        row("\\i", "\\", "^(a|b)\\1$", "aa", "ab");
        row("\\x{nnnn}", "\\x{}", "^\\x{20ac}$", QStringLiteral("€"), "x");
        // Octal 101 is 64 + 1 = 65, the code of "A".
        row("\\o{nnn}", "\\o{}", "^\\o{101}$", "A", "a");
    }

    void regExpEntries()
    {
        QFETCH(QString, inserted);
        QFETCH(QString, pattern);
        QFETCH(QString, matching);
        QFETCH(QString, other);
        RegExpPopup popup;
        // The qualified name is needed: inside this class the plain name finds the test slot,
        // which hides the helper function.
        const QMap<QString, QString> entries = ContentAssistPopupsTests::regExpEntries(&popup);
        // Checked in each row, so that an entry added to the popup without a data row here does
        // not go unnoticed.
        QCOMPARE(entries.size(), 37);
        const QString shown = QString::fromUtf8(QTest::currentDataTag());
        QVERIFY2(entries.contains(shown), qPrintable(shown));
        QCOMPARE(entries.value(shown), inserted);
        // The expression is built with the program's own function, so the options it sets are
        // tested too. Case matters, as the [a-z] row expects "Q" to fail.
        const QRegularExpression regex =
            RegexUtil::createRegex(pattern, Qt::CaseSensitive, RegexUtil::RegularExpression, false);
        QVERIFY2(regex.isValid(), qPrintable(regex.errorString()));
        // hasMatch() accepts a match anywhere in the text. That is why most patterns carry
        // anchors: without them "a{2,3}" would be found inside "aaaa".
        QVERIFY(regex.match(matching).hasMatch());
        QVERIFY(!regex.match(other).hasMatch());
    }

    // A pick inserts at the cursor and leaves the cursor behind the insertion; a category inserts
    // nothing.
    void regExpPick_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("plus") << "+" << "ab+cd" << 3;
        QTest::newRow("group reference") << "\\i" << "ab\\cd" << 3;
        QTest::newRow("backslash") << "\\\\" << "ab\\\\cd" << 4;
        // Three characters go in at position 2, so the cursor ends at 2 + 3 = 5, behind the
        // closing brace and not between the braces.
        QTest::newRow("range of repeats") << "{n,m}" << "ab{,}cd" << 5;
        QTest::newRow("category") << QString() << "abcd" << 2;
    }

    void regExpPick()
    {
        QFETCH(QString, shown);
        QFETCH(QString, after);
        QFETCH(int, cursorAfter);
        Field field(new RegExpPopup);
        field.open(QStringLiteral("abcd"), 2);
        QVERIFY(field.view->isVisible());
        auto *tree = static_cast<QTreeWidget *>(field.view);
        // A null name stands for the row that clicks a category. Any top-level row would serve,
        // since none of them can be picked.
        const QModelIndex index = shown.isEmpty() ? tree->model()->index(4, 0) : regExpEntry(tree, shown);
        QVERIFY(index.isValid());
        // Emitting the view's signal takes the place of a mouse click and runs the whole pick,
        // down to the change in the line edit.
        emit field.view->clicked(index);
        QCOMPARE(field.edit->text(), after);
        QCOMPARE(field.edit->cursorPosition(), cursorAfter);
    }

    // The word at the cursor: where a pick goes, how much it replaces, and the entries offered for
    // the part before the cursor.
    void tagScriptWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("insertPosition");
        QTest::addColumn<int>("replaceLength");
        QTest::addColumn<QString>("filter"); // "*": every entry; "!": none
        QTest::newRow("a variable being typed") << "%art" << 4 << 0 << 4 << "%art";
        // The variable starts at 4 and is 8 characters long, up to and including its closing
        // percent sign. A pick replaces all of it, but only "%ar", the part before the cursor at
        // 7, filters the entries.
        QTest::newRow("inside a variable") << "abc %artist% def" << 7 << 4 << 8 << "%ar";
        // Between percent signs a space belongs to the variable, so all 12 characters are
        // replaced. In the next row, without percent signs, the space ends the word, and "def"
        // starts at 4.
        QTest::newRow("a variable with a space") << "%rating wmp%" << 7 << 0 << 12 << "%rating";
        QTest::newRow("a space ends a plain word") << "abc def" << 6 << 4 << 3 << "de";
        // The first two characters are one escaped percent sign, not the start of a variable. The
        // word is therefore the "x" at position 2.
        QTest::newRow("an escaped percent") << "%%x" << 3 << 2 << 1 << "x";
        QTest::newRow("after an opening parenthesis") << "$if(" << 4 << 4 << 0 << "*";
        // An argument begins after the comma, so there is no word yet: nothing is replaced, and
        // every entry is offered.
        QTest::newRow("after a comma") << "$if(%album%," << 12 << 12 << 0 << "*";
        QTest::newRow("a function name") << "say $up" << 7 << 4 << 3 << "$up";
        QTest::newRow("a dollar at the end") << "a $" << 3 << 2 << 1 << "$";
        QTest::newRow("quotes") << "'it''s %ar" << 10 << 7 << 3 << "%ar";
        // Positions count UTF-16 units. The character after "x" takes two of them, so the variable
        // starts at 3 and the cursor stands at 6.
        QTest::newRow("after a character beyond the BMP") << QStringLiteral("x\U0001F600%ar") << 6 << 3 << 3 << "%ar";
        QTest::newRow("empty") << "" << 0 << 0 << 0 << "*";
        // With nothing before the cursor there is no word, although "abc" follows it. A pick would
        // go in front of that text and replace none of it.
        QTest::newRow("cursor at the start") << "abc" << 0 << 0 << 0 << "*";
        // The digit still counts as a word, of length 1 at position 6, but no entry fits it.
        QTest::newRow("digits") << "track 2" << 7 << 6 << 1 << "!";
        QTest::newRow("a plus sign") << "+" << 1 << 0 << 1 << "+";
    }

    void tagScriptWord()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, insertPosition);
        QFETCH(int, replaceLength);
        QFETCH(QString, filter);
        // The concrete pointer is kept because the checks ask the popup itself for its position
        // and models. The field takes the popup over, so it is not deleted here.
        auto *popup = new TagScriptPopup(TagScriptPopupType::AllDataTypes);
        Field field(popup);
        field.open(text, cursor);
        QCOMPARE(popup->insertPosition(), insertPosition);
        QCOMPARE(popup->replaceLength(), replaceLength);

        QList<QModelIndex> entries;
        shownEntries(popup->model(), QModelIndex(), entries);
        // When no entry fits, the groups must go as well, and the popup is not shown, rather than
        // standing there empty.
        if (filter == QLatin1String("!")) {
            QVERIFY(entries.isEmpty());
            QCOMPARE(popup->model()->rowCount(), 0);
            QVERIFY(!field.view->isVisible());
            return;
        }
        QVERIFY(field.view->isVisible());
        if (filter == QLatin1String("*")) {
            QCOMPARE(entries.size(), selectableCount(popup->sourceModel(), QModelIndex()));
            return;
        }
        QVERIFY(!entries.isEmpty());
        // Fewer entries than the source model holds proves that a filter was applied. The loop
        // alone could not tell, if it happened to be satisfied by all of them.
        QVERIFY(entries.size() < selectableCount(popup->sourceModel(), QModelIndex()));
        for (const QModelIndex &entry : entries) {
            const QString display = entry.data(Qt::DisplayRole).toString();
            const QString script = entry.data(DataTypeModel::tagScriptRole).toString();
            // For a plus sign only the start of the shown text counts. The other filters may occur
            // anywhere in the shown text or in the script, in upper or lower case.
            if (filter == QLatin1String("+"))
                QVERIFY2(display.startsWith(filter), qPrintable(display));
            else
                QVERIFY2(display.contains(filter, Qt::CaseInsensitive) || script.contains(filter, Qt::CaseInsensitive),
                         qPrintable(display + QLatin1Char(' ') + script));
        }
        // The popup's own choice of entry is never a group.
        QVERIFY(popup->currentIndex().isValid());
        QVERIFY(popup->currentIndex().flags() & Qt::ItemIsSelectable);
        // A group shows exactly when an entry of it does.
        for (int row = 0; row < popup->model()->rowCount(); ++row) {
            const QModelIndex group = popup->model()->index(row, 0);
            // Top-level rows that can be selected are entries themselves and need no children. The
            // others are groups, and an empty one must have been filtered out.
            if (!(group.flags() & Qt::ItemIsSelectable))
                QVERIFY(popup->model()->rowCount(group) > 0);
        }
    }

    // Picking "%album%" inside "%artist%" (the cursor after its "%") replaces the whole variable.
    void tagScriptPick()
    {
        auto *popup = new TagScriptPopup(TagScriptPopupType::AllDataTypes);
        Field field(popup);
        field.open(QStringLiteral("abc %artist% def"), 5);
        // The entry is looked up by its exact script at any depth, since entries lie inside
        // groups. The search stops at the first hit, so the result has one index or none.
        const QModelIndexList album = popup->model()->match(popup->model()->index(0, 0), DataTypeModel::tagScriptRole,
                                                            QStringLiteral("%album%"), 1,
                                                            Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(album.size(), 1);
        TestSupport::saveWindowsScreenshot({&field.window, field.view}, QStringLiteral("tagscript-popup"));
        emit field.view->clicked(album.first());
        QCOMPARE(field.edit->text(), QStringLiteral("abc %album% def"));
        // The replaced variable started at 4 and "%album%" has 7 characters, so the cursor stands
        // at 11, before the space.
        QCOMPARE(field.edit->cursorPosition(), 11);
    }

    // The tag-field popup offers tag fields only: no attributes, variants or functions.
    void tagScriptTypes()
    {
        // These two popups have no line edit to take them over, so they can live on the stack.
        // Nothing was typed, and so their models show all they offer.
        TagScriptPopup all(TagScriptPopupType::AllDataTypes);
        TagScriptPopup tags(TagScriptPopupType::TagFields);
        QCOMPARE(tags.insertTextRole(), Qt::UserRole + 3);
        QVERIFY(tags.sizeHint().width() >= 100);
        QList<QModelIndex> entries;
        shownEntries(tags.model(), QModelIndex(), entries);
        QVERIFY(!entries.isEmpty());
        for (const QModelIndex &entry : entries) {
            const QVariant type = entry.data(DataTypeModel::dataTypeRole);
            // The check comes before value(), because a variant of another type would silently
            // give a default data type instead of failing.
            QVERIFY(type.canConvert<ModelDataType>());
            QCOMPARE(type.value<ModelDataType>().category(), ModelDataTypeCategory::TagField);
        }
        QVERIFY(entries.size() < selectableCount(all.model(), QModelIndex()));
        // The full popup must contain a function, which shows that its larger count is not made up
        // of tag fields alone. Only the start is compared, so that text after the parenthesis does
        // not matter.
        QVERIFY(!all.model()->match(all.model()->index(0, 0), DataTypeModel::tagScriptRole, QStringLiteral("$upper("),
                                    1, Qt::MatchStartsWith | Qt::MatchRecursive)
                     .isEmpty());
        // The characters are compared as code points and in this order, so reordering the list in
        // the popup also fails the test.
        QCOMPARE(TagScriptPopup::nonIdChars(), (QList<uint>{' ', '-', '_', '(', ')', '[', ']', ','}));
    }
};

} // namespace ContentAssistPopupsTests

QUAVERO_TEST_MAIN(ContentAssistPopupsTests::TestContentAssistPopups)
#include "tst_contentassistpopups.moc"
