/*
 * Loads the tab-separated phrase list, cuts each phrase into words and tests whether these occur
 * at a position of a word list. phrases() keeps its result for the whole process, while
 * parsePhrases() hands new phrases without a parent to its caller, who has to delete them.
 * matchesAt() walks both word lists side by side and gives the end of the match, so that a caller
 * knows the whole range.
 */
#include "app/identification/IdVersionSignalPhrase.h"

#include "app/identification/IdWord.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/TextCodec.h"

namespace {

// Owns the process-wide phrase list, so that its phrases go with the process.
class IdVersionPhraseList
{
public:
    explicit IdVersionPhraseList(const QList<IdVersionSignalPhrase *> &phrases) : _phrases(phrases) {}
    // A copy would delete the same phrases a second time. The lambda in phrases() can still return
    // the list by value, since C++17 builds it in place.
    IdVersionPhraseList(const IdVersionPhraseList &) = delete;
    IdVersionPhraseList &operator=(const IdVersionPhraseList &) = delete;
    ~IdVersionPhraseList() { qDeleteAll(_phrases); }

    const QList<IdVersionSignalPhrase *> &phrases() const { return _phrases; }

private:
    QList<IdVersionSignalPhrase *> _phrases;
};

QList<IdVersionSignalPhrase *> idVersionLoadPhrases()
{
    QString text;
    try {
        text = FileSystem::readTextFile_E(IdVersionSignalPhrase::versionPhrasesFile, TextCodec::utf8);
    } catch (const Exception &) {
        // The empty list is kept like a loaded one: a failed read is not repeated, and no version
        // phrase is found in this process.
        Logger::error(0xccd45f60_msg);
        return {};
    }
    return IdVersionSignalPhrase::parsePhrases(text);
}

bool idVersionSameText(const IdWord *a, const IdWord *b)
{
    return a->stringData().compare(b->stringData(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString IdVersionSignalPhrase::versionPhrasesFile = QStringLiteral(":/data/versionPhrases.csv");

const QList<IdVersionSignalPhrase *> &IdVersionSignalPhrase::phrases()
{
    return Static::constant([] { return IdVersionPhraseList(idVersionLoadPhrases()); }).phrases();
}

QList<IdVersionSignalPhrase *> IdVersionSignalPhrase::parsePhrases(const QString &text)
{
    QList<IdVersionSignalPhrase *> result;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Starts at 1, so the first line is never read as a phrase.
    for (int line = 1; line < lines.size(); ++line) {
        const QStringList fields = lines.at(line).split(QLatin1Char('\t'));
        // This also drops the empty piece after a final line break, which splits into one field.
        if (fields.size() != 5)
            continue;
        // A cell that is not a number reads as 0, as toInt answers then.
        const auto interpretation = fields.at(4).isEmpty() ? IdSegmentInterpretation::None
                                                           : static_cast<IdSegmentInterpretation>(fields.at(4).toInt());
        result.append(new IdVersionSignalPhrase(static_cast<IdVersionType>(fields.at(0).toInt()), fields.at(1),
                                                static_cast<IdVersionSignalPhraseType>(fields.at(2).toInt()),
                                                fields.at(3).toLower() == QLatin1String("true"), interpretation));
    }
    return result;
}

IdVersionSignalPhrase::IdVersionSignalPhrase(IdVersionType versionType, const QString &phrase,
                                             IdVersionSignalPhraseType signalPhraseType, bool mustBeInBrackets,
                                             IdSegmentInterpretation segmentInterpretation, QObject *parent)
    : QObject(parent), _versionType(versionType), _signalPhraseType(signalPhraseType),
      _mustBeInBrackets(mustBeInBrackets), _segmentInterpretation(segmentInterpretation)
{
    _words = IdWord::createWords(phrase, nullptr);
    // As children of the phrase the words are deleted with it, so the destructor needs no code of
    // its own.
    for (IdWord *word : qAsConst(_words))
        word->setParent(this);
}

IdVersionSignalPhrase::~IdVersionSignalPhrase() = default;

int IdVersionSignalPhrase::matchesAt(const QList<IdWord *> &words, int index) const
{
    if (_words.isEmpty() || index < 0 || index >= words.size())
        return -1;
    // Without this test the loop would skip delimiters at index and report a match that really
    // begins further on.
    if (!words.at(index)->isRegular() || !idVersionSameText(words.at(index), _words.first()))
        return -1;
    int pos = index;
    // Phrase words "live", " ", "at" against "live", " ", "-", " ", "at" from index 0: the first
    // blank is found at 1, the dash and second blank are skipped, "at" matches at 4, and the
    // result is 4.
    for (const IdWord *phraseWord : _words) {
        bool found = false;
        while (pos < words.size() && words.at(pos)->isDelimiter()) {
            if (!phraseWord->isRegular() && idVersionSameText(words.at(pos), phraseWord))
                found = true;
            ++pos;
            // Leaves the delimiters that follow for the next phrase word, which may itself be a
            // delimiter.
            if (found)
                break;
        }
        if (found)
            continue;
        // The delimiters are used up here, so a phrase delimiter that was not among them is
        // compared with an ordinary word and fails.
        if (pos >= words.size() || !idVersionSameText(words.at(pos), phraseWord))
            return -1;
        ++pos;
    }
    return pos - 1;
}
