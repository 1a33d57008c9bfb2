#pragma once

#include <QString>

namespace TestSupport {

// What the settings pages and their editors need without the main window, in English: a home
// folder of the test's own (the settings file lies below it), the catalogue of the locale, the
// default settings and the icons.
void prepareSettingsPages(const QString &homePath);

} // namespace TestSupport
