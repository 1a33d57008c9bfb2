#pragma once

#include "guiutil/CommonDialogPage.h"

class TaskWidget;

// A page of links to its child pages, under a heading; a link shows its child page. The links are
// built when the page is first shown, from the children's icons and titles at that time.
class CommonDialogNavigationPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit CommonDialogNavigationPage(QWidget *parent = nullptr);

    bool isLoaded() const override { return _taskWidget != nullptr; }
    void load() override;

    // Null until the page is loaded.
    TaskWidget *taskWidget() const { return _taskWidget; }

private slots:
    void onShowChildPage();

private:
    TaskWidget *_taskWidget = nullptr;
};
