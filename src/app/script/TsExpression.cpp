#include "app/script/TsExpression.h"

#include "app/model/ModelDataProvider.h"
#include "coreutil/RegexUtil.h"

#include <QRegularExpression>

namespace {

QRegularExpression compiled(const QString &pattern)
{
    return RegexUtil::createRegex(pattern, Qt::CaseSensitive, RegexUtil::RegularExpression, false);
}

struct TrimPatterns
{
    QRegularExpression hyphens = compiled(QStringLiteral("-(\\s*-)+"));
    QRegularExpression underscores = compiled(QStringLiteral("_(\\s*_)+"));
    QRegularExpression parentheses = compiled(QStringLiteral("\\(\\s*\\)"));
    QRegularExpression brackets = compiled(QStringLiteral("\\[\\s*\\]"));
    QRegularExpression braces = compiled(QStringLiteral("\\{\\s*\\}"));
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
    for (;;) {
        const QString before = result;
        result.remove(p.parentheses);
        result.remove(p.brackets);
        result.remove(p.braces);
        if (result == before)
            break;
    }
    result.replace(p.whiteSpace, QStringLiteral(" "));
    result.remove(p.leading);
    result.remove(p.trailing);
    if (isPath)
        result.replace(p.aroundSlash, QStringLiteral("/"));
    return result;
}
