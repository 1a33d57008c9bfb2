/*
 * Builds the search form and decides when its texts suffice for a lookup. The constructor adds one
 * row per text through addInputRow(), which also prefills it with a value common among the files'
 * tags. Later edits notify the dialog, and inputStatus() judges the current texts by the wizard's
 * mode.
 */
#include "app/wizards/DbTaggerInputPage.h"

#include "app/wizards/DbTaggerWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QGridLayout>
#include <QLabel>

DbTaggerInputPage::DbTaggerInputPage(DbTaggerWizard *wizard, QWidget *parent)
    : CommonDialogPage(parent), _wizard(wizard)
{
    auto *layout = new QGridLayout(this);
    auto *intro = new QLabel(this);
    if (wizard->lookupMode() == DbTaggerWizard::TagLookup)
        intro->setText(UiString(0x7f53670f_msg).toString(true));
    else if (wizard->lookupMode() == DbTaggerWizard::ArtworkLookup)
        intro->setText(UiString(0xa7a3579a_msg).toString(true));
    layout->addWidget(intro, 1, 1, 1, 3, Qt::AlignTop | Qt::AlignHCenter);
    layout->setRowMinimumHeight(1, 50);

    _artistEdit = addInputRow(layout, TagItemType::Artist, 2, "user");
    _albumEdit = addInputRow(layout, TagItemType::Album, 3, "disc");
    _titleEdit = addInputRow(layout, TagItemType::Title, 4, "music");

    // The empty outer rows and columns take all spare space, which keeps the form centred.
    layout->setRowStretch(0, 1);
    layout->setRowStretch(5, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(4, 1);
}

ExtLineEdit *DbTaggerInputPage::addInputRow(QGridLayout *layout, TagItemType type, int row, const char *iconName)
{
    layout->addWidget(LayoutUtil::iconLabel(IconProvider::icon(iconName), 32, this), row, 1);
    layout->addWidget(new QLabel(UiString::capitalized(toUiString(type)), this), row, 2, Qt::AlignRight | Qt::AlignVCenter);
    auto *edit = new ExtLineEdit(this);
    edit->setMinimumWidth(250);
    layout->addWidget(edit, row, 3);

    const QList<AudioFile *> &files = _wizard->audioFiles();
    // One title seldom fits several files.
    if (type != TagItemType::Title || files.size() < 2) {
        QStringList texts;
        for (const AudioFile *file : files) {
            // A file without a tag adds no text, yet still counts in the number of files below.
            const AudioTag *tag = file->tag(AudioTagType::All);
            if (!tag)
                continue;
            const QList<TagItem *> items = tag->tagItems(type);
            // A tag without such an item adds an empty text, so missing values compete with the
            // others and can leave the field empty.
            texts.append(items.isEmpty() ? QString() : items.first()->toString(QString()));
        }
        int count = 0;
        const QString text = StringUtil::frequentString(texts, &count);
        // The division rounds down: with 5 files, 2 equal texts are enough. The check for an empty
        // list matters for a single file, where the limit is 0.
        if (!texts.isEmpty() && count >= files.size() / 2)
            edit->setText(text);
    }
    // Connected after the prefill, so setText() above sends no update while the constructor has
    // yet to set the remaining fields.
    connect(edit, &QLineEdit::textChanged, this, &CommonDialogPage::updateDialogGui);
    return edit;
}

CommonDialogPage::InputStatus DbTaggerInputPage::inputStatus() const
{
    const bool noArtist = _artistEdit->text().trimmed().isEmpty();
    const bool noAlbum = _albumEdit->text().trimmed().isEmpty();
    const bool noTitle = _titleEdit->text().trimmed().isEmpty();
    InputStatus status;
    // A title alone is enough here, whereas in the artwork mode below an artist alone is not: with
    // album and title both blank the second part fails.
    if (_wizard->lookupMode() == DbTaggerWizard::TagLookup)
        status.valid = !(noArtist && noAlbum && noTitle);
    else if (_wizard->lookupMode() == DbTaggerWizard::ArtworkLookup)
        status.valid = !noArtist && !(noAlbum && noTitle);
    return status;
}
