#pragma once

#include "tagutil/DescribedTextTagItem.h"

#include <QLocale>

// A described text in a stated language, as the ID3v2 comment and lyrics frames carry it. The
// language does not take part in equality.
class LocalizedTextTagItem : public DescribedTextTagItem
{
public:
    explicit LocalizedTextTagItem(QObject *parent = nullptr);
    LocalizedTextTagItem(const QString &text, const QString &description, QLocale::Language language,
                         QObject *parent = nullptr);

    QLocale::Language language() const { return _language; }
    void setLanguage(QLocale::Language language) { _language = language; }

private:
    QLocale::Language _language = QLocale::AnyLanguage;
};
