/*
 * One dialog inserts, overwrites or removes text in the tag fields selected in the table; the mode
 * picks the visible group boxes and the branch in processedText. updateGui refreshes the clipboard
 * snapshot and the input status whenever the clipboard or the insert mode changes. On OK, accept
 * walks the selected cells, sends each value through processedText and gathers the results in a
 * single operation for the queue. Positions from the group boxes count characters, not QString
 * code units.
 */
#include "app/dialogs/TextProcessingDialog.h"

#include "app/dialogs/HowToRemoveGroupBox.h"
#include "app/dialogs/WhatToInsertGroupBox.h"
#include "app/dialogs/WhatToRemoveGroupBox.h"
#include "app/dialogs/WhereToInsertGroupBox.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/ToolsActions.h"
#include "app/model/ExtMimeData.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/script/TsVariable.h"
#include "app/widgets/AudioFileTableView.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtSpinBox.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QLabel>
#include <QMap>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <limits>

namespace {

// The code-unit position of the character position: a surrogate pair is one character.
int textProcessingCodeUnitIndex(const QString &text, int characters)
{
    // For a surrogate pair followed by "ab", character position 2 gives index 3.
    int index = 0;
    for (int i = 0; i < characters && index < text.size(); ++i)
        index += text.at(index).isHighSurrogate() ? 2 : 1;
    // A lone high surrogate at the end counts as two units and would step past the text without
    // this limit.
    return qMin(index, text.size());
}

} // namespace

TextProcessingDialog::TextProcessingDialog(Mode mode, const AudioFileSelection &selection,
                                           OperationQueue *operationQueue, QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _mode(mode), _selection(selection), _operationQueue(operationQueue),
      _whereToInsertGroupBox(new WhereToInsertGroupBox(this)), _howToRemoveGroupBox(new HowToRemoveGroupBox(this)),
      _whatToRemoveGroupBox(new WhatToRemoveGroupBox(this)), _whatToInsertGroupBox(new WhatToInsertGroupBox(this))
{
    const QAction *action = mode == InsertText      ? ToolsActions::insertTextAction()
                            : mode == OverwriteText ? ToolsActions::overwriteTextAction()
                                                    : ToolsActions::removeTextAction();
    setWindowTitle(action->text());
    setWindowIcon(action->icon());
    setHasFixedSize(true);

    auto *layout = new QVBoxLayout();
    // The spacer has no height; it keeps the dialog at least 600 pixels wide when the box for the
    // text to insert is shown.
    if (mode != RemoveText)
        layout->addSpacerItem(new QSpacerItem(600, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    layout->addWidget(_whereToInsertGroupBox);
    layout->addWidget(_howToRemoveGroupBox);
    layout->addWidget(_whatToRemoveGroupBox);
    layout->addWidget(_whatToInsertGroupBox);
    // Insert shows where and what to insert, overwrite shows what to remove and what to insert,
    // and remove shows how and what to remove.
    _whereToInsertGroupBox->setVisible(mode == InsertText);
    _howToRemoveGroupBox->setVisible(mode == RemoveText);
    _whatToRemoveGroupBox->setVisible(mode != InsertText);
    _whatToInsertGroupBox->setVisible(mode != RemoveText);
    if (mode == OverwriteText)
        _whatToRemoveGroupBox->setTitle(UiString(0x4b2e5736_msg).toString(true));
    else if (mode == RemoveText)
        _whatToRemoveGroupBox->setTitle(UiString(0xef461559_msg).toString(true));
    setDialogLayout(layout);

    connect(_whatToInsertGroupBox, &WhatToInsertGroupBox::insertModeChanged, this, &TextProcessingDialog::updateGui);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TextProcessingDialog::updateGui);
    updateGui();
}

// Turns a text with place marks into a row of widgets: a mark such as "%1" becomes a spin box, a
// leading piece of plain text labels the radio button, and later plain pieces become labels. If
// the text begins with a mark, the button itself has no text.
QRadioButton *TextProcessingDialog::addRadioButtonOption(QVBoxLayout *layout, const QString &text,
                                                         QList<ExtSpinBox *> &spinBoxes)
{
    auto *row = new QHBoxLayout();
    row->setAlignment(Qt::AlignLeft);
    layout->addLayout(row);
    auto *button = new QRadioButton();
    row->addWidget(button);
    QMap<int, ExtSpinBox *> boxes;
    bool first = true;
    for (const QString &piece : StringUtil::splitByPlaceMarks(text)) {
        // The size limit allows marks of one or two digits.
        if (piece.startsWith(QLatin1Char('%')) && piece.size() <= 3 && StringUtil::isNumeric(piece.mid(1))) {
            auto *box = new ExtSpinBox();
            box->setFocusPolicy(Qt::StrongFocus);
            box->setRange(1, std::numeric_limits<qint32>::max());
            row->addWidget(box);
            boxes.insert(piece.mid(1).toInt(), box);
        } else if (first) {
            button->setText(piece);
        } else {
            row->addWidget(new QLabel(piece));
        }
        first = false;
    }
    // The map sorts by mark number, so spinBoxes[0] belongs to the lowest mark even if a
    // translation puts "%2" before "%1". Each number should occur once, as a repeated one replaces
    // the earlier box in the list.
    spinBoxes = boxes.values();
    return button;
}

void TextProcessingDialog::updateGui()
{
    // The snapshot is only ever read here; an older one of ours would otherwise stay (an image
    // perhaps) until the dialog closes.
    const ExtMimeData *previous = _clipboardData;
    _clipboardData = ExtMimeData::fromClipboard(this);
    // The member already points to the new snapshot when the old one goes. An object returned a
    // second time, or one with another parent, is left alone.
    if (previous && previous != _clipboardData && previous->parent() == this)
        delete previous;
    const CommonDialogPage::InputStatus status = inputStatus();
    setUserNotifications(status.notifications);
    setInputValid(status.valid);
    updateDialogButtons();
}

CommonDialogPage::InputStatus TextProcessingDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    // Read afresh from the table on each call, as accept() does, so both go by the current cells.
    // Only an error blocks OK; other notices are just shown.
    const QItemSelection selection = AppMainWindow::instance()->tableView()->itemSelection();
    status.notifications = _whatToInsertGroupBox->userNotifications(selection, _clipboardData);
    for (const UserNotification &notification : qAsConst(status.notifications)) {
        if (notification.type == MessageType::Error)
            status.valid = false;
    }
    return status;
}

// Computes the new text for one value and changes nothing else. Removal bounds are taken from the
// unchanged s, with end exclusive: for "abcdefg", start 2 and end 5, removing gives "abfg" and
// keeping gives "cde". Overwriting puts the new text in place of "cde".
QString TextProcessingDialog::processedText(const QString &s, const AudioFile *file, int rowOffset,
                                            int columnOffset) const
{
    QString result = s;
    if (_mode == RemoveText || _mode == OverwriteText) {
        const int start = _whatToRemoveGroupBox->removeStartIndex(s);
        const int end = _whatToRemoveGroupBox->removeEndIndex(s);
        if (_mode == RemoveText) {
            if (_howToRemoveGroupBox->isRemoveSelected())
                StringUtil::unicodeRemove(result, start, end - start);
            else
                result = StringUtil::unicodeMid(s, start, end - start);
        } else {
            StringUtil::unicodeReplace(
                result, start, end - start,
                _whatToInsertGroupBox->textToInsert(file, _clipboardData, rowOffset, columnOffset));
        }
        return result;
    }

    const int i = _whereToInsertGroupBox->insertIndex(s);
    QString t = _whatToInsertGroupBox->textToInsert(file, _clipboardData, rowOffset, columnOffset);
    // A blank is added only towards a neighbouring character and only where neither side has one:
    // "x" put at position 1 of "ab" gives "a x b", while at position 0 it gives "x ab".
    if (_whatToInsertGroupBox->padWithSpaces()) {
        const uint blank = 0x20;
        if (i > 0 && !t.startsWith(QLatin1Char(' ')) && StringUtil::unicodeAt(s, i - 1) != blank)
            t.prepend(QLatin1Char(' '));
        if (i < StringUtil::unicodeSize(s) && !t.endsWith(QLatin1Char(' ')) && StringUtil::unicodeAt(s, i) != blank)
            t.append(QLatin1Char(' '));
    }
    // QString::insert counts code units, so the character position is converted first; otherwise a
    // surrogate pair before it would shift the insertion or be split.
    result.insert(textProcessingCodeUnitIndex(s, i), t);
    return result;
}

void TextProcessingDialog::accept()
{
    // Deletes the operation at the end of this method if it is not handed to the queue.
    QObject owner;
    auto *operation = new ModelUpdateOperation(_selection, &owner);
    IAudioFileModel *model = _selection.model();
    const QItemSelection selection = AppMainWindow::instance()->tableView()->itemSelection();
    // The counters are shared static state; clearing them keeps numbers from an earlier run or
    // preview out of this one.
    TsVariable::_counterHash.clear();
    for (const QItemSelectionRange &range : selection) {
        const QAbstractItemModel *itemModel = range.model();
        if (!itemModel)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            for (int column = range.left(); column <= range.right(); ++column) {
                const QModelIndex index = itemModel->index(row, column, range.parent());
                const AudioFile *file = model->audioFile(index);
                const ModelDataType dataType = model->dataType(index);
                // The selection may span other columns as well; cells that are not tag fields with
                // a text form are passed over.
                if (!file || dataType.category() != ModelDataTypeCategory::TagField)
                    continue;
                const auto type = static_cast<TagItemType>(dataType.type());
                if (!TagItem::hasStringRepresentation(type))
                    continue;
                AudioTag *tag = operation->newAudioTag(file);
                if (!tag)
                    continue;
                QStringList values = tag->tagStrings(type, QString());
                // An empty field counts as one empty value. Without it the loop below would not
                // run, and text could not be inserted into an empty field.
                if (values.isEmpty())
                    values.append(QString());
                QList<QVariant> newValues;
                for (const QString &value : qAsConst(values)) {
                    // The offsets are relative to the range's top left cell, so they start again
                    // at 0, 0 in each range of a split selection.
                    const QString processed = processedText(value, file, row - range.top(), column - range.left());
                    // Values that end up empty are dropped: removing the first character from "a"
                    // and "bc" leaves the single value "c".
                    if (!processed.isEmpty())
                        newValues.append(processed);
                }
                // A value the field rejects leaves the field as it was.
                tag->setTagValues(type, newValues, false);
            }
        }
    }
    // If no file was modified, nothing is queued, but the dialog closes all the same.
    if (!operation->modifiedSelection().isEmpty())
        _operationQueue->apply(operation);
    QDialog::accept();
}
