// Saves a tag into a multi-gigabyte sparse MP4 file whose media data must move, as the MP4 tag
// writer does it in place, and checks that the media data moved intact, that the chunk offsets
// followed it and that the peak resident memory of the save stayed within one IoStream chunk plus
// the "moov" box. Prints the time and the peak memory of the save.
//
//   bench_mp4bigsave [--size-mib 3072] [--dir <folder>] [--keep]
//
// The file lives in a fresh folder below --dir (the system's temporary folder by default) and is
// deleted at the end unless --keep is given. The moved media data stops being sparse: expect about
// the file size in real disk use. Exit code 0 when the save passed.
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/streamio/Mp4TagWriter.h"

#include "BenchCorpus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <map>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString mib(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MiB");
}

QByteArray box(const QByteArray &type, const QByteArray &body)
{
    QByteArray size(4, '\0');
    qToBigEndian<quint32>(quint32(body.size() + 8), size.data());
    return size + type + body;
}

// The "moov" box: one track whose "co64" table points at the given offsets, and an empty tag.
QByteArray moov(const QList<qint64> &chunkOffsets)
{
    QByteArray table(8, '\0');
    qToBigEndian<quint32>(quint32(chunkOffsets.size()), table.data() + 4);
    for (qint64 offset : chunkOffsets) {
        QByteArray entry(8, '\0');
        qToBigEndian<quint64>(quint64(offset), entry.data());
        table += entry;
    }
    const QByteArray trak = box("trak", box("mdia", box("minf", box("stbl", box("co64", table)))));
    const QByteArray hdlr = box("hdlr", QByteArray(8, '\0') + "mdirappl" + QByteArray(10, '\0'));
    return box("moov", trak + box("udta", box("meta", QByteArray(4, '\0') + hdlr + box("ilst", QByteArray()))));
}

QList<qint64> chunkOffsetsOf(const QByteArray &file)
{
    QList<qint64> result;
    const int at = file.indexOf("co64");
    const quint32 count = qFromBigEndian<quint32>(file.constData() + at + 8);
    for (quint32 i = 0; i < count; ++i)
        result << qint64(qFromBigEndian<quint64>(file.constData() + at + 12 + 8 * i));
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a tag into a large sparse MP4 file whose media data moves."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size-mib"), QStringLiteral("Media data size in MiB."),
                                        QStringLiteral("mib"), QStringLiteral("3072"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Folder for the file."),
                                       QStringLiteral("folder"), QDir::tempPath());
    const QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Keep the file."));
    parser.addOptions({sizeOption, dirOption, keepOption});
    parser.process(app);

    const qint64 body = qint64(parser.value(sizeOption).toDouble() * 1024 * 1024);
    QTemporaryDir dir(QDir(parser.value(dirOption)).filePath(QStringLiteral("mp4bigsave-XXXXXX")));
    if (body <= 16 || !dir.isValid()) {
        out() << "bad size or folder\n";
        return 2;
    }
    dir.setAutoRemove(!parser.isSet(keepOption));
    const QString path = dir.filePath(QStringLiteral("big.m4a"));

    try {
        // ftyp, moov, then the media data with a 64-bit size; markers at both ends and in the middle
        // of its body, and a chunk offset at each.
        const QByteArray ftyp = box("ftyp", QByteArray("M4A \0\0\0\0", 8));
        const QList<qint64> relative{0, body / 2, body - 1};
        const qint64 bodyOffset = ftyp.size() + moov(relative).size() + 16;
        QList<qint64> offsets;
        for (qint64 at : relative)
            offsets << bodyOffset + at;
        QByteArray header(16, '\0');
        qToBigEndian<quint32>(1, header.data());
        header.replace(4, 4, "mdat");
        qToBigEndian<quint64>(quint64(body + 16), header.data() + 8);
        const QByteArray front = ftyp + moov(offsets) + header;

        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite | QIODevice::Truncate);
        stream.write_E(front);
        stream.resize_E(front.size() + body);
        for (int i = 0; i < relative.size(); ++i) {
            stream.seek_E(bodyOffset + relative.at(i));
            stream.write_E(char('A' + i), 1);
        }
        out() << "file " << QDir::toNativeSeparators(path) << ", media data " << mib(body) << Qt::endl;

        // A tag far larger than the old space: the media data moves towards the end.
        AudioTag tag;
        tag.appendTagItem(new LyricsTagItem(QString(100000, QLatin1Char('l')), QString(), QLocale::English));
        const bool peakKnown = benchResetPeakMemory();
        const qint64 before = benchResidentMemoryKiB() * 1024;
        QElapsedTimer timer;
        timer.start();
        stream.seek_E(0);
        Mp4TagWriter::writeTags_E(&stream, &tag, {AudioTagType::Mp4}, nullptr);
        const qint64 elapsed = timer.elapsed();
        const qint64 peak = benchPeakMemoryKiB() * 1024 - before;

        stream.seek_E(0);
        const QByteArray head = stream.read_E(qMin<qint64>(stream.device()->size(), 1024 * 1024));
        const QList<qint64> moved = chunkOffsetsOf(head);
        bool contentOk = moved.size() == relative.size() && moved.first() > offsets.first()
                         && stream.device()->size() == moved.first() + body;
        for (int i = 0; contentOk && i < moved.size(); ++i) {
            stream.seek_E(moved.at(i));
            contentOk = moved.at(i) - moved.first() == relative.at(i) && stream.readByte_E() == char('A' + i);
        }
        // One chunk, the "moov" box held a few times over (tree, encoded tag, write buffers) and
        // allocator slack.
        const qint64 allowed = stream.chunkSize() + 8 * head.indexOf("mdat") + 4 * 1024 * 1024;
        const bool memoryOk = !peakKnown || before < 0 || peak <= allowed;
        out() << "save: " << QString::number(elapsed / 1000.0, 'f', 1) << " s, "
              << (peakKnown && before >= 0 ? QStringLiteral("peak memory +") + mib(peak) : QStringLiteral("peak memory unknown"))
              << " (allowed " << mib(allowed) << "), media data moved by " << (moved.value(0) - offsets.first())
              << " bytes, content " << (contentOk ? "ok" : "WRONG") << (memoryOk ? "" : ", memory ABOVE LIMIT")
              << Qt::endl;
        const bool passed = contentOk && memoryOk;
        out() << (passed ? "passed" : "FAILED") << Qt::endl;
        return passed ? 0 : 1;
    } catch (const Exception &e) {
        out() << "failed with message 0x" << QString::number(e.id(), 16);
        for (const QVariant &argument : e.arguments())
            out() << " | " << argument.toString();
        out() << Qt::endl;
        return 1;
    }
}
