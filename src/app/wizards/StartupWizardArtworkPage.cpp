/*
 * Lays out two setting editors beside a picture and passes their values on when the wizard asks.
 * The page keeps no copy of the settings: until writeSettings runs, the user's choice exists only
 * in the editors, and inputStatus judges it from there. A click on the download box refreshes the
 * dialog, which makes the notification follow the box.
 */
#include "app/wizards/StartupWizardArtworkPage.h"

#include "app/dialogs/LegalInfoDialog.h"
#include "app/model/ImageHandler.h"
#include "app/widgets/ImageSizeSettingEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/ExtCheckBox.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

StartupWizardArtworkPage::StartupWizardArtworkPage(QWidget *parent) : CommonDialogPage(parent)
{
    setTitle(UiString(0x4afe2ad7_msg).toString(true));
    auto *layout = new QGridLayout(this);
    auto *picture = new QLabel(this);
    picture->setPixmap(QPixmap(artworkImageFile));
    layout->addWidget(picture, 1, 1, Qt::AlignTop);
    layout->setColumnMinimumWidth(2, 20);

    auto *rows = new QVBoxLayout();
    _downloadEditor = new BooleanSettingEditorWidget(ImageHandler::downloadArtworkSetting,
                                                     UiString(0x3189b966_msg).toString(true));
    _downloadEditor->readSetting();
    // Qt emits clicked for the user's action but not for setChecked, so code that changes the box
    // has to refresh the dialog itself.
    connect(_downloadEditor->checkBox(), &QCheckBox::clicked, this, &CommonDialogPage::updateDialogGui);
    // The link id goes into the text here, and onLinkActivated compares with the same constant.
    _downloadDescriptionLabel = addRow(rows, _downloadEditor, UiString(0x3189b966_msg).toString(true),
                                       UiString(0x3df232ca_msg).arg(LegalInfoDialog::linkId).toString(true));
    rows->addSpacing(20);
    _sizeEditor = new ImageSizeSettingEditorWidget(ImageHandler::preferredArtworkSizeSetting);
    _sizeEditor->readSetting();
    addRow(rows, _sizeEditor, UiString(0xf5d40153_msg).toString(true), UiString(0xa78bfa03_msg).toString(true));
    // This also makes the page the parent of the editors, which were created without being given
    // one.
    layout->addLayout(rows, 1, 3, Qt::AlignVCenter);
    layout->setColumnStretch(3, 2);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);
    // Columns 0, 3 and 4 share the spare width 1 to 2 to 1, so the settings get about half of it.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(4, 1);
}

QLabel *StartupWizardArtworkPage::addRow(QVBoxLayout *layout, QWidget *editor, const QString &title,
                                         const QString &description)
{
    if (!title.isEmpty()) {
        auto *titleLabel = new QLabel(title, this);
        titleLabel->setStyleSheet(QStringLiteral("QLabel { font-size: 10pt; font-weight: bold; }"));
        layout->addWidget(titleLabel);
    }
    // Description and editor line up with the text of a radio button.
    const QMargins margins = LayoutUtil::radioButtonMargins();
    QLabel *descriptionLabel = nullptr;
    if (!description.isEmpty()) {
        descriptionLabel = new QLabel(description, this);
        descriptionLabel->setWordWrap(true);
        // Keeps the label from offering its own menu for the link.
        descriptionLabel->setContextMenuPolicy(Qt::NoContextMenu);
        descriptionLabel->setStyleSheet(QStringLiteral("QLabel { font-style: italic; }"));
        descriptionLabel->setContentsMargins(margins);
        connect(descriptionLabel, &QLabel::linkActivated, this, &StartupWizardArtworkPage::onLinkActivated);
        layout->addWidget(descriptionLabel);
    }
    editor->setContentsMargins(margins);
    layout->addWidget(editor);
    return descriptionLabel;
}

// Reads the box and not the stored setting, which may still hold the earlier choice.
CommonDialogPage::InputStatus StartupWizardArtworkPage::inputStatus() const
{
    InputStatus status;
    if (_downloadEditor->checkBox()->isChecked())
        status.notifications.append({MessageType::Info, UiString(0x065dc614_msg).toString(true)});
    else
        status.notifications.append({MessageType::Warning, UiString(0x1f7a8e55_msg).toString(true)});
    return status;
}

// StartupWizard calls this from applySettings, so a wizard cancelled before that leaves both
// settings as they were.
void StartupWizardArtworkPage::writeSettings() const
{
    _downloadEditor->writeSetting();
    _sizeEditor->writeSetting();
}

void StartupWizardArtworkPage::onLinkActivated(const QString &link)
{
    if (link != LegalInfoDialog::linkId)
        return;
    auto *dialog = new LegalInfoDialog(this);
    ModalUtil::exec(dialog, 0xd43d8a58_msg);
    // The page is the dialog's parent, so without this each click on the link would leave another
    // dialog in memory until the page goes.
    delete dialog;
}
