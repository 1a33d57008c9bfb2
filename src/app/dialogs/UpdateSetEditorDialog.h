#pragma once

#include "guiutil/CommonDialog.h"

#include <QStringList>

class ExtLineEdit;
class ModelDataTypeTreeView;
class UpdateSet;

// "edit update set": the name of one update set and its tag fields with their update types. It
// changes the caller's set only when accepted, and stores nothing itself.
class UpdateSetEditorDialog : public CommonDialog
{
    Q_OBJECT

public:
    UpdateSetEditorDialog(UpdateSet *updateSet, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Errors for a blank name, a name another set has and no checked tag field; valid only
    // without any.
    CommonDialogPage::InputStatus inputStatus() const override;
    QSize sizeHint() const override;

    // The names of the other sets, which this one may not take (compared trimmed, ignoring case):
    // sets that share a name cannot be told apart where they are chosen.
    void setOtherNames(const QStringList &names);

    ExtLineEdit *nameEditor() const { return _nameEditor; }
    ModelDataTypeTreeView *treeView() const { return _treeView; }

public slots:
    void accept() override;

private:
    UpdateSet *_updateSet;
    ExtLineEdit *_nameEditor;
    ModelDataTypeTreeView *_treeView;
    QStringList _otherNames;
};
