#pragma once

#include "guiutil/CommonDialog.h"

class ArtworkTagEditorWidget;
class ExtSpinBox;
class QCheckBox;
class QLabel;
class QRadioButton;

// Gives the album cover editor's current cover a new pixel size in all selected files, as pixels
// or percent, keeping the aspect ratio or not, and optionally only shrinking. Accepting rewrites
// the images of the current index state from the pixels as loaded; the editor then announces the
// change. GUI thread only.
class ArtworkResizeDialog : public CommonDialog
{
    Q_OBJECT

public:
    ArtworkResizeDialog(ArtworkTagEditorWidget *editor, Qt::WindowFlags flags = Qt::WindowFlags());

    CommonDialogPage::InputStatus inputStatus() const override;

    QRadioButton *pixelsRadio() const { return _pixelsRadio; }
    QRadioButton *percentRadio() const { return _percentRadio; }
    QCheckBox *onlyShrinkBox() const { return _onlyShrinkBox; }
    QCheckBox *aspectBox() const { return _aspectBox; }
    QLabel *widthLabel() const { return _widthLabel; }
    QLabel *heightLabel() const { return _heightLabel; }
    ExtSpinBox *widthSpinBox() const { return _widthSpinBox; }
    ExtSpinBox *heightSpinBox() const { return _heightSpinBox; }

public slots:
    void accept() override;

private slots:
    void resizeModeChanged();
    void inputValueChanged();

private:
    // The size a cover of the given size gets from the dialog's values; at least 1 x 1.
    QSize newSize(const QSize &size) const;
    // Both largest sides are known, so the values can keep the covers' proportion.
    bool canCouple() const { return _maximumWidth > 0 && _maximumHeight > 0; }

    ArtworkTagEditorWidget *_editor;
    int _maximumWidth = -1;
    int _maximumHeight = -1;
    bool _sameSize = false;
    bool _syncing = false;
    QRadioButton *_pixelsRadio = nullptr;
    QRadioButton *_percentRadio = nullptr;
    QCheckBox *_onlyShrinkBox = nullptr;
    QCheckBox *_aspectBox = nullptr;
    QLabel *_widthLabel = nullptr;
    QLabel *_heightLabel = nullptr;
    ExtSpinBox *_widthSpinBox = nullptr;
    ExtSpinBox *_heightSpinBox = nullptr;
    QString _note;
};
