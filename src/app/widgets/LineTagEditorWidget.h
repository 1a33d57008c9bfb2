#pragma once

#include "app/widgets/EditorLine.h"
#include "app/widgets/TagEditorDetail.h"
#include "app/widgets/UniformTagEditorWidget.h"

#include <QList>
#include <QMap>
#include <QVariant>

class QToolButton;

// A tag editor that shows one line per index: a control made by the typed editor and beside it
// edit and undo (to overwrite values that differ between the files, or to stop doing so), add and
// remove (editors of all items), details and the typed editor's own buttons. A line is uniform
// (its value goes to every file once the user changed it), different (nothing is written but
// details the user set) or overwrite (the user pressed edit: its value, or its emptiness, goes to
// every file).
//
// Typed editors implement the operations that make a line's control and move values between the
// control and an item. They connect the control's change signal to onInputChanged, which marks
// the line as changed by the user: a line nobody changed writes nothing back, so a value that the
// control cannot show survives.
//
// Lines that a reload removes can be the sender of a signal still running (Return in a line
// edit, whose slot finishes the edit, whose caller applies it and reloads the editor): they are
// taken out of the layout and hidden at once and deleted later.
class LineTagEditorWidget : public UniformTagEditorWidget
{
    Q_OBJECT

public:
    // The widest button column; all the editors of the multi-field editor get one width.
    int controlButtonWidth() const;
    void setControlButtonWidth(int width);
    bool showDetailButton() const { return _showDetailButton; }
    // Typed editors of a type with details ask for the details buttons when they are made.
    void setShowDetailButton(bool show);
    const QList<EditorLine> &editorLines() const { return _editorLines; }
    // The details the user set for an index (empty when none).
    QMap<TagEditorDetail, QVariant> details(int index) const { return _details.value(index); }

    void setupEditor() override;
    // Appends: only the index after the last one is taken.
    void insertTagItemIndex(const TagItem *item, int index) override;
    void removeTagItemIndex(int index) override;
    void prepareUpdateData() override;
    bool mustBeUpdated(const AudioFile *file, int index) const override;
    bool isEmptyData(const AudioFile *file, int index) const override;
    void updateTagItem(TagItem *item, const AudioFile *file, int index) override;
    // Removes the empty lines the user left behind (never the first), then emits editingFinished.
    void editingFinishedEvent(QEvent *event) override;
    void flipIsUniform(int index) override;

    // The control of one line, with the editor as parent; connects its change signal to
    // onInputChanged and a return-pressed signal to onReturnPressed.
    virtual QWidget *createEditorWidget(QWidget *parent) = 0;
    // Extra buttons of the line of the control; none by default and never in a table cell.
    virtual QList<QWidget *> createCustomEditorButtons(QWidget *editorWidget, QWidget *parent);
    // Shows the value of the first item when showValue is set and the item is of the editor's
    // kind, else the empty state. items: the working item of every loaded file at the line's index.
    virtual void displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue) = 0;
    // Whether the control shows no value.
    virtual bool isEmptyData(const QWidget *editorWidget) const = 0;
    // Writes the control's value into an item of the editor's type that the editor owns.
    virtual void updateTagItem(TagItem *item, const QWidget *editorWidget) = 0;
    // The details the item type carries, in dialog order; none by default.
    virtual QList<TagEditorDetail> supportedDetails() const;
    virtual QVariant obtainDetail(const TagItem *item, TagEditorDetail detail) const;
    virtual void updateDetail(TagItem *item, TagEditorDetail detail, const QVariant &value);

protected:
    LineTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent);

    void addEditorLine();
    void removeEditorLine(int index);
    // What the details dialog of a line starts from: the details the user set, and for the other
    // supported details the value the files' items share (invalid where they differ).
    QMap<TagEditorDetail, QVariant> detailValues(int index) const;
    // How many files details set at the index change.
    int detailFileCount(int index) const;
    // The details a confirmed dialog gives for the index: they apply to every file's item there.
    // Emits editingFinished.
    void setDetails(int index, const QMap<TagEditorDetail, QVariant> &details);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    void onInputChanged();
    void onReturnPressed();

private slots:
    void onAddButtonClicked();
    void onEditOrUndoButtonClicked();
    void onDetailButtonClicked();
    void onRemoveButtonClicked();

private:
    // The line whose control is the sender or whose button column holds it; -1 for none.
    int lineOf(const QObject *sender) const;
    // A uniform line without value that the user may fill or that goes when editing ends: empty,
    // and either changed by the user or holding no item of any file.
    bool isBlankLine(int index) const;
    QToolButton *makeButton(const char *icon, quint32 toolTipId, bool visible);
    static void scrollIntoView(QWidget *control);

    QToolButton *_addButton = nullptr;
    QList<EditorLine> _editorLines;
    bool _showDetailButton = false;
    QMap<int, QMap<TagEditorDetail, QVariant>> _details;
    // Set while the editor fills its controls: their change signals are no user input then.
    int _displaying = 0;
    // Set by the Return press that ended the edit, until the key's release.
    bool _finishedByReturnPress = false;
};
