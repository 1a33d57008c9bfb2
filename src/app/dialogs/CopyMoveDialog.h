#pragma once

#include "guiutil/CommonDialog.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

class AudioFile;
class AudioFileSelection;
class BufferedLogger;
class FolderArtworkCache;
class FileSystemPreviewWidget;
class QBoxLayout;
class FolderPatternEditorWidget;
class QObject;

// Copies or moves the selected audio files into a destination folder, below which a folder name
// pattern builds subfolders from each file's tags. Shows the resulting tree before anything
// happens, and on OK hands one undoable operation to the main window's queue.
class CopyMoveDialog : public CommonDialog
{
    Q_OBJECT

public:
    static const QString pathSetting;
    static const QString patternSetting;

    CopyMoveDialog(bool copy, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QSize sizeHint() const override;
    CommonDialogPage::InputStatus inputStatus() const override;

    // The levels run together, each followed by "/".
    QString folderNamePatternString() const;
    // One target per selected file: absolute, or relative to the destination folder for the
    // preview. Refills conflictingPaths. Throws when the pattern does not parse, an evaluation
    // fails or a target would lie outside the destination folder.
    QHash<const AudioFile *, QString> computeTargetPaths(bool absolute);

    // How paths compare; by default as the file system does.
    void setCaseSensitivity(Qt::CaseSensitivity sensitivity);

    bool isCopy() const { return _copy; }
    FolderPatternEditorWidget *patternEditor() const { return _patternEditor; }
    FileSystemPreviewWidget *previewWidget() const { return _previewWidget; }
    QTimer *previewTimer() { return &_previewTimer; }
    const QStringList &previewPaths() const { return _previewPaths; }
    const QSet<QString> &conflictingPaths() const { return _conflictingPaths; }

    // Shared with the rename dialog. Asks to save the selected files with unsaved changes; false
    // when the user declines or the save fails (its messages then shown over parent).
    static bool saveUnsavedFiles(QWidget *parent, const AudioFileSelection &selection, const BufferedLogger *logger);
    // A new file object on the target path carrying clones of every tag of the file; in another
    // folder with the covers of that folder's image files in place of the source folder's. One
    // cache for the files of one run reads each folder once.
    static AudioFile *cloneAudioFile(const AudioFile *file, const QString &target, QObject *parent,
                                     FolderArtworkCache *folderArtwork = nullptr);
    // Writes the settings file; logs the error id when that fails.
    static void saveSettings(unsigned int errorId);
    // The "preview" group with its file-system preview, added to the dialog's layout.
    static FileSystemPreviewWidget *addPreviewBox(QBoxLayout *layout, QWidget *dialog);

public slots:
    void accept() override;

private slots:
    void updateGui();
    void updatePreview();

private:
    void showInputStatus();

    const bool _copy;
    FolderPatternEditorWidget *_patternEditor;
    FileSystemPreviewWidget *_previewWidget;
    QTimer _previewTimer;
    QStringList _previewPaths;
    QSet<QString> _conflictingPaths;
    Qt::CaseSensitivity _caseSensitivity;
};
