/*
 * Lets the user embed the current cover or link it to an image file, and records the choice as the
 * Link property of the editor's index state, where an empty link means embedded. The constructor
 * works out the present storage and sets the radio buttons and name field to match; updateGui then
 * follows each click and text change. While links differ, the name field shows a "different" text
 * and the edit button is visible; the slots, inputStatus and accept take that visibility as the
 * flag for it. Accepting with the keep button or a "different" name leaves the state untouched.
 */
#include "app/widgets/ArtworkStorageDialog.h"

#include "app/widgets/ArtworkIndexState.h"
#include "app/widgets/ArtworkTagEditorWidget.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString artworkStorageFolder(const AudioFile *file)
{
    return FileSystem::parentPath(file->stream()->name());
}

QLabel *artworkStorageExplanation(unsigned int id, QWidget *parent)
{
    auto *label = new QLabel(UiString(id).toString(true), parent);
    label->setWordWrap(true);
    label->setContentsMargins(LayoutUtil::radioButtonMargins());
    return label;
}

// Whether a link leads out of the audio file's folder: the tags would name an image file that is
// neither written on save nor read back.
bool artworkLinkLeavesFolder(const QString &name)
{
    // A path inside the common folder has already been made relative by enteredName, so an
    // absolute one left here points elsewhere.
    if (FileSystem::isAbsolute(name))
        return true;
    // Cleaning first resolves inner steps: "a/../x.jpg" becomes "x.jpg" and stays inside, while
    // "a/../../x.jpg" becomes "../x.jpg" and leaves. The slash in the test lets a name such as
    // "..x.jpg" pass.
    const QString cleaned = QDir::cleanPath(name);
    return cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"));
}

} // namespace

ArtworkStorageDialog::ArtworkStorageDialog(ArtworkTagEditorWidget *editor, Qt::WindowFlags flags)
    : CommonDialog(editor, flags), _editor(editor)
{
    const ArtworkIndexState &state = _editor->indexState(_editor->currentIndex());
    const QList<const AudioFile *> covered = filesWithCover();
    // _storageMode is 1 for embedded, 2 for linked and 0 for a mixture. A common link decides it
    // at once; having no value at all also counts as embedded.
    if (state.uniform(ArtworkProperty::Link)) {
        _storageMode = state.value(ArtworkProperty::Link).toString().isEmpty() ? 1 : 2;
    } else {
        // Differing links can still all be links: "a.jpg" and "b.jpg" give 2, "a.jpg" and an empty
        // one give 0. The cast needs no null check because filesWithCover lists just files that
        // have an item at this index.
        bool first = true;
        for (const AudioFile *file : covered) {
            const bool linked = static_cast<const ArtworkTagItem *>(_editor->tagItem(file, _editor->currentIndex()))->isLinked();
            if (first) {
                _storageMode = linked ? 2 : 1;
                first = false;
            } else if (linked != (_storageMode == 2)) {
                _storageMode = 0;
                break;
            }
        }
    }
    // Stays empty when the formats differ. Then accept has no suffix to append, and inputStatus
    // warns about any name it would otherwise take.
    if (state.uniform(ArtworkProperty::Format)) {
        for (const CodedImage &image : state.images) {
            if (!image.isEmpty()) {
                _extension = image.fileExtension();
                break;
            }
        }
    }
    // One link name means one image file per folder, so covers with different bytes in the same
    // folder would claim the same file. The first such pair settles it.
    QMap<QString, CodedImage> folders;
    for (const AudioFile *file : covered) {
        const CodedImage image = state.images.value(file);
        QString key = artworkStorageFolder(file);
        // Where file names ignore case, two spellings of a folder must meet under one key, or a
        // conflict between their covers would go unnoticed.
        if (FileSystem::caseSensitivity() == Qt::CaseInsensitive)
            key = key.toLower();
        const auto entered = folders.constFind(key);
        if (entered == folders.cend()) {
            folders.insert(key, image);
        } else if (entered.value().data() != image.data()) {
            _noFolderConflict = false;
            break;
        }
    }

    setWindowIcon(IconProvider::icon("harddisc"));
    setWindowTitle(UiString(0xe15abdd3_msg).toString(true));
    setHasFixedSize(true);
    auto *page = new QVBoxLayout();
    // The keep button exists for mixed storage alone and is null otherwise, so it has to be tested
    // before each use.
    if (_storageMode == 0) {
        _keepRadio = new QRadioButton(UiString(0x5529d585_msg).toString(true), this);
        page->addWidget(_keepRadio);
        page->addWidget(artworkStorageExplanation(0x696a00e5_msg, this));
    }
    _embeddedRadio = new QRadioButton(UiString(0x87f0566b_msg).toString(true), this);
    page->addWidget(_embeddedRadio);
    page->addWidget(artworkStorageExplanation(0x68cd7843_msg, this));
    _externalRadio = new QRadioButton(UiString(0x57839578_msg).toString(true), this);
    page->addWidget(_externalRadio);
    page->addWidget(artworkStorageExplanation(0x8447f8b5_msg, this));

    auto *nameRow = new QHBoxLayout();
    _nameEdit = new ExtLineEdit(this);
    _nameEdit->setMinimumWidth(400);
    _nameEdit->setContentsMargins(LayoutUtil::radioButtonMargins());
    const auto button = [this](const char *icon, unsigned int tip) {
        auto *made = new QToolButton(this);
        made->setIcon(IconProvider::icon(icon));
        made->setToolTip(UiString(tip).toString(true));
        return made;
    };
    _browseButton = button("open", 0xaa03fdcf_msg);
    _editButton = button("edit", 0x0559d66d_msg);
    _editButton->hide();
    _undoButton = button("undo", 0x0458e600_msg);
    _undoButton->hide();
    nameRow->addWidget(_nameEdit);
    nameRow->addWidget(_browseButton);
    nameRow->addWidget(_editButton);
    nameRow->addWidget(_undoButton);
    nameRow->addStretch();
    page->addLayout(nameRow);
    setDialogLayout(page);

    // All of this runs before the signals are connected; the updateGui call at the end brings the
    // widgets in line once.
    if (_storageMode == 2) {
        _externalRadio->setChecked(true);
        if (state.uniform(ArtworkProperty::Link)) {
            _nameEdit->setText(QDir::toNativeSeparators(state.value(ArtworkProperty::Link).toString()));
        } else {
            TagEditorWidget::setWidgetUniformState(_nameEdit, false);
            _editButton->show();
        }
    } else if (_storageMode == 1) {
        _embeddedRadio->setChecked(true);
    } else {
        _keepRadio->setChecked(true);
    }

    for (QRadioButton *radio : {_keepRadio, _embeddedRadio, _externalRadio}) {
        if (radio)
            connect(radio, &QRadioButton::clicked, this, &ArtworkStorageDialog::updateGui);
    }
    connect(_nameEdit, &QLineEdit::textChanged, this, &ArtworkStorageDialog::updateGui);
    connect(_editButton, &QToolButton::clicked, this, &ArtworkStorageDialog::onEditUndoButtonClicked);
    connect(_undoButton, &QToolButton::clicked, this, &ArtworkStorageDialog::onEditUndoButtonClicked);
    connect(_browseButton, &QToolButton::clicked, this, &ArtworkStorageDialog::onBrowseButtonClicked);
    updateGui();
}

int ArtworkStorageDialog::linkedCoversWithoutImage() const
{
    const ArtworkIndexState &state = _editor->indexState(_editor->currentIndex());
    int count = 0;
    for (const AudioFile *file : filesWithCover()) {
        const auto *cover = static_cast<const ArtworkTagItem *>(_editor->tagItem(file, _editor->currentIndex()));
        // An image given in the editor is what gets embedded, as the editor's update takes it.
        const auto given = state.images.constFind(file);
        // An entry in the state wins even when it is empty; the image in the tag counts only for a
        // file that has no entry.
        const bool hasImage = given != state.images.cend() ? !given->isEmpty() : !cover->image().isEmpty();
        if (cover->isLinked() && !hasImage)
            ++count;
    }
    return count;
}

QList<const AudioFile *> ArtworkStorageDialog::filesWithCover() const
{
    QList<const AudioFile *> files;
    for (const AudioFile *file : _editor->selectedAudioFiles()) {
        if (_editor->tagItem(file, _editor->currentIndex()))
            files.append(file);
    }
    return files;
}

QString ArtworkStorageDialog::enteredName() const
{
    // Links use forward slashes inside the program; native separators are put back just for
    // display.
    const QString name = QString(_nameEdit->text()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A typed path names the same image file as the one the browse button would have chosen.
    if (FileSystem::isAbsolute(name)) {
        // With "/music/A" as the common folder, "/music/A/art/c.jpg" becomes "art/c.jpg". If the
        // files lie in several folders there is none to be relative to: the path stays absolute
        // and inputStatus refuses it.
        const QString folder = commonFolder();
        if (!folder.isEmpty() && FileSystem::liesUnder(folder, name))
            return FileSystem::relativePath(folder, name);
    }
    return name;
}

QString ArtworkStorageDialog::commonFolder() const
{
    const QList<const AudioFile *> files = _editor->selectedAudioFiles();
    const QString folder = files.isEmpty() ? QString() : artworkStorageFolder(files.first());
    for (const AudioFile *file : files) {
        if (artworkStorageFolder(file).compare(folder, FileSystem::caseSensitivity()) != 0)
            return QString();
    }
    return folder;
}

void ArtworkStorageDialog::updateGui()
{
    const bool external = _externalRadio->isChecked();
    const bool different = !_editButton->isHidden();
    // Clearing removes the "different" text, which is no name, while the field is disabled;
    // choosing the external button again brings it back below. clear() re-enters this slot through
    // textChanged, but the second time the field is already empty and emits nothing.
    if (!external) {
        _nameEdit->setEnabled(false);
        if (different)
            _nameEdit->clear();
    } else if (!different) {
        _nameEdit->setEnabled(true);
    } else {
        TagEditorWidget::setWidgetUniformState(_nameEdit, false);
    }
    for (QToolButton *button : {_browseButton, _editButton, _undoButton})
        button->setEnabled(external);
    updateDialogGui();
}

void ArtworkStorageDialog::onEditUndoButtonClicked()
{
    // The edit button being visible means the links are left as they are. Both buttons are
    // switched before updateGui runs, because it reads that visibility.
    const bool wasDifferent = !_editButton->isHidden();
    _editButton->setVisible(!wasDifferent);
    _undoButton->setVisible(wasDifferent);
    // Blocked: the "different" text is no name the user typed.
    const bool blocked = _nameEdit->blockSignals(true);
    TagEditorWidget::setWidgetUniformState(_nameEdit, wasDifferent);
    _nameEdit->blockSignals(blocked);
    // Going from "different" to a typed name puts the cursor in the field; undo goes the other way
    // and leaves the focus alone.
    if (wasDifferent)
        _nameEdit->setFocus(Qt::OtherFocusReason);
    updateGui();
}

void ArtworkStorageDialog::onBrowseButtonClicked()
{
    const QString folder = commonFolder();
    QString filter = UiString(0xa22e7fbb_msg).toString(false);
    if (!_extension.isEmpty())
        filter += QStringLiteral(" (*.%1)").arg(_extension);
    auto *dialog = new QFileDialog(this, UiString(0xa882b78c_msg).toString(true), folder, UiString::capitalized(filter));
    // A save dialog, as the image file need not exist yet. Nothing is written here, the answer
    // just becomes the link text.
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const bool accepted = ModalUtil::exec(dialog, 0xa882b78c_msg) == QDialog::Accepted;
    QString answer = accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    answer.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (answer.isEmpty())
        return;
    // Leaves the "different" state first; otherwise updateGui, triggered by the new text, would
    // treat the field as still undecided and the name would not count.
    if (!_editButton->isHidden())
        onEditUndoButtonClicked();
    if (FileSystem::isAbsolute(answer) && !folder.isEmpty())
        answer = FileSystem::relativePath(folder, answer);
    _nameEdit->setText(QDir::toNativeSeparators(answer));
}

CommonDialogPage::InputStatus ArtworkStorageDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    // A "different" name is not checked, since accept does not write it. Of the checks below at
    // most one reports: leaving the folder, then the folder conflict, then an empty name, and last
    // the suffix, which merely warns.
    if (_externalRadio->isChecked() && _editButton->isHidden()) {
        const QString name = enteredName();
        if (!name.trimmed().isEmpty() && artworkLinkLeavesFolder(name)) {
            status.notifications.append(UserNotification(MessageType::Error, UiString(0xed0be4cc_msg).toString(true)));
            status.valid = false;
        } else if (!_noFolderConflict) {
            status.notifications.append(UserNotification(MessageType::Error, UiString(0x481ab2d4_msg).toString(true)));
            status.valid = false;
        } else if (name.trimmed().isEmpty()) {
            status.notifications.append(UserNotification(MessageType::Error, UiString(0x564691f8_msg).toString(true)));
            status.valid = false;
        } else {
            const QString suffix = FileSystem::fileSuffix(name);
            // With the extension "jpg", "cover.png" brings the warning and "cover" does not, as
            // accept completes it to "cover.jpg".
            if ((!suffix.isEmpty() && suffix.compare(_extension, FileSystem::caseSensitivity()) != 0)
                || (suffix.isEmpty() && _extension.isEmpty()))
                status.notifications.append(UserNotification(MessageType::Warning, UiString(0x92aa03d5_msg).toString(true)));
        }
    }
    // Keeping changes no cover, so the hint that some selected files have none is left out then.
    if (!_keepRadio || !_keepRadio->isChecked()) {
        const int covered = filesWithCover().size();
        const int files = _editor->selectedAudioFiles().size();
        if (covered < files)
            status.notifications.append(UserNotification(
                MessageType::Info, UiString(UiString::countedId(covered, 0x3d7128e6_msg, 0x71180ba0_msg))
                                       .arg(covered)
                                       .arg(files)
                                       .toString(true)));
    }
    if (_embeddedRadio->isChecked()) {
        if (const int missing = linkedCoversWithoutImage())
            status.notifications.append(UserNotification(
                MessageType::Warning,
                UiString(UiString::countedId(missing, 0x1beca2a0_msg, 0xdf2aee66_msg)).arg(missing).toString(true)));
    }
    if (_externalRadio->isChecked())
        status.notifications.append(UserNotification(MessageType::Info, UiString(0xd6e486f0_msg).toString(true)));
    return status;
}

void ArtworkStorageDialog::accept()
{
    ArtworkIndexState &state = _editor->indexState(_editor->currentIndex());
    if (_embeddedRadio->isChecked()) {
        // The property has to be marked uniform as well, because the editor's updateTagItem
        // applies a link to the tags only when it is.
        state.setUniform(ArtworkProperty::Link, true);
        state.setValue(ArtworkProperty::Link, QString());
    } else if (_externalRadio->isChecked() && _editButton->isHidden()) {
        QString name = enteredName();
        // "cover" and "cover." both become "cover.jpg"; the test for a final dot prevents a double
        // one.
        if (FileSystem::fileSuffix(name).isEmpty() && !_extension.isEmpty())
            name += name.endsWith(QLatin1Char('.')) ? _extension : QLatin1Char('.') + _extension;
        state.setUniform(ArtworkProperty::Link, true);
        state.setValue(ArtworkProperty::Link, FileSystem::validatePath(name));
    }
    QDialog::accept();
}
