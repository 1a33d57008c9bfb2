/*
 * Holds timed lyrics as a value that can be copied, compared, hashed and flattened to plain text.
 * The constructor taking the fields also serves clone, and equality and hash cover the same
 * fields, so equal items can be found by their hash.
 */
#include "tagutil/SynchronizedLyricsTagItem.h"

SynchronizedLyricsTagItem::SynchronizedLyricsTagItem(QObject *parent) : TagItem(parent) {}

SynchronizedLyricsTagItem::SynchronizedLyricsTagItem(QLocale::Language language, const QString &description,
                                                     SynchronizedLyricsType contentType,
                                                     const QList<SynchronizedLyricsTextPhrase> &phrases,
                                                     QObject *parent)
    : TagItem(parent), _language(language), _description(description), _contentType(contentType),
      _phrases(phrases)
{
}

TagItem *SynchronizedLyricsTagItem::clone(QObject *parent) const
{
    return new SynchronizedLyricsTagItem(_language, _description, _contentType, _phrases, parent);
}

bool SynchronizedLyricsTagItem::isEqual(const TagItem *other) const
{
    // Null or an item of another type gives null here, which makes the result false.
    const auto *item = asSameType<SynchronizedLyricsTagItem>(other);
    return item && item->_description == _description && item->_contentType == _contentType
           && item->_phrases == _phrases;
}

uint SynchronizedLyricsTagItem::equalityHash() const
{
    // The language stays out as it does in isEqual: equal items must hash alike. Each hash seeds
    // the next, so phrase order counts.
    uint hash = qHash(int(_contentType), qHash(_description, qHash(type())));
    for (const SynchronizedLyricsTextPhrase &phrase : _phrases)
        hash = qHash(phrase.time, qHash(phrase.text, hash));
    return hash;
}

bool SynchronizedLyricsTagItem::isEmpty() const
{
    return _phrases.isEmpty();
}

bool SynchronizedLyricsTagItem::hasStringRepresentation() const
{
    return true;
}

QString SynchronizedLyricsTagItem::toString(const QString &) const
{
    QString text;
    for (const SynchronizedLyricsTextPhrase &phrase : _phrases)
        text += phrase.text + QLatin1Char('\n');
    // Trimming drops the last line break; a blank phrase between two others remains as an empty
    // line.
    return text.trimmed();
}
