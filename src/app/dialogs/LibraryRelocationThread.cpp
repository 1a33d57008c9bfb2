#include "app/dialogs/LibraryRelocationThread.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <functional>

LibraryRelocationThread::LibraryRelocationThread(const QString &oldRootPath, const QString &newRootPath,
                                                 QObject *parent)
    : ProgressThread(parent),
      _oldRootPath(FileSystem::pathWithTrailingSlash(FileSystem::cleanPath(oldRootPath))),
      _newRootPath(FileSystem::pathWithTrailingSlash(FileSystem::cleanPath(newRootPath))),
      _wholeFolder(movesWholeFolder(oldRootPath, newRootPath, FileSystem::caseSensitivity()))
{
    // The whole-folder move is one rename or one copy: stopping it part way would leave the
    // library under a temporary name.
    if (_wholeFolder)
        progressObject()->setCanBeCanceled(false);
}

bool LibraryRelocationThread::movesWholeFolder(const QString &oldRootPath, const QString &newRootPath,
                                               Qt::CaseSensitivity caseSensitivity)
{
    // Cleaned first, so that "~" and ".." cannot hide where the new root lies; the trailing
    // slashes keep "/M/Library" from counting as inside "/M/Lib".
    return FileSystem::pathWithTrailingSlash(FileSystem::cleanPath(newRootPath))
        .startsWith(FileSystem::pathWithTrailingSlash(FileSystem::cleanPath(oldRootPath)), caseSensitivity);
}

void LibraryRelocationThread::run()
{
    auto *steps = new LinearProgressObject();
    progressObject()->addChildProgress(steps, 1.0, true);
    progressObject()->setText(UiString(0xa799c33c_msg).toString(true));
    try {
        if (_wholeFolder)
            moveWholeFolder_E();
        else if (!moveEntries_E(steps))
            return;
        progressObject()->finish();
    } catch (const Exception &) {
        // The exception has logged itself; a canceled progress tells the page the run failed.
        progressObject()->setCanBeCanceled(true);
        progressObject()->cancel();
    }
}

void LibraryRelocationThread::moveWholeFolder_E()
{
    const QString oldRoot = FileSystem::cleanPath(_oldRootPath);
    const QString newRoot = FileSystem::cleanPath(_newRootPath);
    const QString parent = FileSystem::parentPath(oldRoot);
    QString name;
    do
        name = StringUtil::indexString(QUuid::createUuid().toString());
    while (FileSystem::exists(FileSystem::joinPath(parent, name)));
    FileSystem::rename_E(oldRoot, name);
    const QString renamed = FileSystem::joinPath(parent, name);
    try {
        // The new root's parent lay inside the renamed folder: it is made anew.
        FileSystem::createDir_E(FileSystem::parentPath(newRoot));
        FileSystem::move_E(renamed, newRoot, nullptr);
    } catch (const Exception &) {
        restoreOldFolder(renamed);
        throw;
    }
    _relocated = true;
}

void LibraryRelocationThread::restoreOldFolder(const QString &renamedPath) const
{
    const QString oldRoot = FileSystem::cleanPath(_oldRootPath);
    try {
        // The folders made on the way to the new root stand where the old root was; they hold
        // no file. Anything else there stays, and the rename below then fails and says where the
        // library is.
        if (FileSystem::isDir(oldRoot)
            && FileSystem::entryList_E(oldRoot, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort, true, false,
                                       nullptr)
                   .isEmpty())
            FileSystem::remove_E(oldRoot, nullptr);
        FileSystem::rename_E(renamedPath, FileSystem::fileName(oldRoot));
    } catch (const Exception &) {
        // Logged with both paths by the exception itself.
    }
}

bool LibraryRelocationThread::moveEntries_E(LinearProgressObject *steps)
{
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    // Real folders only: a link to a folder elsewhere moves as the link, never with the files it
    // leads to, which lie outside the library.
    QStringList folders = FileSystem::entryList_E(_oldRootPath, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks
                                                                    | hidden,
                                                  QDir::NoSort, true, false, nullptr);
    QStringList files;
    const QStringList parents = QStringList(QString()) + folders;
    for (const QString &folder : parents) {
        const QStringList entries =
            FileSystem::entryList_E(_oldRootPath + folder, QDir::AllEntries | QDir::NoDotAndDotDot | hidden,
                                    QDir::NoSort, false, false, nullptr);
        for (const QString &entry : entries) {
            const QString path = FileSystem::joinPath(folder, entry);
            const QFileInfo info(_oldRootPath + path);
            if (info.isSymLink() || !info.isDir())
                files.append(path);
        }
    }

    for (const QString &file : qAsConst(files)) {
        if (FileSystem::exists(_newRootPath + file))
            throw Exception(0x04dd65d5_msg);
    }
    FileSystem::createDir_E(_newRootPath);
    for (const QString &folder : qAsConst(folders))
        FileSystem::createDir_E(_newRootPath + folder);

    steps->setTargetValue(folders.size() + files.size());
    for (int i = 0; i < files.size(); ++i) {
        if (progressObject()->isCanceled()) {
            Logger::warning(0xe125853e_msg, {i, files.size(), QDir::toNativeSeparators(FileSystem::cleanPath(_newRootPath))});
            return false;
        }
        FileSystem::move_E(_oldRootPath + files.at(i), _newRootPath + files.at(i), nullptr);
        steps->increaseCurrentValue(1);
    }
    _relocated = true;

    // Descending order puts every subfolder before its parent.
    std::sort(folders.begin(), folders.end(), std::greater<QString>());
    for (const QString &folder : qAsConst(folders)) {
        if (FileSystem::isEmptyDir(_oldRootPath + folder))
            FileSystem::remove_E(_oldRootPath + folder, nullptr);
        steps->increaseCurrentValue(1);
    }
    if (FileSystem::isEmptyDir(_oldRootPath))
        FileSystem::remove_E(_oldRootPath, nullptr);
    return true;
}
