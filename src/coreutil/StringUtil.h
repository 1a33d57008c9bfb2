#pragma once

#include "coreutil/LineBreakType.h"
#include "coreutil/UnicodeChar.h"

#include <QList>
#include <QString>

// String helpers shared by all modules. Positions and counts of the code-point functions are in
// Unicode code points; a surrogate pair is one code point.
class StringUtil
{
public:
    StringUtil() = delete;

    // Code-point positions
    static int codeUnitIndex(const QString &text, int n);
    static int unicodeSize(const QString &text);
    static uint unicodeAt(const QString &text, int n);
    static uint unicodeLast(const QString &text);
    static QString unicodeMid(const QString &text, int pos, int count = -1);
    static void unicodeRemove(QString &text, int pos, int count);
    static void unicodeReplace(QString &text, int pos, int count, const QString &after);
    static QString reverse(const QString &text);
    static QList<UnicodeChar> toCharList(const QString &text);

    // Line breaks
    static QString lineDelimiter(LineBreakType type);
    static QString convertNewlines(const QString &text, LineBreakType type);
};
