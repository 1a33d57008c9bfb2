#pragma once

#include "app/widgets/LineTagEditorWidget.h"

#include <QStringList>

#include <memory>
#include <vector>

class OperationQueue;
class QComboBox;
class QLineEdit;
class QTemporaryDir;

namespace TestSupport {

// Marks a file without combined tag in the value lists of TagFiles.
extern const QStringList noTag;

// Copies of a fixture without tag, each given the values of one type as its combined tag (noTag:
// no combined tag at all).
class TagFiles
{
public:
    TagFiles(const QTemporaryDir &dir, TagItemType type, const QList<QStringList> &values);
    ~TagFiles();

    // Every file's cell of the type, over the model (may be null).
    AudioFileSelection selection(TagItemType type, IAudioFileModel *model = nullptr) const;
    QList<AudioFile *> list() const;
    // The values of the type in every file's combined tag (noTag for a file without one).
    QList<QStringList> values(TagItemType type) const;

    std::vector<std::unique_ptr<AudioFile>> files;
};

// What the tag editor docks do when an editor finishes an edit: with pending changes, one update
// operation over the editor's selection, accepted by the editor and applied on the queue.
// Returns whether an operation was applied.
bool applyEdit(TagEditorWidget *editor, OperationQueue *queue);

// A line editor of text values whose control is a QLineEdit, as a typed string editor makes it:
// its text changes go to onInputChanged, Return to onReturnPressed. The protected parts of the
// line editor are open to the tests.
class TextLineTagEditor : public LineTagEditorWidget
{
public:
    TextLineTagEditor(TagItemType type, TagEditorType editorType, QWidget *parent = nullptr);

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;
    using LineTagEditorWidget::setDetails;
    using LineTagEditorWidget::detailValues;
    using LineTagEditorWidget::detailFileCount;
    using TagEditorWidget::gridLayout;

    QLineEdit *lineEdit(int index) const;
    // The event types the editor was sent or posted, in order ("started", "finished").
    QStringList editingEvents;

    void editingStartedEvent(QEvent *event) override;
    void editingFinishedEvent(QEvent *event) override;
};

// A line editor whose control is a combo box that is not editable, with a fixed list of entries:
// a stored value outside the list shows as no entry.
class ChoiceLineTagEditor : public LineTagEditorWidget
{
public:
    ChoiceLineTagEditor(TagItemType type, const QStringList &entries, TagEditorType editorType,
                        QWidget *parent = nullptr);

    QWidget *createEditorWidget(QWidget *parent) override;
    void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) override;
    bool isEmptyData(const QWidget *editorWidget) const override;
    void updateTagItem(TagItem *item, const QWidget *editorWidget) override;
    using LineTagEditorWidget::isEmptyData;
    using LineTagEditorWidget::updateTagItem;

    QComboBox *comboBox(int index) const;

private:
    QStringList _entries;
};

} // namespace TestSupport
