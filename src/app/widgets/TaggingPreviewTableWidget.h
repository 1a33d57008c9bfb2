#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class AudioFile;
class ExtTableWidget;
class QBrush;
class QCheckBox;
class QRadioButton;

// The "preview" panel of the tagging previews: whether updated or original values are shown,
// whether changed cells are highlighted, and the table the owner fills. It knows nothing of
// operations; the owner refills the table on previewChanged(). GUI thread only.
class TaggingPreviewTableWidget : public QGroupBox
{
    Q_OBJECT

public:
    explicit TaggingPreviewTableWidget(QWidget *parent = nullptr);
    ~TaggingPreviewTableWidget() override;

    ExtTableWidget *table() const { return _table; }
    QRadioButton *updatedTagsButton() const { return _updatedTagsButton; }
    QRadioButton *originalTagsButton() const { return _originalTagsButton; }
    QCheckBox *highlightChangesBox() const { return _highlightChangesBox; }

    bool showsUpdatedTags() const;
    bool highlightsChanges() const;

    // The files in ascending order of their paths, compared as the locale does.
    static QList<const AudioFile *> sortedByPath(QList<const AudioFile *> files);
    // The background of changed cells: the colour of "colors/modified", read anew on every call.
    static QBrush modifiedBrush();

    // Empties the table and gives it one row per file, whose first cell names the file, and the
    // header labels as its columns.
    void resetTable(const QList<const AudioFile *> &files, const QStringList &headerLabels);
    // Sets the display value and the background (invalid for none) of a cell, reusing its item.
    void setCell(int row, int column, const QVariant &value, const QVariant &background);

signals:
    // Any of the three options was clicked, also a radio button that was checked already.
    void previewChanged();

private:
    QRadioButton *_updatedTagsButton = nullptr;
    QRadioButton *_originalTagsButton = nullptr;
    QCheckBox *_highlightChangesBox = nullptr;
    ExtTableWidget *_table = nullptr;
};
