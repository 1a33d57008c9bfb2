#pragma once

#include "app/model/UpdateType.h"

#include <QList>
#include <QWidget>

class AudioFile;
class ModelUpdateOperation;
class QRadioButton;
class TaggingPreviewTableWidget;
enum class ArtworkTagType : int;

// Previews the album covers of a pending tag edit: one row per file, one column per cover slot (a
// picture type repeats once per cover of that type), with the rule by which existing covers are
// updated. The operation belongs to the caller; applySelectedChanges() restricts it in place to
// the chosen rule and the caller applies it. GUI thread only.
class ArtworkTaggingPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ArtworkTaggingPreviewWidget(QWidget *parent = nullptr);
    ~ArtworkTaggingPreviewWidget() override;

    // Keeps the operation and rebuilds the preview; null is kept and changes nothing shown.
    void setOperation(ModelUpdateOperation *operation);
    ModelUpdateOperation *operation() const { return _operation; }
    // The covers of every file of the operation become the previewed ones.
    void applySelectedChanges();

    // The rule of the first checked radio button; NoUpdateRule when none is checked.
    UpdateType checkedUpdateType() const;
    QRadioButton *updateTypeButton(UpdateType type) const;
    TaggingPreviewTableWidget *previewTable() const { return _previewTable; }
    const QList<const AudioFile *> &audioFiles() const { return _files; }
    const QList<ArtworkTagType> &columns() const { return _columns; }

public slots:
    void setupGui();
    void updateGui();

private:
    QList<const AudioFile *> _files;
    ModelUpdateOperation *_operation = nullptr;
    // In the order shown: update always, only if better, only if empty, keep existing and add new.
    QList<QRadioButton *> _updateTypeButtons;
    QList<ArtworkTagType> _columns;
    TaggingPreviewTableWidget *_previewTable = nullptr;
};
