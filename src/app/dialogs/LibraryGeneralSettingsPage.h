#pragma once

#include "app/dialogs/LibraryEditorDialogPage.h"
#include "app/dialogs/LibraryRelocationThread.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class BufferedLogger;
class ExtLineEdit;
class QLabel;
class QRadioButton;

// The name and the root folder of a music library. When the root folder of a stored library
// changes while the old folder holds entries, the page offers to move them along; writing the page
// moves them, or creates the new folder, before the library takes the new root path.
class LibraryGeneralSettingsPage : public LibraryEditorDialogPage
{
    Q_OBJECT

public:
    LibraryGeneralSettingsPage(MusicLibrary *library, QWidget *parent);

    InputStatus inputStatus() const override;
    void createEditorWidgets() override;
    void readSettings() override;
    // Writes the name; relocates, or creates the new root folder, and then takes the new root
    // path. A relocation is asked first, naming how many files move from where to where (No keeps
    // the old root path and moves nothing), and its result is shown and logged. A failure keeps
    // the old root path and is shown in a log dialog.
    void writeSettings() const override;
    // Whether the library has the folder typed here, after writeSettings: not when the folder
    // could not be made (the old one stays), so a wizard must not store the library then.
    bool holdsEnteredRootPath() const;
    // What a new library's wizard writes on OK: with the defaults chosen only this page (pattern
    // and duplicate pages visited before keep their changes out), otherwise every loaded page of
    // pages. False when the root folder could not be made: the library must not be stored then.
    bool writeNewLibrary(const QList<CommonDialogPage *> &pages, bool useDefaults);

    // The root path as typed: trimmed, with "/" separators.
    static QString enteredRootPath(const QString &text);
    // Not empty, absolute and not the file-system root.
    static bool isUsableRootPath(const QString &path);
    // Whether the cleaned paths differ under the case sensitivity.
    static bool hasRootPathChanged(const QString &storedPath, const QString &enteredPath,
                                   Qt::CaseSensitivity caseSensitivity);
    // The cleaned path with the symbolic links of its existing part resolved, so that two spellings
    // of one folder compare equal; the part that does not exist yet is kept as written.
    static QString resolvedRootPath(const QString &path);
    // How a root folder stands to the root folder of another library: the same folder, one inside
    // it or one that holds it. Each of them would have one library organise, and resolve the
    // duplicates among, the files of the other.
    enum class RootOverlap { None, Same, Inside, Above };
    struct RootConflict
    {
        const MusicLibrary *library = nullptr;
        RootOverlap overlap = RootOverlap::None;
    };
    // Every stored library other than the given one whose root folder is the path's, lies above it
    // or inside it, compared as resolvedRootPath gives them (those of the same folder first); none
    // for an unusable path.
    static QList<RootConflict> rootConflicts(const QString &path, const MusicLibrary *except);
    // The first of rootConflicts, or none.
    static RootConflict rootConflict(const QString &path, const MusicLibrary *except);
    // The message id and values that tell the user, in the program log or a wizard's error page,
    // how the library's root folder stands to the other's of the conflict, and that files are added
    // to neither until one of them gets another root folder (and where that is done). The same
    // words for either library of a pair: the one inside the other's first, or for one root folder
    // the one of the lower id.
    static std::pair<quint32, QList<QVariant>> rootConflictMessage(const MusicLibrary *library,
                                                                   const RootConflict &conflict);
    // The entry at or above the path that exists and is no folder (a file where the root folder
    // should be, or in the way of making it), or empty.
    static QString fileInTheWay(const QString &path);

    // Null until the page is loaded.
    ExtLineEdit *nameEdit() const { return _nameEdit; }
    ExtLineEdit *rootPathEdit() const { return _rootPathEdit; }
    QRadioButton *moveButton() const { return _moveButton; }
    QRadioButton *keepButton() const { return _keepButton; }
    QLabel *folderLabel() const { return _folderLabel; }

signals:
    // A usable root path was entered (also the stored one).
    void rootPathChanged(QString rootPath);

private slots:
    void updateGui();
    void onBrowseButtonClicked();

private:
    // Whether the page offers to move the old folder's entries to the entered root: only for a
    // stored library whose old folder holds something and overlaps no other library's root folder.
    bool offersMove() const;
    // Whether the root changed from a stored library's old folder that holds something.
    bool hasEntriesToMove() const;
    // Another library whose root folder is the library's stored one, lies inside it or holds it,
    // or null: the files in the old folder are not this library's alone.
    const MusicLibrary *libraryInOldRoot() const;
    // Lists the old root off the GUI thread, under a progress dialog that can cancel it, and asks
    // whether its files are to move to the new one, naming how many; the listing goes to listing.
    // False for No, for a cancel, or when the old folder cannot be listed (shown).
    bool confirmRelocation(const QString &oldPath, const QString &newPath, const BufferedLogger &logger,
                           LibraryRelocationThread::Listing *listing) const;
    // Moves the listed entries of the old root to the new root; whether they all arrived there.
    bool relocate(const QString &oldPath, const QString &newPath, const LibraryRelocationThread::Listing &listing) const;

    ExtLineEdit *_nameEdit = nullptr;
    ExtLineEdit *_rootPathEdit = nullptr;
    QRadioButton *_moveButton = nullptr;
    QLabel *_folderLabel = nullptr;
    QRadioButton *_keepButton = nullptr;
};
