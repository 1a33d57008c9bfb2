/*
 * Offers a setting's choices as radio buttons, check boxes or a checkable list and converts
 * between the checked choices and the stored text. Reading runs from the settings through
 * valuesOfStoredText() to the widgets, writing from selectedValues() through storedText() back to
 * the settings. Each choice keeps its value apart from its label, in a dynamic property of the
 * button or the user role of the list entry, and stored values are matched against that value.
 * Edits are announced with valueChanged(); nothing is stored until writeSetting() is called.
 */
#include "guiutil/EnumSettingEditorWidget.h"

#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtCheckBox.h"
#include "guiutil/ExtRadioButton.h"
#include "guiutil/IconProvider.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const enumSettingValueProperty = "value";

QVariant enumSettingValue(const QString &text)
{
    bool isNumber = false;
    // "3" and "03" both become the int 3, so the spelling of a number is not kept. An empty text
    // or a number beyond the int range fails to convert and stays a string.
    const int number = text.toInt(&isNumber, 10);
    return isNumber ? QVariant(number) : QVariant(text);
}

QToolButton *enumSettingButton(QWidget *parent, const char *icon, unsigned int toolTipId)
{
    auto *button = new QToolButton(parent);
    button->setIcon(IconProvider::icon(icon));
    button->setIconSize(IconProvider::defaultIconSize());
    button->setToolTip(UiString(toolTipId).toString(true));
    return button;
}

} // namespace

EnumSettingEditorWidget::EnumSettingEditorWidget(const QString &settingKey, Type type, QWidget *parent)
    : SettingEditorWidget(settingKey, parent), _type(type)
{
    if (_type != OrderedList) {
        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        // The style sheet's padding of a radio button already parts the choices; the layout's
        // spacing on top of it pushed a page's lower settings out of sight on a small screen.
        if (_type == RadioButtons)
            _layout->setSpacing(0);
        // For both button types _listWidget and the arrow buttons stay null, which choices(),
        // updateGui() and the click slots test for.
        return;
    }
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _listWidget = new QListWidget(this);
    _listWidget->setIconSize(IconProvider::defaultIconSize());
    _layout->addWidget(_listWidget);
    auto *buttons = new QVBoxLayout();
    buttons->setAlignment(Qt::AlignTop);
    _upButton = enumSettingButton(this, "up", 0xecf7101c_msg);
    _downButton = enumSettingButton(this, "down", 0x26040844_msg);
    buttons->addWidget(_upButton);
    buttons->addWidget(_downButton);
    _layout->addLayout(buttons);

    connect(_listWidget, &QListWidget::currentRowChanged, this, &EnumSettingEditorWidget::updateGui);
    // itemChanged covers the check marks, also those readSetting() changes. Taking an entry out
    // and putting it back does not raise it, so moveCurrentRow() emits valueChanged() itself.
    connect(_listWidget, &QListWidget::itemChanged, this, &SettingEditorWidget::valueChanged);
    connect(_upButton, &QToolButton::clicked, this, &EnumSettingEditorWidget::onUpButtonClicked);
    connect(_downButton, &QToolButton::clicked, this, &EnumSettingEditorWidget::onDownButtonClicked);
    updateGui();
}

void EnumSettingEditorWidget::addValue(const QString &text, const QVariant &value)
{
    if (_type == OrderedList) {
        auto *item = new QListWidgetItem(_itemIcon, text);
        // The data is set before the item joins the list, so adding a choice raises no itemChanged
        // and does not count as an edit.
        item->setData(Qt::UserRole, value);
        item->setData(Qt::CheckStateRole, Qt::Unchecked);
        _listWidget->addItem(item);
        updateGui();
        return;
    }
    QAbstractButton *button;
    if (_type == RadioButtons) {
        auto *radioButton = new ExtRadioButton(text, this);
        radioButton->setWordWrap(true);
        button = radioButton;
        _radioButtons.append(button);
    } else {
        auto *checkBox = new ExtCheckBox(text, this);
        checkBox->setWordWrap(true);
        button = checkBox;
        _checkBoxes.append(button);
    }
    button->setProperty(enumSettingValueProperty, value);
    _layout->addWidget(button);
    // Changing the radio choice toggles two buttons, the old and the new one, so valueChanged()
    // comes twice. It also comes when readSetting() changes a button.
    connect(button, &QAbstractButton::toggled, this, &SettingEditorWidget::valueChanged);
}

QList<QVariant> EnumSettingEditorWidget::selectedValues() const
{
    QList<QVariant> values;
    switch (_type) {
    // With no button checked the list stays empty, and storedText() turns that into an empty text.
    case RadioButtons:
        for (const QAbstractButton *button : _radioButtons) {
            if (button->isChecked())
                return {button->property(enumSettingValueProperty)};
        }
        break;
    case CheckBoxes:
        for (const QAbstractButton *button : _checkBoxes) {
            if (button->isChecked())
                values.append(button->property(enumSettingValueProperty));
        }
        break;
    case OrderedList:
        for (int row = 0; row < _listWidget->count(); ++row) {
            const QListWidgetItem *item = _listWidget->item(row);
            if (item->data(Qt::CheckStateRole).toInt() == Qt::Checked)
                values.append(item->data(Qt::UserRole));
        }
        break;
    }
    return values;
}

QList<QVariant> EnumSettingEditorWidget::readSelectedValues(const QString &key, Type type)
{
    return valuesOfStoredText(Settings::stringValue(key), type);
}

QList<QVariant> EnumSettingEditorWidget::valuesOfStoredText(const QString &text, Type type)
{
    if (type == RadioButtons)
        return {enumSettingValue(text)};

    // The text a\,b,7 gives the string "a,b" and the int 7: the "\" sets escaped, so the "," after
    // it is copied, while the next "," ends the value.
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
    // The last value has no "," after it and is added here. This runs for an empty text too, so
    // the result is never an empty list: a text stored for no checked choice reads back as one
    // empty string.
    values.append(enumSettingValue(current));
    return values;
}

QString EnumSettingEditorWidget::storedText(const QList<QVariant> &values, Type type)
{
    // The value is stored unescaped, which is right only because valuesOfStoredText() does not
    // split the text for this type either.
    if (type == RadioButtons)
        return values.isEmpty() ? QString() : values.first().toString();
    QStringList pieces;
    for (const QVariant &value : values) {
        QString piece = value.toString();
        // The "\" must be doubled before the "," is escaped. In the other order the "\" added for
        // a "," would be doubled as well, and the "," would split the value on reading. The value
        // a\b,c is stored as a\\b\,c.
        piece.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        piece.replace(QLatin1Char(','), QLatin1String("\\,"));
        pieces.append(piece);
    }
    return pieces.join(QLatin1Char(','));
}

QList<QPair<QVariant, QString>> EnumSettingEditorWidget::choices() const
{
    QList<QPair<QVariant, QString>> list;
    // An ordered list also takes the _checkBoxes branch, but that list is empty for it; its
    // entries follow from the list widget, in their present order and not the order added.
    for (const QAbstractButton *button : _type == RadioButtons ? _radioButtons : _checkBoxes)
        list.append({button->property(enumSettingValueProperty), button->text()});
    if (_listWidget) {
        for (int row = 0; row < _listWidget->count(); ++row)
            list.append({_listWidget->item(row)->data(Qt::UserRole), _listWidget->item(row)->text()});
    }
    return list;
}

bool EnumSettingEditorWidget::offersStoredText(const QString &text) const
{
    // Several values stored as one may be none at all.
    if (_type != RadioButtons && text.isEmpty())
        return true;
    const QList<QPair<QVariant, QString>> offered = choices();
    // One value without a choice rejects the whole text. For radio buttons an empty text gets here
    // too and passes only if a choice has that value.
    for (const QVariant &value : valuesOfStoredText(text, _type)) {
        const bool found = std::any_of(offered.cbegin(), offered.cend(),
                                       [&value](const QPair<QVariant, QString> &choice) { return choice.first == value; });
        if (!found)
            return false;
    }
    return true;
}

QString EnumSettingEditorWidget::shownText(const QString &text) const
{
    const QList<QPair<QVariant, QString>> offered = choices();
    QStringList shown;
    // The labels come in the stored order. A value that no choice has is left out, so the result
    // can be shorter than the stored list or empty.
    for (const QVariant &value : valuesOfStoredText(text, _type)) {
        for (const QPair<QVariant, QString> &choice : offered) {
            if (choice.first == value)
                shown.append(choice.second);
        }
    }
    return shown.join(QStringLiteral(", "));
}

void EnumSettingEditorWidget::readSetting()
{
    const QList<QVariant> values = readSelectedValues(settingKey(), _type);
    switch (_type) {
    case RadioButtons:
        // A checked auto-exclusive button refuses to be unchecked.
        for (QAbstractButton *button : qAsConst(_radioButtons)) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
        // There is exactly one value here. If no button has it, all stay unchecked, and a
        // writeSetting() before the user picks one replaces the stored value with an empty text.
        for (const QVariant &value : values) {
            for (QAbstractButton *button : qAsConst(_radioButtons)) {
                if (button->property(enumSettingValueProperty) == value) {
                    button->setChecked(true);
                    return;
                }
            }
        }
        break;
    case CheckBoxes:
        for (QAbstractButton *button : qAsConst(_checkBoxes))
            button->setChecked(false);
        // Stored values without a box are skipped, so the next writeSetting() drops them. It also
        // writes the values in the order of the boxes, whatever order was stored.
        for (const QVariant &value : values) {
            for (QAbstractButton *button : qAsConst(_checkBoxes)) {
                if (button->property(enumSettingValueProperty) == value) {
                    button->setChecked(true);
                    break;
                }
            }
        }
        break;
    case OrderedList:
        for (int row = 0; row < _listWidget->count(); ++row)
            _listWidget->item(row)->setData(Qt::CheckStateRole, Qt::Unchecked);
        // A value lands at its position in the stored text; values without an entry still count.
        for (int k = 0; k < values.size(); ++k) {
            // With the entries A, B, C and the stored text C,A, the first pass moves C to row 0
            // and the second finds A already at row 1, giving C, A, B. Unchecked entries drift
            // behind the checked ones. A position past the end appends the entry.
            for (int row = 0; row < _listWidget->count(); ++row) {
                QListWidgetItem *item = _listWidget->item(row);
                if (item->data(Qt::UserRole) != values.at(k))
                    continue;
                item->setData(Qt::CheckStateRole, Qt::Checked);
                _listWidget->takeItem(row);
                _listWidget->insertItem(k, item);
                break;
            }
        }
        updateGui();
        break;
    }
}

void EnumSettingEditorWidget::writeSetting() const
{
    Settings::setValue(settingKey(), storedText(selectedValues(), _type));
}

void EnumSettingEditorWidget::updateGui()
{
    if (!_listWidget)
        return;
    const int row = _listWidget->currentRow();
    // The current row is -1 when no entry is current, which disables both buttons. A single entry
    // disables both as well; at row 0 of three, only the down button works.
    _upButton->setEnabled(row > 0);
    _downButton->setEnabled(row >= 0 && row < _listWidget->count() - 1);
}

void EnumSettingEditorWidget::onUpButtonClicked()
{
    if (_listWidget && _listWidget->currentRow() > 0)
        moveCurrentRow(-1);
}

void EnumSettingEditorWidget::onDownButtonClicked()
{
    if (!_listWidget)
        return;
    const int row = _listWidget->currentRow();
    if (row >= 0 && row < _listWidget->count() - 1)
        moveCurrentRow(1);
}

// The callers make sure that row + offset lies inside the list; it is not checked again here.
void EnumSettingEditorWidget::moveCurrentRow(int offset)
{
    const int row = _listWidget->currentRow();
    // takeItem() gives up ownership, so the item must be inserted again. Moving A down in A, B, C
    // leaves B, C, and inserting at row 1 gives B, A, C.
    QListWidgetItem *item = _listWidget->takeItem(row);
    _listWidget->insertItem(row + offset, item);
    // Taking the item out made another entry current. Selecting it again lets repeated clicks move
    // the same entry, and currentRowChanged refreshes the buttons.
    _listWidget->setCurrentRow(row + offset);
    emit valueChanged();
}
