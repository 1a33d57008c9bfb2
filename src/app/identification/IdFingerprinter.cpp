#include "app/identification/IdFingerprinter.h"

#include <QCoreApplication>
#include <QDir>

const QString IdFingerprinter::fingerprintProgram = QStringLiteral("fpcalc");

QString IdFingerprinter::fingerprintProgramPath()
{
    return QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath(fingerprintProgram));
}
