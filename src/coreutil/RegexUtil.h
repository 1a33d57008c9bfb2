#pragma once

#include <QRegularExpression>
#include <QString>

// User patterns (regular expressions, wildcards, fixed texts) turned into regular expressions
// with Unicode properties.
class RegexUtil
{
public:
    enum PatternSyntax : int {
        RegularExpression = 0,
        RegularExpressionMultiline = 1, // "^" and "$" match at line breaks; "." stops at them
        Wildcard = 2,                   // "?", "*" and sets "[...]", "[!...]"
        WildcardUnanchored = 3,         // Qt's wildcard conversion without its anchors
        FixedString = 4,
    };

    RegexUtil() = delete;

    static QString patternForSyntax(const QString &text, PatternSyntax syntax);
    // The expression whether or not it compiles; callers test isValid(). With exact, it must
    // match the whole subject.
    static QRegularExpression createRegex(const QString &text, Qt::CaseSensitivity sensitivity,
                                          PatternSyntax syntax, bool exact);

private:
    static QString wildcardToPattern(const QString &text);
};
