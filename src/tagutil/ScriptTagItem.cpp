/*
 * Gives LocaleTagItem the script names and codes of LocaleUtil, and the script that belongs to a
 * code.
 */
#include "tagutil/ScriptTagItem.h"

#include "coreutil/LocaleUtil.h"

ScriptTagItem::ScriptTagItem(QObject *parent) : ScriptTagItem(QLocale::AnyScript, parent) {}

ScriptTagItem::ScriptTagItem(QLocale::Script script, QObject *parent)
    : LocaleTagItem(script, LocaleUtil::scriptToCode(script), parent)
{
}

TagItem *ScriptTagItem::clone(QObject *parent) const
{
    auto *item = new ScriptTagItem(parent);
    item->copyValueFrom(*this);
    return item;
}

QString ScriptTagItem::displayName(int localeValue) const
{
    return LocaleUtil::scriptName(static_cast<QLocale::Script>(localeValue));
}

QString ScriptTagItem::code(int localeValue, const QString &format) const
{
    // One code standard is offered for scripts, so a single comparison decides; any other format
    // gives an empty text.
    return format == iso15924 ? LocaleUtil::scriptToCode(static_cast<QLocale::Script>(localeValue)) : QString();
}

int ScriptTagItem::valueOfCode(const QString &code) const
{
    return LocaleUtil::codeToScript(code);
}
