#pragma once

#include <QApplication>
#include <QString>

class QLocale;

// The application object. It notes at construction whether the command line asks for the metadata
// service's test endpoint, which every call to the service reads through the running instance.
class QuaveroApp : public QApplication
{
    Q_OBJECT

public:
    // Switches are compared whole and case-sensitively.
    inline static const QString useTestserverArg = QStringLiteral("--use-testserver");

    // The preferred language and country of metadata (a locale name); empty for the system locale.
    inline static const QString preferredLocaleSetting = QStringLiteral("preferredLocale");
    // Colour names of the table's backgrounds: the cells that match the current search, and the
    // cells changed since they were last saved.
    inline static const QString searchResultColorSetting = QStringLiteral("colors/searchResult");
    inline static const QString modifiedColorSetting = QStringLiteral("colors/modified");

    // The calendar year of the build date.
    static const int compileTimeYear;

    QuaveroApp(int &argc, char **argv);
    ~QuaveroApp() override;

    // The locale named by the setting "preferredLocale"; the default locale when it is empty.
    static QLocale preferredLocale();

    // The command line holds "--use-testserver".
    bool useTestserver = false;
};
