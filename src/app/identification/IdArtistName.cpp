/*
 * Splits an artist name into its two parts and joins them again for display, sorting and
 * comparison. setName() parses a whole text, while the two part setters refine a name that is
 * still unsplit: with no floating part yet, they look for the given part inside the fixed part and
 * divide the text there. The comma forms write the fixed part first and the plain forms the
 * floating part, so the capture numbers change places between them.
 */
#include "app/identification/IdArtistName.h"

#include "app/identification/IdStringHandler.h"
#include "coreutil/RegexUtil.h"
#include "coreutil/StringUtil.h"

#include <QRegularExpression>

namespace {

void idArtistNameRegister()
{
    IdArtistName::registerMetaType();
}

struct IdArtistNamePatterns {
    QRegularExpression trailingWord;   // "Lanterns, The"
    QRegularExpression leadingWord;    // "The Lanterns"
    QRegularExpression twoCommaWords;  // "Quill, Ada"
};

// Built once: every parsed artist name of a run goes through them.
const IdArtistNamePatterns &idArtistNamePatterns()
{
    // The initialisers fill the struct by position, so their order has to follow that of its
    // fields.
    static const IdArtistNamePatterns patterns{
        RegexUtil::createRegex(QStringLiteral("\\s*(.+)\\s*,\\s*(\\w+)\\s*"), Qt::CaseSensitive,
                               RegexUtil::RegularExpression, true),
        RegexUtil::createRegex(QStringLiteral("\\s*(\\w+)\\s+(.+)\\s*"), Qt::CaseSensitive,
                               RegexUtil::RegularExpression, true),
        RegexUtil::createRegex(QStringLiteral("\\s*(\\w+)\\s*,\\s*(\\w+)\\s*"), Qt::CaseSensitive,
                               RegexUtil::RegularExpression, true),
    };
    return patterns;
}

QRegularExpressionMatch idArtistNameMatch(const QString &pattern, const QString &part, const QString &subject)
{
    // The part is escaped because it comes from a name: a dot or bracket in it must match itself.
    // Case is ignored, and the callers store the captured text, so the name keeps the spelling it
    // had.
    return RegexUtil::createRegex(pattern.arg(QRegularExpression::escape(part)), Qt::CaseInsensitive,
                                  RegexUtil::RegularExpression, true)
        .match(subject);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(idArtistNameRegister)

void IdArtistName::registerMetaType()
{
    // A local static is initialised once, so repeated calls do not register the comparator again.
    static const bool registered = [] {
        qRegisterMetaType<IdArtistName>("IdArtistName");
        return QMetaType::registerEqualsComparator<IdArtistName>();
    }();
    Q_UNUSED(registered)
}

QString IdArtistName::name(bool sortable) const
{
    if (_floatingPart.isEmpty())
        return _fixedPart;
    // The two-argument arg() fills both places in one pass, so a name that itself contains %1 is
    // not changed.
    if (sortable)
        return QStringLiteral("%1, %2").arg(_fixedPart, _floatingPart);
    return QStringLiteral("%1 %2").arg(_floatingPart, _fixedPart);
}

QString IdArtistName::indexName() const
{
    if (IdStringHandler::isArticle(_floatingPart))
        return StringUtil::indexString(_fixedPart);
    // The unsplit "Ada Quill" and the parts "Ada" and "Quill" hand over the same words in the same
    // order.
    return StringUtil::indexString(_floatingPart + QLatin1Char(' ') + _fixedPart);
}

void IdArtistName::setName(const QString &text)
{
    const IdArtistNamePatterns &patterns = idArtistNamePatterns();
    QRegularExpressionMatch match = patterns.trailingWord.match(text);
    if (match.hasMatch() && IdStringHandler::isArticle(match.captured(2))) {
        _floatingPart = match.captured(2);
        // The greedy group also takes the spaces before the comma, hence the trimming; the
        // one-word group cannot hold any.
        _fixedPart = match.captured(1).trimmed();
        return;
    }
    match = patterns.leadingWord.match(text);
    if (match.hasMatch() && IdStringHandler::isArticle(match.captured(1))) {
        _floatingPart = match.captured(1);
        _fixedPart = match.captured(2).trimmed();
        return;
    }
    // No article is needed here: "Quill, Ada" becomes floating "Ada" and fixed "Quill". "Ada
    // Quill" has no comma and stays whole.
    match = patterns.twoCommaWords.match(text);
    if (match.hasMatch()) {
        _floatingPart = match.captured(2);
        _fixedPart = match.captured(1);
        return;
    }
    _floatingPart.clear();
    _fixedPart = text;
}

void IdArtistName::setFloatingPart(const QString &part)
{
    if (part == _floatingPart)
        return;
    // With the fixed part "Ada Quill" and the new part "ada", the name becomes "Ada" and "Quill".
    // A blank part is not searched for; it ends up as an empty floating part.
    if (_floatingPart.isEmpty() && !part.trimmed().isEmpty()) {
        QRegularExpressionMatch match = idArtistNameMatch(QStringLiteral("\\s*(%1)\\s+(.+)\\s*"), part, _fixedPart);
        if (match.hasMatch()) {
            _floatingPart = match.captured(1);
            _fixedPart = match.captured(2).trimmed();
            return;
        }
        match = idArtistNameMatch(QStringLiteral("\\s*(.+)\\s*,\\s*(%1)\\s*"), part, _fixedPart);
        if (match.hasMatch()) {
            _floatingPart = match.captured(2);
            _fixedPart = match.captured(1).trimmed();
            return;
        }
    }
    _floatingPart = part.trimmed();
}

void IdArtistName::setFixedPart(const QString &part)
{
    if (part == _fixedPart)
        return;
    // Equal index strings mean a mere respelling, which replaces the text below. Otherwise "Ada
    // Quill" with the new part "Quill" leaves "Ada" as the floating part.
    if (_floatingPart.isEmpty() && StringUtil::indexString(_fixedPart) != StringUtil::indexString(part)) {
        QRegularExpressionMatch match = idArtistNameMatch(QStringLiteral("\\s*(.+)\\s+(%1)\\s*"), part, _fixedPart);
        if (match.hasMatch()) {
            _floatingPart = match.captured(1).trimmed();
            _fixedPart = match.captured(2);
            return;
        }
        match = idArtistNameMatch(QStringLiteral("\\s*(%1)\\s*,\\s*(.+)\\s*"), part, _fixedPart);
        if (match.hasMatch()) {
            _fixedPart = match.captured(1);
            _floatingPart = match.captured(2).trimmed();
            return;
        }
    }
    _fixedPart = part.trimmed();
}
