#pragma once

#include "guiutil/CommonDialog.h"

class BufferedLogger;
class CommonDialogErrorPage;
class CommonDialogProgressPage;

// A dialog that steps through its top-level pages with Back and Next and ends on the last one with
// OK, each page under a large title, with Cancel on every page when it can be canceled. Behind the given pages it keeps a progress page, on which a
// subclass runs a worker thread, and an error page showing the newest problem of its own logger;
// neither is reached by the default Back and Next, a subclass shows them itself. Subclasses route
// through the pages by overriding the navigation operations. GUI thread only.
class WizardDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit WizardDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Half the primary screen, at least 1200 by 800, at most 1920 by 1080.
    QSize sizeHint() const override;
    QWidget *decoratePage(CommonDialogPage *page) const override;
    // Only the current page's.
    CommonDialogPage::InputStatus inputStatus() const override;
    // The pages given last, without the progress and error pages.
    QList<CommonDialogPage *> topLevelPages() const override;
    // Registers the pages followed by the progress and error pages.
    void setTopLevelPages(const QList<CommonDialogPage *> &pages) override;

    virtual bool isFirstPage(CommonDialogPage *page) const;
    virtual bool isLastPage(CommonDialogPage *page) const;
    // True where the wizard cannot go on: Next stays visible but disabled.
    virtual bool isDeadEndPage(CommonDialogPage *page) const;
    // Where Back and Next lead: the neighbours among the top-level pages, the page itself at the
    // ends or when it is not among them.
    virtual CommonDialogPage *previousPage(CommonDialogPage *page);
    virtual CommonDialogPage *nextPage(CommonDialogPage *page);

    BufferedLogger *logger() const { return _logger; }
    CommonDialogProgressPage *progressPage() const { return _progressPage; }
    CommonDialogErrorPage *errorPage() const { return _errorPage; }

public slots:
    // While a worker runs on the progress page, cancels it and stays open.
    void reject() override;

protected slots:
    void updateDialogButtons() override;

private slots:
    void onBackButtonClicked();
    void onNextButtonClicked();

private:
    BufferedLogger *_logger;
    CommonDialogProgressPage *_progressPage;
    CommonDialogErrorPage *_errorPage;
};
