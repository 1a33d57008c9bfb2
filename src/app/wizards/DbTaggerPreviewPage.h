#pragma once

#include "guiutil/CommonDialogPage.h"

class ModelUpdateOperation;
class TaggingPreviewWidget;

// The last page of the database tagger in mode 0: the found tags beside the current ones,
// restricted on OK to the update set chosen there.
class DbTaggerPreviewPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit DbTaggerPreviewPage(QWidget *parent = nullptr);

    void setOperation(ModelUpdateOperation *operation);
    // Null when none was set. Restricts the operation to the choice in the preview first.
    ModelUpdateOperation *operation();

    TaggingPreviewWidget *previewWidget() const { return _previewWidget; }

private:
    TaggingPreviewWidget *_previewWidget;
};
