/*
 * Brings up the program's real main window for a test and moves files in and out of it. The
 * environment has to be ready before AppMainWindow::instance() is first called, which is why both
 * show functions set it up and then ask for the window. Files are inserted and removed through the
 * window's operation queue, the same queue whose history is cleared between tests.
 */
#include "support/MainWindowTest.h"

#include "support/Fixtures.h"
#include "support/TestCatalogue.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/Settings.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace TestSupport {

void prepareMainWindowEnvironment(const QString &homePath)
{
    // HOME has to be set before the settings are loaded further down, otherwise they would be
    // looked up in the home folder of whoever runs the tests.
    qputenv("HOME", QFile::encodeName(homePath));
    QApplication::setQuitOnLastWindowClosed(false);
    loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
    loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
    loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
    loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
    QuaveroApp::loadSettings_E();
    IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    TagEditorWidgetEventFilter::instance()->setEnabled(true);
}

AppMainWindow *showMainWindow(const QString &homePath)
{
    prepareMainWindowEnvironment(homePath);
    AppMainWindow *window = AppMainWindow::instance();
    window->show();
    // Waits up to Qt's default timeout for the window to be exposed. Null means that it was not;
    // the window instance exists all the same.
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

AppMainWindow *showMainWindowInLanguage(const QString &homePath, const QString &language)
{
    // As start-up does it: the settings, then the catalogue and Qt's translation of the language
    // they name, then the window.
    qputenv("HOME", QFile::encodeName(homePath));
    QApplication::setQuitOnLastWindowClosed(false);
    QuaveroApp::loadSettings_E();
    // Placed between loading and installing: loading first keeps the stored settings from
    // replacing the language, and the translations installed next depend on it.
    Settings::setValue(QuaveroApp::guiLocaleSetting, language);
    // The test's application object must be a QuaveroApp; with a plain QApplication the cast gives
    // null.
    qobject_cast<QuaveroApp *>(QCoreApplication::instance())->installTranslations_E();
    IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    TagEditorWidgetEventFilter::instance()->setEnabled(true);
    AppMainWindow *window = AppMainWindow::instance();
    window->show();
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

void removeAllFiles(AppMainWindow *window)
{
    // An edit still open in a cell is committed first, while its file is in the table; the history
    // it may add to is cleared at the end.
    window->tableView()->commitOpenEditor();
    IAudioFileModel *model = window->audioFileModel();
    const QList<AudioFile *> files = model->dataSource()->modelAudioFiles().values();
    // With an empty table no operation is made, but the history is still cleared below.
    if (!files.isEmpty()) {
        auto *operation = new ModelRemoveOperation(AudioFileSelection(model));
        operation->setAudioFiles(files);
        window->operationQueue()->apply(operation);
    }
    window->operationQueue()->clear();
}

QList<AudioFile *> insertFixtureCopies(AppMainWindow *window, const QString &root, int &counter,
                                       const QStringList &fixtures, const std::function<void(AudioFile *, int)> &prepare)
{
    const QList<AudioFile *> files = Fixtures::loadCopies(fixtures, root, counter);
    // All or nothing: if one fixture did not load, the reason is logged and nothing is inserted.
    if (files.size() != fixtures.size()) {
        qWarning("%s", qPrintable(Fixtures::lastError()));
        return {};
    }
    for (int i = 0; i < files.size(); ++i) {
        // The combined tag is made before prepare runs, so the callback can change it without
        // testing for null.
        if (!files.at(i)->tag(AudioTagType::All))
            files.at(i)->setTag(new AudioTag, AudioTagType::All);
        if (prepare)
            prepare(files.at(i), i);
    }
    auto *operation = new ModelInsertOperation(AudioFileSelection(window->audioFileModel()));
    operation->setAudioFiles(files);
    // Preparation is finished by now, so the changes made in prepare are part of the inserted
    // state and not separate steps in the history.
    window->operationQueue()->apply(operation);
    return files;
}

} // namespace TestSupport
