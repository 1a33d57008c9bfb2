// Inserts, replaces and removes bytes in the middle of a multi-gigabyte sparse file in place, as a
// tag writer does in a large audio file, and checks after each edit that every marker byte moved
// by exactly the right amount and that the peak memory of the edit stayed within one chunk.
//
//   quavero-bigfileedit [--size-mib 3072] [--at <offset>] [--chunk-mib 128] [--dir <folder>] [--keep]
//
// The edits happen at --at, the middle of the file by default. The byte stream test runs this
// program on a file whose tail is just over one full chunk.
//
// The file lives in a fresh folder below --dir (the system's temporary folder by default) and is
// deleted at the end unless --keep is given. The moved tail stops being sparse: expect about half
// the file size in real disk use. Exit code 0 when every edit passed.

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <map>

namespace {

using Markers = std::map<qint64, char>;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 where the platform has none.
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Starts a new peak of the resident memory, so that VmHWM tells the peak of what follows.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

QString mib(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MiB");
}

// Reads a window around every marker; all other bytes of the file are zero.
bool verify(const QString &path, const Markers &markers, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    for (const auto &marker : markers) {
        const qint64 start = std::max<qint64>(0, marker.first - 64);
        const qint64 end = std::min(size, marker.first + 64);
        QByteArray expected(int(end - start), '\0');
        for (auto it = markers.lower_bound(start); it != markers.end() && it->first < end; ++it)
            expected[int(it->first - start)] = it->second;
        if (!file.seek(start) || file.read(expected.size()) != expected)
            return false;
    }
    return true;
}

// The markers after count bytes at position were replaced by the bytes.
Markers edited(const Markers &markers, qint64 position, qint64 count, const QByteArray &bytes)
{
    Markers result;
    for (const auto &[offset, value] : markers) {
        if (offset < position)
            result[offset] = value;
        else if (offset >= position + count)
            result[offset - count + bytes.size()] = value;
    }
    for (int i = 0; i < bytes.size(); ++i)
        result[position + i] = bytes.at(i);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Edits a large sparse file in place and checks content and peak memory."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size-mib"), QStringLiteral("File size in MiB."),
                                        QStringLiteral("mib"), QStringLiteral("3072"));
    const QCommandLineOption atOption(QStringLiteral("at"), QStringLiteral("Offset of the edits (the middle by default)."),
                                      QStringLiteral("offset"));
    const QCommandLineOption chunkOption(QStringLiteral("chunk-mib"), QStringLiteral("Chunk size in MiB (at most 128)."),
                                         QStringLiteral("mib"), QStringLiteral("128"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Folder for the file."),
                                       QStringLiteral("folder"), QDir::tempPath());
    const QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Keep the file."));
    parser.addOptions({sizeOption, atOption, chunkOption, dirOption, keepOption});
    parser.process(app);

    const qint64 size = qint64(parser.value(sizeOption).toDouble() * 1024 * 1024);
    const qint64 at = parser.isSet(atOption) ? parser.value(atOption).toLongLong() : size / 2;
    QTemporaryDir dir(QDir(parser.value(dirOption)).filePath(QStringLiteral("bigfileedit-XXXXXX")));
    if (size <= 0 || at < 0 || at >= size || !dir.isValid()) {
        out() << "bad size, offset or folder\n";
        return 2;
    }
    dir.setAutoRemove(!parser.isSet(keepOption));
    const QString path = dir.filePath(QStringLiteral("sparse.bin"));

    try {
        FileStream stream(path);
        stream.setChunkSize(qint64(parser.value(chunkOption).toDouble() * 1024 * 1024));
        const qint64 chunk = stream.chunkSize();
        stream.open_E(QIODevice::ReadWrite | QIODevice::Truncate);
        stream.resize_E(size);

        // Markers at the ends, around the edits and on both sides of the chunk boundaries.
        Markers markers;
        for (const qint64 offset : {qint64(0), at - 1, at, at + 1, at + chunk - 1, at + chunk,
                                    size - chunk - 1, size - chunk, size * 3 / 4, size - 1}) {
            if (offset >= 0 && offset < size)
                markers[offset] = char('A' + markers.size() % 26);
        }
        for (const auto &[offset, value] : markers) {
            stream.seek_E(offset);
            stream.write_E(value, 1);
        }
        out() << "file " << QDir::toNativeSeparators(path) << ", " << mib(size) << ", chunk " << mib(chunk)
              << Qt::endl;
        if (!verify(path, markers, size)) {
            out() << "markers not written\n";
            return 1;
        }

        struct Edit {
            const char *name;
            qint64 count;
            QByteArray bytes;
        };
        const Edit edits[] = {
            {"insert", 0, QByteArray("1234567")},
            {"replace", 7, QByteArray("abc")},
            {"remove", 3, QByteArray()},
        };
        bool allPassed = true;
        qint64 fileSize = size;
        for (const Edit &edit : edits) {
            const bool peakKnown = resetPeak();
            const qint64 before = statusBytes("VmRSS");
            QElapsedTimer timer;
            timer.start();
            stream.seek_E(at);
            if (edit.count == 0)
                stream.insert_E(edit.bytes);
            else if (edit.bytes.isEmpty())
                stream.remove_E(edit.count);
            else
                stream.replace_E(edit.count, edit.bytes);
            const qint64 elapsed = timer.elapsed();
            const qint64 peak = statusBytes("VmHWM") - before;

            markers = edited(markers, at, edit.count, edit.bytes);
            fileSize += edit.bytes.size() - edit.count;
            const bool contentOk = stream.device()->pos() == at + edit.bytes.size()
                                   && verify(path, markers, fileSize);
            // The chunk buffer itself, plus a page of allocator bookkeeping and small buffers.
            const bool memoryOk = !peakKnown || before < 0 || peak <= chunk + 1024 * 1024;
            allPassed = allPassed && contentOk && memoryOk;
            out() << edit.name << " at " << at << ": " << QString::number(elapsed / 1000.0, 'f', 1) << " s, "
                  << (peakKnown && before >= 0 ? QStringLiteral("peak memory +") + mib(peak) : QStringLiteral("peak memory unknown"))
                  << ", content " << (contentOk ? "ok" : "WRONG") << (memoryOk ? "" : ", memory ABOVE CHUNK")
                  << Qt::endl;
        }
        out() << (allPassed ? "passed" : "FAILED") << Qt::endl;
        return allPassed ? 0 : 1;
    } catch (const Exception &e) {
        out() << "failed with message 0x" << QString::number(e.id(), 16);
        for (const QVariant &argument : e.arguments())
            out() << " | " << argument.toString();
        out() << Qt::endl;
        return 1;
    }
}
