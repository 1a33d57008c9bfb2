/*
 * Builds a plain text field with a tool bar for one shared text, and decides file by file what
 * goes back into the items. setupEditor reads the selection's items, records whether their texts
 * agree and clears what an earlier load left behind. From then on user input is kept in two
 * separate marks: the base class's touched state for the text, and _detailsSet for description and
 * language. mustBeUpdated, isEmptyData and updateTagItem read those marks, so a change of one kind
 * does not write the other. Programmatic changes of the field run under the _displaying counter,
 * which keeps them from counting as typing.
 */
#include "app/widgets/LyricsTagEditorWidget.h"

#include "app/dialogs/TagEditorDetailsDialog.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/TextCodec.h"
#include "coreutil/UiString.h"
#include "coreutil/VariantUtil.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/LyricsTagItem.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QToolBar>

namespace {

QString lyricsEditorSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A file chosen in a file dialog run through the modal seam; empty when the user cancelled.
QString lyricsEditorChooseFile(QWidget *parent, unsigned int captionId, const QString &filter,
                               QFileDialog::AcceptMode mode)
{
    // The selection has to be read before the dialog is deleted. value(0) gives an empty path if
    // nothing is selected, which callers treat like a cancel.
    auto *dialog = new QFileDialog(parent, UiString(captionId).toString(true), QString(), filter);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const bool accepted = ModalUtil::exec(dialog, captionId) == QDialog::Accepted;
    const QString path = accepted ? lyricsEditorSlashes(dialog->selectedFiles().value(0)) : QString();
    delete dialog;
    return path;
}

} // namespace

LyricsTagEditorWidget::LyricsTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : UniformTagEditorWidget(TagItemType::Lyrics, editorType, parent)
{
    auto *window = new QMainWindow(nullptr);
    gridLayout()->addWidget(window, 0, 0);
    // QMainWindow serves here for its tool bar area; as Qt::Widget it sits in the grid like an
    // ordinary child instead of being a window of its own.
    window->setWindowFlags(Qt::Widget);
    // The built-in context menu of a QMainWindow would let the user hide the tool bar, and with it
    // every action.
    window->setContextMenuPolicy(Qt::NoContextMenu);

    const auto makeAction = [this](const char *icon, quint32 textId, quint32 whatsThisId, void (LyricsTagEditorWidget::*slot)()) {
        auto *action = new QAction(IconProvider::icon(icon), UiString(textId).toString(true), this);
        // An id of 0 means the action gets no "What's this" text.
        if (whatsThisId)
            action->setWhatsThis(UiString(whatsThisId).toString(true));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    _openAction = makeAction("open", 0x39a65eae_msg, 0x0b779f6c_msg, &LyricsTagEditorWidget::onOpen);
    _saveAction = makeAction("save", 0x558eeaef_msg, 0xb0494e66_msg, &LyricsTagEditorWidget::onSave);
    _editAction = makeAction("edit", 0x0559d66d_msg, 0, &LyricsTagEditorWidget::onEdit);
    _undoAction = makeAction("undo", 0x0458e600_msg, 0, &LyricsTagEditorWidget::onUndo);
    _propertiesAction = makeAction("list", 0x7952b989_msg, 0, &LyricsTagEditorWidget::onEditDetails);

    auto *toolBar = new QToolBar(window);
    window->addToolBar(Qt::TopToolBarArea, toolBar);
    const int extent = IconProvider::defaultIconExtent();
    toolBar->setIconSize(QSize(extent, extent));
    toolBar->setFloatable(false);
    toolBar->setMovable(false);
    toolBar->addAction(_openAction);
    toolBar->addAction(_saveAction);
    toolBar->addSeparator();
    toolBar->addAction(_editAction);
    toolBar->addAction(_undoAction);
    toolBar->addAction(_propertiesAction);

    _textEdit = new QPlainTextEdit(window);
    window->setCentralWidget(_textEdit);
    // Focus given to the editor as a whole lands in the text field.
    setFocusProxy(_textEdit);
    connect(_textEdit, &QPlainTextEdit::textChanged, this, &LyricsTagEditorWidget::onTextChanged);
}

QMap<TagEditorDetail, QVariant> LyricsTagEditorWidget::detailValues() const
{
    return {{TagEditorDetail::Description, _description}, {TagEditorDetail::Language, _language}};
}

// With 5 files of which 3 hold differing lyrics this gives 3; once the user switches to
// overwriting, it gives 5.
int LyricsTagEditorWidget::detailFileCount() const
{
    return isUniform(0) ? selection().audioFiles().size() : _lyricsItemCount;
}

void LyricsTagEditorWidget::setDetails(const QMap<TagEditorDetail, QVariant> &details)
{
    // A detail missing from the map becomes an invalid QVariant, which updateTagItem skips. All
    // three members are set before the signal, so a receiver that writes back at once sees them.
    _description = details.value(TagEditorDetail::Description);
    _language = details.value(TagEditorDetail::Language);
    _detailsSet = true;
    emit editingFinished(this);
}

void LyricsTagEditorWidget::setupEditor()
{
    UniformTagEditorWidget::setupEditor();
    setOperationDescription(QString());
    _detailsSet = false;
    // The rest of the class asks for the state of index 0, so that index must exist even when no
    // file has lyrics.
    if (tagItemCount() == 0)
        insertTagItemIndex(nullptr, 0);
    // Kept for onUndo and updateActions, because isUniform(0) changes with each flip.
    _initiallyUniform = isUniform(0);
    _lyricsItemCount = 0;

    QList<QVariant> descriptions;
    QList<QVariant> languages;
    const QList<const AudioFile *> files = selection().audioFiles();
    for (const AudioFile *file : files) {
        // Files without lyrics add nothing to the lists, so they do not make the details of the
        // other files count as different.
        const auto *lyrics = dynamic_cast<const LyricsTagItem *>(tagItem(file, 0));
        if (!lyrics)
            continue;
        descriptions.append(lyrics->description());
        // Held as a code while in the editor; updateTagItem converts it back.
        languages.append(LocaleUtil::languageToCode(lyrics->language(), LocaleUtil::Iso639_2T));
        ++_lyricsItemCount;
    }
    // Without any lyrics the marker stays: no file holding them is one value too (none), not a
    // difference.
    _description = VariantUtil::uniformize(descriptions);
    _language = VariantUtil::uniformize(languages);

    setTextUniformState(isUniform(0));
    // Uniform lyrics are the same in every file, so the first file's item can stand for all.
    if (isUniform(0) && !files.isEmpty()) {
        if (const TagItem *item = tagItem(files.first(), 0))
            showText(item->toString(QString()));
    }
    // Differing lyrics never reach showText, so the actions are refreshed here without relying on
    // the field's change signal.
    updateActions();
}

bool LyricsTagEditorWidget::mustBeUpdated(const AudioFile *file, int index) const
{
    return index == 0 && (UniformTagEditorWidget::mustBeUpdated(file, index) || _detailsSet);
}

bool LyricsTagEditorWidget::isEmptyData(const AudioFile *file, int index) const
{
    // The base version is called on purpose: the override is also true when only details were set,
    // and the field would then be judged although its text is not to be written. In that case a
    // file counts as empty exactly when it has no item. Text of nothing but spaces or line breaks
    // counts as empty too.
    if (UniformTagEditorWidget::mustBeUpdated(file, index))
        return _textEdit->toPlainText().trimmed().isEmpty();
    return !tagItem(file, index);
}

void LyricsTagEditorWidget::updateTagItem(TagItem *item, const AudioFile *file, int index)
{
    auto *lyrics = dynamic_cast<LyricsTagItem *>(item);
    if (!lyrics || index != 0)
        return;
    // The text as the user left it, untrimmed; lyrics the user did not change stay as stored.
    if (UniformTagEditorWidget::mustBeUpdated(file, index))
        lyrics->setText(_textEdit->toPlainText());
    if (!_detailsSet)
        return;
    // Invalid means differing or not set, and leaves each file's own value. A valid but empty
    // description is written and so clears the old one.
    if (_description.isValid())
        lyrics->setDescription(_description.toString());
    if (_language.isValid())
        lyrics->setLanguage(LocaleUtil::codeToLanguage(_language.toString()));
}

void LyricsTagEditorWidget::flipIsUniform(int index)
{
    // The base class flips first, since the calls below read the new state.
    UniformTagEditorWidget::flipIsUniform(index);
    if (index != 0)
        return;
    setTextUniformState(isUniform(0));
    updateActions();
}

void LyricsTagEditorWidget::onOpen()
{
    // Asks only if something would be replaced: differing lyrics or text that is not blank.
    if (!isUniform(0) || !_textEdit->toPlainText().trimmed().isEmpty()) {
        const QMessageBox::StandardButton answer =
            ModalUtil::question(this, window()->windowTitle(), 0xa04c15c5_msg, UiString(0xa04c15c5_msg).toString(true),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
    }
    const QString path = lyricsEditorChooseFile(this, 0x0b779f6c_msg, textFileFilter(), QFileDialog::AcceptOpen);
    if (path.isEmpty())
        return;
    QString text;
    {
        // Reading comes before any change to the editor, so a failure shows the log and leaves
        // text and state as they were.
        BufferedLogger logger;
        try {
            text = FileSystem::readTextFile_E(path, nullptr);
        } catch (const Exception &) {
            LogMessageDialog::showDialog(&logger, this);
            return;
        }
    }
    if (!isUniform(0))
        flipIsUniform(0);
    _textEdit->setPlainText(text);
    // Marks the text as the user's without depending on the field's change signal.
    setTouched(0);
    // Set before the signal so that it is in place for the receivers; setupEditor resets it.
    setOperationDescription(UiString(0x182fa37f_msg).arg(toUiString(selection().audioFiles())).toString(false));
    emit editingFinished(this);
}

void LyricsTagEditorWidget::onSave()
{
    // While the lyrics differ there is no single text to save.
    if (!isUniform(0))
        return;
    const QString path = lyricsEditorChooseFile(this, 0xb0494e66_msg, textFileFilter(), QFileDialog::AcceptSave);
    if (path.isEmpty())
        return;
    BufferedLogger logger;
    try {
        FileSystem::writeTextFile_E(path, _textEdit->toPlainText(), TextCodec::utf8);
    } catch (const Exception &) {
        LogMessageDialog::showDialog(&logger, this);
    }
}

void LyricsTagEditorWidget::onEdit()
{
    if (isUniform(0))
        return;
    flipIsUniform(0);
    _textEdit->setFocus(Qt::OtherFocusReason);
}

void LyricsTagEditorWidget::onUndo()
{
    // Takes back a switch to overwriting; lyrics that were uniform when loaded have no differing
    // state to return to. updateActions shows the undo action under the same condition.
    if (isUniform(0) && !_initiallyUniform)
        flipIsUniform(0);
}

void LyricsTagEditorWidget::onEditDetails()
{
    // A text still being typed is applied first, as a save does.
    TagEditorWidgetEventFilter::instance()->finishEditing();
    // Checked after editing is finished, and the dialog's values are gathered later still, so both
    // reflect whatever that step changed.
    if (tagItemCount() == 0)
        return;
    auto *dialog = new TagEditorDetailsDialog(detailValues(), tagItemType(), detailFileCount(),
                                              selection().audioFiles().size(), this);
    const bool accepted = ModalUtil::exec(dialog, 0x197abeeb_msg) == QDialog::Accepted;
    const QMap<TagEditorDetail, QVariant> details = dialog->details();
    delete dialog;
    if (accepted)
        setDetails(details);
}

void LyricsTagEditorWidget::updateActions()
{
    // The field can signal a change before index 0 exists, and its state cannot be asked for then.
    if (tagItemCount() == 0)
        return;
    const bool uniform = isUniform(0);
    const bool hasText = !_textEdit->toPlainText().trimmed().isEmpty();
    _saveAction->setEnabled(uniform && hasText);
    _editAction->setVisible(!uniform);
    _undoAction->setVisible(uniform && !_initiallyUniform);
    // Differing lyrics mean some file holds an item that can carry details; a uniform blank text
    // offers none.
    _propertiesAction->setEnabled(!uniform || hasText);
}

void LyricsTagEditorWidget::onTextChanged()
{
    // textChanged does not tell typing from setPlainText, so the counter does. The actions are
    // updated either way, as they depend on the text.
    if (!_displaying)
        setTouched(0);
    updateActions();
}

void LyricsTagEditorWidget::showText(const QString &text)
{
    // setPlainText emits its signal before it returns, so the counter covers it; a count rather
    // than a flag lets such sections nest.
    ++_displaying;
    _textEdit->setPlainText(text);
    --_displaying;
}

void LyricsTagEditorWidget::setTextUniformState(bool uniform)
{
    ++_displaying;
    TagEditorWidget::setWidgetUniformState(_textEdit, uniform);
    --_displaying;
}

QString LyricsTagEditorWidget::textFileFilter()
{
    // Qt takes the pattern from the parentheses, so it stays outside the translated text.
    return UiString(0x68efbda6_msg).toString(true) + QStringLiteral(" (*.txt)");
}
