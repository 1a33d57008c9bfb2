#pragma once

#include "guiutil/CommonDialog.h"

#include <QHash>
#include <QSet>
#include <QTimer>

class AudioFile;
class FilePatternEditorWidget;
class FileSystemPreviewWidget;

// Gives every selected audio file a new name from a file name pattern; each file keeps its folder
// and its suffix. Shows the new names below the folder the files share before anything happens,
// and on OK hands one undoable operation to the main window's queue.
class RenameDialog : public CommonDialog
{
    Q_OBJECT

public:
    static const QString patternSetting;

    explicit RenameDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QSize sizeHint() const override;
    CommonDialogPage::InputStatus inputStatus() const override;

    // The levels run together.
    QString fileNamePatternString() const;
    // Refills targetPaths, conflictingPaths and the files keeping their names. Throws when the
    // pattern does not parse or an evaluation fails.
    void computeTargetPaths();

    void setCaseSensitivity(Qt::CaseSensitivity sensitivity);

    FilePatternEditorWidget *patternEditor() const { return _patternEditor; }
    FileSystemPreviewWidget *previewWidget() const { return _previewWidget; }
    QTimer *previewTimer() { return &_previewTimer; }
    const QHash<const AudioFile *, QString> &targetPaths() const { return _targetPaths; }
    const QSet<QString> &conflictingPaths() const { return _conflictingPaths; }
    // The files of the last plan whose pattern gave an empty name, so they keep their own.
    int keptNameCount() const { return _keptNameCount; }

public slots:
    void accept() override;

private slots:
    void updateGui();
    void updatePreview();

private:
    void showInputStatus();

    FilePatternEditorWidget *_patternEditor;
    FileSystemPreviewWidget *_previewWidget;
    QTimer _previewTimer;
    QHash<const AudioFile *, QString> _targetPaths;
    QSet<QString> _conflictingPaths;
    int _keptNameCount = 0;
    Qt::CaseSensitivity _caseSensitivity;
};
