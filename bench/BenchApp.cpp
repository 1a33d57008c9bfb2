/*
 * Prepares a benchmark's process, loads audio files through reader threads and reads the shared
 * command-line options. benchSetUpApplication comes first, since it fills process-wide state such
 * as settings, translations and icon paths. To load files, benchReadAudioFiles filters the paths,
 * lets benchStartReaders start the threads, then waits for them and gathers their files under one
 * owner.
 */
#include "BenchApp.h"

#include "app/AppResources.h"
#include "app/model/AudioFileDealer.h"
#include "app/model/AudioFileReaderThread.h"
#include "coreutil/CoreUtilResources.h"
#include "coreutil/HeapPolicy.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/GuiUtilResources.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/FolderArtworkCache.h"
#include "tagutil/TagUtilResources.h"

#include <QDialog>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

void benchSetUpApplication()
{
    HeapPolicy::apply();
    CoreUtilResources::registerResources();
    GuiUtilResources::registerResources();
    TagUtilResources::registerResources();
    AppResources::registerResources();
    // A path starting with ":/" names a compiled-in resource, so the registrations above must come
    // first.
    Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    UiString::createTranslations_E(english, english);
    // The check keeps a second call from adding the same root again.
    if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
        IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    // Each dialog that reaches the hook is answered as rejected, so a step that asks something
    // takes its cancel path.
    ModalUtil::setExecHook([](QDialog *, unsigned int messageId) {
        std::printf("a step showed message %08x\n", messageId);
        return int(QDialog::Rejected);
    });
}

QList<AudioFileReaderThread *> benchStartReaders(const QStringList &paths, int threadCount, QObject *owner)
{
    const auto cache = std::make_shared<FolderArtworkCache>();
    QList<AudioFileReaderThread *> readers;
    for (const QStringList &part : AudioFileDealer::dealPaths(paths, threadCount)) {
        auto *reader = new AudioFileReaderThread(part, owner);
        reader->setFolderArtworkCache(cache);
        reader->start();
        readers.append(reader);
    }
    return readers;
}

QList<AudioFile *> benchReadAudioFiles(const QStringList &corpusPaths, int threadCount, QObject *owner, int *pathCount)
{
    const QStringList paths = AudioFileDealer::pathsToRead(corpusPaths, {});
    if (pathCount)
        *pathCount = paths.size();
    QList<AudioFile *> files;
    // The readers are all started before the first wait, so waiting in turn does not serialise the
    // reading. The files come in the order the paths were dealt, not in the order the threads
    // finish.
    for (AudioFileReaderThread *reader : benchStartReaders(paths, threadCount, owner)) {
        reader->wait();
        files.append(reader->takeAudioFiles(owner));
    }
    return files;
}

bool benchParseArguments(const QStringList &arguments, const char *program, int defaultLimit, BenchArguments *result)
{
    result->limit = defaultLimit;
    result->threadCount = QThread::idealThreadCount();
    // Starts at 0, so the program name must already be removed. Text that is no number becomes 0,
    // which --threads raises to 1 and --limit keeps.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--limit") && i + 1 < arguments.size())
            result->limit = arguments.at(++i).toInt();
        else if (argument == QLatin1String("--threads") && i + 1 < arguments.size())
            result->threadCount = std::max(1, arguments.at(++i).toInt());
        else
            result->folder = argument;
    }
    if (result->folder.isEmpty()) {
        std::fprintf(stderr, "usage: %s FOLDER [--limit %d] [--threads T]\n", program, defaultLimit);
        return false;
    }
    return true;
}

int benchRepeatArgument(const QStringList &arguments, int defaultRepeat)
{
    // indexOf gives -1 for a missing option, and 0 is the program name, hence the test for more
    // than 0.
    const int at = arguments.indexOf(QStringLiteral("--repeat"));
    if (at > 0 && at + 1 < arguments.size())
        return qMax(1, arguments.at(at + 1).toInt());
    return defaultRepeat;
}
