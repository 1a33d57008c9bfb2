#pragma once

#include <QList>
#include <QVariant>

class QString;

// The settings editor of enumeration values. Only the reading of the stored form is here so far:
// code outside the settings dialog reads a chosen order of values through it without a widget.
class EnumSettingEditorWidget
{
public:
    // How the values are chosen: one value, any number of values, or any number in a chosen order.
    enum Type : int {
        RadioButtons = 0,
        CheckBoxes = 1,
        OrderedList = 2,
    };

    EnumSettingEditorWidget() = delete;

    // The values stored under the key. One value (the whole text) for RadioButtons; otherwise the
    // text split at commas that no backslash escapes (a backslash takes the next character as it
    // is), so an empty text gives one empty value. A value that reads as a base-10 number is an int,
    // any other a string.
    static QList<QVariant> readSelectedValues(const QString &key, Type type);
};
