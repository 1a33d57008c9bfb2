#pragma once

#include "guiutil/CommonDialogPage.h"

class ModelUpdateOperation;
class ArtworkTaggingPreviewWidget;

// The last page of the database tagger in mode 1: the downloaded album covers beside the current ones,
// restricted on OK to the update rule chosen there.
class DbTaggerImagePreviewPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit DbTaggerImagePreviewPage(QWidget *parent = nullptr);

    void setOperation(ModelUpdateOperation *operation);
    // Null when none was set. Restricts the operation to the choice in the preview first.
    ModelUpdateOperation *operation();

    ArtworkTaggingPreviewWidget *previewWidget() const { return _previewWidget; }

private:
    ArtworkTaggingPreviewWidget *_previewWidget;
};
