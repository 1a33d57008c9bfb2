/*
 * Turns a tag-script text into an expression tree by recursive descent, in one left-to-right pass.
 * parseSequence reads a run of parts and calls itself for call arguments and bracketed sections,
 * all sharing one cursor whose position and nesting count carry through the recursion. Each level
 * collects its nodes under a temporary holder and hands up a single node, so an exception deletes
 * whatever was built.
 */
#include "app/script/TsParser.h"

#include "app/script/TsConditional.h"
#include "app/script/TsFunction.h"
#include "app/script/TsLiteral.h"
#include "app/script/TsOperation.h"
#include "app/script/TsVariable.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "coreutil/RegexUtil.h"
#include "coreutil/UnicodeChar.h"

#include <QRegularExpression>

#include <memory>

// Takes a whole code point, advancing one or two UTF-16 units; an unpaired surrogate comes back as
// it is. The caller must check atEnd() first.
uint TsParser::Cursor::read()
{
    const QChar c = text.at(position++);
    if (c.isHighSurrogate() && position < text.size() && text.at(position).isLowSurrogate()) {
        const uint codePoint = QChar::surrogateToUcs4(c, text.at(position++));
        return codePoint > 0x10ffff ? 0xfffd : codePoint;
    }
    return c.unicode();
}

uint TsParser::Cursor::peek() const
{
    return text.at(position).unicode();
}

const QRegularExpression &TsParser::idRegex()
{
    static const QRegularExpression regex = RegexUtil::createRegex(
        QStringLiteral("[0-9a-zA-Z_ !&|<>=+\\-*/]"), Qt::CaseSensitive, RegexUtil::RegularExpression, true);
    return regex;
}

TsExpression *TsParser::parseFormatString_E(const QString &text, QObject *parent)
{
    // Declared outside the try block so that the handler can still report how far reading got, in
    // UTF-16 units.
    Cursor cursor{text, 0, 0};
    try {
        std::unique_ptr<QObject> owner(new QObject);
        TsExpression *root = parseSequence(cursor, false, owner.get());
        if (!cursor.atEnd()) {
            // Only a "]" ends the top-level sequence early; it closes no section.
            cursor.read();
            throw Exception(0xafd3430d_msg, {}, false);
        }
        // Moving the root out of owner before owner is destroyed keeps the tree alive.
        root->setParent(parent);
        return root;
    } catch (const Exception &error) {
        throw Exception(0xf54c9386_msg, {error.message(), cursor.position}, false);
    }
}

// Runs before each non-literal node, so a%b%c gives literal, variable, literal in that order; with
// no pending text it adds no node.
void TsParser::flushLiteral(QString &literal, QList<TsExpression *> &parts, QObject *owner)
{
    if (literal.isEmpty())
        return;
    parts.append(new TsLiteral(literal, owner));
    literal.clear();
}

void TsParser::enterNesting(Cursor &cursor)
{
    // Calls and sections share this count. Exactly maximumNesting open levels pass and one more
    // throws, which bounds the recursion.
    if (++cursor.nesting > maximumNesting)
        throw Exception(0x482a8f9e_msg, {maximumNesting}, false);
}

TsExpression *TsParser::parseSequence(Cursor &cursor, bool isArgument, QObject *owner)
{
    // The parts stay under a holder of their own until they are handed on, so that an error
    // deletes them.
    std::unique_ptr<QObject> holder(new QObject);
    QList<TsExpression *> parts;
    QString literal;
    while (!cursor.atEnd()) {
        const uint c = cursor.read();
        if (c == '%') {
            if (cursor.atEnd())
                throw Exception(0xe841c6e5_msg, {}, false);
            // A doubled sign joins the pending text, so 100%% stays one literal, 100%.
            if (cursor.peek() == '%') {
                cursor.read();
                literal += QLatin1Char('%');
                continue;
            }
            flushLiteral(literal, parts, holder.get());
            parts.append(new TsVariable(readIdentifier(cursor, '%'), holder.get()));
        } else if (c == '$') {
            if (cursor.atEnd())
                throw Exception(0x8d15a061_msg, {}, false);
            if (cursor.peek() == '$') {
                cursor.read();
                literal += QLatin1Char('$');
                continue;
            }
            flushLiteral(literal, parts, holder.get());
            const QString name = readIdentifier(cursor, '(');
            enterNesting(cursor);
            QList<TsExpression *> arguments;
            // $f() has no arguments, while $f(a,) has two, the second an empty concatenation.
            if (!cursor.atEnd() && cursor.peek() != ')') {
                for (;;) {
                    arguments.append(parseSequence(cursor, true, holder.get()));
                    if (cursor.atEnd() || cursor.peek() != ',')
                        break;
                    cursor.read();
                }
            }
            if (cursor.atEnd() || cursor.read() != ')')
                throw Exception(0x8c99884c_msg, {}, false);
            --cursor.nesting;
            parts.append(new TsFunction(name, arguments, holder.get()));
        } else if (c == '\'') {
            if (cursor.atEnd())
                throw Exception(0xc236a75f_msg, {}, false);
            if (cursor.peek() == '\'') {
                cursor.read();
                literal += QLatin1Char('\'');
                continue;
            }
            for (;;) {
                // Between quotes each character is literal, so '[a]' gives [a]. The closing quote
                // is tested before the end of the text, so it may be the last character.
                const uint quoted = cursor.read();
                if (quoted == '\'')
                    break;
                UnicodeChar(quoted).appendTo(literal);
                if (cursor.atEnd())
                    throw Exception(0xd9c3c02a_msg, {}, false);
            }
        } else if (c == '[') {
            flushLiteral(literal, parts, holder.get());
            enterNesting(cursor);
            // isArgument is passed on, so a bare comma in a section within an argument ends that
            // section early and throws; it has to be quoted there.
            TsExpression *expression = parseSequence(cursor, isArgument, holder.get());
            parts.append(new TsConditional(expression, holder.get()));
            if (cursor.atEnd() || cursor.read() != ']')
                throw Exception(0xcf6ef9f0_msg, {}, false);
            --cursor.nesting;
        } else if (c == ']' || (isArgument && (c == ',' || c == ')'))) {
            // The delimiter goes back so that the caller that opened this level can check and
            // consume it.
            cursor.putBack();
            break;
        } else {
            UnicodeChar(c).appendTo(literal);
        }
    }
    flushLiteral(literal, parts, holder.get());
    // A single part is handed up as itself; otherwise, even with no parts, a concatenation takes
    // them over from the holder.
    if (parts.size() == 1) {
        parts.first()->setParent(owner);
        return parts.first();
    }
    return new TsOperation(TsOperation::Concatenation, parts, owner);
}

QString TsParser::readIdentifier(Cursor &cursor, uint terminator)
{
    QString name;
    for (;;) {
        if (cursor.atEnd())
            throw Exception(0xab14cf1e_msg, {}, false);
        const uint c = cursor.read();
        // Tested before the character set, since ( and % are not allowed within names.
        if (c == terminator)
            return name;
        const QString character = UnicodeChar(c).toString();
        if (!idRegex().match(character).hasMatch())
            throw Exception(0x65b7aa64_msg, {character}, false);
        name += character;
    }
}
