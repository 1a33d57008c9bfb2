/*
 * Turns a user's pattern into a QRegularExpression. createRegex has patternForSyntax translate the
 * text by its syntax, anchors the result where the whole subject must match, and sets the options;
 * an invalid pattern passes through to the caller.
 */
#include "coreutil/RegexUtil.h"

QString RegexUtil::wildcardToPattern(const QString &text)
{
    static const QString escaped = QStringLiteral("\\$()+.^{|}");
    QString pattern;
    // No character of the input becomes more than two, so this room is enough.
    pattern.reserve(text.size() * 2);
    const int length = text.size();
    for (int index = 0; index < length; ++index) {
        const QChar unit = text.at(index);
        if (unit == QLatin1Char('?')) {
            pattern += QLatin1Char('.');
        } else if (unit == QLatin1Char('*')) {
            pattern += QLatin1String(".*");
        } else if (escaped.contains(unit)) {
            pattern += QLatin1Char('\\');
            pattern += unit;
        } else if (unit == QLatin1Char('[')) {
            pattern += unit;
            ++index;
            if (index < length && text.at(index) == QLatin1Char('!')) {
                pattern += QLatin1Char('^');
                ++index;
            }
            // Only in first place, after "[" or "[!": "[!]a]" becomes "[^]a]", a set without "]"
            // and "a".
            if (index < length && text.at(index) == QLatin1Char(']')) {
                pattern += QLatin1Char(']'); // a literal member, not the end of the set
                ++index;
            }
            // Up to the closing bracket; without one the rest is copied and the pattern is invalid.
            for (; index < length && text.at(index) != QLatin1Char(']'); ++index) {
                // A backslash is no escape in these wildcards: in a set it stands for itself and
                // must be doubled.
                if (text.at(index) == QLatin1Char('\\'))
                    pattern += QLatin1Char('\\');
                pattern += text.at(index);
            }
            if (index < length)
                pattern += QLatin1Char(']');
        } else {
            pattern += unit;
        }
    }
    return pattern;
}

QString RegexUtil::patternForSyntax(const QString &text, PatternSyntax syntax)
{
    switch (syntax) {
    case FixedString:
        return QRegularExpression::escape(text);
    case WildcardUnanchored: {
        const QString pattern = QRegularExpression::wildcardToRegularExpression(text);
        // The wrapper is 5 characters in front and 3 behind: "\A(?:abc)\z" has 11, and mid(5, 3)
        // leaves "abc". A conversion of another shape is returned whole.
        if (pattern.startsWith(QLatin1String("\\A(?:")) && pattern.endsWith(QLatin1String(")\\z")))
            return pattern.mid(5, pattern.size() - 8);
        return pattern;
    }
    case Wildcard:
        return wildcardToPattern(text);
    case RegularExpression:
    case RegularExpressionMultiline:
        break;
    }
    return text;
}

QRegularExpression RegexUtil::createRegex(const QString &text, Qt::CaseSensitivity sensitivity,
                                          PatternSyntax syntax, bool exact)
{
    QString pattern = patternForSyntax(text, syntax);
    // anchoredPattern puts the pattern in a group, so that both anchors hold for each alternative
    // of "a|b".
    if (exact)
        pattern = QRegularExpression::anchoredPattern(pattern);
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (sensitivity != Qt::CaseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    // Outside the multiline syntax a dot takes line breaks too, so the "*" of a Wildcard spans
    // lines.
    options |= syntax == RegularExpressionMultiline ? QRegularExpression::MultilineOption
                                                     : QRegularExpression::DotMatchesEverythingOption;
    return QRegularExpression(pattern, options);
}
