/*
 * Edits a naming pattern as rows of combo boxes, one row per level and one box per part. User
 * choices arrive in onComboBoxItemActivated, which may append a separator and then lets
 * updateComboBoxGui bring the rows back to their normal form, with one box without a choice at the
 * end. pattern and setPattern translate between the boxes and the pattern's levels. _comboBoxes
 * and _comboLayouts run in parallel, one entry per editor row, and must grow and shrink together.
 */
#include "app/widgets/SimplePatternEditorWidget.h"

#include "app/widgets/ModelDataTypeComboBox.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItem>
#include <QToolTip>

namespace {

// "select name pattern"
constexpr unsigned int selectNamePatternId = 0xd4ca13ec_msg;

} // namespace

SimplePatternEditorWidget::SimplePatternEditorWidget(bool multiRow, QWidget *parent)
    : PatternEditorWidget(multiRow, parent)
{
}

// Every box comes from here, so each one has both slots connected, whether a row, a separator or
// setPattern asked for it.
ModelDataTypeComboBox *SimplePatternEditorWidget::createComboBox()
{
    auto *box = new ModelDataTypeComboBox(ModelDataType::allDataTypes(), DataTypeModelFlags(27), this);
    connect(box, QOverload<int>::of(&QComboBox::activated), this, &SimplePatternEditorWidget::onComboBoxItemActivated);
    connect(box, &ExtComboBox::popupHidden, this, &SimplePatternEditorWidget::onComboBoxPopupHidden);
    return box;
}

void SimplePatternEditorWidget::dropComboBox(ModelDataTypeComboBox *box)
{
    // deleteLater waits for the event loop, as the box may be the sender of the signal being
    // handled; hiding it takes it out of view at once.
    box->hide();
    box->deleteLater();
}

QWidget *SimplePatternEditorWidget::onRowAdded(QHBoxLayout *contentLayout, QHBoxLayout *)
{
    // The row that carries the hint gets a nested layout for its boxes, so boxes appended later
    // stay in front of the hint labels. Other rows put their boxes straight into the content
    // layout.
    QHBoxLayout *comboLayout = contentLayout;
    if (!_hintIconLabel && !_hintTextLabel) {
        comboLayout = new QHBoxLayout;
        contentLayout->addLayout(comboLayout);
        _hintIconLabel = LayoutUtil::iconLabel(IconProvider::icon("left"), IconProvider::defaultIconExtent(), this);
        contentLayout->addWidget(_hintIconLabel);
        _hintTextLabel = new QLabel(UiString(selectNamePatternId).toString(true), this);
        contentLayout->addWidget(_hintTextLabel);
    }
    ModelDataTypeComboBox *box = createComboBox();
    comboLayout->addWidget(box);
    _comboBoxes.append({box});
    _comboLayouts.append(comboLayout);
    updateComboBoxGui();
    return box;
}

void SimplePatternEditorWidget::onRowRemoved(int editorRowIndex)
{
    if (editorRowIndex == 0) {
        // Their widgets go with the row.
        _hintIconLabel = nullptr;
        _hintTextLabel = nullptr;
    }
    if (editorRowIndex >= 0 && editorRowIndex < _comboBoxes.size()) {
        _comboBoxes.removeAt(editorRowIndex);
        _comboLayouts.removeAt(editorRowIndex);
    }
    updateComboBoxGui();
}

void SimplePatternEditorWidget::updateComboBoxGui()
{
    LayoutUtil::setGuiLock(this, true);
    for (int row = 0; row < _comboBoxes.size(); ++row) {
        QList<ModelDataTypeComboBox *> &boxes = _comboBoxes[row];
        bool droppedFocus = false;
        // Starts at the last box but one and stops at the first choice found. With the choices
        // Artist, none, none, the middle box goes and Artist stays. An empty box in front of a
        // choice is kept, and pattern skips it.
        for (int i = boxes.size() - 2; i >= 0; --i) {
            ModelDataTypeComboBox *box = boxes.at(i);
            if (!box->currentTagScript().isEmpty())
                break;
            // The focus has to be noted before the box is hidden, because a hidden widget loses
            // it.
            droppedFocus = droppedFocus || box->hasFocus();
            dropComboBox(box);
            boxes.removeAt(i);
        }
        if (boxes.isEmpty() || !boxes.last()->currentTagScript().isEmpty()) {
            ModelDataTypeComboBox *box = createComboBox();
            _comboLayouts.at(row)->addWidget(box);
            boxes.append(box);
        }
        for (ModelDataTypeComboBox *box : qAsConst(boxes))
            box->setFixedSize(box->currentSizeHint());
        if (droppedFocus)
            boxes.last()->setFocus(Qt::OtherFocusReason);
    }
    if (_hintIconLabel && _hintTextLabel) {
        // One row with a single box means nothing has been chosen, since a choice would have
        // brought a second box.
        const bool empty = _comboBoxes.size() == 1 && _comboBoxes.first().size() == 1;
        _hintIconLabel->setVisible(empty);
        _hintTextLabel->setVisible(empty);
    }
    LayoutUtil::setGuiLock(this, false);
}

int SimplePatternEditorWidget::rowOfLastComboBox(const QObject *box) const
{
    for (int row = 0; row < _comboBoxes.size(); ++row) {
        if (!_comboBoxes.at(row).isEmpty() && _comboBoxes.at(row).last() == box)
            return row;
    }
    return -1;
}

int SimplePatternEditorWidget::addHyphenSeparatorComboBox()
{
    // sender() is only valid inside a slot call, so this must run directly from
    // onComboBoxItemActivated.
    auto *box = qobject_cast<ModelDataTypeComboBox *>(sender());
    const int row = box ? rowOfLastComboBox(box) : -1;
    if (row < 0)
        return -1;
    // Only after a data type: separators and "[empty]" have no letters or digits.
    if (StringUtil::indexString(box->currentTagScript()).isEmpty())
        return -1;
    ModelDataTypeComboBox *separator = createComboBox();
    separator->setCurrentTagScript(DataTypeModel::hyphenSeparator);
    _comboLayouts.at(row)->addWidget(separator);
    _comboBoxes[row].append(separator);
    return row;
}

void SimplePatternEditorWidget::onComboBoxItemActivated()
{
    // The separator must come first: updateComboBoxGui appends an empty box after a choice, and
    // the activated box would then no longer be the last of its row. After both steps a row with
    // Artist chosen holds Artist, the separator and an empty box.
    const int row = addHyphenSeparatorComboBox();
    updateComboBoxGui();
    if (row != -1) {
        // The new box must be laid out before its popup can open at its place.
        QCoreApplication::processEvents();
        // Handling events may have removed rows, so the index is checked again.
        if (row < _comboBoxes.size())
            _comboBoxes.at(row).last()->showPopup();
    }
    emit patternChanged();
}

void SimplePatternEditorWidget::onComboBoxPopupHidden()
{
    // Gives -1 for a box that is not the last of its row, so closing the popup of an earlier box
    // changes nothing.
    const int row = rowOfLastComboBox(sender());
    if (row < 0 || _comboBoxes.at(row).size() < 2)
        return;
    QList<ModelDataTypeComboBox *> &boxes = _comboBoxes[row];
    ModelDataTypeComboBox *previous = boxes.at(boxes.size() - 2);
    if (!boxes.last()->currentTagScript().isEmpty() || previous->currentTagScript() != DataTypeModel::hyphenSeparator)
        return;
    // Closing the new box's popup without a choice takes back the separator put before it.
    boxes.removeAt(boxes.size() - 2);
    dropComboBox(previous);
    emit patternChanged();
}

bool SimplePatternEditorWidget::canAddRow() const
{
    // Refuses a new row while the last one holds only its box without a choice, and points the
    // user to that box with the focus and a tooltip.
    if (_comboBoxes.isEmpty() || _comboBoxes.last().size() > 1)
        return true;
    ModelDataTypeComboBox *box = _comboBoxes.last().last();
    box->setFocus(Qt::OtherFocusReason);
    QToolTip::showText(box->mapToGlobal(QPoint(0, 0)), UiString(selectNamePatternId).toString(true), box);
    return false;
}

BasicNamingPattern SimplePatternEditorWidget::pattern() const
{
    BasicNamingPattern result;
    result.isSimple = true;
    // A row without choices yields no level, so level numbers can be lower than row numbers.
    for (const QList<ModelDataTypeComboBox *> &boxes : _comboBoxes) {
        QStringList parts;
        for (const ModelDataTypeComboBox *box : boxes) {
            const QString part = box->currentTagScript();
            if (!part.isEmpty())
                parts.append(part);
        }
        if (!parts.isEmpty())
            result.levels.append(parts);
    }
    return result;
}

void SimplePatternEditorWidget::setPattern(const BasicNamingPattern &pattern)
{
    // Keeps this widget's signals back while the rows are rebuilt, so that listeners get one
    // patternChanged at the end. The earlier state is restored, so a caller's own block also holds
    // for that last signal.
    const bool blocked = blockSignals(true);
    // Goes backwards because removing a row shifts the ones after it; widget rows stay.
    for (int i = rows().size() - 1; i >= 0; --i) {
        if (!rows().at(i)->isWidgetRow)
            removeRow(i);
    }
    for (int i = 0; i < qMax(pattern.levels.size(), 1); ++i)
        addRow();
    for (int level = 0; level < pattern.levels.size() && level < _comboBoxes.size(); ++level) {
        const QStringList &parts = pattern.levels.at(level);
        QList<ModelDataTypeComboBox *> &boxes = _comboBoxes[level];
        // One box more than there are parts: two parts give three boxes, the last one empty as
        // updateComboBoxGui expects.
        while (boxes.size() < parts.size() + 1) {
            ModelDataTypeComboBox *box = createComboBox();
            _comboLayouts.at(level)->addWidget(box);
            boxes.append(box);
        }
        for (int part = 0; part < parts.size(); ++part)
            boxes.at(part)->setCurrentTagScript(parts.at(part));
    }
    updateComboBoxGui();
    blockSignals(blocked);
    emit patternChanged();
}
