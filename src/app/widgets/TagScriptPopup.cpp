/*
 * Narrows a tree of script entries to those that fit the token at the cursor of a text.
 * contentAssist scans the text from its start as far as the cursor, keeps the span of the token
 * found in _insertPosition and _replaceLength, and hands the part before the cursor to
 * updateFilter. That has markMatches write a yes or no under shownRole into the source model, and
 * the proxy filters by these marks. The marks must be complete before the proxy is invalidated,
 * because it does not follow data changes by itself.
 */
#include "app/widgets/TagScriptPopup.h"

#include "app/model/DataTypeModel.h"
#include "app/model/ModelDataType.h"
#include "app/script/TsParser.h"
#include "coreutil/StringUtil.h"
#include "guiutil/ExtSortFilterProxyModel.h"
#include "guiutil/LayoutUtil.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

// The code point at the position and the position after it; a surrogate that forms no pair is
// U+FFFD.
uint tagScriptPopupCodePoint(const QString &text, int position, int *next)
{
    const QChar c = text.at(position);
    *next = position + 1;
    // The bounds test comes before the look at the next unit, since a high surrogate may end the
    // text. U+1F600 is stored as D83D DE00 and moves next by two; an unpaired surrogate moves it
    // by one, so a scan still advances.
    if (c.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate()) {
        *next = position + 2;
        return QChar::surrogateToUcs4(c, text.at(position + 1));
    }
    if (c.isSurrogate())
        return QChar::ReplacementCharacter;
    return c.unicode();
}

// The range test must come first: QChar holds 16 bits, so a larger code point would not reach the
// regular expression intact.
bool tagScriptPopupIsId(uint codePoint)
{
    // The identifier characters are all ASCII.
    return codePoint < 0x80 && TsParser::idRegex().match(QString(QChar(codePoint))).hasMatch();
}

bool tagScriptPopupIsNonId(uint codePoint)
{
    return TagScriptPopup::nonIdChars().contains(codePoint);
}

bool tagScriptPopupIsPlainId(uint codePoint)
{
    return tagScriptPopupIsId(codePoint) && !tagScriptPopupIsNonId(codePoint);
}

} // namespace

TagScriptPopup::TagScriptPopup(TagScriptPopupType type, QWidget *parent) : QTreeView(parent), _type(type)
{
    _filterModel = new ExtSortFilterProxyModel(this);
    _filterModel->setFilterRole(shownRole);
    _filterModel->setFilterKeyColumn(0);
    _filterModel->setFilterValue(true);
    // Filtered once per text, after all marks are written.
    _filterModel->setDynamicSortFilter(false);
    setModel(_filterModel);

    if (type == TagScriptPopupType::TagFields) {
        _sourceModel = new DataTypeModel(ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField}),
                                         DataTypeModelFlags(), this);
    } else {
        _sourceModel = new DataTypeModel(ModelDataType::allDataTypes(),
                                         DataTypeModelFlag::TagScriptVariants | DataTypeModelFlag::DynamicAttributeItems
                                             | DataTypeModelFlag::FunctionItems,
                                         this);
    }
    _filterModel->setSourceModel(_sourceModel);
    header()->setStretchLastSection(false);
    updateFilter(QString());
}

const QList<uint> &TagScriptPopup::nonIdChars()
{
    static const QList<uint> chars{' ', '-', '_', '(', ')', '[', ']', ','};
    return chars;
}

int TagScriptPopup::insertTextRole()
{
    return DataTypeModel::tagScriptRole;
}

// The width follows the minimum that updateFilter derives from the columns, but is at least 100.
QSize TagScriptPopup::sizeHint() const
{
    return QSize(qMax(minimumWidth(), 100), QAbstractScrollArea::sizeHint().height());
}

void TagScriptPopup::contentAssist(const QString &text, int cursorPosition)
{
    _insertPosition = cursorPosition;
    _replaceLength = 0;
    const int size = text.size();
    if (size > 0 && cursorPosition > 0) {
        int p = 0;
        for (;;) {
            int n = 0;
            const uint c = tagScriptPopupCodePoint(text, p, &n);
            if (c == '$' || c == '%') {
                if (n < size && text.at(n) == QChar(c)) {
                    ++n; // an escaped "$" or "%"
                } else {
                    // A function name, or a variable up to and with its closing "%".
                    _insertPosition = p;
                    // Takes what the parser accepts in a name, so a character of nonIdChars() that
                    // it accepts continues the name here, although it ends a word in plain text.
                    while (n < size) {
                        int after = 0;
                        const uint d = tagScriptPopupCodePoint(text, n, &after);
                        if (c == '%' && d == '%') {
                            n = after;
                            break;
                        }
                        if (!tagScriptPopupIsId(d))
                            break;
                        n = after;
                    }
                    _replaceLength = n - p;
                }
            } else if (c == '\'') {
                if (n >= size)
                    break;
                if (text.at(n) == QLatin1Char('\''))
                    ++n; // an escaped quote
            } else if (tagScriptPopupIsPlainId(c)) {
                _insertPosition = p;
                while (n < size) {
                    int after = 0;
                    if (!tagScriptPopupIsPlainId(tagScriptPopupCodePoint(text, n, &after)))
                        break;
                    n = after;
                }
                _replaceLength = n - p;
            } else if (tagScriptPopupIsNonId(c)) {
                _insertPosition = n;
                _replaceLength = 0;
            }
            // A token that ends exactly at the cursor still counts as the current one. In "ab cd",
            // cursor 2 gives position 0 and length 2, while cursor 3 has passed the space and
            // gives position 3 and length 0.
            if (n >= size || n >= cursorPosition)
                break;
            p = n;
        }
    }
    // The span covers the whole token, the filter only what lies before the cursor: "%artist%"
    // with the cursor at 3 gives length 8 but the filter "%ar".
    updateFilter(text.mid(_insertPosition, qMin(_replaceLength, cursorPosition - _insertPosition)));
}

void TagScriptPopup::updateFilter(const QString &filter)
{
    markMatches(QModelIndex(), filter);
    _filterModel->invalidate();
    // A current entry that is still valid stays. Otherwise the first selectable one is sought by
    // going down through first children; if there is none, the index ends invalid and nothing is
    // current.
    if (!currentIndex().isValid()) {
        QModelIndex index = _filterModel->index(0, 0);
        while (index.isValid() && !(index.flags() & Qt::ItemIsSelectable))
            index = _filterModel->index(0, 0, index);
        setCurrentIndex(index);
    }
    expandAll();
    LayoutUtil::resizeColumnsToContents(this);
    const QScrollBar *scrollBar = verticalScrollBar();
    // A scroll bar whose range is a single value has nothing to scroll, so no room is kept for it.
    const int scrollBarWidth = scrollBar->minimum() != scrollBar->maximum() ? scrollBar->sizeHint().width() : 0;
    setMinimumWidth(header()->length() + scrollBarWidth);
}

// Works depth first: an entry with a shown child is shown whatever its own text, so matches stay
// reachable. The loop does not stop at the first match, since each child needs its mark renewed.
// The invalid root index gets no mark.
bool TagScriptPopup::markMatches(const QModelIndex &parent, const QString &filter)
{
    bool shown = false;
    const int rows = _sourceModel->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        if (markMatches(_sourceModel->index(row, 0, parent), filter))
            shown = true;
    }
    if (!parent.isValid())
        return shown;
    if (!shown && (parent.flags() & Qt::ItemIsSelectable)) {
        const QString display = parent.data(Qt::DisplayRole).toString();
        const QVector<uint> codePoints = filter.toUcs4();
        // Counted in code points, so a surrogate pair is one sign. value(0) gives 0 for an empty
        // filter instead of reading outside the vector.
        const uint first = codePoints.value(0);
        if (codePoints.size() == 1 && first != '$' && first != '%' && !QChar::isLetterOrNumber(first)) {
            // A single sign: the entries that start with it.
            shown = display.startsWith(filter, Qt::CaseInsensitive);
        } else if (StringUtil::isNumeric(filter)) {
            // Digits are a number being typed, not a name.
            shown = false;
        } else {
            // Matches anywhere in the text: "ar" finds both "Artist" and "Year". The script text
            // is searched too, because the filter keeps its leading "$" or "%", which a display
            // name need not contain.
            shown = display.contains(filter, Qt::CaseInsensitive)
                    || parent.data(DataTypeModel::tagScriptRole).toString().contains(filter, Qt::CaseInsensitive);
        }
    }
    // Written only on a change, which spares the model's views needless updates while the user
    // types.
    if (parent.data(shownRole) != QVariant(shown))
        _sourceModel->setData(parent, shown, shownRole);
    return shown;
}
