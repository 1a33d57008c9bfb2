#include "coreutil/StringUtil.h"

#include "coreutil/StringIterator.h"

#include <QRegularExpression>

int StringUtil::codeUnitIndex(const QString &text, int n)
{
    const int length = text.size();
    if (n >= 0) {
        int index = 0;
        for (int step = 0; step < n && index < length; ++step) {
            int units = 1;
            StringIterator::decodeAt(text, index, &units);
            index += units;
        }
        return index;
    }
    int position = length;
    for (int step = 0; step < -n; ++step) {
        if (position <= 0) {
            --position; // passed the start: the index ends below -length
            break;
        }
        int units = 1;
        StringIterator::decodeBefore(text, position, &units);
        position -= units;
    }
    return position - length;
}

int StringUtil::unicodeSize(const QString &text)
{
    int count = 0;
    for (int index = 0; index < text.size(); ++count) {
        int units = 1;
        StringIterator::decodeAt(text, index, &units);
        index += units;
    }
    return count;
}

uint StringUtil::unicodeAt(const QString &text, int n)
{
    int index = codeUnitIndex(text, n);
    if (index < 0)
        index += text.size();
    if (index < 0 || index >= text.size())
        return 0;
    return StringIterator::decodeAt(text, index);
}

uint StringUtil::unicodeLast(const QString &text)
{
    return text.isEmpty() ? 0 : StringIterator::decodeBefore(text, text.size());
}

QString StringUtil::unicodeMid(const QString &text, int pos, int count)
{
    const int start = codeUnitIndex(text, pos);
    if (count < 0)
        return text.mid(start);
    return text.mid(start, codeUnitIndex(text, pos + count) - start);
}

void StringUtil::unicodeRemove(QString &text, int pos, int count)
{
    const int start = codeUnitIndex(text, pos);
    text.remove(start, codeUnitIndex(text, pos + count) - start);
}

void StringUtil::unicodeReplace(QString &text, int pos, int count, const QString &after)
{
    const int start = codeUnitIndex(text, pos);
    text.replace(start, codeUnitIndex(text, pos + count) - start, after);
}

QString StringUtil::reverse(const QString &text)
{
    QString result;
    result.reserve(text.size());
    StringIterator it = StringIterator::fromEnd(text);
    while (it.hasPrevious())
        UnicodeChar(it.previous()).appendTo(result);
    return result;
}

QList<UnicodeChar> StringUtil::toCharList(const QString &text)
{
    QList<UnicodeChar> chars;
    chars.reserve(text.size());
    StringIterator it(text);
    while (it.hasNext())
        chars.append(UnicodeChar(it.next()));
    return chars;
}

QString StringUtil::lineDelimiter(LineBreakType type)
{
    switch (type) {
    case LineBreakType::Lf:
    case LineBreakType::Native:
        return QStringLiteral("\n");
    case LineBreakType::CrLf:
        return QStringLiteral("\r\n");
    case LineBreakType::Cr:
        return QStringLiteral("\r");
    }
    return QString();
}

QString StringUtil::convertNewlines(const QString &text, LineBreakType type)
{
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString delimiter = lineDelimiter(type);
    if (delimiter.isEmpty())
        return text;
    QString result = text;
    return result.replace(lineEnd, delimiter);
}
