/*
 * Appends a progress page and an error page to the pages handed to the base dialog and filters
 * them out again when the list is read, so the navigation methods work on the given pages alone. A
 * click on Back or Next asks previousPage or nextPage for a target and passes it to showPage with
 * the direction. updateDialogButtons derives the buttons from the current page through
 * isFirstPage, isLastPage and isDeadEndPage, so a subclass that reroutes the pages has to keep
 * those answers in step with its routing.
 */
#include "guiutil/WizardDialog.h"

#include "coreutil/BufferedLogger.h"
#include "guiutil/CommonDialogErrorPage.h"
#include "guiutil/CommonDialogProgressPage.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

WizardDialog::WizardDialog(QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _logger(new BufferedLogger(this)), _progressPage(new CommonDialogProgressPage()),
      _errorPage(new CommonDialogErrorPage(_logger))
{
    // Even an empty list registers the progress and error pages with the base dialog.
    setTopLevelPages({});
    connect(backButton(), &QPushButton::clicked, this, &WizardDialog::onBackButtonClicked);
    connect(nextButton(), &QPushButton::clicked, this, &WizardDialog::onNextButtonClicked);
    okButton()->setDefault(false);
    nextButton()->setDefault(true);
}

QSize WizardDialog::sizeHint() const
{
    return sizeHintByScreenPortion(50, QSize(1200, 800), QSize(1920, 1080));
}

QWidget *WizardDialog::decoratePage(CommonDialogPage *page) const
{
    // Returned without a parent, so the caller has to place it. Adding the page to the layout
    // makes the container the page's parent, and deleting the container then deletes the page too.
    auto *container = new QWidget();
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);

    auto *titleLabel = new QLabel(page->title(), container);
    titleLabel->setStyleSheet(QStringLiteral("QLabel { font-size: 14pt; font-weight: bold; }"));
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(page, &CommonDialogPage::pageTitleChanged, titleLabel, &QLabel::setText);
    layout->addWidget(titleLabel);
    layout->addSpacing(20);
    layout->addWidget(page);
    if (QLayout *pageLayout = page->layout())
        pageLayout->setContentsMargins(0, 0, 0, 0);
    return container;
}

CommonDialogPage::InputStatus WizardDialog::inputStatus() const
{
    const CommonDialogPage *current = currentPage();
    return current ? current->inputStatus() : CommonDialogPage::InputStatus();
}

QList<CommonDialogPage *> WizardDialog::topLevelPages() const
{
    QList<CommonDialogPage *> pages = CommonDialog::topLevelPages();
    pages.removeOne(_progressPage);
    pages.removeOne(_errorPage);
    return pages;
}

void WizardDialog::setTopLevelPages(const QList<CommonDialogPage *> &pages)
{
    // The two pages are appended to a copy; since topLevelPages() strips them, its result can be
    // passed back in without doubling them.
    CommonDialog::setTopLevelPages(QList<CommonDialogPage *>(pages) << _progressPage << _errorPage);
}

bool WizardDialog::isFirstPage(CommonDialogPage *page) const
{
    const QList<CommonDialogPage *> pages = topLevelPages();
    return !pages.isEmpty() && pages.first() == page;
}

bool WizardDialog::isLastPage(CommonDialogPage *page) const
{
    const QList<CommonDialogPage *> pages = topLevelPages();
    return !pages.isEmpty() && pages.last() == page;
}

bool WizardDialog::isDeadEndPage(CommonDialogPage * /*page*/) const
{
    return false;
}

CommonDialogPage *WizardDialog::previousPage(CommonDialogPage *page)
{
    const QList<CommonDialogPage *> pages = topLevelPages();
    const int index = pages.indexOf(page);
    return index > 0 ? pages.at(index - 1) : page;
}

CommonDialogPage *WizardDialog::nextPage(CommonDialogPage *page)
{
    const QList<CommonDialogPage *> pages = topLevelPages();
    const int index = pages.indexOf(page);
    // The lower bound matters: a page outside the list has index -1, which would pass the upper
    // check and lead to the first page. Of three pages, index 1 leads to 2, and index 2 stays.
    return index >= 0 && index < pages.size() - 1 ? pages.at(index + 1) : page;
}

void WizardDialog::onBackButtonClicked()
{
    showPage(previousPage(currentPage()), CommonDialogPage::BackUpdate);
}

void WizardDialog::onNextButtonClicked()
{
    showPage(nextPage(currentPage()), CommonDialogPage::NextUpdate);
}

void WizardDialog::updateDialogButtons()
{
    CommonDialogPage *current = currentPage();
    const bool first = isFirstPage(current);
    const bool last = isLastPage(current);
    const bool onProgress = current == _progressPage;
    // The error page is neither first nor last by default, so Back and Next both show there, with
    // Next disabled.
    const bool canGoOn = current != _errorPage && !isDeadEndPage(current);
    const bool valid = isInputValid();

    backButton()->setVisible(!first && !onProgress);
    nextButton()->setVisible(!last && !onProgress);
    nextButton()->setEnabled(valid && canGoOn);
    okButton()->setVisible(last);
    okButton()->setEnabled(valid);
    // Every page offers a way out, not only the progress page.
    cancelButton()->setVisible(canBeCanceled());

    // The first button the user can press, in the order of going on, answers Return; Cancel only
    // where it is the only one, so that Return never throws the input away.
    QPushButton *defaultButton = nullptr;
    for (QPushButton *button : {okButton(), nextButton(), backButton(), cancelButton()}) {
        // On the error page OK is hidden and Next disabled by default, so a visible, enabled Back
        // becomes the default button.
        if (button == cancelButton() && !onProgress)
            continue;
        if (!defaultButton && button->isVisible() && button->isEnabled())
            defaultButton = button;
    }
    // The flag is also cleared on the others, so a default from the previous page does not linger.
    for (QPushButton *button : {okButton(), nextButton(), backButton(), cancelButton()})
        button->setDefault(button == defaultButton);
}

void WizardDialog::reject()
{
    // The worker is asked to cancel only while its page is showing; a false answer lets the dialog
    // close as usual.
    if (currentPage() == _progressPage && _progressPage->cancelWorkerThread())
        return;
    CommonDialog::reject();
}
