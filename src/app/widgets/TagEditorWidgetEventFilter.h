#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QEvent;
class TagEditorWidget;

// Decides for the whole application when editing a tag editor starts and ends. Installed on the
// application object, it watches mouse presses, touch begins and focus changes, keeps the editor
// the user works in (the current editor), and when the user moves into another editor or out of
// all editors posts the editing-finished event to the editor that was current and the
// editing-started event to the new one. It keeps the key of the "edit selected tags" command
// inside the current editor, and hands Tab and Backtab to a table-cell editor so that the table
// moves on to the next cell. One process-wide instance, GUI thread only.
class TagEditorWidgetEventFilter : public QObject
{
    Q_OBJECT

public:
    // The single filter, made on first use and never deleted.
    static TagEditorWidgetEventFilter *instance();

    bool isEnabled() const { return _enabled; }
    // Installs the filter on the application object or removes it.
    void setEnabled(bool enabled);
    TagEditorWidget *currentEditor() const { return _currentEditor; }
    // The command whose shortcut key stays inside the current editor (the main window's "edit
    // selected tags"); outside every editor the shortcut runs the command as usual. Not owned.
    void setEditSelectionAction(QAction *action);
    QAction *editSelectionAction() const;
    // Ends the current editing at once: no editor stays current, and the editor that was current
    // handles its editing-finished event before this returns (for callers that act on the files
    // right away, such as saving or a command, and must not leave an edit behind).
    void finishEditing();

    bool eventFilter(QObject *watched, QEvent *event) override;
    // Connected to the current editor's destroyed signal.
    void onCurrentEditorDeleted(QObject *object);

private:
    TagEditorWidgetEventFilter();
    void releaseCurrentEditor();

    bool _enabled = false;
    TagEditorWidget *_currentEditor = nullptr;
    QPointer<QAction> _editSelectionAction;
};
