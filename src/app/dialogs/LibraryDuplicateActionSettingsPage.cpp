/*
 * Offers the duplicate strategies as radio buttons, with a subfolder field that strategies 1 and 2
 * use. The widgets are filled from the library by readSettings() and stay the only record of the
 * user's choice until writeSettings() reads them back. Each click or edit has the input judged
 * again. The root folder is a copy of its own, kept current through onRootPathChanged(), because
 * the subfolder is checked against the path being edited, not the one stored.
 */
#include "app/dialogs/LibraryDuplicateActionSettingsPage.h"

#include "app/library/DuplicateResolutionStrategy.h"
#include "app/library/MusicLibrary.h"
#include "app/settings/SettingRangeTable.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtRadioButton.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LibraryDuplicateActionSettingsPage::LibraryDuplicateActionSettingsPage(MusicLibrary *library, QWidget *parent)
    : LibraryEditorDialogPage(library, parent), _rootPath(library->rootPath())
{
    setTitle(UiString(0x62911203_msg).toString(true));
}

// Display, checking and storing meet here: the field shows native separators, and " dupes\old "
// comes back as "dupes/old".
QString LibraryDuplicateActionSettingsPage::enteredSubfolderPath(const QString &text)
{
    QString path = text.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

void LibraryDuplicateActionSettingsPage::createEditorWidgets()
{
    auto *strategyWidget = new QWidget();
    auto *strategyLayout = new QVBoxLayout(strategyWidget);
    strategyLayout->setContentsMargins(0, 0, 0, 0);
    // The settings table sets the range, so there is one button for each value from minimum to
    // maximum, both included.
    const SettingRangeTable::Row strategies =
        SettingRangeTable::libraryRow(MusicLibrary::duplicateResolutionStrategySetting);
    for (int strategy = strategies.minimum; strategy <= strategies.maximum; ++strategy) {
        auto *button = new ExtRadioButton(
            toUiString(static_cast<DuplicateResolutionStrategy>(strategy)).toString(true), strategyWidget);
        button->setWordWrap(true);
        // The strategy number travels with its button; readSettings() and checkedStrategy() rely
        // on this property, not on the button's position.
        button->setProperty("value", strategy);
        // clicked fires for user actions only, so checking buttons in readSettings() does not run
        // updateGui() for each one.
        connect(button, &QAbstractButton::clicked, this, &LibraryDuplicateActionSettingsPage::updateGui);
        strategyLayout->addWidget(button);
        _strategyButtons.append(button);
    }
    addPageWidget(strategyWidget, UiString(0x62911203_msg).toString(true), UiString(0x8388d580_msg).toString(true));

    auto *folderWidget = new QWidget();
    auto *folderLayout = new QVBoxLayout(folderWidget);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    const QIcon folderIcon = IconProvider::icon("folder");
    auto *rootLine = new QHBoxLayout();
    rootLine->setAlignment(Qt::AlignLeft);
    rootLine->addWidget(LayoutUtil::iconLabel(folderIcon, 16, folderWidget));
    _rootPathLabel = new QLabel(folderWidget);
    rootLine->addWidget(_rootPathLabel);
    folderLayout->addLayout(rootLine);
    auto *subfolderLine = new QHBoxLayout();
    subfolderLine->setAlignment(Qt::AlignLeft);
    subfolderLine->setContentsMargins(14, 0, 0, 0);
    subfolderLine->addWidget(LayoutUtil::iconLabel(folderIcon, 16, folderWidget));
    _subfolderEdit = new ExtLineEdit(folderWidget);
    subfolderLine->addWidget(_subfolderEdit);
    folderLayout->addLayout(subfolderLine);
    addPageWidget(folderWidget, UiString(0xd396ee17_msg).toString(true), UiString(0xc0caf059_msg).toString(true));

    connect(_subfolderEdit, &QLineEdit::textEdited, this, &CommonDialogPage::updateDialogGui);
}

void LibraryDuplicateActionSettingsPage::readSettings()
{
    for (QAbstractButton *button : qAsConst(_strategyButtons)) {
        // Unchecking one button of an exclusive group needs the group's exclusiveness off.
        button->setAutoExclusive(false);
        // If the stored value matches no button, all end up unchecked and checkedStrategy()
        // returns -1.
        button->setChecked(button->property("value").toInt() == library()->duplicateResolutionStrategy());
        button->setAutoExclusive(true);
    }
    _subfolderEdit->setText(QDir::toNativeSeparators(library()->duplicateSubfolderPath()));
    // Neither setChecked() nor setText() emits the signals connected above, so the enabled state
    // and the input status are refreshed by hand.
    updateGui();
}

int LibraryDuplicateActionSettingsPage::checkedStrategy() const
{
    for (QAbstractButton *button : _strategyButtons) {
        if (button->isChecked())
            return button->property("value").toInt();
    }
    return -1;
}

void LibraryDuplicateActionSettingsPage::writeSettings() const
{
    const int strategy = checkedStrategy();
    // With no button checked, strategy 4 is stored instead of -1. The subfolder is stored
    // whichever strategy is checked.
    library()->setDuplicateResolutionStrategy(strategy == -1 ? 4 : strategy);
    library()->setDuplicateSubfolderPath(enteredSubfolderPath(_subfolderEdit->text()));
}

void LibraryDuplicateActionSettingsPage::onRootPathChanged(const QString &rootPath)
{
    // The path is kept even while the page is not loaded; updateGui() then returns early, and a
    // later call shows it.
    _rootPath = rootPath;
    updateGui();
}

void LibraryDuplicateActionSettingsPage::updateGui()
{
    if (!isLoaded())
        return;
    _rootPathLabel->setText(QDir::toNativeSeparators(_rootPath));
    const int strategy = checkedStrategy();
    // Disabling the field leaves its text in place, so it is there again when the user returns to
    // strategy 1 or 2.
    _subfolderEdit->setEnabled(strategy == 1 || strategy == 2);
    emit updateDialogGui();
}

CommonDialogPage::InputStatus LibraryDuplicateActionSettingsPage::inputStatus() const
{
    InputStatus status;
    const int strategy = checkedStrategy();
    if (strategy == 1 || strategy == 2) {
        // The tests run from empty to absolute to outside the root, and the first that fails gives
        // the one message. The join with the root therefore gets only a non-empty, relative path.
        const QString subfolder = enteredSubfolderPath(_subfolderEdit->text());
        if (subfolder.isEmpty())
            status.notifications.append({MessageType::Error, UiString(0x3bea9788_msg).toString(true)});
        else if (FileSystem::isAbsolute(subfolder))
            status.notifications.append({MessageType::Error, UiString(0x0aeb4075_msg).toString(true)});
        // The library refuses a duplicate folder outside its root, which would fail every
        // duplicate of every run.
        else if (!FileSystem::liesUnder(_rootPath, FileSystem::joinPath(_rootPath, subfolder)))
            status.notifications.append({MessageType::Error, UiString(0x008401b4_msg).toString(true)});
    } else if (strategy == 3) {
        // A warning leaves the status valid, since the test below looks for an error.
        status.notifications.append({MessageType::Warning, UiString(0xc27575e1_msg).toString(true)});
    }
    // The only error comes alone.
    status.valid = status.notifications.isEmpty() || status.notifications.first().type != MessageType::Error;
    return status;
}
