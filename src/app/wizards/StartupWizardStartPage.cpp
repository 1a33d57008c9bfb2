#include "app/wizards/StartupWizardStartPage.h"

#include "app/main/QuaveroApp.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/LayoutUtil.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>

StartupWizardStartPage::StartupWizardStartPage(QWidget *parent) : CommonDialogPage(parent)
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(LayoutUtil::iconLabel(QApplication::windowIcon(), 256, this), 1, 1, Qt::AlignVCenter);
    layout->setColumnMinimumWidth(2, 20);
    // Run again from the menu, the wizard speaks of changing the settings, not of a first start.
    const bool firstStart = Settings::boolValue(QuaveroApp::firstStartSetting);
    const QString text =
        QStringLiteral("<p style='font-size: 26pt; font-weight: bold;'>%1</p>").arg(UiString(0x89cb5c68_msg).toString(true))
        + QStringLiteral("<p style='font-size: 36pt; font-weight: bold; margin: 50px 0px 150px 0px;'>%1</p>")
              .arg(QApplication::applicationName())
        + QStringLiteral("<p>%1</p>").arg(UiString(firstStart ? 0x4bb7225f_msg : 0x927e7eb4_msg).toString(true));
    auto *label = new QLabel(text, this);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1, 3);
    layout->setColumnStretch(3, 2);
    // Stretch around the content keeps it in the middle of the page.
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(4, 1);
}
