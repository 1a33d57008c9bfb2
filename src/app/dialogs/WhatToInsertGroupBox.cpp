/*
 * Builds the text to insert for one cell from whichever of five radio buttons is checked. The
 * caller asks userNotifications whether the choice suits the selection and clipboard, then calls
 * textToInsert for a cell with its file and offsets. Patterns depend on the file, clipboard blocks
 * on both offsets, and number sequences on the row alone. All of it is read live from the widgets,
 * so a change between two calls changes the result. Each click on a radio button updates the
 * enabled fields and emits insertModeChanged.
 */
#include "app/dialogs/WhatToInsertGroupBox.h"

#include "app/model/ExtMimeData.h"
#include "app/model/MimeDataEntry.h"
#include "app/script/BasicNamingPattern.h"
#include "app/script/TsExpression.h"
#include "app/script/TsParser.h"
#include "app/widgets/AdvancedPatternEditorWidget.h"
#include "app/widgets/SimplePatternEditorWidget.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtSpinBox.h"
#include "guiutil/ItemSelectionUtil.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QGridLayout>
#include <QItemSelection>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <limits>

namespace {

// The number of the sequence for a row: the sum wraps around in 32 bits, as the fields' type does.
QString whatToInsertNumber(int start, int increment, int row, int digits)
{
    // Unsigned arithmetic wraps, where signed overflow would be undefined. Start 2147483647 with
    // increment 1 gives -2147483648 in row 1.
    const auto value = static_cast<qint32>(static_cast<quint32>(start)
                                           + static_cast<quint32>(increment) * static_cast<quint32>(row));
    const bool negative = value < 0;
    // Through 64 bits: the magnitude of the smallest value does not fit 32.
    const QString magnitude = QString::number(negative ? -static_cast<qint64>(value) : static_cast<qint64>(value));
    // The minus sign takes one of the digits: -5 with three digits becomes "-05". Longer numbers
    // are not cut, so 100 with two digits stays "100".
    const int width = qMax(digits - (negative ? 1 : 0), 0);
    return (negative ? QStringLiteral("-") : QString()) + magnitude.rightJustified(width, QLatin1Char('0'));
}

// Joins the parts of all levels, in order and without separators, into one format string and
// evaluates it for the file. The string is parsed anew on each call, so edits to the pattern take
// effect at once.
QString whatToInsertPatternText(const BasicNamingPattern &pattern, const AudioFile *file)
{
    QString text;
    for (const QStringList &level : pattern.levels)
        text += level.join(QString());
    // Passed to the parser for what it creates; it lives until the evaluation is done, and the
    // returned string does not depend on it.
    QObject owner;
    try {
        const TsExpression *expression = TsParser::parseFormatString_E(text, &owner);
        return expression ? expression->evaluateAsString(file) : QString();
    } catch (const Exception &) {
        // A pattern that does not work inserts nothing; the run goes on.
        return QString();
    }
}

} // namespace

WhatToInsertGroupBox::WhatToInsertGroupBox(QWidget *parent)
    : QGroupBox(UiString(0xe394e02b_msg).toString(true), parent),
      _fixedTextButton(new QRadioButton(UiString(0x08c85a72_msg).toString(true), this)),
      _simplePatternButton(new QRadioButton(UiString(0xbaa24c72_msg).toString(true), this)),
      _advancedPatternButton(new QRadioButton(UiString(0x80e156d2_msg).toString(true), this)),
      _clipboardButton(new QRadioButton(UiString(0x2d290e32_msg).toString(true), this)),
      _numberSequenceButton(new QRadioButton(UiString(0xd47626b4_msg).toString(true), this)),
      _fixedTextEdit(new ExtLineEdit(this)), _simplePatternEditor(new SimplePatternEditorWidget(false, this)),
      _advancedPatternEditor(new AdvancedPatternEditorWidget(false, this)), _startValueBox(new ExtSpinBox(this)),
      _incrementBox(new ExtSpinBox(this)), _digitCountBox(new ExtSpinBox(this))
{
    // Lined up with the radio buttons' texts.
    const QStyle *style = this->style();
    // On the left this is the width of the radio indicator plus the gap before its label, as the
    // current style reports them.
    const QMargins indent(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
                              + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing),
                          0, 0, 0);

    // Each pattern editor starts with one row, ready for input.
    _simplePatternEditor->addRow();
    _advancedPatternEditor->addRow();
    _fixedTextEdit->setContentsMargins(indent);
    _simplePatternEditor->setContentsMargins(indent);
    _advancedPatternEditor->setContentsMargins(indent);

    auto *numberGrid = new QGridLayout();
    numberGrid->setAlignment(Qt::AlignLeft);
    numberGrid->setContentsMargins(indent);
    const QList<QPair<unsigned int, ExtSpinBox *>> rows = {
        {0x9028a171_msg, _startValueBox}, {0xa36c9b85_msg, _incrementBox}, {0xcb573eaf_msg, _digitCountBox}};
    for (int row = 0; row < rows.size(); ++row) {
        auto *label = new QLabel(UiString(rows.at(row).first).toString(true), this);
        numberGrid->addWidget(label, row, 0, Qt::AlignRight);
        numberGrid->addWidget(rows.at(row).second, row, 1);
    }
    // Start and increment take any 32-bit value, negative ones included, so sequences can also
    // count down. With the initial values 1, 1 and two digits, the rows get 01, 02, 03.
    for (ExtSpinBox *box : {_startValueBox, _incrementBox}) {
        box->setRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        box->setValue(1);
    }
    // Ten digits are enough for the magnitude of any 32-bit number, such as 2147483647.
    _digitCountBox->setRange(1, 10);
    _digitCountBox->setValue(2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_fixedTextButton);
    layout->addWidget(_fixedTextEdit);
    layout->addWidget(_simplePatternButton);
    layout->addWidget(_simplePatternEditor);
    layout->addWidget(_advancedPatternButton);
    layout->addWidget(_advancedPatternEditor);
    layout->addWidget(_clipboardButton);
    layout->addWidget(_numberSequenceButton);
    layout->addLayout(numberGrid);

    // setChecked does not emit clicked, so the constructor calls updateGui itself to match the
    // fields to the first choice.
    _fixedTextButton->setChecked(true);
    for (QRadioButton *button :
         {_fixedTextButton, _simplePatternButton, _advancedPatternButton, _clipboardButton, _numberSequenceButton})
        connect(button, &QRadioButton::clicked, this, &WhatToInsertGroupBox::updateGui);
    updateGui();
}

// Returns an empty string wherever the choice yields nothing: no clipboard, no entry at that
// place, or a pattern that fails. The caller cannot tell these from an empty fixed text.
QString WhatToInsertGroupBox::textToInsert(const AudioFile *file, const ExtMimeData *clipboard, int rowOffset,
                                           int columnOffset) const
{
    if (_fixedTextButton->isChecked())
        return _fixedTextEdit->text();
    if (_simplePatternButton->isChecked())
        return whatToInsertPatternText(_simplePatternEditor->pattern(), file);
    if (_advancedPatternButton->isChecked())
        return whatToInsertPatternText(_advancedPatternEditor->pattern(), file);
    if (_clipboardButton->isChecked()) {
        if (!clipboard || !clipboard->rootEntry())
            return QString();
        const MimeDataEntry *root = clipboard->rootEntry();
        // Without children the root itself holds the value, and every cell gets that same text.
        const MimeDataEntry *entry = root;
        if (root->childCount() > 0) {
            // The copied block repeats down and across the range.
            const int rows = root->rows();
            const int columns = root->columns();
            // Children are numbered row by row. For a block of 2 rows and 3 columns, row offset 3
            // and column offset 4 give 4 % 3 + 3 * (3 % 2) = 4, the middle cell of the second row.
            // The qMax calls keep the remainders from dividing by zero.
            const int index = columnOffset % qMax(columns, 1) + columns * (rowOffset % qMax(rows, 1));
            entry = root->child(index);
            if (!entry)
                return QString();
        }
        return entry->dataHelper(ExtMimeData::textMimeType, 0).toString();
    }
    if (_numberSequenceButton->isChecked())
        return whatToInsertNumber(_startValueBox->value(), _incrementBox->value(), rowOffset, _digitCountBox->value());
    return QString();
}

bool WhatToInsertGroupBox::padWithSpaces() const
{
    return _clipboardButton->isChecked();
}

// Only the clipboard and the number sequence can be refused; fixed texts and patterns pass with
// any selection. The clipboard tests run from content to shape, and the first that fails decides
// the error.
QList<UserNotification> WhatToInsertGroupBox::userNotifications(const QItemSelection &selection,
                                                                 const ExtMimeData *clipboard) const
{
    if (_clipboardButton->isChecked()) {
        const UserNotification incompatible(MessageType::Error, UiString(0x64290642_msg).toString(true));
        if (!clipboard || !clipboard->rootEntry())
            return {incompatible};
        const MimeDataEntry *root = clipboard->rootEntry();
        // The application's own format is examined by its entries; the plain image test applies
        // only to data without that format.
        if (clipboard->hasFormat(ExtMimeData::extendedMimeType)) {
            if (root->childCount() <= 1) {
                // Album covers are no text.
                QObject owner;
                // Filled only to see whether any artwork turns up; the items are not used beyond
                // this test.
                QList<TagItem *> items;
                try {
                    root->toTagItemsHelper_E(items, TagItemType::Artwork, &owner);
                } catch (const Exception &) {
                    // A failed conversion may leave some items behind, and these must not count as
                    // artwork.
                    items.clear();
                }
                if (!items.isEmpty())
                    return {incompatible};
            }
        } else if (clipboard->hasImage()) {
            return {incompatible};
        }
        // A block larger than one cell needs a rectangle to repeat over. A single value fits any
        // shape of selection.
        if (!ItemSelectionUtil::isRectangular(selection) && (root->rows() > 1 || root->columns() > 1))
            return {UserNotification(MessageType::Error, UiString(0x1160c0ac_msg).toString(true))};
        return {};
    }
    if (_numberSequenceButton->isChecked()) {
        const QRect bounds = ItemSelectionUtil::boundingRect(selection);
        // The number depends on the row only, so cells side by side would get the same one. The
        // selection must therefore be a single column without gaps.
        if (!ItemSelectionUtil::isRectangular(selection) || bounds.left() != bounds.right())
            return {UserNotification(MessageType::Error, UiString(0xbcf6172e_msg).toString(true))};
    }
    return {};
}

void WhatToInsertGroupBox::updateGui()
{
    _fixedTextEdit->setEnabled(_fixedTextButton->isChecked());
    _simplePatternEditor->setEnabled(_simplePatternButton->isChecked());
    _advancedPatternEditor->setEnabled(_advancedPatternButton->isChecked());
    const bool numbers = _numberSequenceButton->isChecked();
    for (ExtSpinBox *box : {_startValueBox, _incrementBox, _digitCountBox})
        box->setEnabled(numbers);
    // Sent after the fields are switched, so receivers see them in their new state. The
    // constructor's call comes before anyone can have connected.
    emit insertModeChanged();
}
