/*
 * Supplies real audio files with chosen tag values and two simple line editors, so that tag
 * editing can be tested from input to stored tag. TagFiles owns the files and hands out plain
 * pointers and selections, which must not outlive it. A test changes an editor, calls applyEdit()
 * to run the change through the operation queue, and compares values() with what it expects. The
 * editors supply the input widget and its conversions, while LineTagEditorWidget manages the
 * lines.
 */
#include "support/TestTagEditors.h"

#include "support/Fixtures.h"

#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

namespace TestSupport {

// Marks a file without a tag, as opposed to an empty list, which stands for a tag without items of
// the type.
const QStringList noTag{QStringLiteral("<no tag>")};

TagFiles::TagFiles(const QTemporaryDir &dir, TagItemType type, const QList<QStringList> &values)
{
    for (int i = 0; i < values.size(); ++i) {
        // Each file gets a folder named after its index, so copies of the same fixture do not
        // share a path.
        const QString folder = dir.filePath(QString::number(i));
        QDir().mkpath(folder);
        auto file = std::make_unique<AudioFile>(new FileStream(Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), folder)));
        file->setTag(nullptr, AudioTagType::All);
        // For the values {"a", "b"}, {} and noTag, the first file gets a tag with two items, the
        // second a tag with no items, and the third keeps no tag.
        if (values.at(i) != noTag) {
            auto *tag = new AudioTag;
            for (const QString &value : values.at(i)) {
                TagItem *item = TagItem::create(type, tag);
                item->setValue(value);
                tag->appendTagItem(item);
            }
            file->setTag(tag, AudioTagType::All);
        }
        files.push_back(std::move(file));
    }
}

// Defined here, where AudioFile is a complete type, as unique_ptr needs to delete it.
TagFiles::~TagFiles() = default;

AudioFileSelection TagFiles::selection(TagItemType type, IAudioFileModel *model) const
{
    AudioFileSelection cells(model);
    for (const auto &file : files)
        cells.unite(file.get(), ModelDataType(type));
    return cells;
}

QList<AudioFile *> TagFiles::list() const
{
    QList<AudioFile *> result;
    for (const auto &file : files)
        result.append(file.get());
    return result;
}

QList<QStringList> TagFiles::values(TagItemType type) const
{
    QList<QStringList> result;
    for (const auto &file : files) {
        const AudioTag *tag = file->tag(AudioTagType::All);
        // Uses the same marker as the constructor, so a test can compare the result directly with
        // the lists it passed in.
        result.append(tag ? tag->tagStrings(type) : noTag);
    }
    return result;
}

bool applyEdit(TagEditorWidget *editor, OperationQueue *queue)
{
    // Owns the operation at first: if it is still a child when the function returns or throws, it
    // is deleted along with this parent.
    QObject temporaryParent;
    if (!editor->hasPendingChanges())
        return false;
    auto *operation = new ModelUpdateOperation(AudioFileSelection(editor->selection()), &temporaryParent);
    // The editor must put its new tags into the operation before the queue applies it.
    editor->accept(operation);
    queue->apply(operation);
    return true;
}

TextLineTagEditor::TextLineTagEditor(TagItemType type, TagEditorType editorType, QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent)
{
}

QWidget *TextLineTagEditor::createEditorWidget(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    // textChanged also fires when displayData() changes the text, so onInputChanged runs for more
    // than typing.
    connect(edit, &QLineEdit::textChanged, this, &TextLineTagEditor::onInputChanged);
    connect(edit, &QLineEdit::returnPressed, this, &TextLineTagEditor::onReturnPressed);
    return edit;
}

void TextLineTagEditor::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    auto *edit = static_cast<QLineEdit *>(editorWidget);
    // Only the first item is shown; without one, or with showValue false, the line is cleared.
    if (showValue && !items.isEmpty() && items.first())
        edit->setText(items.first()->toString(QString()));
    else
        edit->clear();
}

bool TextLineTagEditor::isEmptyData(const QWidget *editorWidget) const
{
    // Blanks alone count as empty, yet updateTagItem() stores the text untrimmed.
    return static_cast<const QLineEdit *>(editorWidget)->text().trimmed().isEmpty();
}

void TextLineTagEditor::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(static_cast<const QLineEdit *>(editorWidget)->text());
}

QLineEdit *TextLineTagEditor::lineEdit(int index) const
{
    return static_cast<QLineEdit *>(editorLines().value(index).editorWidget);
}

void TextLineTagEditor::editingStartedEvent(QEvent *event)
{
    // Recorded before the base class acts, so an event it sets off in turn is listed after this
    // one.
    editingEvents.append(QStringLiteral("started"));
    LineTagEditorWidget::editingStartedEvent(event);
}

void TextLineTagEditor::editingFinishedEvent(QEvent *event)
{
    editingEvents.append(QStringLiteral("finished"));
    LineTagEditorWidget::editingFinishedEvent(event);
}

ChoiceLineTagEditor::ChoiceLineTagEditor(TagItemType type, const QStringList &entries, TagEditorType editorType,
                                         QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent), _entries(entries)
{
}

QWidget *ChoiceLineTagEditor::createEditorWidget(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems(_entries);
    // Selected before the signal is connected, so creating the box does not report an input
    // change.
    box->setCurrentIndex(0);
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ChoiceLineTagEditor::onInputChanged);
    return box;
}

void ChoiceLineTagEditor::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    auto *box = static_cast<QComboBox *>(editorWidget);
    // findText gives -1 for a text that is not among the entries. With "Rock" and "Jazz", the
    // value "Jazz" selects index 1, while "Pop" leaves nothing selected, as does an item of
    // another type.
    if (showValue && !items.isEmpty() && items.first() && items.first()->type() == tagItemType())
        box->setCurrentIndex(box->findText(items.first()->toString(QString())));
    else
        box->setCurrentIndex(-1);
}

bool ChoiceLineTagEditor::isEmptyData(const QWidget *editorWidget) const
{
    // With no selection the current text is empty, so index -1 from displayData() reads as empty
    // data.
    return static_cast<const QComboBox *>(editorWidget)->currentText().trimmed().isEmpty();
}

void ChoiceLineTagEditor::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(static_cast<const QComboBox *>(editorWidget)->currentText());
}

QComboBox *ChoiceLineTagEditor::comboBox(int index) const
{
    // The cast holds because createEditorWidget() makes a QComboBox for each line.
    return static_cast<QComboBox *>(editorLines().value(index).editorWidget);
}

} // namespace TestSupport
