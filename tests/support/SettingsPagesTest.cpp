/*
 * Points HOME at a given folder, then fills process-wide translations, default settings and icon
 * paths. Nothing is restored afterwards, so later tests in the process inherit this state.
 */
#include "support/SettingsPagesTest.h"

#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

#include <QFile>
#include <QLocale>

namespace TestSupport {

void prepareSettingsPages(const QString &homePath)
{
    qputenv("HOME", QFile::encodeName(homePath));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    UiString::createTranslations_E(english, english);
    Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
    IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
}

} // namespace TestSupport
