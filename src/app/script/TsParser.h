#pragma once

#include <QString>

class QObject;
class QRegularExpression;
class TsExpression;

// Turns the text of a tag-script pattern into an expression tree: literal text, %variables%,
// $functions(arguments), 'quoted text' and [optional sections].
class TsParser
{
public:
    // Sections and function calls nest at most this deep; deeper texts are a syntax error rather
    // than a stack overflow.
    static constexpr int maximumNesting = 100;

    TsParser() = delete;

    // The root of the tree, a child of the parent. Throws an Exception "... at position N" on a
    // syntax error, leaving nothing behind.
    static TsExpression *parseFormatString_E(const QString &text, QObject *parent);

    // The characters a variable or function name may hold, one at a time.
    static const QRegularExpression &idRegex();

private:
    struct Cursor
    {
        QString text;
        int position = 0;
        int nesting = 0;

        bool atEnd() const { return position >= text.size(); }
        uint read();
        uint peek() const;
        void putBack() { --position; }
    };

    static TsExpression *parseSequence(Cursor &cursor, bool isArgument, QObject *owner);
    static void flushLiteral(QString &literal, QList<TsExpression *> &parts, QObject *owner);
    static QString readIdentifier(Cursor &cursor, uint terminator);
    static void enterNesting(Cursor &cursor);
};
