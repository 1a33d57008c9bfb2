// The user's settings file over the program's defaults, as the program starts with it: any bytes
// as the file, then every key of the defaults read as the program reads it, and the store saved
// and loaded again. Nothing may crash or hang; a file that loaded must save into one that loads.
#include "app/AppResources.h"
#include "coreutil/Exception.h"
#include "coreutil/Settings.h"
#include "support/FuzzSupport.h"

#include <QDir>
#include <QDomElement>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

void fuzzSettingsKeys(const QDomElement &element, const QString &path, QStringList &keys)
{
    bool leaf = true;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        leaf = false;
        fuzzSettingsKeys(child, path.isEmpty() ? child.tagName() : path + QLatin1Char('/') + child.tagName(), keys);
    }
    if (leaf && !path.isEmpty() && !keys.contains(path))
        keys.append(path);
}

// The leaf key paths of the defaults, loaded once.
const QStringList &fuzzSettingsDefaultKeys()
{
    static const QStringList keys = [] {
        AppResources::registerResources();
        QStringList found;
        try {
            Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        } catch (const Exception &) {
            fprintf(stderr, "the default settings do not load\n");
            std::abort();
        }
        fuzzSettingsKeys(Settings::defaultSettings().documentElement(), QString(), found);
        return found;
    }();
    return keys;
}

void fuzzSettingsWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList &keys = fuzzSettingsDefaultKeys();
    const QDir folder(FuzzSupport::workDir());
    const QString path = folder.filePath(QStringLiteral("settings.xml"));
    fuzzSettingsWrite(path, FuzzSupport::bytes(data, size));
    try {
        Settings::load_E(path);
    } catch (const Exception &) {
        return 0;
    }
    for (const QString &key : keys) {
        Settings::stringValue(key);
        Settings::boolValue(key);
        Settings::count(key);
        Settings::usesDefault(key);
    }
    const QString saved = folder.filePath(QStringLiteral("saved.xml"));
    try {
        Settings::save_E(saved);
    } catch (const Exception &) {
        fprintf(stderr, "loaded settings do not save\n");
        std::abort();
    }
    try {
        Settings::load_E(saved);
    } catch (const Exception &) {
        fprintf(stderr, "saved settings do not load again\n");
        std::abort();
    }
    return 0;
}
