/*
 * Edits a list of suffixes held twice: bare in _suffixes, which is what gets stored, and as
 * display text in the list widget. Row i of the widget always stands for entry i of _suffixes, so
 * adding, removing and reading change both in step. Nothing reaches the settings until
 * writeSetting() is called, and the list stays empty until readSetting() has run.
 */
#include "app/widgets/FileSuffixSettingEditorWidget.h"

#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *fileSuffixButton(QWidget *parent, const char *icon, unsigned int toolTipId)
{
    auto *button = new QToolButton(parent);
    button->setIcon(IconProvider::icon(icon));
    button->setIconSize(IconProvider::defaultIconSize());
    button->setToolTip(UiString(toolTipId).toString(true));
    return button;
}

} // namespace

FileSuffixSettingEditorWidget::FileSuffixSettingEditorWidget(const QString &key, QWidget *parent)
    : SettingEditorWidget(key, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _listWidget = new QListWidget(this);
    layout->addWidget(_listWidget);
    auto *buttons = new QVBoxLayout();
    buttons->setAlignment(Qt::AlignTop);
    _addButton = fileSuffixButton(this, "add", 0x9d99cae4_msg);
    _removeButton = fileSuffixButton(this, "remove", 0x176e1fa1_msg);
    buttons->addWidget(_addButton);
    buttons->addWidget(_removeButton);
    layout->addLayout(buttons);

    // The remove button follows the selection through this signal; the call at the end of the
    // constructor sets its first state, as no row is current yet.
    connect(_listWidget, &QListWidget::currentRowChanged, this, &FileSuffixSettingEditorWidget::updateGui);
    connect(_addButton, &QToolButton::clicked, this, &FileSuffixSettingEditorWidget::onAddButtonClicked);
    connect(_removeButton, &QToolButton::clicked, this, &FileSuffixSettingEditorWidget::onRemoveButtonClicked);
    updateGui();
}

void FileSuffixSettingEditorWidget::readSetting()
{
    _suffixes.clear();
    const int count = Settings::count(settingKey());
    for (int i = 0; i < count; ++i)
        _suffixes.append(Settings::stringValue(settingKey(), i));
    _listWidget->clear();
    for (const QString &suffix : qAsConst(_suffixes))
        appendRow(suffix);
    updateGui();
}

void FileSuffixSettingEditorWidget::writeSetting() const
{
    // The old entries go first because the new list may be shorter: with three stored and two
    // left, index 2 would otherwise survive and come back at the next read.
    Settings::remove(settingKey());
    for (int i = 0; i < _suffixes.size(); ++i)
        Settings::setValue(settingKey(), _suffixes.at(i), i);
}

void FileSuffixSettingEditorWidget::updateGui()
{
    _removeButton->setEnabled(_listWidget->currentRow() != -1);
}

void FileSuffixSettingEditorWidget::onAddButtonClicked()
{
    auto *dialog = new QInputDialog(this);
    dialog->setWindowTitle(UiString(0x9885406b_msg).toString(true));
    dialog->setLabelText(UiString(0x74397014_msg).toString(true));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextEchoMode(QLineEdit::Normal);
    const bool accepted = ModalUtil::exec(dialog, 0x9885406b_msg) == QDialog::Accepted;
    // The text must be read before the dialog is deleted. Blanks around it are dropped, so " mp3 "
    // is stored as "mp3", and input of blanks alone counts as empty and adds nothing.
    const QString suffix = dialog->textValue().trimmed();
    delete dialog;
    if (!accepted || suffix.isEmpty())
        return;
    _suffixes.append(suffix);
    appendRow(suffix);
}

void FileSuffixSettingEditorWidget::onRemoveButtonClicked()
{
    const int row = _listWidget->currentRow();
    // Without a current row the index is -1, which removeAt() must not get.
    if (row < 0 || row >= _suffixes.size())
        return;
    _suffixes.removeAt(row);
    // takeItem() only detaches the item and passes its ownership to the caller, so it has to be
    // deleted here.
    delete _listWidget->takeItem(row);
    updateGui();
}

void FileSuffixSettingEditorWidget::appendRow(const QString &suffix)
{
    _listWidget->addItem(QStringLiteral("*.%1").arg(suffix));
}
