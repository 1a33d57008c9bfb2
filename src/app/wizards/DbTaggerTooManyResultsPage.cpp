/*
 * Sets up a static page with a single wrapped rich-text hint, at least 500 pixels wide and held in
 * the middle by a stretch above and one below; it takes no input.
 */
#include "app/wizards/DbTaggerTooManyResultsPage.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QLabel>
#include <QVBoxLayout>

DbTaggerTooManyResultsPage::DbTaggerTooManyResultsPage(QWidget *parent) : CommonDialogPage(parent)
{
    setTitle(UiString(0x67142dbe_msg).toString(true));
    _hintLabel = new QLabel(UiString(0xa4a83eea_msg).toString(true), this);
    _hintLabel->setMinimumWidth(500);
    _hintLabel->setWordWrap(true);
    _hintLabel->setTextFormat(Qt::RichText);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(_hintLabel, 1, Qt::AlignCenter);
    layout->addStretch();
}
