#pragma once

#include "app/widgets/TagEditorDetail.h"
#include "app/widgets/UniformTagEditorWidget.h"

#include <QMap>
#include <QVariant>

class QAction;
class QPlainTextEdit;

// Edits the song lyrics of all selected files in one large text field under a small tool bar:
// open a text file into the field (applied at once), save the field's text as a file, switch
// differing lyrics to overwriting and back, and set the description and language of every file's
// lyrics. Only index 0 is edited, and only what the user changed is written back: the text once
// typed or opened, the description and language once set.
// Made for the multi-field editor and the single tag editor dialog, neither as a table cell nor as
// a dock panel.
class LyricsTagEditorWidget : public UniformTagEditorWidget
{
    Q_OBJECT

public:
    LyricsTagEditorWidget(TagEditorType editorType, QWidget *parent);

    QAction *openAction() const { return _openAction; }
    QAction *saveAction() const { return _saveAction; }
    QAction *editAction() const { return _editAction; }
    QAction *undoAction() const { return _undoAction; }
    QAction *propertiesAction() const { return _propertiesAction; }
    QPlainTextEdit *textEdit() const { return _textEdit; }

    // What the details dialog starts from: the description and the language (ISO 639-2/T code)
    // that the files' lyrics share, invalid where they differ, or what the user set.
    QMap<TagEditorDetail, QVariant> detailValues() const;
    // How many files details change: every file while the text is uniform, else those with lyrics.
    int detailFileCount() const;
    // The details a confirmed dialog gives: each one present goes to the lyrics of every file it
    // changes; a missing one leaves each file's own. Emits editingFinished.
    void setDetails(const QMap<TagEditorDetail, QVariant> &details);

    void setupEditor() override;
    bool mustBeUpdated(const AudioFile *file, int index) const override;
    bool isEmptyData(const AudioFile *file, int index) const override;
    void updateTagItem(TagItem *item, const AudioFile *file, int index) override;
    void flipIsUniform(int index) override;

private slots:
    void onOpen();
    void onSave();
    void onEdit();
    void onUndo();
    void onEditDetails();
    void updateActions();
    void onTextChanged();

private:
    // Shows a text in the field without counting it as the user's input.
    void showText(const QString &text);
    void setTextUniformState(bool uniform);
    // The filter of the lyrics file dialogs.
    static QString textFileFilter();

    QAction *_openAction;
    QAction *_saveAction;
    QAction *_editAction;
    QAction *_undoAction;
    QAction *_propertiesAction;
    QPlainTextEdit *_textEdit;
    QVariant _description;
    QVariant _language;
    bool _initiallyUniform = true;
    int _lyricsItemCount = 0;
    // Set once the user confirmed details: only then do they reach the files.
    bool _detailsSet = false;
    // Set while the editor fills its field.
    int _displaying = 0;
};
