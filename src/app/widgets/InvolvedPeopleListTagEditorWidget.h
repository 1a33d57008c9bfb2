#pragma once

#include "app/widgets/TagEditorWidget.h"

class TableEditorWidget;

// Edits the involved people list (musician credits and other involved people) of all selected
// files in two tables. A cell shows the value all files share at that position and stays empty
// where they differ; an empty cell keeps each file's own value when the list is written back.
// Nothing is written until the user changed a table (a cell, or an added, moved or removed row),
// so that a file whose list mixes musicians and other people keeps its order when left alone.
// Made for the multi-field editor and the single tag editor dialog, neither as a table cell nor as
// a dock panel.
class InvolvedPeopleListTagEditorWidget : public TagEditorWidget
{
    Q_OBJECT

public:
    InvolvedPeopleListTagEditorWidget(TagEditorType editorType, QWidget *parent);

    TableEditorWidget *musiciansTable() const { return _musiciansTable; }
    TableEditorWidget *otherPeopleTable() const { return _otherPeopleTable; }
    // Whether the user changed a table since the selection was loaded.
    bool isTouched() const { return _touched; }

    void setupEditor() override;
    // Index 0, once the user changed a table.
    bool mustBeUpdated(const AudioFile *file, int index) const override;
    // No person left for the file: the tables have no rows, or only rows that are blank for it.
    bool isEmptyData(const AudioFile *file, int index) const override;
    void updateTagItem(TagItem *item, const AudioFile *file, int index) override;

private slots:
    void onTableChanged();

private:
    TableEditorWidget *_musiciansTable;
    TableEditorWidget *_otherPeopleTable;
    bool _touched = false;
    // Set while the editor fills its tables.
    bool _filling = false;
};
