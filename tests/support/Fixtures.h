#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class AudioFile;

namespace TestSupport {

// The real audio files made by tests/fixtures/make-fixtures with Debian's encoders and taggers,
// kept in QUAVERO_FIXTURE_DIR (<build>/fixtures) and made again only when the script changes.
// MANIFEST.tsv in that folder lists every file with what it holds.
//
// Tests never write into the fixture folder: they copy a file into their QTemporaryDir first.
// Each function returns an empty text on failure; lastError() then says why, for QVERIFY2:
//     const QString file = Fixtures::copy("mpeg/id3v1.mp3", tempDir.path());
//     QVERIFY2(!file.isEmpty(), qPrintable(Fixtures::lastError()));
class Fixtures
{
public:
    // The fixture folder, made first when it is missing or stale.
    static QString dir();
    // The absolute path of a fixture, relative to the fixture folder ("mpeg/id3v1.mp3").
    static QString path(const QString &name);
    // Copies a fixture into the folder (keeping its file name, writable) and returns the copy's path.
    static QString copy(const QString &name, const QString &targetDir);
    static QString lastError();
    // Reads a copy of each fixture with all its tags, each copy in a folder of its own below the
    // root, numbered on from the counter so that calls never share one (folder covers stay apart).
    // Empty when a fixture is missing or unreadable; lastError() then says why.
    static QList<AudioFile *> loadCopies(const QStringList &names, const QString &root, int &counter);
};

} // namespace TestSupport
