#include "app/dialogs/LibraryGeneralSettingsPage.h"

#include "app/library/MusicLibrary.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/ExtRadioButton.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/ModalUtil.h"
#include "guiutil/ProgressDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

LibraryGeneralSettingsPage::LibraryGeneralSettingsPage(MusicLibrary *library, QWidget *parent)
    : LibraryEditorDialogPage(library, parent)
{
    setTitle(UiString(library->id() == -1 ? 0x24664247_msg : 0x9942d69e_msg).toString(true));
}

QString LibraryGeneralSettingsPage::enteredRootPath(const QString &text)
{
    QString path = text.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

bool LibraryGeneralSettingsPage::isUsableRootPath(const QString &path)
{
    // A control character would make the system name another folder than the text says.
    return !path.isEmpty() && !FileSystem::isRoot(path) && FileSystem::isAbsolute(path)
           && !FileSystem::holdsControlCharacter(path);
}

bool LibraryGeneralSettingsPage::hasRootPathChanged(const QString &storedPath, const QString &enteredPath,
                                                    Qt::CaseSensitivity caseSensitivity)
{
    return FileSystem::cleanPath(storedPath).compare(FileSystem::cleanPath(enteredPath), caseSensitivity) != 0;
}

QString LibraryGeneralSettingsPage::resolvedRootPath(const QString &path)
{
    QString existing = FileSystem::cleanPath(path);
    QString missing;
    while (!existing.isEmpty() && !FileSystem::exists(existing)) {
        const QString parent = FileSystem::parentPath(existing);
        if (parent == existing)
            break;
        missing = missing.isEmpty() ? FileSystem::fileName(existing)
                                    : FileSystem::joinPath(FileSystem::fileName(existing), missing);
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString base = canonical.isEmpty() ? existing : canonical;
    return missing.isEmpty() ? base : FileSystem::cleanPath(FileSystem::joinPath(base, missing));
}

QList<LibraryGeneralSettingsPage::RootConflict> LibraryGeneralSettingsPage::rootConflicts(const QString &path,
                                                                                         const MusicLibrary *except)
{
    if (!isUsableRootPath(path))
        return {};
    const Qt::CaseSensitivity caseSensitivity = FileSystem::caseSensitivity();
    // Whether the path lies below the folder; both resolved already.
    const auto liesBelow = [caseSensitivity](const QString &folder, const QString &path) {
        const QString base = FileSystem::pathWithTrailingSlash(folder);
        return path.size() > base.size() && path.startsWith(base, caseSensitivity);
    };
    const QString resolved = resolvedRootPath(path);
    QList<RootConflict> same;
    QList<RootConflict> nested;
    for (const MusicLibrary *other : MusicLibrary::libraryMap()) {
        if (other == except)
            continue;
        const QString otherRoot = resolvedRootPath(other->rootPath());
        if (!hasRootPathChanged(otherRoot, resolved, caseSensitivity))
            same.append({other, RootOverlap::Same});
        else if (!isUsableRootPath(other->rootPath()))
            continue;
        else if (liesBelow(otherRoot, resolved))
            nested.append({other, RootOverlap::Inside});
        else if (liesBelow(resolved, otherRoot))
            nested.append({other, RootOverlap::Above});
    }
    return same + nested;
}

LibraryGeneralSettingsPage::RootConflict LibraryGeneralSettingsPage::rootConflict(const QString &path,
                                                                                  const MusicLibrary *except)
{
    const QList<RootConflict> conflicts = rootConflicts(path, except);
    return conflicts.isEmpty() ? RootConflict() : conflicts.first();
}

std::pair<quint32, QList<QVariant>> LibraryGeneralSettingsPage::rootConflictMessage(const MusicLibrary *library,
                                                                                    const RootConflict &conflict)
{
    // Where the user gives a library another root folder: the command of the program's menu.
    const QString where = QStringLiteral("%1 > %2").arg(QCoreApplication::applicationName(),
                                                         UiString(0x590caae0_msg).toString(true));
    const auto folder = [](const MusicLibrary *of) { return QDir::toNativeSeparators(of->rootPath()); };
    if (conflict.overlap == RootOverlap::Same) {
        // In the order of the registry, so that either library is told in the same words.
        const bool first = library->id() <= conflict.library->id();
        const MusicLibrary *one = first ? library : conflict.library;
        const MusicLibrary *other = first ? conflict.library : library;
        return {0xdb088aa1_msg, {one->name(), other->name(), folder(one), where}};
    }
    // The library whose root lies inside the other's first.
    const bool inside = conflict.overlap == RootOverlap::Inside;
    const MusicLibrary *inner = inside ? library : conflict.library;
    const MusicLibrary *outer = inside ? conflict.library : library;
    return {0x7afe3fe3_msg, {inner->name(), folder(inner), outer->name(), folder(outer), where}};
}

QString LibraryGeneralSettingsPage::fileInTheWay(const QString &path)
{
    for (QString entry = FileSystem::cleanPath(path); !entry.isEmpty();) {
        if (FileSystem::exists(entry))
            return FileSystem::isDir(entry) ? QString() : entry;
        const QString parent = FileSystem::parentPath(entry);
        if (parent == entry)
            break;
        entry = parent;
    }
    return QString();
}

void LibraryGeneralSettingsPage::createEditorWidgets()
{
    _nameEdit = new ExtLineEdit();
    auto *nameWidget = new QWidget();
    auto *nameLayout = new QVBoxLayout(nameWidget);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addWidget(_nameEdit);
    addPageWidget(nameWidget, UiString(0x59dc644a_msg).toString(true), UiString(0x010856bc_msg).toString(true));

    auto *rootWidget = new QWidget();
    auto *rootLayout = new QVBoxLayout(rootWidget);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    auto *pathRow = new QHBoxLayout();
    _rootPathEdit = new ExtLineEdit();
    auto *browseButton = new QToolButton();
    browseButton->setIcon(IconProvider::icon("open"));
    browseButton->setToolTip(UiString(0xaa03fdcf_msg).toString(true));
    pathRow->addWidget(_rootPathEdit);
    pathRow->addWidget(browseButton);
    rootLayout->addLayout(pathRow);
    rootLayout->addSpacing(14);
    // One parent for both buttons makes them one exclusive choice. Their texts and the folders
    // wrap: a page wider than its dialog would be read by scrolling sideways.
    auto *moveButton = new ExtRadioButton(UiString(0xaab2fa53_msg).toString(true), rootWidget);
    moveButton->setWordWrap(true);
    moveButton->setChecked(true);
    _moveButton = moveButton;
    _folderLabel = new QLabel(rootWidget);
    _folderLabel->setContentsMargins(LayoutUtil::radioButtonMargins());
    _folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _folderLabel->setWordWrap(true);
    auto *keepButton = new ExtRadioButton(UiString(0x9fd7193a_msg).toString(true), rootWidget);
    keepButton->setWordWrap(true);
    _keepButton = keepButton;
    rootLayout->addWidget(_moveButton);
    rootLayout->addWidget(_folderLabel);
    rootLayout->addWidget(_keepButton);
    _moveButton->hide();
    _folderLabel->hide();
    _keepButton->hide();
    addPageWidget(rootWidget, UiString(0xcec021e5_msg).toString(true), UiString(0xeaefdfb3_msg).toString(true));

    connect(_nameEdit, &QLineEdit::textChanged, this, &LibraryGeneralSettingsPage::updateGui);
    connect(_rootPathEdit, &QLineEdit::textChanged, this, &LibraryGeneralSettingsPage::updateGui);
    connect(browseButton, &QToolButton::clicked, this, &LibraryGeneralSettingsPage::onBrowseButtonClicked);
}

void LibraryGeneralSettingsPage::readSettings()
{
    _nameEdit->setText(library()->name());
    _rootPathEdit->setText(QDir::toNativeSeparators(library()->rootPath()));
}

bool LibraryGeneralSettingsPage::hasEntriesToMove() const
{
    // A library that is not stored yet has only the template's folder, which may be another
    // library's root: its entries are never the new library's to move.
    if (library()->id() == -1)
        return false;
    const QString oldPath = library()->rootPath();
    const QString newPath = enteredRootPath(_rootPathEdit->text());
    return isUsableRootPath(newPath) && hasRootPathChanged(oldPath, newPath, FileSystem::caseSensitivity())
           && FileSystem::isDir(oldPath) && !FileSystem::isEmptyDir(oldPath);
}

const MusicLibrary *LibraryGeneralSettingsPage::libraryInOldRoot() const
{
    // Any overlap will do: a folder inside another library's root holds that library's files as
    // much as one above it does.
    return rootConflict(library()->rootPath(), library()).library;
}

bool LibraryGeneralSettingsPage::offersMove() const
{
    // A stored library whose root folder is another's, holds it or lies inside it (an older
    // version or a hand let them be) would carry the other library's files away with its own.
    return hasEntriesToMove() && !libraryInOldRoot();
}

void LibraryGeneralSettingsPage::updateGui()
{
    emit updateDialogGui();
    const QString newPath = enteredRootPath(_rootPathEdit->text());
    const bool offered = offersMove();
    if (offered) {
        _folderLabel->setText(UiString(0xbda1a485_msg)
                                  .arg(QDir::toNativeSeparators(library()->rootPath()))
                                  .arg(QDir::toNativeSeparators(newPath))
                                  .toString(true));
    }
    _moveButton->setVisible(offered);
    _folderLabel->setVisible(offered);
    _keepButton->setVisible(offered);
    if (isUsableRootPath(newPath))
        emit rootPathChanged(newPath);
}

CommonDialogPage::InputStatus LibraryGeneralSettingsPage::inputStatus() const
{
    InputStatus status;
    if (_nameEdit->text().trimmed().isEmpty())
        status.notifications.append({MessageType::Error, UiString(0x749aacb6_msg).toString(true)});
    const QString path = enteredRootPath(_rootPathEdit->text());
    if (path.isEmpty()) {
        status.notifications.append({MessageType::Error, UiString(0x3bea9788_msg).toString(true)});
    } else if (!isUsableRootPath(path)) {
        status.notifications.append({MessageType::Error, UiString(0xb1160030_msg).toString(true)});
    } else if (const QString file = fileInTheWay(path); !file.isEmpty()) {
        // A file where the folder should be, or above it, leaves no folder to make.
        status.notifications.append(
            {MessageType::Error, UiString(0x5e0b7a93_msg).arg(QDir::toNativeSeparators(file).toHtmlEscaped()).toString(true)});
    } else if (FileSystem::exists(path)) {
        if (hasRootPathChanged(library()->rootPath(), path, FileSystem::caseSensitivity()) && FileSystem::isDir(path)
            && !FileSystem::isEmptyDir(path))
            status.notifications.append({MessageType::Warning, UiString(0xaef813c5_msg).toString(true)});
    } else {
        status.notifications.append({MessageType::Info, UiString(0x17b7f0e9_msg).toString(true)});
    }
    // A second destination folder of the same name is easily taken for the first (the start-up
    // wizard run again proposes the names of the first run). Two of one root folder, or one inside
    // the other's, would sort files into one tree by two sets of rules, whatever they are called:
    // that is refused.
    const QString name = _nameEdit->text().trimmed();
    for (const MusicLibrary *other : MusicLibrary::libraryMap()) {
        if (other != library() && !name.isEmpty() && other->name().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            status.notifications.append(
                {MessageType::Warning, UiString(0x1ec981ef_msg).arg(name.toHtmlEscaped()).toString(true)});
    }
    const RootConflict conflict = rootConflict(path, library());
    if (conflict.overlap == RootOverlap::Same) {
        status.notifications.append(
            {MessageType::Error, UiString(0xd39c1c30_msg).arg(conflict.library->name().toHtmlEscaped()).toString(true)});
    } else if (conflict.overlap != RootOverlap::None) {
        // One call of arg: a name that holds "%2" stays as it is.
        const unsigned int id = conflict.overlap == RootOverlap::Inside ? 0xa1edcd2a_msg : 0x43543e78_msg;
        status.notifications.append(
            {MessageType::Error,
             UiString(id).toString(true).arg(conflict.library->name().toHtmlEscaped(),
                                             QDir::toNativeSeparators(conflict.library->rootPath()).toHtmlEscaped())});
    }
    if (library()->id() == -1)
        status.notifications.append({MessageType::Info, UiString(0x6205dcde_msg).toString(true)});
    if (hasEntriesToMove()) {
        if (const MusicLibrary *other = libraryInOldRoot())
            status.notifications.append(
                {MessageType::Info,
                 UiString(0x39accc7c_msg).toString(true).arg(QDir::toNativeSeparators(library()->rootPath()).toHtmlEscaped(),
                                                            other->name().toHtmlEscaped())});
    }
    for (const UserNotification &notification : qAsConst(status.notifications)) {
        if (notification.type == MessageType::Error)
            status.valid = false;
    }
    return status;
}

void LibraryGeneralSettingsPage::onBrowseButtonClicked()
{
    auto *dialog = new QFileDialog(this, QString(), FileSystem::cleanPath(enteredRootPath(_rootPathEdit->text())));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const bool accepted = ModalUtil::exec(dialog, 0) == QDialog::Accepted;
    const QString folder = accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    if (!folder.isEmpty())
        _rootPathEdit->setText(QDir::toNativeSeparators(folder));
}

namespace {

// Lists a library's old root folder off the GUI thread for the question before a relocation,
// cancelable between two folders; the relocation then moves what it listed.
class LibraryRootLister : public ProgressThread
{
public:
    LibraryRootLister(const QString &rootPath, QObject *parent) : ProgressThread(parent), _rootPath(rootPath)
    {
        progressObject()->setText(UiString(0xfee559da_msg).toString(true));
    }

    // Complete once the progress has finished.
    const LibraryRelocationThread::Listing &listing() const { return _listing; }

protected:
    void run() override
    {
        try {
            _listing = LibraryRelocationThread::listing_E(_rootPath, progressObject());
        } catch (const Exception &) {
            // Logged by the listing; an unfinished progress tells the page it failed.
            return;
        }
        progressObject()->finish();
    }

private:
    QString _rootPath;
    LibraryRelocationThread::Listing _listing;
};

} // namespace

bool LibraryGeneralSettingsPage::confirmRelocation(const QString &oldPath, const QString &newPath,
                                                   const BufferedLogger &logger,
                                                   LibraryRelocationThread::Listing *listing) const
{
    // A tree of many folders takes a while to walk: the window stays alive meanwhile, and the
    // user may give up, which answers as No does.
    {
        QObject owner;
        auto *lister = new LibraryRootLister(oldPath, &owner);
        if (!ProgressDialog::executeProgressThread(lister, false, parentWidget())) {
            // A canceled lister has gone; one that failed has logged why, and nothing has moved.
            if (logger.lastError().type() != MessageType::None)
                LogMessageDialog::showDialog(&logger, window());
            return false;
        }
        *listing = lister->listing();
    }
    const int count = listing->files.size();
    const unsigned int id = UiString::countedId(count, 0x4849acfe_msg, 0xa0b7ec11_msg);
    // One call of arg: a path that holds "%2" stays as it is.
    const QString text = UiString(id).toString(true).arg(QString::number(count),
                                                         QDir::toNativeSeparators(FileSystem::cleanPath(oldPath)),
                                                         QDir::toNativeSeparators(FileSystem::cleanPath(newPath)));
    QWidget *top = window();
    return ModalUtil::question(top, top ? top->windowTitle() : QString(), id, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes)
           == QMessageBox::Yes;
}

bool LibraryGeneralSettingsPage::relocate(const QString &oldPath, const QString &newPath,
                                          const LibraryRelocationThread::Listing &listing) const
{
    // The thread dies with this parent, after the wait below: it never outlives the page.
    QObject threadParent;
    auto *thread = new LibraryRelocationThread(oldPath, newPath, listing, &threadParent);
    thread->start(QThread::InheritPriority);
    ProgressDialog::displayProgress(thread->progressObject(), true, parentWidget());
    // A canceled run stops after the entry at hand and moves back what it moved; until then files
    // are still on their way.
    ProgressDialog::waitForThreadEnd(thread, UiString(0xa799c33c_msg).toString(true), parentWidget());
    return thread->isRelocated();
}

void LibraryGeneralSettingsPage::writeSettings() const
{
    library()->setName(_nameEdit->text());
    BufferedLogger logger;
    const QString oldPath = library()->rootPath();
    const QString newPath = enteredRootPath(_rootPathEdit->text());
    // The offer is taken as it stands now, not as it was last shown: a move chosen on this page
    // holds also when OK is pressed on another one.
    if (offersMove() && _moveButton->isChecked()) {
        // Declined, nothing moves and the library stays where its files are. Taken, the run moves
        // what the question counted, without walking the tree again.
        LibraryRelocationThread::Listing listing;
        if (!confirmRelocation(oldPath, newPath, logger, &listing))
            return;
        const bool relocated = relocate(oldPath, newPath, listing);
        if (relocated)
            library()->setRootPath(newPath);
        // A run that did not finish has logged why (a conflict, a failure or the cancel) and where
        // the files it had moved went; one that did has logged what moved where.
        if (logger.lastErrorOrWarning().type() != MessageType::None) {
            LogMessageDialog::showDialog(&logger, window());
        } else if (relocated) {
            // The line of what moved where, as the program log has it.
            for (const LogEvent &event : logger.events()) {
                if (event.id() == LibraryRelocationThread::resultId(event.arguments().value(0).toInt())) {
                    QWidget *top = window();
                    ModalUtil::information(top, top ? top->windowTitle() : QString(), event.id(), event.message());
                }
            }
        }
        return;
    }
    try {
        FileSystem::createDir_E(newPath);
        library()->setRootPath(newPath);
    } catch (const Exception &) {
        LogMessageDialog::showDialog(&logger, window());
    }
}

bool LibraryGeneralSettingsPage::holdsEnteredRootPath() const
{
    const QString entered = enteredRootPath(_rootPathEdit->text());
    return !hasRootPathChanged(library()->rootPath(), entered, FileSystem::caseSensitivity())
           && FileSystem::isDir(library()->rootPath());
}

bool LibraryGeneralSettingsPage::writeNewLibrary(const QList<CommonDialogPage *> &pages, bool useDefaults)
{
    writeLoadedPages(useDefaults ? QList<CommonDialogPage *>{this} : pages);
    return !isLoaded() || holdsEnteredRootPath();
}
