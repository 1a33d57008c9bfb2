/*
 * Fills a two-level tree with the elements of the regular expression syntax and offers each one's
 * text for insertion. The constructor turns a fixed table into category items with entries below
 * them and then sets the width from the finished tree. The text to insert lies in each entry's
 * Qt::UserRole, the role insertTextRole() names, and contentAssist supplies the position at which
 * it goes in.
 */
#include "app/widgets/RegExpPopup.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

namespace {

struct RegExpPopupEntry
{
    // The form the user reads, with placeholders such as "[a-z]".
    const char *shown;
    unsigned int descriptionId;
    // What goes into the field, the placeholders left out: "[a-z]" becomes "[-]".
    const char *inserted;
};

struct RegExpPopupCategory
{
    unsigned int titleId;
    QList<RegExpPopupEntry> entries;
};

// The syntax of the program's expressions (Perl-compatible, with Unicode properties), as a pattern
// field takes it: quantifiers need their lower bound, code points are written in braces, and "\0"
// is a character code, not the text of the whole match.
const QList<RegExpPopupCategory> &regExpPopupCategories()
{
    // Built on the first call and then kept. It holds message ids instead of texts, which are
    // looked up when a popup is constructed. Backslashes are doubled for C++, so the entry written
    // with four of them inserts two, the pattern for one literal backslash.
    static const QList<RegExpPopupCategory> categories = {
        {0xde76b9e1_msg,
         {{".", 0x22510b7d_msg, "."},
          {"\\d", 0xd8791c74_msg, "\\d"},
          {"\\D", 0x4272710b_msg, "\\D"},
          {"\\s", 0x787afb0a_msg, "\\s"},
          {"\\S", 0xb11a3cb8_msg, "\\S"},
          {"\\w", 0xbefcab06_msg, "\\w"},
          {"\\W", 0xd7fc5a0b_msg, "\\W"}}},
        {0x9a81d6b0_msg,
         {{"[abc]", 0x510e4ead_msg, "[]"}, {"[^abc]", 0x7414f8b4_msg, "[^]"}, {"[a-z]", 0x6f0bb1eb_msg, "[-]"}}},
        {0xa4c0e4a0_msg,
         {{"\\\\", 0xb4f1ac39_msg, "\\\\"},
          {"\\", 0xfa173d69_msg, "\\"},
          {"\\a", 0x598380aa_msg, "\\a"},
          {"\\f", 0x38acfde7_msg, "\\f"},
          {"\\n", 0xcac8fe78_msg, "\\n"},
          {"\\r", 0x9399f154_msg, "\\r"},
          {"\\t", 0x288a0f82_msg, "\\t"},
          {"\\v", 0x443b38d3_msg, "\\v"}}},
        {0xc5d82dc9_msg,
         {{"^", 0xbe70cfe1_msg, "^"},
          {"$", 0xab84e7f3_msg, "$"},
          {"Expr1|Expr2", 0xbf9ff7ec_msg, "|"},
          {"\\b", 0x16a661c8_msg, "\\b"},
          {"\\B", 0x3db0cfbe_msg, "\\B"},
          {"(?=Expr)", 0xf517d2b7_msg, "(?=)"},
          {"(?!Expr)", 0x34d0ca05_msg, "(?!)"}}},
        {0x6df70552_msg,
         {{"?", 0x11ae2bd6_msg, "?"},
          {"*", 0x5628d9ce_msg, "*"},
          {"+", 0x37018c29_msg, "+"},
          {"{n}", 0xbcd1c184_msg, "{}"},
          {"{n,}", 0x7b005a58_msg, "{,}"},
          {"{0,n}", 0x5fdc4472_msg, "{0,}"},
          {"{n,m}", 0xa8e857a4_msg, "{,}"}}},
        {0x33777dbb_msg,
         {{"(Expr)", 0xfc7a17b0_msg, "()"}, {"(?:Expr)", 0xe1979c23_msg, "(?:)"}, {"\\i", 0x44706494_msg, "\\"}}},
        {0x54325a8c_msg, {{"\\x{nnnn}", 0xedfeab9b_msg, "\\x{}"}, {"\\o{nnn}", 0x99edab16_msg, "\\o{}"}}},
    };
    return categories;
}

} // namespace

RegExpPopup::RegExpPopup(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    for (const RegExpPopupCategory &category : regExpPopupCategories()) {
        auto *categoryItem = new QTreeWidgetItem(this);
        categoryItem->setText(0, UiString(category.titleId).toString(true));
        // Enabled but not selectable: a category can be opened, but it is only a heading and has
        // no text to insert.
        categoryItem->setFlags(Qt::ItemIsEnabled);
        for (const RegExpPopupEntry &entry : category.entries) {
            auto *item = new QTreeWidgetItem(categoryItem);
            item->setText(0, UiString::capitalized(QString::fromLatin1(entry.shown) + QStringLiteral(" - ")
                                                   + UiString(entry.descriptionId).toString(false)));
            item->setData(0, Qt::UserRole, QString::fromLatin1(entry.inserted));
        }
    }

    // Has to run after the tree is filled, since the width is not measured again later. Each
    // column takes its widest item, and the columns are added up.
    int width = 0;
    for (int column = 0; column < columnCount(); ++column) {
        int columnWidth = 0;
        for (int i = 0; i < topLevelItemCount(); ++i)
            columnWidth = qMax(columnWidth, subtreeWidth(topLevelItem(i), column, 0));
        width += columnWidth;
    }
    setMinimumWidth(width + 25);
}

// Returns the widest need of the item and everything below it. Children of collapsed items count
// too, so opening a category needs no more width than was reserved.
int RegExpPopup::subtreeWidth(QTreeWidgetItem *item, int column, int depth) const
{
    int width = sizeHintForIndex(indexFromItem(item, column)).width();
    // The size hint leaves out the indentation, which applies to column 0 only. With an
    // indentation of 20 and decorated roots, an entry at depth 1 gets 20 * 2 = 40 pixels more.
    if (column == 0)
        width += indentation() * (rootIsDecorated() ? depth + 1 : depth);
    for (int i = 0; i < item->childCount(); ++i)
        width = qMax(width, subtreeWidth(item->child(i), column, depth + 1));
    return width;
}

void RegExpPopup::contentAssist(const QString &text, int cursorPosition)
{
    // The text is ignored, as the list is the same for every input. The position must be set
    // before insertPosition() is read, which otherwise returns the previous one, or 0 at first.
    Q_UNUSED(text)
    _insertPosition = cursorPosition;
}
