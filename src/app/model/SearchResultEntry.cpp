#include "app/model/SearchResultEntry.h"

#include "app/model/SearchQuery.h"

namespace {

// The replacement of one match: escapes (\\, \a, \f, \n, \r, \t, \v) and group references (\0 to
// \9, one digit) are interpreted; any other escaped code point stands for itself and a trailing
// backslash is dropped.
QString searchEntryExpandReplacement(const QString &replaceText, const QStringList &capturedTexts)
{
    QString result;
    result.reserve(replaceText.size());
    bool escaped = false;
    const QVector<uint> codePoints = replaceText.toUcs4();
    for (const uint codePoint : codePoints) {
        if (!escaped) {
            if (codePoint == '\\')
                escaped = true;
            else
                result.append(QString::fromUcs4(&codePoint, 1));
            continue;
        }
        escaped = false;
        switch (codePoint) {
        case '\\': result.append(QLatin1Char('\\')); break;
        case 'a': result.append(QChar(0x07)); break;
        case 'f': result.append(QChar(0x0c)); break;
        case 'n': result.append(QChar(0x0a)); break;
        case 'r': result.append(QChar(0x0d)); break;
        case 't': result.append(QChar(0x09)); break;
        case 'v': result.append(QChar(0x0b)); break;
        default:
            if (QChar::category(codePoint) == QChar::Number_DecimalDigit) {
                const int group = QChar::digitValue(codePoint);
                if (group >= 0 && group < capturedTexts.size())
                    result.append(capturedTexts.at(group));
            } else {
                result.append(QString::fromUcs4(&codePoint, 1));
            }
        }
    }
    return result;
}

} // namespace

SearchResultEntry::SearchResultEntry(const AudioFile *audioFile, const ModelDataType &dataType, const QString &text,
                                     const QList<Match> &matches, QObject *parent)
    : QObject(parent), _audioFile(audioFile), _dataType(dataType), _text(text), _matches(matches)
{
}

QString SearchResultEntry::replacedString(const SearchQuery *query) const
{
    QString result = _text;
    if (!query)
        return result;
    // Last match first, so that a replacement never shifts the positions of those before it.
    for (int i = _matches.size() - 1; i >= 0; --i) {
        const Match &match = _matches.at(i);
        const QString replacement = query->replaceWithEscapes()
                                        ? searchEntryExpandReplacement(query->replaceText(), match.capturedTexts)
                                        : query->replaceText();
        result.replace(match.position, match.length, replacement);
    }
    return result;
}
