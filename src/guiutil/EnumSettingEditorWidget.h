#pragma once

#include "guiutil/SettingEditorWidget.h"

#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QBoxLayout;
class QListWidget;
class QToolButton;

// The editor of enumeration values: one value chosen with radio buttons, any number with check
// boxes, or any number in an order the user sets in a checkable list with up and down buttons.
// Each choice carries its value (an int or a string). Several values are stored as one text joined
// with ",", each value with "\" doubled and "," escaped as "\,"; one value is stored as it is.
class EnumSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    enum Type : int {
        RadioButtons = 0,
        CheckBoxes = 1,
        OrderedList = 2,
    };

    EnumSettingEditorWidget(const QString &settingKey, Type type, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;
    bool offersStoredText(const QString &text) const override;
    QString shownText(const QString &text) const override;

    // Adds a choice at the end. The page adds every choice before the first readSetting().
    void addValue(const QString &text, const QVariant &value);
    // The chosen values: the checked radio button's, the checked boxes' in the order added, or the
    // checked list entries' from top to bottom.
    QList<QVariant> selectedValues() const;

    Type type() const { return _type; }
    // The icon of list entries added afterwards.
    void setItemIcon(const QIcon &icon) { _itemIcon = icon; }
    const QList<QAbstractButton *> &radioButtons() const { return _radioButtons; }
    const QList<QAbstractButton *> &checkBoxes() const { return _checkBoxes; }
    QListWidget *listWidget() const { return _listWidget; }
    QToolButton *upButton() const { return _upButton; }
    QToolButton *downButton() const { return _downButton; }

    // The values stored under the key, without a widget (code outside the settings dialog reads a
    // chosen order this way). RadioButtons: the whole text is the one value. Otherwise the text is
    // split at every "," that no "\" escapes ("\" takes the next character as it is, a lone one at
    // the end is dropped), so an empty text gives one empty value and a trailing "," an empty last
    // one. A value that reads as a base-10 number becomes an int, any other a string.
    static QList<QVariant> readSelectedValues(const QString &key, Type type);
    // The values of a stored text, as readSelectedValues reads them.
    static QList<QVariant> valuesOfStoredText(const QString &text, Type type);
    // The text stored for the values.
    static QString storedText(const QList<QVariant> &values, Type type);

public slots:
    void updateGui();
    void onUpButtonClicked();
    void onDownButtonClicked();

private:
    void moveCurrentRow(int offset);
    // Every choice added: its value and its text.
    QList<QPair<QVariant, QString>> choices() const;

    const Type _type;
    QBoxLayout *_layout;
    QList<QAbstractButton *> _radioButtons;
    QList<QAbstractButton *> _checkBoxes;
    QListWidget *_listWidget = nullptr;
    QIcon _itemIcon;
    QToolButton *_upButton = nullptr;
    QToolButton *_downButton = nullptr;
};
