#pragma once

#include <QWidget>

class ArtworkTagEditorWidget;
class ExtComboBox;
class ExtLineEdit;
class QLabel;
class QToolButton;

// The properties of the album cover editor's current cover: picture type and description, which
// can be given one value for all selected files, and six read-only values. A property that differs
// between the files shows "different" until the user makes it common with the edit button (the
// undo button takes that back). Reads the editor's index state in updateGui and writes the two
// editable properties back in updateData only. GUI thread only.
class ArtworkDetailsWidget : public QWidget
{
    Q_OBJECT

public:
    ArtworkDetailsWidget(ArtworkTagEditorWidget *editor, QWidget *parent);

    void updateGui();
    // Writes the shown type and description into the current index state where they are common.
    void updateData() const;

    QSize sizeHint() const override;

    ExtComboBox *typeComboBox() const { return _typeComboBox; }
    ExtLineEdit *descriptionEdit() const { return _descriptionEdit; }
    QToolButton *typeEditButton() const { return _typeEditButton; }
    QToolButton *typeUndoButton() const { return _typeUndoButton; }
    QToolButton *descriptionEditButton() const { return _descriptionEditButton; }
    QToolButton *descriptionUndoButton() const { return _descriptionUndoButton; }
    // The value labels: width, height, size, storage location, format, quality.
    QList<QLabel *> valueLabels() const;

private slots:
    void onTypeUniformStateChanged();
    void onDescriptionUniformStateChanged();

private:
    void createGui();

    ArtworkTagEditorWidget *_editor;
    ExtComboBox *_typeComboBox = nullptr;
    QToolButton *_typeEditButton = nullptr;
    QToolButton *_typeUndoButton = nullptr;
    ExtLineEdit *_descriptionEdit = nullptr;
    QToolButton *_descriptionEditButton = nullptr;
    QToolButton *_descriptionUndoButton = nullptr;
    QLabel *_widthLabel = nullptr;
    QLabel *_heightLabel = nullptr;
    QLabel *_sizeLabel = nullptr;
    QLabel *_storageLocationLabel = nullptr;
    QLabel *_formatLabel = nullptr;
    QLabel *_qualityLabel = nullptr;
};
