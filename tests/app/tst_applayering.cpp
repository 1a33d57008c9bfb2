// The include rules of the application module, read from the #include lines of its sources: where
// files live, which folder may include which, and that nothing below the module includes it.
#include "support/TestMain.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>

namespace AppLayeringTests {

namespace {

// The path ends with a slash, so callers append a relative path such as "app/model/X.h" directly,
// and sourcesOf() cuts exactly this length off the front again.
QString srcDir()
{
    return QStringLiteral(QUAVERO_SOURCE_DIR "/src/");
}

// These folders have no rank among themselves. Which of them may include which is listed in
// engineUses().
const QStringList &engineFolders()
{
    static const QStringList folders = {QStringLiteral("model"), QStringLiteral("script"), QStringLiteral("library"),
                                        QStringLiteral("identification"), QStringLiteral("serverapi")};
    return folders;
}

// The GUI folders from the lowest to the highest: a GUI header includes from its own or a lower one.
const QStringList &guiFolders()
{
    // The order of this list is the rule itself: guiHeadersIncludeDownwards() takes a folder's
    // index as its rank, widgets being 0 and main 5. A new folder must go in at its level, not
    // simply at the end.
    static const QStringList folders = {QStringLiteral("widgets"), QStringLiteral("dialogs"),
                                        QStringLiteral("settings"), QStringLiteral("wizards"),
                                        QStringLiteral("mainwindow"), QStringLiteral("main")};
    return folders;
}

// The engine folders each engine folder may include from (its own always).
const QHash<QString, QStringList> &engineUses()
{
    // The relation is no strict layering: model and script may use each other, and so may
    // identification and serverapi. No entry lists library, so none of the other engine folders
    // may include from it.
    static const QHash<QString, QStringList> uses = {
        {QStringLiteral("model"), {QStringLiteral("script"), QStringLiteral("serverapi")}},
        {QStringLiteral("script"), {QStringLiteral("model")}},
        {QStringLiteral("library"), {QStringLiteral("model"), QStringLiteral("script")}},
        {QStringLiteral("identification"),
         {QStringLiteral("model"), QStringLiteral("script"), QStringLiteral("serverapi")}},
        {QStringLiteral("serverapi"),
         {QStringLiteral("model"), QStringLiteral("script"), QStringLiteral("identification")}},
    };
    return uses;
}

// The GUI headers that the sources of an engine folder may include, and only in a .cpp.
const QHash<QString, QStringList> &engineGuiIncludes()
{
    // These paths stand without the leading "app/", because engineStaysBelowTheGui() strips it
    // before it looks a target up here.
    static const QString window = QStringLiteral("mainwindow/AppMainWindow.h");
    static const QString app = QStringLiteral("main/QuaveroApp.h");
    static const QHash<QString, QStringList> allowed = {
        {QStringLiteral("model"),
         {window, app, QStringLiteral("mainwindow/FileActions.h"), QStringLiteral("widgets/TagEditorWidget.h")}},
        {QStringLiteral("script"), {window, app}},
        {QStringLiteral("library"), {window, app}},
        {QStringLiteral("identification"), {app}},
        {QStringLiteral("serverapi"), {app}},
    };
    return allowed;
}

// One #include line with its place in the sources, so that where() can point a failure message at
// it.
struct Include
{
    QString file;   // relative to src/
    int line;
    QString target; // as written between the quotes or angle brackets
    bool quoted;
};

// A file that cannot be opened gives an empty list, just as one without includes does. The search
// goes line by line and does not run the preprocessor, so an include in an inactive #if branch
// counts too.
QList<Include> includesOf(const QString &relativePath)
{
    // The pattern is anchored at the line's start, so a line commented out with "//" does not
    // match. Capture 1 is the opening character and capture 2 the target: "#  include <QFile>"
    // gives "<" and "QFile".
    static const QRegularExpression pattern(QStringLiteral("^\\s*#\\s*include\\s*([\"<])([^\">]+)[\">]"));
    QList<Include> includes;
    QFile file(srcDir() + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return includes;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = pattern.match(lines.at(i));
        if (match.hasMatch())
            includes.append({relativePath, i + 1, match.captured(2), match.captured(1) == QLatin1String("\"")});
    }
    return includes;
}

// Every source file below src/<module>, relative to src/.
QStringList sourcesOf(const QString &module)
{
    QStringList files;
    QDirIterator it(srcDir() + module, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(srcDir().size()));
    // The directory iterator promises no order; sorting keeps the failure messages in the same
    // order on each machine.
    files.sort();
    return files;
}

// The folder of an app source ("model" for "app/model/X.h"), empty at the module's root.
QString folderOf(const QString &appPath)
{
    const QStringList parts = appPath.split(QLatin1Char('/'));
    // "app/X.h" has two parts and gives an empty folder, "app/model/X.h" has three and gives
    // "model". A deeper "app/model/sub/X.h" gives "model" as well, so the depth has to be checked
    // separately.
    return parts.size() > 2 ? parts.at(1) : QString();
}

QString where(const Include &include)
{
    return QStringLiteral("%1:%2: %3").arg(include.file).arg(include.line).arg(include.target);
}

// Generated files are included by their bare name, without a module path, so
// includesNameTheirModule() exempts them from its first rule.
bool isGeneratedInclude(const QString &target)
{
    return target.endsWith(QLatin1String(".moc")) || target.startsWith(QLatin1String("moc_"))
           || target.startsWith(QLatin1String("ui_"));
}

} // namespace

// Each test walks the sources as text, gathers its violations in a list and checks once at the end
// that the list is empty, so one run shows every violation of a rule instead of stopping at the
// first. No state is shared between the tests.
class TestAppLayering : public QObject
{
    Q_OBJECT

private slots:
    // The check for a source's header cuts the four characters ".cpp" off and looks for the same
    // path with ".h"; main.cpp is the one exception. A header without a source passes.
    void filesLiveInTheirFolders()
    {
        QStringList problems;
        const QStringList known = engineFolders() + guiFolders();
        for (const QString &path : sourcesOf(QStringLiteral("app"))) {
            const QString folder = folderOf(path);
            const QString name = QFileInfo(path).completeBaseName();
            if (folder.isEmpty()) {
                if (name != QLatin1String("AppResources"))
                    problems << path + QStringLiteral(": only AppResources sits at the root");
            } else if (!known.contains(folder) || path.count(QLatin1Char('/')) != 2) {
                // Exactly two slashes are allowed: "app/model/X.h" passes, while
                // "app/model/sub/X.h" fails although its folder is a known one.
                problems << path + QStringLiteral(": not in one of the module's folders");
            }
            // One header and one source per class: every source has its header.
            if (path.endsWith(QLatin1String(".cpp")) && path != QLatin1String("app/main/main.cpp")
                && !QFileInfo::exists(srcDir() + path.chopped(4) + QStringLiteral(".h")))
                problems << path + QStringLiteral(": a source without its header");
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Two separate rules for quoted includes: the target starts with a module's name, and a target
    // in the application module exists on disk. Includes in angle brackets are skipped.
    void includesNameTheirModule()
    {
        static const QRegularExpression modulePath(QStringLiteral("^(app|coreutil|guiutil|tagutil)/"));
        QStringList problems;
        for (const QString &path : sourcesOf(QStringLiteral("app"))) {
            for (const Include &include : includesOf(path)) {
                if (include.quoted && !isGeneratedInclude(include.target)
                    && !modulePath.match(include.target).hasMatch())
                    problems << where(include) + QStringLiteral(": include as \"<module>/<folder>/X.h\"");
                if (include.quoted && include.target.startsWith(QLatin1String("app/"))
                    && !QFileInfo::exists(srcDir() + include.target))
                    problems << where(include) + QStringLiteral(": no such header");
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void lowerModulesDoNotIncludeTheApplication()
    {
        QStringList problems;
        for (const QString &module : {QStringLiteral("coreutil"), QStringLiteral("guiutil"), QStringLiteral("tagutil")}) {
            for (const QString &path : sourcesOf(module)) {
                for (const Include &include : includesOf(path)) {
                    // The quoted flag is not looked at here, so an include written in angle
                    // brackets is reported too.
                    if (include.target.startsWith(QLatin1String("app/")))
                        problems << where(include);
                }
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void engineStaysBelowTheGui()
    {
        // Qt's own header folder serves as the list of widget classes: a name such as QDialog is a
        // widget header if a file of that name exists there.
        const QString widgetsHeaders = QLibraryInfo::location(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets/");
        // Without this check a missing folder would make each lookup below fail, and the rule
        // would pass without having tested anything.
        QVERIFY2(QFileInfo(widgetsHeaders).isDir(), qPrintable(widgetsHeaders));
        QStringList problems;
        for (const QString &path : sourcesOf(QStringLiteral("app"))) {
            const QString folder = folderOf(path);
            if (!engineFolders().contains(folder))
                continue;
            const bool header = path.endsWith(QLatin1String(".h"));
            for (const Include &include : includesOf(path)) {
                // Taking the part after the last slash treats <QtWidgets/QDialog> and <QDialog>
                // alike.
                if (!include.quoted) {
                    // An engine header stays free of widgets; its sources may show dialogs.
                    const QString name = include.target.section(QLatin1Char('/'), -1);
                    if (header && QFileInfo::exists(widgetsHeaders + name))
                        problems << where(include) + QStringLiteral(": a widget header in an engine header");
                    continue;
                }
                if (!include.target.startsWith(QLatin1String("app/")))
                    continue;
                // Dropping "app/" leaves "main/QuaveroApp.h", the form in which
                // engineGuiIncludes() lists its headers.
                const QString target = include.target.mid(4);
                const QString targetFolder = target.section(QLatin1Char('/'), 0, 0);
                if (guiFolders().contains(targetFolder)) {
                    if (header)
                        problems << where(include) + QStringLiteral(": a GUI header in an engine header");
                    else if (!engineGuiIncludes().value(folder).contains(target))
                        problems << where(include) + QStringLiteral(": a GUI header this engine folder may not use");
                } else if (engineFolders().contains(targetFolder) && targetFolder != folder
                           && !engineUses().value(folder).contains(targetFolder)) {
                    problems << where(include) + QStringLiteral(": %1 does not build on %2").arg(folder, targetFolder);
                } else if (folder == QLatin1String("model") && targetFolder == QLatin1String("serverapi")
                           && !target.section(QLatin1Char('/'), 1).startsWith(QLatin1String("Db"))) {
                    // This branch is reached when engineUses() already permits the include, and
                    // narrows it: "serverapi/DbX.h" would pass, "serverapi/X.h" would not.
                    problems << where(include) + QStringLiteral(": the model uses only the Db records of serverapi");
                }
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Only headers are held to the order; a .cpp file may include from a higher folder.
    void guiHeadersIncludeDownwards()
    {
        QStringList problems;
        for (const QString &path : sourcesOf(QStringLiteral("app"))) {
            const int rank = guiFolders().indexOf(folderOf(path));
            if (rank < 0 || !path.endsWith(QLatin1String(".h")))
                continue;
            for (const Include &include : includesOf(path)) {
                if (!include.quoted || !include.target.startsWith(QLatin1String("app/")))
                    continue;
                // An engine folder is not in the list and gets -1, which is below any rank, so
                // including engine headers is allowed. A header in dialogs (1) may include from
                // widgets (0) but not from settings (2).
                const int targetRank = guiFolders().indexOf(include.target.section(QLatin1Char('/'), 1, 1));
                if (targetRank > rank)
                    problems << where(include) + QStringLiteral(": a header includes from a higher folder");
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

} // namespace AppLayeringTests

QUAVERO_TEST_GUILESS_MAIN(AppLayeringTests::TestAppLayering)
#include "tst_applayering.moc"
