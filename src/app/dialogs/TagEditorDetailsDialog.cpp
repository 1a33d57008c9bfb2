/*
 * Each detail gets a grid row with a label, an editor and two buttons, and a record of the same
 * index in _entries. setEntryState alone moves a row between one value for all files and
 * "different": the constructor uses it for the starting state, the button slot for each flip after
 * that. details() reads the editors of the uniform rows rather than the stored values, so what the
 * user typed last is what comes out.
 */
#include "app/dialogs/TagEditorDetailsDialog.h"

#include "app/widgets/TagEditorWidget.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "coreutil/VariantUtil.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LanguageComboBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TagEditorDetailsDialog::TagEditorDetailsDialog(const QMap<TagEditorDetail, QVariant> &details, TagItemType itemType,
                                               int filesToUpdate, int filesSelected, QWidget *parent,
                                               Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _gridLayout(new QGridLayout)
{
    setHasFixedSize(true);
    setWindowIcon(IconProvider::icon("list"));
    setWindowTitle(UiString(0x197abeeb_msg).arg(toUiString(itemType)).toString(true));
    setDialogLayout(_gridLayout);

    // QMap iterates in key order, so the rows follow the order of the TagEditorDetail values. The
    // size before the append is both the grid row and the index that setEntryState gets.
    for (auto it = details.cbegin(); it != details.cend(); ++it) {
        const int row = _entries.size();
        Entry entry;
        entry.detail = it.key();
        if (entry.detail == TagEditorDetail::Language)
            entry.editor = new LanguageComboBox(this);
        else
            entry.editor = new ExtLineEdit(this);
        const QString name = toUiString(entry.detail);
        auto *label = new QLabel(UiString::capitalized(name), this);
        _gridLayout->addWidget(label, row, 0, Qt::AlignRight);
        _gridLayout->addWidget(entry.editor, row, 1);

        auto *buttons = new QHBoxLayout;
        // Capturing name by reference is fine because the lambda is only called within this pass
        // of the loop. The buttons start hidden; setEntryState decides which one shows.
        const auto makeButton = [this, &name, buttons](const char *icon, quint32 toolTipId) {
            auto *button = new QToolButton(this);
            button->setIcon(IconProvider::icon(icon));
            button->setToolTip(UiString(toolTipId).arg(name).toString(true));
            button->setAutoRaise(true);
            button->hide();
            connect(button, &QToolButton::clicked, this, &TagEditorDetailsDialog::onEditOrUndoButtonClicked);
            buttons->addWidget(button, 0, Qt::AlignLeft);
            return button;
        };
        entry.editButton = makeButton("edit", 0x0f0ac303_msg);
        entry.undoButton = makeButton("undo", 0x6bf67822_msg);
        buttons->addStretch();
        _gridLayout->addLayout(buttons, row, 2);
        // The append must come first: setEntryState changes the copy in the list, and the local
        // entry is not looked at again.
        _entries.append(entry);
        // An invalid value means that the files differ, so the row starts as "different" with its
        // edit button. Undo is held back because nothing has been flipped yet.
        setEntryState(row, it.value(), it.value().isValid(), false);
    }

    // The first row that can be typed in gets the focus; if all details differ, no editor is given
    // it here.
    for (const Entry &entry : qAsConst(_entries)) {
        if (entry.uniform) {
            entry.editor->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    // With 2 of 5 selected files holding the item, the text gets 2, 5 and the type name. It is
    // built once, as the counts are fixed, and inputStatus() repeats it on each call.
    if (filesToUpdate < filesSelected)
        _notificationText = UiString(UiString::countedId(filesToUpdate, 0xbb652bfe_msg, 0xf054f712_msg))
                                .arg(filesToUpdate)
                                .arg(filesSelected)
                                .arg(toUiString(itemType))
                                .toString(true);
    updateDialogGui();
}

TagEditorDetailsDialog::~TagEditorDetailsDialog() = default;

CommonDialogPage::InputStatus TagEditorDetailsDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    if (!_notificationText.isEmpty())
        status.notifications.append(UserNotification(MessageType::Info, _notificationText));
    return status;
}

QMap<TagEditorDetail, QVariant> TagEditorDetailsDialog::details() const
{
    QMap<TagEditorDetail, QVariant> result;
    for (const Entry &entry : _entries) {
        // A row still on "different" is left out altogether. That is not the same as an empty
        // text, which is put in the result as the one value for all files.
        if (!entry.uniform)
            continue;
        if (auto *lineEdit = qobject_cast<const ExtLineEdit *>(entry.editor)) {
            result.insert(entry.detail, lineEdit->text());
        } else if (auto *languages = qobject_cast<const LanguageComboBox *>(entry.editor)) {
            const auto language = languages->validatedData<QLocale::Language>();
            result.insert(entry.detail, LocaleUtil::languageToCode(language, LocaleUtil::Iso639_2T));
        } else {
            result.insert(entry.detail, QVariant());
        }
    }
    return result;
}

// Brings the record, the editor and the buttons of one row into the same state. At most one button
// shows: edit while the files differ, undo while the row is uniform and undoAllowed is set. A row
// that starts uniform therefore shows neither and cannot be flipped by the user.
void TagEditorDetailsDialog::setEntryState(int index, const QVariant &value, bool uniform, bool undoAllowed)
{
    Entry &entry = _entries[index];
    entry.uniform = uniform;
    // No file holding the item is one value too: none.
    entry.value = !uniform ? QVariant() : VariantUtil::isUnsetMarker(value) ? QVariant(QString()) : value;
    TagEditorWidget::setWidgetUniformState(entry.editor, uniform);
    entry.undoButton->setVisible(undoAllowed && uniform);
    entry.editButton->setVisible(!uniform);
    if (!uniform)
        return;
    if (auto *lineEdit = qobject_cast<ExtLineEdit *>(entry.editor)) {
        lineEdit->setText(entry.value.toString());
    } else if (auto *languages = qobject_cast<LanguageComboBox *>(entry.editor)) {
        // findData gives -1 for a language the box does not list, and that index leaves nothing
        // selected.
        const QLocale::Language language = LocaleUtil::codeToLanguage(entry.value.toString());
        languages->setCurrentIndex(languages->findData(int(language), Qt::UserRole, Qt::MatchExactly));
    }
}

void TagEditorDetailsDialog::onEditOrUndoButtonClicked()
{
    // One slot serves the buttons of all rows; the sender identifies the row, and the row's
    // present state tells which way to flip.
    const QObject *button = sender();
    for (int i = 0; i < _entries.size(); ++i) {
        const Entry &entry = _entries.at(i);
        if (entry.editButton != button && entry.undoButton != button)
            continue;
        // The value passed is invalid both ways: a row being opened starts with an empty text, and
        // one being undone needs no value because it returns to "different".
        setEntryState(i, QVariant(), !entry.uniform, true);
        if (_entries.at(i).uniform)
            _entries.at(i).editor->setFocus(Qt::OtherFocusReason);
        return;
    }
}
