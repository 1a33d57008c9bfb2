#include "guiutil/EnumSettingEditorWidget.h"

#include "coreutil/Settings.h"

#include <QString>

namespace {

QVariant enumSettingValue(const QString &text)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber, 10);
    return isNumber ? QVariant(number) : QVariant(text);
}

} // namespace

QList<QVariant> EnumSettingEditorWidget::readSelectedValues(const QString &key, Type type)
{
    const QString text = Settings::stringValue(key);
    if (type == RadioButtons)
        return {enumSettingValue(text)};

    QList<QVariant> values;
    QString current;
    bool escaped = false;
    for (const QChar c : text) {
        // Surrogate halves are copied one after the other, which keeps a pair whole.
        if (escaped) {
            current.append(c);
            escaped = false;
        } else if (c == QLatin1Char('\\')) {
            escaped = true;
        } else if (c == QLatin1Char(',')) {
            values.append(enumSettingValue(current));
            current.clear();
        } else {
            current.append(c);
        }
    }
    values.append(enumSettingValue(current));
    return values;
}
