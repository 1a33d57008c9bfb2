/*
 * Builds the opening page in one of two forms, fixed by offerSkip in the constructor: a pair of
 * radio buttons or a plain hint. In the second form both button pointers stay null, and code that
 * uses them has to allow for that.
 */
#include "app/wizards/AddNewLibraryStartPage.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

AddNewLibraryStartPage::AddNewLibraryStartPage(bool offerSkip, QWidget *parent) : CommonDialogPage(parent)
{
    setTitle(UiString(0xcba59a1b_msg).toString(true));
    auto *layout = new QGridLayout(this);
    auto *picture = new QLabel();
    // The placeholder is filled in to give ":/images/folder_mac.png".
    picture->setPixmap(QPixmap(folderImageTemplateFile.arg(QStringLiteral("mac"))));
    layout->addWidget(picture, 1, 1, Qt::AlignTop);
    layout->setColumnMinimumWidth(2, 20);

    auto *texts = new QVBoxLayout();
    auto *intro = new QLabel(UiString(0xe8ebd9a2_msg).toString(true));
    intro->setWordWrap(true);
    texts->addWidget(intro);
    texts->addSpacing(20);
    if (offerSkip) {
        _createButton = new QRadioButton(UiString(0x4f6b31a4_msg).toString(true));
        // Creating is preselected, so skipping takes a deliberate click.
        _createButton->setChecked(true);
        _skipButton = new QRadioButton(UiString(0x6d228a31_msg).toString(true));
        texts->addWidget(_createButton);
        texts->addWidget(_skipButton);
    } else {
        auto *hint = new QLabel(UiString(0xbac1fc29_msg).toString(true));
        hint->setWordWrap(true);
        texts->addWidget(hint);
    }
    layout->addLayout(texts, 1, 3, Qt::AlignVCenter);
    layout->setColumnStretch(3, 2);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(4, 1);
}

bool AddNewLibraryStartPage::skipAddLibrary() const
{
    // The null test covers the form without the skip choice, where the answer is false.
    return _skipButton && _skipButton->isChecked();
}
