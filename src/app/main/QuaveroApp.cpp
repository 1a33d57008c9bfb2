#include "app/main/QuaveroApp.h"

#include "coreutil/Settings.h"

#include <QLocale>

namespace {

// The last four characters of the compiler's build date ("Oct 21 2024") as a number.
constexpr int yearOfBuildDate(const char *date)
{
    int year = 0;
    for (int i = 7; i < 11; ++i)
        year = year * 10 + (date[i] - '0');
    return year;
}

} // namespace

const int QuaveroApp::compileTimeYear = yearOfBuildDate(__DATE__);

QuaveroApp::QuaveroApp(int &argc, char **argv) : QApplication(argc, argv)
{
    useTestserver = arguments().contains(useTestserverArg);
}

QuaveroApp::~QuaveroApp() = default;

QLocale QuaveroApp::preferredLocale()
{
    const QString name = Settings::stringValue(preferredLocaleSetting);
    return name.isEmpty() ? QLocale() : QLocale(name);
}
