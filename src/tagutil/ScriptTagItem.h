#pragma once

#include "tagutil/LocaleTagItem.h"

#include <QLocale>

// The writing script of the release; its text is the ISO 15924 code of the script.
class ScriptTagItem final : public LocaleTagItem
{
public:
    // The format of toString that selects the code.
    inline static const QString iso15924 = QStringLiteral("ISO15924");

    explicit ScriptTagItem(QObject *parent = nullptr);
    ScriptTagItem(QLocale::Script script, QObject *parent = nullptr);

    QLocale::Script script() const { return static_cast<QLocale::Script>(localeValue()); }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::Script; }

protected:
    QString displayName(int localeValue) const override;
    QString code(int localeValue, const QString &format) const override;
    QString storedCodeFormat() const override { return iso15924; }
    int valueOfCode(const QString &code) const override;
    int enumerationMetaType() const override { return qMetaTypeId<QLocale::Script>(); }
};
