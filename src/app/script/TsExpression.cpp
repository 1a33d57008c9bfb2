#include "app/script/TsExpression.h"

#include "app/model/ModelDataProvider.h"
#include "coreutil/RegexUtil.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QRegularExpression compiled(const QString &pattern)
{
    return RegexUtil::createRegex(pattern, Qt::CaseSensitive, RegexUtil::RegularExpression, false);
}

struct TrimPatterns
{
    QRegularExpression hyphens = compiled(QStringLiteral("-(\\s*-)+"));
    QRegularExpression underscores = compiled(QStringLiteral("_(\\s*_)+"));
    QRegularExpression whiteSpace = compiled(QStringLiteral("\\s+"));
    QRegularExpression leading = compiled(QStringLiteral("^[-_ ]*"));
    QRegularExpression trailing = compiled(QStringLiteral("[-_ ]*$"));
    QRegularExpression aroundSlash = compiled(QStringLiteral("[-_ ]*/[-_ ]*"));
};

const TrimPatterns &trimPatterns()
{
    static const TrimPatterns patterns;
    return patterns;
}

// What "\\s" matches in the patterns above: Qt's white space, and U+180E, which the regular
// expression library still counts as space.
bool isPatternSpace(QChar c)
{
    return c.isSpace() || c.unicode() == 0x180e;
}

// Empty pairs of (), [] and {} (white space inside counts as empty) removed until none is left,
// in one pass: a pair that is empty once the pairs inside it are gone goes too. Removing them
// one nesting level per pass took a pass per level.
QString withoutEmptyBrackets(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        result += c;
        const char16_t opening = c == QLatin1Char(')')   ? u'('
                                 : c == QLatin1Char(']') ? u'['
                                 : c == QLatin1Char('}') ? u'{'
                                                         : u'\0';
        if (opening == u'\0')
            continue;
        int at = result.size() - 2;
        while (at >= 0 && isPatternSpace(result.at(at)))
            --at;
        if (at >= 0 && result.at(at) == QChar(opening))
            result.truncate(at);
    }
    return result;
}

} // namespace

QString TsExpression::displayText(const QVariant &value)
{
    return ModelDataProvider::data(value, Qt::DisplayRole, ModelDataProvider::Plain).toString();
}

QString TsExpression::evaluateAsString(const AudioFile *file) const
{
    return displayText(evaluate(file, StringContext));
}

QString TsExpression::evaluateAsFileSystemPath(const AudioFile *file) const
{
    return displayText(evaluate(file, FileSystemPathContext));
}

QString TsExpression::trimmed(const QString &text, bool isPath)
{
    const TrimPatterns &p = trimPatterns();
    QString result = text;
    result.replace(p.hyphens, QStringLiteral("-"));
    result.replace(p.underscores, QStringLiteral("_"));
    result = withoutEmptyBrackets(result);
    result.replace(p.whiteSpace, QStringLiteral(" "));
    result.remove(p.leading);
    result.remove(p.trailing);
    if (isPath)
        result.replace(p.aroundSlash, QStringLiteral("/"));
    return result;
}

QString TsExpression::withoutLeadingDots(const QString &path)
{
    QStringList levels = path.split(QLatin1Char('/'));
    for (QString &level : levels) {
        int start = 0;
        while (start < level.size() && (level.at(start) == QLatin1Char('.') || isPatternSpace(level.at(start))))
            ++start;
        level.remove(0, start);
    }
    return levels.join(QLatin1Char('/'));
}
