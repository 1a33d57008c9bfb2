#pragma once

#include "guiutil/CommonDialogPage.h"

class QVBoxLayout;

// A page of rows, each a bold title, an italic description and a widget, all optional, one below
// the other from the top.
class CommonDialogLayoutPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit CommonDialogLayoutPage(QWidget *parent = nullptr);

    // Appends a row. A null widget gives a row of texts only; an empty title or description leaves
    // out its label. A link in the description opens the page whose identifier is its target.
    void addPageWidget(QWidget *widget, const QString &title, const QString &description);

    QVBoxLayout *pageLayout() const { return _pageLayout; }

private:
    QVBoxLayout *_pageLayout;
};
