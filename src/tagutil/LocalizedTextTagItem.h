#pragma once

#include "tagutil/DescribedTextTagItem.h"

#include <QLocale>

// A described text in a stated language, as the ID3v2 comment and lyrics frames carry it. The
// language takes part in equality: a change of the language alone is a change to save, and one
// tag may hold the same text in two languages.
class LocalizedTextTagItem : public DescribedTextTagItem
{
public:
    explicit LocalizedTextTagItem(QObject *parent = nullptr);
    LocalizedTextTagItem(const QString &text, const QString &description, QLocale::Language language,
                         QObject *parent = nullptr);

    QLocale::Language language() const { return _language; }
    void setLanguage(QLocale::Language language) { _language = language; }

    // Same type, text, description and language.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;

private:
    QLocale::Language _language = QLocale::AnyLanguage;
};
