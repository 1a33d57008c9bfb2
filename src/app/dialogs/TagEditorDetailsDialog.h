#pragma once

#include "app/widgets/TagEditorDetail.h"
#include "guiutil/CommonDialog.h"
#include "tagutil/TagItemType.h"

#include <QList>
#include <QMap>
#include <QVariant>

class QGridLayout;
class QToolButton;

// Edits the details of one editor line over all selected files: a comment's or lyrics text's
// description and language. A detail the files share shows its value; one that differs shows
// "different" until the user chooses to give all files one value (and may undo that). The result
// holds only the details that get one value; the others stay as each file has them. Builds no
// operation itself. GUI thread only.
class TagEditorDetailsDialog : public CommonDialog
{
    Q_OBJECT

public:
    // details: one entry per detail shown, an invalid value where the files differ. filesToUpdate
    // below filesSelected adds a notice that the other files have no such item.
    TagEditorDetailsDialog(const QMap<TagEditorDetail, QVariant> &details, TagItemType itemType, int filesToUpdate,
                           int filesSelected, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TagEditorDetailsDialog() override;

    // Always valid; the partial-update notice as information when there is one.
    CommonDialogPage::InputStatus inputStatus() const override;
    // Every detail that has one value for all files: a text for the description, the three-letter
    // ISO 639-2/T code for the language ("" for none).
    QMap<TagEditorDetail, QVariant> details() const;

    int entryCount() const { return _entries.size(); }
    TagEditorDetail entryDetail(int index) const { return _entries.at(index).detail; }
    bool isEntryUniform(int index) const { return _entries.at(index).uniform; }
    QWidget *entryEditor(int index) const { return _entries.at(index).editor; }
    QToolButton *entryEditButton(int index) const { return _entries.at(index).editButton; }
    QToolButton *entryUndoButton(int index) const { return _entries.at(index).undoButton; }

private slots:
    void onEditOrUndoButtonClicked();

private:
    struct Entry
    {
        TagEditorDetail detail;
        QVariant value;
        bool uniform = false;
        QWidget *editor = nullptr;
        QToolButton *editButton = nullptr;
        QToolButton *undoButton = nullptr;
    };

    void setEntryState(int index, const QVariant &value, bool uniform, bool undoAllowed);

    QGridLayout *_gridLayout;
    QList<Entry> _entries;
    QString _notificationText;
};
