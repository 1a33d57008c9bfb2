#pragma once

#include "tagutil/SynchronizedLyricsTextPhrase.h"
#include "tagutil/SynchronizedLyricsType.h"
#include "tagutil/TagItem.h"

#include <QList>
#include <QLocale>

// Timed lyrics (ID3v2 SYLT, timed Lyrics3 lyrics): language, content descriptor, content type and the
// phrases with their time stamps.
class SynchronizedLyricsTagItem final : public TagItem
{
public:
    explicit SynchronizedLyricsTagItem(QObject *parent = nullptr);
    SynchronizedLyricsTagItem(QLocale::Language language, const QString &description,
                              SynchronizedLyricsType contentType, const QList<SynchronizedLyricsTextPhrase> &phrases,
                              QObject *parent = nullptr);

    QLocale::Language language() const { return _language; }
    void setLanguage(QLocale::Language language) { _language = language; }
    const QString &description() const { return _description; }
    void setDescription(const QString &description) { _description = description; }
    SynchronizedLyricsType contentType() const { return _contentType; }
    void setContentType(SynchronizedLyricsType contentType) { _contentType = contentType; }
    const QList<SynchronizedLyricsTextPhrase> &phrases() const { return _phrases; }
    void setPhrases(const QList<SynchronizedLyricsTextPhrase> &phrases) { _phrases = phrases; }

    TagItem *clone(QObject *parent) const override;
    // The same description, content type and phrases in the same order; the language does not count.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // No phrases.
    bool isEmpty() const override;
    bool hasStringRepresentation() const override;
    // The texts of the phrases, one per line, trimmed; no time stamps. Whatever the format.
    QString toString(const QString &format) const override;
    TagItemType type() const override { return TagItemType::SynchronizedLyrics; }

private:
    QLocale::Language _language = QLocale::AnyLanguage;
    QString _description;
    SynchronizedLyricsType _contentType = SynchronizedLyricsType::Lyrics;
    QList<SynchronizedLyricsTextPhrase> _phrases;
};
