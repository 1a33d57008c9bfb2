/*
 * Supplies LocaleTagItem with the language tables of LocaleUtil: names for display, codes in four
 * ISO 639 standards, and the way back from a code to a language.
 */
#include "tagutil/LanguageTagItem.h"

#include "coreutil/LocaleUtil.h"

LanguageTagItem::LanguageTagItem(QObject *parent) : LanguageTagItem(QLocale::AnyLanguage, parent) {}

// The base constructor cannot reach this class's code(), so the code is passed in, in the same
// standard that storedCodeFormat names.
LanguageTagItem::LanguageTagItem(QLocale::Language language, QObject *parent)
    : LocaleTagItem(language, LocaleUtil::languageToCode(language, LocaleUtil::Iso639_2T), parent)
{
}

TagItem *LanguageTagItem::clone(QObject *parent) const
{
    auto *item = new LanguageTagItem(parent);
    // Takes over the value and its stored code as a pair, so the two cannot drift apart in the
    // copy.
    item->copyValueFrom(*this);
    return item;
}

QString LanguageTagItem::displayName(int localeValue) const
{
    return LocaleUtil::languageName(static_cast<QLocale::Language>(localeValue));
}

QString LanguageTagItem::code(int localeValue, const QString &format) const
{
    const auto language = static_cast<QLocale::Language>(localeValue);
    if (format == iso639Part1)
        return LocaleUtil::languageToCode(language, LocaleUtil::Iso639_1);
    if (format == iso639Part2B)
        return LocaleUtil::languageToCode(language, LocaleUtil::Iso639_2B);
    if (format == iso639Part2T)
        return LocaleUtil::languageToCode(language, LocaleUtil::Iso639_2T);
    if (format == iso639Part3)
        return LocaleUtil::languageToCode(language, LocaleUtil::Iso639_3);
    return QString();
}

int LanguageTagItem::valueOfCode(const QString &code) const
{
    return LocaleUtil::codeToLanguage(code);
}
