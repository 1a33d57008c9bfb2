#pragma once

#include "guiutil/UserNotification.h"

#include <QGroupBox>
#include <QList>

class AdvancedPatternEditorWidget;
class AudioFile;
class ExtLineEdit;
class ExtMimeData;
class ExtSpinBox;
class QItemSelection;
class QRadioButton;
class SimplePatternEditorWidget;

// The text tools' choice of what goes into a cell: a fixed text, a naming pattern evaluated for
// the cell's file, the clipboard's block repeated over the selection, or a number sequence down
// the rows. Computes that text for one cell and tells what makes a choice unusable.
class WhatToInsertGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit WhatToInsertGroupBox(QWidget *parent = nullptr);

    // The offsets count from the top-left cell of the cell's selection range; clipboard may be null.
    QString textToInsert(const AudioFile *file, const ExtMimeData *clipboard, int rowOffset, int columnOffset) const;
    // Clipboard text gets blanks around it where it would touch a word.
    bool padWithSpaces() const;
    // At most one error: why the choice cannot work with this selection and clipboard.
    QList<UserNotification> userNotifications(const QItemSelection &selection, const ExtMimeData *clipboard) const;

    QRadioButton *fixedTextButton() const { return _fixedTextButton; }
    QRadioButton *simplePatternButton() const { return _simplePatternButton; }
    QRadioButton *advancedPatternButton() const { return _advancedPatternButton; }
    QRadioButton *clipboardButton() const { return _clipboardButton; }
    QRadioButton *numberSequenceButton() const { return _numberSequenceButton; }
    ExtLineEdit *fixedTextEdit() const { return _fixedTextEdit; }
    SimplePatternEditorWidget *simplePatternEditor() const { return _simplePatternEditor; }
    AdvancedPatternEditorWidget *advancedPatternEditor() const { return _advancedPatternEditor; }
    ExtSpinBox *startValueBox() const { return _startValueBox; }
    ExtSpinBox *incrementBox() const { return _incrementBox; }
    ExtSpinBox *digitCountBox() const { return _digitCountBox; }

signals:
    void insertModeChanged();

private slots:
    void updateGui();

private:
    QRadioButton *_fixedTextButton;
    QRadioButton *_simplePatternButton;
    QRadioButton *_advancedPatternButton;
    QRadioButton *_clipboardButton;
    QRadioButton *_numberSequenceButton;
    ExtLineEdit *_fixedTextEdit;
    SimplePatternEditorWidget *_simplePatternEditor;
    AdvancedPatternEditorWidget *_advancedPatternEditor;
    ExtSpinBox *_startValueBox;
    ExtSpinBox *_incrementBox;
    ExtSpinBox *_digitCountBox;
};
