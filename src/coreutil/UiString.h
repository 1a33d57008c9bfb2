#pragma once

#include <QChar>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

// A user-visible or logged text, looked up by message id in the process-wide catalogue and filled
// by argument. Copies share the text.
class UiString
{
public:
    UiString() = default;
    explicit UiString(unsigned int id);
    // A text that does not come from the catalogue (a name, a path, a value).
    static UiString fromText(const QString &text);

    QString toString(bool capitalize) const;
    bool isEmpty() const { return _text.isEmpty(); }

    UiString &arg(int value, int fieldWidth = 0, int base = 10);
    UiString &arg(qlonglong value, int fieldWidth = 0, int base = 10);
    UiString &arg(double value, int fieldWidth, int precision);
    UiString &arg(const QString &text, int fieldWidth = 0, const QChar &fill = QLatin1Char(' '));
    UiString &arg(const UiString &text, int fieldWidth = 0, const QChar &fill = QLatin1Char(' '));

    UiString &operator+=(const UiString &other);
    UiString operator+(const UiString &other) const;

    // The catalogue form for a count: oneId for exactly one, otherId for any other count (the
    // two forms English and German have).
    static unsigned int countedId(qlonglong count, unsigned int oneId, unsigned int otherId);

    static UiString enumString(int count);
    static UiString enumString(int count, const QString &separator);
    static UiString fromSize(qint64 bytes, bool unitsOf1024);
    static UiString fromBitrate(int bitsPerSecond);
    static UiString fromDuration(int milliseconds, bool showMilliseconds);
    // For sums of durations, which pass 596 hours long before they pass a qint64.
    static UiString fromDuration(qint64 milliseconds, bool showMilliseconds);

    // The first code point upper-cased unless it already is an upper-case letter or the first word
    // holds a capital after its first letter (iTunes keeps its form).
    static QString capitalized(const QString &text);
    // How many place marks ("%1", "%L1", ...) a text holds.
    static int placeMarkCount(const QString &text);
    // The catalogue text of an id, filled with at most as many arguments as it has place marks,
    // capitalised before and after filling.
    static QString fillMessage(unsigned int id, const QList<QVariant> &arguments);

    // Fills the catalogue anew from every "*.xml" catalogue file of the folder: for each id the
    // text of the locale's language (of its country first), else that of the fallback locale.
    // Throws on a file that does not parse and on an id defined twice.
    static void createTranslations_E(const QLocale &locale, const QLocale &fallbackLocale,
                                     const QString &folder = QStringLiteral(":/translations"));

    // The language the catalogue was filled for (createTranslations_E); English until then. Names
    // of countries, languages and scripts follow it (LocaleUtil).
    static QLocale::Language catalogueLanguage() { return _catalogueLanguage; }

    // The message catalogue: filled once at start-up, read without a lock afterwards.
    static QHash<unsigned int, UiString> _translations;

private:
    static QLocale::Language _catalogueLanguage;
    QString _text;
};

UiString operator+(const char *text, const UiString &s);
UiString operator+(char c, const UiString &s);
