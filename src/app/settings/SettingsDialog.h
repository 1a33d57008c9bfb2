#pragma once

#include "guiutil/TreeViewDialog.h"

class InternetAccessSettingsPage;
class QAction;

// The program settings in a tree of pages. Pages write the store only on OK, which then saves the
// settings file; cancel reads the file again, which also undoes restored defaults. GUI thread only.
class SettingsDialog : public TreeViewDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SettingsDialog() override;

    // The download page is enabled only while the internet access box, as shown, is checked.
    void showPage(CommonDialogPage *page, CommonDialogPage::UpdateReason reason) override;
    CommonDialogPage::InputStatus inputStatus() const override;

    InternetAccessSettingsPage *internetAccessPage() const { return _internetAccessPage; }
    QAction *restorePageDefaultsAction() const { return _restorePageDefaultsAction; }
    QAction *restoreAllDefaultsAction() const { return _restoreAllDefaultsAction; }

public slots:
    void onRestorePageDefaults();
    void onRestoreAllDefaults();
    void accept() override;
    void reject() override;

private:
    InternetAccessSettingsPage *_internetAccessPage;
    QAction *_restorePageDefaultsAction;
    QAction *_restoreAllDefaultsAction;
};
