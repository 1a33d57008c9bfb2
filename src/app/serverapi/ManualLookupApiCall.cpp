/*
 * Sends the search texts and turns the flat answer into linked records. Artists are read before
 * release groups, because a group names its artists by id and the links are looked up among the
 * artists already read. The reading is static and works on a bare data element, so it depends on
 * no call object. The text writing is static as well and also serves the cover search, which keeps
 * the two requests alike.
 */
#include "app/serverapi/ManualLookupApiCall.h"

#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbArtist.h"
#include "app/serverapi/DbRecordEnums.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/PartialDateTime.h"

#include <QHash>

namespace {

const QString manualLookupDateFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz");

int manualLookupNumber(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toInt(); // 0 when missing or no number
}

} // namespace

ManualLookupApiCall::ManualLookupApiCall(const Args &args, QObject *parent)
    : ServerApiCall(QStringLiteral("267fd81c"), parent), _args(args)
{
    // The request is complete after construction; execute_E adds nothing to it, so changing the
    // arguments means making a new call.
    writeSearchTexts(requestDataElement(), args.artist, args.release, args.title);
}

ManualLookupApiCall::~ManualLookupApiCall() = default;

// The element is passed by value, but a QDomElement is a handle to a shared node, so the children
// end up in the caller's request.
void ManualLookupApiCall::writeSearchTexts(QDomElement data, const QString &artist, const QString &release,
                                           const QString &title)
{
    QDomDocument document = data.ownerDocument();
    const auto add = [&](const QString &name, const QString &text) {
        // An empty text leaves its element out altogether; a text of blanks is still written.
        if (text.isEmpty())
            return;
        QDomElement child = document.createElement(name);
        child.appendChild(document.createTextNode(text));
        data.appendChild(child);
    };
    add(QStringLiteral("a"), artist);
    add(QStringLiteral("r"), release);
    add(QStringLiteral("t"), title);
}

void ManualLookupApiCall::execute_E(CombinedProgressObject *progress)
{
    _result = Result(); // the records of an earlier run stay with their parent
    LinearProgressObject *readProgress = nullptr;
    // A false return is taken as too many results. The progress is not finished on this path, nor
    // when the flag comes inside the answer's data is it advanced by records.
    if (!executeSearch_E(progress, timeLimit, readProgress)) {
        _result.tooManyResults = true;
        return;
    }
    _result = readDataElement(responseDataElement(), _args.parent, readProgress);
    if (progress)
        progress->finish();
}

ManualLookupApiCall::Result ManualLookupApiCall::readDataElement(const QDomElement &data, QObject *parent,
                                                                LinearProgressObject *progress)
{
    Result result;
    if (data.firstChildElement(QStringLiteral("tmr")).text() == QLatin1String("1")) {
        result.tooManyResults = true;
        return result;
    }
    if (progress) {
        // Counts just the two tags that the loops below advance for; other children would keep the
        // progress from reaching its target.
        int count = 0;
        for (QDomElement e = data.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() == QLatin1String("a") || e.tagName() == QLatin1String("rg"))
                ++count;
        }
        progress->setTargetValue(count);
    }

    // Serves only to link groups to artists during this reading; the records belong to the parent.
    QHash<int, DbArtist *> artistsById;
    for (QDomElement e = data.firstChildElement(QStringLiteral("a")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("a"))) {
        auto *artist = new DbArtist(parent);
        artist->id = manualLookupNumber(e, QStringLiteral("i"));
        artist->name = e.attribute(QStringLiteral("n"));
        artist->comment = e.attribute(QStringLiteral("c"));
        artist->score = manualLookupNumber(e, QStringLiteral("p"));
        result.artists.append(artist);
        // If two artists share an id, both stay in the result, but groups link to the later one.
        artistsById.insert(artist->id, artist);
        if (progress)
            progress->increaseCurrentValue(1);
    }

    for (QDomElement e = data.firstChildElement(QStringLiteral("rg")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("rg"))) {
        auto *group = new DbAlbumGroup(parent);
        group->id = manualLookupNumber(e, QStringLiteral("i"));
        group->name = e.attribute(QStringLiteral("n"));
        const QString type = e.attribute(QStringLiteral("t"));
        // A missing type means Other, whereas a text that is no number becomes the enumerator with
        // value 0.
        group->type = type.isEmpty() ? DbAlbumGroupType::Other : static_cast<DbAlbumGroupType>(type.toInt());
        // Splitting an empty attribute gives one empty part, which fails the number test below, so
        // no content type is added.
        const QStringList contentTypes = e.attribute(QStringLiteral("ct")).split(QLatin1Char(','));
        for (const QString &part : contentTypes) {
            bool ok = false;
            const int value = part.toInt(&ok, 10);
            if (ok)
                group->contentTypes.append(static_cast<DbAlbumGroupContentType>(value));
        }
        const QString status = e.attribute(QStringLiteral("s"));
        group->status = status.isEmpty() ? DbAlbumStatus::Other : static_cast<DbAlbumStatus>(status.toInt());
        group->firstReleaseDate = PartialDateTime(e.attribute(QStringLiteral("y")), manualLookupDateFormat);
        group->artistCredit = e.attribute(QStringLiteral("a"));
        const QStringList artistIds = e.attribute(QStringLiteral("ai")).split(QLatin1Char(','));
        for (const QString &part : artistIds) {
            bool ok = false;
            const int id = part.toInt(&ok, 10);
            // Ids without a matching artist in this answer are skipped: "12,7,x" with only artist
            // 7 present links one artist. The credit text still holds the full wording.
            DbArtist *artist = ok ? artistsById.value(id) : nullptr;
            if (artist)
                group->artists.append(artist);
        }
        result.albumGroups.append(group);
        if (progress)
            progress->increaseCurrentValue(1);
    }
    return result;
}
