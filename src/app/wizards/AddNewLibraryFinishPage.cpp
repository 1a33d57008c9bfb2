/*
 * Shows a picture beside a wrapped text as the closing page; it takes no input and holds no state.
 */
#include "app/wizards/AddNewLibraryFinishPage.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

AddNewLibraryFinishPage::AddNewLibraryFinishPage(QWidget *parent) : CommonDialogPage(parent)
{
    setTitle(UiString(0xe62ba9a7_msg).toString(true));
    auto *layout = new QGridLayout(this);
    auto *picture = new QLabel();
    picture->setPixmap(QPixmap(checkImageFile));
    layout->addWidget(picture, 1, 1, Qt::AlignVCenter);
    // The names of the OK button and of the two tool bar commands, as they are shown.
    auto *text = new QLabel(UiString(0x86395fd2_msg)
                                .arg(UiString(0xc49b2b35_msg).toString(true))
                                .arg(UiString(0x6ccf6779_msg).toString(true))
                                .arg(UiString(0x872b697d_msg).toString(true))
                                .toString(true));
    text->setWordWrap(true);
    layout->addWidget(text, 1, 2, Qt::AlignVCenter);
    // Spare width is shared 1:2:1 between the left margin, the text and the right margin. The
    // picture's column has no stretch factor, so the extra space goes to the others. Rows 0 and 2
    // centre the content vertically.
    layout->setColumnStretch(2, 2);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(3, 1);
}
