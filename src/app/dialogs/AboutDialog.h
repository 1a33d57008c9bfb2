#pragma once

#include "guiutil/CommonDialog.h"

class QTextBrowser;
class QUrl;

// "About %1": the program's icon, name, version and web address, the credits with links to the
// licence texts, and links to the end user license agreement and the privacy policy. Web links open
// in the system browser, links to the program's own texts in a nested read-only dialog.
class AboutDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QSize sizeHint() const override;

    QTextBrowser *textBrowser() const { return _textBrowser; }

private slots:
    void onAnchorClicked(const QUrl &url);

private:
    QTextBrowser *_textBrowser;
};
