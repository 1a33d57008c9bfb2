#include "tagutil/StringTagItem.h"

#include "coreutil/StringUtil.h"
#include "coreutil/UnicodeChar.h"
#include "tagutil/IndexStringScope.h"

namespace {

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

// For ASCII texts, whose index strings are their letters and digits lower-cased one by one:
// whether the index string of own equals that of other, or starts it with 20 characters or more.
// The texts are compared where they are, without making the index strings.
bool isAsciiIndexTruncation(const QString &own, const QString &other)
{
    // The next character of the index string, 0 at its end.
    const auto next = [](const QChar *&at, const QChar *end) -> ushort {
        while (at != end) {
            const ushort u = (at++)->unicode();
            if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
                return u;
            if (u >= 'A' && u <= 'Z')
                return ushort(u + ('a' - 'A'));
        }
        return 0;
    };
    const QChar *a = own.constData();
    const QChar *b = other.constData();
    const QChar *const aEnd = a + own.size();
    const QChar *const bEnd = b + other.size();
    for (int matched = 0;; ++matched) {
        const ushort x = next(a, aEnd);
        const ushort y = next(b, bEnd);
        if (x == 0)
            return y == 0 || matched >= 20;
        if (x != y)
            return false;
    }
}

// False when text cannot equal another as a number (7 against 007): it must start with a digit or
// white space. Every pair of a combination asks, so the first character answers it without
// walking the text (a surrogate is left to the full comparison).
bool mayBeNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    const ushort first = text.at(0).unicode();
    if (first < 127)
        return !(first > ' ' && (first < '0' || first > '9'));
    if (QChar::isSurrogate(first))
        return true;
    return UnicodeChar(first).isSpace() || QChar::category(uint(first)) == QChar::Number_DecimalDigit;
}

thread_local IndexStringScope *currentIndexStringScope = nullptr;

} // namespace

IndexStringScope::IndexStringScope()
    : _outer(currentIndexStringScope)
{
    currentIndexStringScope = this;
}

IndexStringScope::~IndexStringScope()
{
    currentIndexStringScope = _outer;
}

QString IndexStringScope::indexString(const TagItem *item, const QString &text)
{
    IndexStringScope *scope = currentIndexStringScope;
    if (!scope)
        return StringUtil::indexString(text);
    auto found = scope->_indexes.constFind(item);
    if (found == scope->_indexes.constEnd())
        found = scope->_indexes.insert(item, StringUtil::indexString(text));
    return found.value();
}

bool IndexStringScope::isAscii(const TagItem *item, const QString &text)
{
    // A short text is scanned sooner than it is looked up.
    constexpr int scannedSize = 64;
    IndexStringScope *scope = currentIndexStringScope;
    if (!scope || text.size() <= scannedSize)
        return ::isAscii(text);
    auto found = scope->_ascii.constFind(item);
    if (found == scope->_ascii.constEnd())
        found = scope->_ascii.insert(item, ::isAscii(text));
    return found.value();
}

template class ValueTagItem<QString, TagItemDataType::String>;

bool StringTagItem::isEmpty() const
{
    return text().trimmed().isEmpty();
}

bool StringTagItem::isTruncationOf(const TagItem *other) const
{
    if (!other || other->type() != type())
        return false;
    const QString &ownText = text();
    const QString otherText = other->toString(QString());
    if (ownText.size() > otherText.size())
        return false;
    // 7 against 007
    if (mayBeNumber(ownText) && StringUtil::isNumericallyEqual(ownText, otherText))
        return true;
    // A fixed field of 30 characters cuts the text there, less a few trailing blanks or bytes.
    if (ownText.size() >= 27 && ownText.size() <= 30 && otherText.startsWith(ownText))
        return true;
    if (IndexStringScope::isAscii(this, ownText) && IndexStringScope::isAscii(other, otherText))
        return isAsciiIndexTruncation(ownText, otherText);
    const QString ownIndex = IndexStringScope::indexString(this, ownText);
    const QString otherIndex = IndexStringScope::indexString(other, otherText);
    if (ownIndex == otherIndex)
        return true;
    // A prefix of 20 letters and digits or more is long enough not to be a different text.
    return ownIndex.size() >= 20 && otherIndex.startsWith(ownIndex);
}

QString StringTagItem::toString(const QString &) const
{
    return text();
}

bool StringTagItem::setValue(const QVariant &value)
{
    if (!value.canConvert<QString>())
        return false;
    setText(value.toString());
    return true;
}

QUAVERO_PLAIN_STRING_TAG_ITEMS(QUAVERO_DEFINE_PLAIN_TAG_ITEM)
