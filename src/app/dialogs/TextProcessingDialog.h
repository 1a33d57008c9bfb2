#pragma once

#include "app/model/AudioFileSelection.h"
#include "guiutil/CommonDialog.h"

#include <QList>

class ExtMimeData;
class ExtSpinBox;
class HowToRemoveGroupBox;
class OperationQueue;
class QRadioButton;
class QVBoxLayout;
class WhatToInsertGroupBox;
class WhatToRemoveGroupBox;
class WhereToInsertGroupBox;

// Inserts text into, overwrites a range of, or removes (or keeps only) a range of the characters
// of every value of the selected tag cells, as one undoable step. Follows the clipboard while open,
// since clipboard data may be what is inserted. GUI thread only; modal and short-lived.
class TextProcessingDialog : public CommonDialog
{
    Q_OBJECT

public:
    enum Mode { InsertText = 0, OverwriteText = 1, RemoveText = 2 };

    TextProcessingDialog(Mode mode, const AudioFileSelection &selection, OperationQueue *operationQueue,
                         QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    CommonDialogPage::InputStatus inputStatus() const override;

    // One option row: a radio button, then the text's pieces, each place mark %1, %2 ... becoming a
    // number field; the fields come back in place-mark order.
    static QRadioButton *addRadioButtonOption(QVBoxLayout *layout, const QString &text, QList<ExtSpinBox *> &spinBoxes);

    // The text s of a cell value becomes by the mode, for a cell at these offsets of its range.
    QString processedText(const QString &s, const AudioFile *file, int rowOffset, int columnOffset) const;

    Mode mode() const { return _mode; }
    const ExtMimeData *clipboardData() const { return _clipboardData; }
    WhereToInsertGroupBox *whereToInsertGroupBox() const { return _whereToInsertGroupBox; }
    HowToRemoveGroupBox *howToRemoveGroupBox() const { return _howToRemoveGroupBox; }
    WhatToRemoveGroupBox *whatToRemoveGroupBox() const { return _whatToRemoveGroupBox; }
    WhatToInsertGroupBox *whatToInsertGroupBox() const { return _whatToInsertGroupBox; }

public slots:
    void updateGui();
    void accept() override;

private:
    Mode _mode;
    AudioFileSelection _selection;
    OperationQueue *_operationQueue;
    const ExtMimeData *_clipboardData = nullptr;
    WhereToInsertGroupBox *_whereToInsertGroupBox;
    HowToRemoveGroupBox *_howToRemoveGroupBox;
    WhatToRemoveGroupBox *_whatToRemoveGroupBox;
    WhatToInsertGroupBox *_whatToInsertGroupBox;
};
