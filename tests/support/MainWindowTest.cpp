#include "support/MainWindowTest.h"

#include "support/TestCatalogue.h"

#include "app/main/QuaveroApp.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "guiutil/IconProvider.h"

#include <QApplication>
#include <QFile>

namespace TestSupport {

void prepareMainWindowEnvironment(const QString &homePath)
{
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

} // namespace TestSupport
