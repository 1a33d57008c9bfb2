#pragma once

#include "app/model/ModelDataType.h"

#include <QList>
#include <QWidget>

class AudioFile;
class ModelUpdateOperation;
class TaggingPreviewTableWidget;
class UpdateSetSelectorWidget;

// Previews a pending tag edit: one row per file, one column per tag field (the basic ones and the
// changed ones), old or new values with the changed cells highlighted, beside an update set
// selector that decides which changes are kept. The operation belongs to the caller;
// applySelectedChanges() restricts it in place and the caller applies it. GUI thread only.
class TaggingPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TaggingPreviewWidget(QWidget *parent = nullptr);
    ~TaggingPreviewWidget() override;

    // Keeps the operation and rebuilds the preview; null is kept and changes nothing shown.
    void setOperation(ModelUpdateOperation *operation);
    ModelUpdateOperation *operation() const { return _operation; }
    // Restricts the operation to the update set chosen in the selector; redraws nothing.
    void applySelectedChanges();
    // Rows, columns, headers, the file column and the selector's data types; then updateGui().
    void setupGui();

    UpdateSetSelectorWidget *updateSetSelector() const { return _updateSetSelector; }
    TaggingPreviewTableWidget *previewTable() const { return _previewTable; }
    const QList<const AudioFile *> &audioFiles() const { return _files; }
    const QList<ModelDataType> &columns() const { return _columns; }

public slots:
    // Refills every value cell.
    void updateGui();

private:
    QList<const AudioFile *> _files;
    ModelUpdateOperation *_operation = nullptr;
    UpdateSetSelectorWidget *_updateSetSelector = nullptr;
    // The data types of table columns 1 to n; column 0 names the file.
    QList<ModelDataType> _columns;
    TaggingPreviewTableWidget *_previewTable = nullptr;
};
