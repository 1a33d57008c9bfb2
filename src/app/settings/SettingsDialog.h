#pragma once

#include "coreutil/Settings.h"
#include "guiutil/TreeViewDialog.h"

class BufferedLogger;
class InternetAccessSettingsPage;
class QAction;

// The program settings in a tree of pages. Pages write the store only on OK, which then saves the
// settings file; cancel reads the file again, which also undoes restored defaults. When that reading
// fails, the store goes back to what it held when the dialog opened. GUI thread only.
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

    // Shows a failed reading of the settings file (at start-up and on cancel) in a modal log box
    // over parent, named by shownId, the message logged last: the box's text also gives the reasons
    // logged before the failure (every event but shownId and the failure's own exceptionId).
    static void showReadFailure(const BufferedLogger *logger, quint32 exceptionId, quint32 shownId,
                                QWidget *parent);

public slots:
    void onRestorePageDefaults();
    void onRestoreAllDefaults();
    void accept() override;
    void reject() override;

private:
    InternetAccessSettingsPage *_internetAccessPage;
    QAction *_restorePageDefaultsAction;
    QAction *_restoreAllDefaultsAction;
    // The store as the dialog found it, for a cancel that cannot read the file again.
    const Settings::Snapshot _openedSettings;
};
