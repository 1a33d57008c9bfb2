/*
 * Composes one rich text label from an introduction and a table with a row for each of three file
 * actions. The actions must exist before the page is made, and their texts are copied once, so a
 * later change to an action does not show here.
 */
#include "app/wizards/StartupWizardQuickStartPage.h"

#include "app/mainwindow/FileActions.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>

namespace {

// The action's text goes in unescaped, so markup in it takes effect.
QString commandItem(const char *iconName, const QAction *action)
{
    // A row of a table rather than a list item: the icon is the bullet, centred on its text, where
    // a list's bullet stood on the icon's top edge.
    return QStringLiteral("<tr><td valign='middle'><img src='%1'/></td><td valign='middle'>%2</td></tr>")
        .arg(IconProvider::iconUrl(iconName, 32), action->whatsThis());
}

} // namespace

StartupWizardQuickStartPage::StartupWizardQuickStartPage(QWidget *parent) : CommonDialogPage(parent)
{
    setTitle(UiString(0x8fe7146e_msg).toString(true));
    auto *layout = new QGridLayout(this);
    // One arg call fills all four places together, so a percent sign followed by a digit inside a
    // text is not taken for a placeholder.
    _textLabel = new QLabel(QStringLiteral("<p style='margin-bottom: 40px;'>%1</p><table cellspacing='20'>%2%3%4</table>")
                                .arg(UiString(0x93d93e18_msg).toString(true),
                                     commandItem("addFile", FileActions::addFileAction()),
                                     commandItem("addFolder", FileActions::addFolderAction()),
                                     commandItem("addSubfolder", FileActions::addSubfolderAction())),
                            this);
    _textLabel->setTextFormat(Qt::RichText);
    _textLabel->setWordWrap(true);
    layout->addWidget(_textLabel, 1, 1, Qt::AlignVCenter);
    layout->setColumnStretch(1, 2);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
}
