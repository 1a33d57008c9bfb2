/*
 * Prepares the process ahead of the first input and gives the targets their streams, working
 * folder and checks. LLVMFuzzerInitialize runs once, so the application object, locale and
 * resources are in place when a target uses the rest. The longest path is readAndRewriteFile: it
 * reads the input through one stream, writes a title into a second stream over the same bytes and
 * hands that one to requireTitleReadsBack. The cached paths and the temporary folder live as long
 * as the process, while each stream belongs to the caller that asked for it.
 */
#include "support/FuzzSupport.h"

#include "coreutil/CoreUtilResources.h"
#include "coreutil/MemoryStream.h"
#include "guiutil/GuiUtilResources.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagUtilResources.h"
#include "tagutil/streamio/IAudioStreamIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Messages of the other types are dropped; a fatal one is printed and aborts here, so that the
    // fuzzer reports a crash along with its text.
    if (type == QtFatalMsg) {
        fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        std::abort();
    }
}

QTemporaryDir *temporaryDir()
{
    static QTemporaryDir *dir = [] {
        // Memory-backed when the machine has it: the whole-file target writes a file per input.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                         : QDir::tempPath();
        auto *made = new QTemporaryDir(base + QStringLiteral("/quavero-fuzz-XXXXXX"));
        // The folder is removed by the destructor of QTemporaryDir, which nothing else would run
        // for a heap object held by a static pointer.
        std::atexit([] { delete temporaryDir(); });
        return made;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Decoding pictures may draw text (SVG), which needs the fonts of a GUI application.
    if (&FuzzSupport::needsGuiApplication && FuzzSupport::needsGuiApplication()) {
        // Qt picks the platform while QGuiApplication is constructed, so the variable has to be
        // set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication *application = new QGuiApplication(*argc, *argv);
        Q_UNUSED(application);
    } else {
        static QCoreApplication *application = new QCoreApplication(*argc, *argv);
        Q_UNUSED(application);
    }
    qInstallMessageHandler(dropMessage);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    CoreUtilResources::registerResources();
    GuiUtilResources::registerResources();
    TagUtilResources::registerResources();
    return 0;
}

MemoryStream *FuzzSupport::memoryStream(const QByteArray &input, const QString &fileName, QIODevice::OpenMode mode)
{
    // The path of each name is made once: building it through QDir took a seventh of a small
    // input's time.
    static QHash<QString, QString> paths;
    auto path = paths.constFind(fileName);
    if (path == paths.constEnd())
        path = paths.insert(fileName, QDir(workDir()).filePath(QStringLiteral("empty/") + fileName));
    auto *stream = new MemoryStream(input, mode);
    stream->setName(*path);
    return stream;
}

QString FuzzSupport::workDir()
{
    return temporaryDir()->path();
}

int FuzzSupport::choose(QByteArray &input, int count)
{
    if (input.isEmpty())
        return 0;
    // Without the cast a byte from 0x80 up could be negative, and the choice with it. A first byte
    // of 200 and a count of 7 give 4. The count must be above zero.
    const int choice = quint8(input.at(0)) % count;
    input.remove(0, 1);
    return choice;
}

void FuzzSupport::requireTitleReadsBack(const IAudioStreamIo *io, IoStream *stream, const QString &title,
                                        const QList<AudioTagType> &types)
{
    QObject owner;
    QList<AudioTag *> back;
    try {
        stream->seek_E(0);
        back = io->readTags_E(stream, types, nullptr, &owner);
    } catch (const Exception &exception) {
        fprintf(stderr, "the file does not read after the tag was written: 0x%08x %s\n", exception.id(),
                qPrintable(exception.message()));
        std::abort();
    }
    // Only the first tag of the list is asked, and one match among its titles is enough.
    if (back.isEmpty() || !back.first()->tagStrings(TagItemType::Title).contains(title)) {
        fprintf(stderr, "the written title does not read back\n");
        std::abort();
    }
}

void FuzzSupport::readAndRewriteFile(const IAudioStreamIo *io, const QByteArray &input, const QString &fileName)
{
    // Decides alone whether the write is tried: a failure to read the audio attributes does not
    // prevent it.
    bool tagsRead = false;
    {
        // Read-only, as files are read: a writable buffer grows when a reader seeks past its end.
        std::unique_ptr<MemoryStream> stream(memoryStream(input, fileName));
        QObject parent;
        try {
            io->readTags_E(stream.get(), {}, nullptr, &parent);
            tagsRead = true;
        } catch (const Exception &) {
        }
        try {
            // Reading the tags may leave the position anywhere, also when it ends in an exception.
            stream->seek_E(0);
            io->readAudioAttributes_E(stream.get(), nullptr);
        } catch (const Exception &) {
        }
    }
    if (!tagsRead)
        return;

    std::unique_ptr<MemoryStream> copy(memoryStream(input, fileName, QIODevice::ReadWrite));
    AudioTag tag;
    tag.appendTagItem(new TitleTagItem(QStringLiteral("fuzz title")));
    try {
        io->writeTags_E(copy.get(), &tag, {}, nullptr);
    } catch (const Exception &) {
        return;
    }
    requireTitleReadsBack(io, copy.get(), QStringLiteral("fuzz title"), {});
}
