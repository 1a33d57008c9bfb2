/*
 * Builds and reads the widgets for one naming pattern: a file pattern, a folder pattern and an
 * optional subfolder. A subclass calls createPatternWidgets() first, since the methods that touch
 * the editors use pointers set there; then setPattern() fills the widgets and pattern() collects
 * their contents. User changes to the subfolder row go through updateGui(), which works out the
 * root shown by the folder editor and then signals the dialog. The root path is held here apart
 * from the library, so that a changed root can be shown before the library has it.
 */
#include "app/dialogs/LibraryRenamingSettingsPage.h"

#include "app/library/MusicLibrary.h"
#include "app/widgets/FilePatternEditorWidget.h"
#include "app/widgets/FolderPatternEditorWidget.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

LibraryRenamingSettingsPage::LibraryRenamingSettingsPage(MusicLibrary *library, QWidget *parent)
    : LibraryEditorDialogPage(library, parent), _rootPath(library->rootPath())
{
}

void LibraryRenamingSettingsPage::createPatternWidgets(const QString &description)
{
    addPageWidget(nullptr, UiString(0xe73a7845_msg).toString(true), description);

    auto *fileWidget = new QWidget();
    auto *fileLayout = new QVBoxLayout(fileWidget);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addSpacing(14);
    _filePatternEditor = new FilePatternEditorWidget();
    fileLayout->addWidget(_filePatternEditor);
    addPageWidget(fileWidget, UiString(0xa6b23990_msg).toString(true), UiString(0x920fbdc8_msg).toString(true));

    auto *folderWidget = new QWidget();
    auto *folderLayout = new QVBoxLayout(folderWidget);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addSpacing(14);
    auto *subfolderRow = new QHBoxLayout();
    _subfolderCheckBox = new QCheckBox(UiString(0x454e077e_msg).toString(true));
    _subfolderEdit = new ExtLineEdit();
    subfolderRow->addWidget(_subfolderCheckBox);
    subfolderRow->addWidget(_subfolderEdit);
    folderLayout->addLayout(subfolderRow);
    folderLayout->addSpacing(14);
    _folderPatternEditor = new FolderPatternEditorWidget(false);
    folderLayout->addWidget(_folderPatternEditor);
    addPageWidget(folderWidget, UiString(0x37bda63a_msg).toString(true), UiString(0x657e09e0_msg).toString(true));

    // The file pattern has no part in the root that the folder editor shows, so its changes go
    // straight to the dialog's signal, without updateGui().
    connect(_filePatternEditor, &CombinedPatternEditorWidget::patternChanged, this,
            &CommonDialogPage::updateDialogGui);
    // Both signals fire for user input only, not for setChecked() and setText(), so setPattern()
    // can fill the subfolder row without a refresh in between and calls updateGui() once at its
    // end.
    connect(_subfolderCheckBox, &QCheckBox::clicked, this, &LibraryRenamingSettingsPage::updateGui);
    connect(_subfolderEdit, &QLineEdit::textEdited, this, &LibraryRenamingSettingsPage::updateGui);
}

QString LibraryRenamingSettingsPage::enteredSubfolderPath() const
{
    // Text left in the edit does not count while the box is unchecked, so unticking keeps what was
    // typed for ticking it again.
    if (!_subfolderCheckBox->isChecked())
        return QString();
    QString path = _subfolderEdit->text().trimmed();
    // Backslashes become slashes on every platform: "Rock\Live " gives "Rock/Live", and the path
    // checks meet one separator only.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

NamingPattern LibraryRenamingSettingsPage::pattern() const
{
    NamingPattern result;
    result.subfolderPath = enteredSubfolderPath();
    result.folderPattern = _folderPatternEditor->pattern();
    result.filePattern = _filePatternEditor->pattern();
    return result;
}

void LibraryRenamingSettingsPage::setPattern(const NamingPattern &pattern)
{
    // The check box has no stored value of its own; a subfolder that is not empty means it is
    // used.
    _subfolderCheckBox->setChecked(!pattern.subfolderPath.isEmpty());
    _subfolderEdit->setText(QDir::toNativeSeparators(pattern.subfolderPath));
    _folderPatternEditor->setPattern(pattern.folderPattern);
    _filePatternEditor->setPattern(pattern.filePattern);
    updateGui();
}

void LibraryRenamingSettingsPage::onRootPathChanged(const QString &rootPath)
{
    _rootPath = rootPath;
    updateGui();
}

void LibraryRenamingSettingsPage::updateGui()
{
    // A root change may come before the page was ever shown; it is kept for the first show.
    if (!isLoaded())
        return;
    _subfolderEdit->setEnabled(_subfolderCheckBox->isChecked());
    QString shownRoot = _rootPath;
    const QString subfolder = enteredSubfolderPath();
    // An absolute subfolder is an error for inputStatus() to report; until it is corrected the
    // plain root stays on show instead of a join of two absolute paths.
    if (!subfolder.isEmpty() && !FileSystem::isAbsolute(subfolder)) {
        shownRoot = FileSystem::joinPath(_rootPath, subfolder);
        // A subfolder typed as "Albums/" would leave its slash at the end of the shown root, so it
        // is cut off. A bare "/" stays, as it would become an empty path.
        if (shownRoot.endsWith(QLatin1Char('/')) && shownRoot != QLatin1String("/"))
            shownRoot.chop(1);
    }
    _folderPatternEditor->setRootPath(shownRoot);
    emit updateDialogGui();
}

CommonDialogPage::InputStatus LibraryRenamingSettingsPage::inputStatus() const
{
    InputStatus status;
    const BasicNamingPattern filePattern = _filePatternEditor->pattern();
    // Blank parts count as nothing: the first level is joined and trimmed, so a pattern of spaces
    // is refused like an empty one.
    if (filePattern.levels.isEmpty() || filePattern.levels.first().join(QString()).trimmed().isEmpty())
        status.notifications.append({MessageType::Error, UiString(0x39d930ea_msg).toString(true)});
    if (_subfolderCheckBox->isChecked()) {
        const QString subfolder = enteredSubfolderPath();
        // Empty comes before absolute and absolute before climbing out, so the join in the last
        // test gets a relative path with some text, and one subfolder yields at most one of these
        // errors.
        if (subfolder.isEmpty())
            status.notifications.append({MessageType::Error, UiString(0x3bea9788_msg).toString(true)});
        else if (FileSystem::isAbsolute(subfolder))
            status.notifications.append({MessageType::Error, UiString(0x0aeb4075_msg).toString(true)});
        // The library's planner drops "..", so a subfolder that climbs out would not be where
        // the files go.
        else if (!FileSystem::liesUnder(_rootPath, FileSystem::joinPath(_rootPath, subfolder)))
            status.notifications.append({MessageType::Error, UiString(0x008401b4_msg).toString(true)});
    }
    BasicNamingPattern::addUnstorableCharacterNotice(pattern().unstorableCharacter(), &status.notifications);
    if (library()->id() != -1)
        status.notifications.append({MessageType::Info, UiString(0x8431db39_msg).toString(true)});
    // Validity is judged over the finished list, so a new check only has to append its message
    // with the right type; Info and Warning leave the input valid.
    for (const UserNotification &notification : qAsConst(status.notifications)) {
        if (notification.type == MessageType::Error)
            status.valid = false;
    }
    return status;
}
