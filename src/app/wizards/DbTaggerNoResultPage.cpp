/*
 * Builds a static page around one centred rich-text hint, whose link to the music database is
 * opened outside the application when it is activated.
 */
#include "app/wizards/DbTaggerNoResultPage.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QLabel>
#include <QVBoxLayout>

// Reserved top level: the address never reaches a real site.
const QString DbTaggerNoResultPage::databaseWebsite = QStringLiteral("https://musicdb.quavero.invalid");

DbTaggerNoResultPage::DbTaggerNoResultPage(QWidget *parent) : CommonDialogPage(parent)
{
    setTitle(UiString(0x827c7ac5_msg).toString(true));
    // The address is escaped once, and arg puts it into both places of %1, so the link target and
    // the visible text cannot differ.
    const QString link = QStringLiteral("<a href=\"%1\">%1</a>").arg(databaseWebsite.toHtmlEscaped());
    _hintLabel = new QLabel(UiString(0x834473d6_msg).arg(link).toString(true), this);
    _hintLabel->setMinimumWidth(500);
    _hintLabel->setWordWrap(true);
    _hintLabel->setTextFormat(Qt::RichText);
    _hintLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    _hintLabel->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(_hintLabel, 1, Qt::AlignCenter);
    layout->addStretch();
}
