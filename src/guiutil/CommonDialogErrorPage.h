#pragma once

#include "guiutil/CommonDialogPage.h"

class BufferedLogger;
class LogMessageWidget;

// A page showing the newest problem logged to a buffered logger, its details table folded away each
// time the page is shown. The logger must outlive the page.
class CommonDialogErrorPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit CommonDialogErrorPage(const BufferedLogger *logger, QWidget *parent = nullptr);

    void updatePage(UpdateReason reason) override;

    LogMessageWidget *logMessageWidget() const { return _logMessageWidget; }

private:
    LogMessageWidget *_logMessageWidget;
};
