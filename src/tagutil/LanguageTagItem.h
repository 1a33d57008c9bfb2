#pragma once

#include "tagutil/LocaleTagItem.h"

#include <QLocale>

// The language of the recording; its text is the ISO 639-2/T code of the language.
class LanguageTagItem final : public LocaleTagItem
{
public:
    // The formats of toString that select a code standard.
    inline static const QString iso639Part1 = QStringLiteral("ISO639Part1");
    inline static const QString iso639Part2B = QStringLiteral("ISO639Part2B");
    inline static const QString iso639Part2T = QStringLiteral("ISO639Part2T");
    inline static const QString iso639Part3 = QStringLiteral("ISO639Part3");

    explicit LanguageTagItem(QObject *parent = nullptr);
    LanguageTagItem(QLocale::Language language, QObject *parent = nullptr);

    QLocale::Language language() const { return static_cast<QLocale::Language>(localeValue()); }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::Language; }

protected:
    QString displayName(int localeValue) const override;
    QString code(int localeValue, const QString &format) const override;
    QString storedCodeFormat() const override { return iso639Part2T; }
    int valueOfCode(const QString &code) const override;
    int enumerationMetaType() const override { return qMetaTypeId<QLocale::Language>(); }
};
