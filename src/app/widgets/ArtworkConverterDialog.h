#pragma once

#include "guiutil/CommonDialog.h"

#include <QList>

class ArtworkTagEditorWidget;
class QAbstractButton;
class QGroupBox;
class QRadioButton;
class SliderSelector;

// Encodes the album cover editor's current cover in all selected files in another image format
// and/or quality. Accepting rewrites the images of the current index state from the pixels as
// loaded (at each image's present size) and gives a common linked image file the new format's
// extension; the editor then announces the change. GUI thread only.
class ArtworkConverterDialog : public CommonDialog
{
    Q_OBJECT

public:
    ArtworkConverterDialog(ArtworkTagEditorWidget *editor, Qt::WindowFlags flags = Qt::WindowFlags());

    CommonDialogPage::InputStatus inputStatus() const override;

    QRadioButton *keepFormatRadio() const { return _keepFormatRadio; }
    const QList<QAbstractButton *> &formatRadios() const { return _formatRadios; }
    QGroupBox *qualityGroup() const { return _qualityGroup; }
    QRadioButton *keepQualityRadio() const { return _keepQualityRadio; }
    QRadioButton *defaultQualityRadio() const { return _defaultQualityRadio; }
    QRadioButton *userQualityRadio() const { return _userQualityRadio; }
    SliderSelector *qualitySelector() const { return _qualitySelector; }

public slots:
    void accept() override;

private slots:
    void refresh();

private:
    QString checkedFormat() const;

    ArtworkTagEditorWidget *_editor;
    bool _qualitySupported = false;
    QRadioButton *_keepFormatRadio = nullptr;
    QList<QAbstractButton *> _formatRadios;
    QGroupBox *_qualityGroup = nullptr;
    QRadioButton *_keepQualityRadio = nullptr;
    QRadioButton *_defaultQualityRadio = nullptr;
    QRadioButton *_userQualityRadio = nullptr;
    SliderSelector *_qualitySelector = nullptr;
    QString _note;
    QString _qualityNote;
};
