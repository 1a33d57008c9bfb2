#pragma once

#include "app/model/ModelDataType.h"
#include "guiutil/CommonDialogPage.h"

#include <QList>
#include <QMap>

class AddToLibraryWizard;
class AudioFile;
class ExtTreeWidget;
class QToolButton;
class QTreeWidgetItem;
struct DuplicateFileSet;

// Lets the user choose, set by set, which duplicate the add-to-library run keeps. Works on the
// wizard's plan directly: a choice made here is what the run does, and survives a rebuild of the
// page.
class AddToLibraryDuplicatePage : public CommonDialogPage
{
    Q_OBJECT

public:
    AddToLibraryDuplicatePage(AddToLibraryWizard *wizard, QWidget *parent = nullptr);

    // Always valid, with a note on what the page is for.
    InputStatus inputStatus() const override;
    // Rebuilds the tree from the plan when reached with Next.
    void updatePage(UpdateReason reason) override;
    // Forgets the tree: the plan it points into is going away.
    void clear();

    ExtTreeWidget *duplicateTree() const { return _duplicateTree; }
    QToolButton *keepButton() const { return _keepButton; }
    const QList<ModelDataType> &columnDataTypes() const { return _columnDataTypes; }
    // The file row of a file; null when it has none.
    QTreeWidgetItem *fileItem(const AudioFile *file) const { return _fileItems.value(file); }

private slots:
    void updateGui();
    void onKeepButtonClicked();

private:
    QTreeWidgetItem *addFileItem(QTreeWidgetItem *parent, const AudioFile *file, const QString &path);
    void setKeepIcon(QTreeWidgetItem *item, bool kept) const;

    AddToLibraryWizard *_wizard;
    ExtTreeWidget *_duplicateTree;
    QList<ModelDataType> _columnDataTypes;
    QMap<const AudioFile *, DuplicateFileSet *> _fileEntries;
    QMap<QTreeWidgetItem *, const AudioFile *> _itemFiles;
    QMap<const AudioFile *, QTreeWidgetItem *> _fileItems;
    QToolButton *_keepButton;
};
