#pragma once

#include <QString>

// Computes acoustic fingerprints of audio files with an external program.
class IdFingerprinter
{
public:
    // File name of the fingerprint program, started from the application's own folder.
    static const QString fingerprintProgram;

    // The program's full path: the application folder joined with its name, native separators.
    static QString fingerprintProgramPath();
};
