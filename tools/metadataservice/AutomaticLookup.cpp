/*
 * Answers a lookup call from the service's catalogue. The call is first parsed into values per
 * file, with the group's inherited values resolved. Then one release is chosen for the whole
 * request, by names if possible and by durations otherwise, and each file is matched to a track of
 * that release alone. The answer puts the release's values once into a group element, and the file
 * elements refer to them by key. The fault passed in bends the answer at fixed points along this
 * path. No state is kept between calls.
 */
#include "AutomaticLookup.h"

#include "CatalogueLookups.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace metadataservice {

namespace {

// The metadata keys the stand-in reads and writes.
enum AutomaticLookupKey {
    AlbumKey = 1,
    AlbumArtistKey = 2,
    AlbumIdKey = 5,
    ArtistKey = 14,
    ArtworkKey = 19,
    DiscNumberKey = 41,
    DiscSubtitleKey = 44,
    // Written only by the RefusedValues fault.
    PartOfCompilationKey = 98,
    PerformerKey = 100,
    PlayDurationKey = 105,
    RecordingIdKey = 120,
    ReleaseCountryKey = 123,
    ReleaseDateKey = 124,
    ReleaseGroupIdKey = 125,
    ReleaseStatusKey = 126,
    ReleaseTypeKey = 127,
    TitleKey = 140,
    TrackCountKey = 142,
    TrackNumberKey = 144,
};

// One file element of the request: its values by key, "x" resolved with the group's, and the
// covers it sent as (type, artwork id).
struct AutomaticLookupFile
{
    // A key can hold several values, as repeated elements append. Inherited group values come
    // after the file's own.
    QMap<int, QStringList> values;
    // One entry per size element with an id, so a cover with two such sizes gives two entries.
    QList<QPair<QString, QString>> artwork;

    // Because inherited values are appended last, the file's own value wins. A missing key gives
    // an empty string, which automaticLookupNumber turns into -1.
    QString first(int key) const { return values.value(key).value(0); }
};

// Stays empty when the call has no group element. Such a request matches no name and has no
// duration, so no release is chosen and the answer holds a group without values or files.
struct AutomaticLookupRequest
{
    QMap<int, QStringList> groupValues;
    QList<AutomaticLookupFile> files;
};

// The pointers own nothing and refer to catalogue entries, which must outlive the choice. The
// group and release are set together; a null release means nothing matched.
struct AutomaticLookupChoice
{
    const ServiceCatalogue::ReleaseGroup *group = nullptr;
    const ServiceCatalogue::Release *release = nullptr;
    // The release event the answer gives; null when the release has none.
    const ServiceCatalogue::Event *event = nullptr;
};

// The first event of the release in one of the countries, else null.
const ServiceCatalogue::Event *automaticLookupEventIn(const ServiceCatalogue::Release &release, const QSet<QString> &countries)
{
    // Events are tried in the release's order, not in the order of the sent countries. An empty
    // country set matches no event and gives null.
    for (const ServiceCatalogue::Event &event : release.events) {
        if (countries.contains(CatalogueLookups::indexText(event.country)))
            return &event;
    }
    return nullptr;
}

// The event in a sent country, else the release's first.
AutomaticLookupChoice automaticLookupChoice(const ServiceCatalogue::ReleaseGroup &group,
                                            const ServiceCatalogue::Release &release, const QSet<QString> &countries)
{
    const ServiceCatalogue::Event *event = automaticLookupEventIn(release, countries);
    // The emptiness check must come first, as first() may not be called on an empty list.
    if (!event && !release.events.isEmpty())
        event = &release.events.first();
    return {&group, &release, event};
}

// The "m" values of an element by key; artwork goes to the list when one is given.
QMap<int, QStringList> automaticLookupValues(const XmlElement &element, QList<QPair<QString, QString>> *artwork)
{
    QMap<int, QStringList> values;
    for (const XmlElement *m : element.childrenNamed(QStringLiteral("m"))) {
        bool ok = false;
        // A missing key or a word such as "genre" fails the conversion, and the element is skipped
        // instead of being filed under key 0.
        const int key = m->attribute(QStringLiteral("k")).toInt(&ok);
        if (!ok)
            continue;
        // Artwork is held in nested elements, not in a "v" attribute, so it never enters the value
        // map. Without a list to fill, it is dropped.
        if (key == ArtworkKey) {
            const XmlElement *a = m->child(QStringLiteral("a"));
            if (!a || !artwork)
                continue;
            for (const XmlElement *size : a->childrenNamed(QStringLiteral("i"))) {
                // Sizes without an id are left out, since the id is what the answer later echoes
                // back.
                if (size->hasAttribute(QStringLiteral("i")))
                    artwork->append(qMakePair(a->attribute(QStringLiteral("t")), size->attribute(QStringLiteral("i"))));
            }
            continue;
        }
        values[key].append(m->attribute(QStringLiteral("v")));
    }
    return values;
}

AutomaticLookupRequest automaticLookupRequest(const ServiceCall &call)
{
    AutomaticLookupRequest request;
    const XmlElement *group = call.data.isNull() ? nullptr : call.data.child(QStringLiteral("g"));
    if (!group)
        return request;
    // Must be read before the files, whose "x" elements are looked up in these values. The null
    // list drops covers sent at group level.
    request.groupValues = automaticLookupValues(*group, nullptr);
    for (const XmlElement *f : group->childrenNamed(QStringLiteral("f"))) {
        AutomaticLookupFile file;
        file.values = automaticLookupValues(*f, &file.artwork);
        for (const XmlElement *x : f->childrenNamed(QStringLiteral("x"))) {
            bool ok = false;
            const int key = x->attribute(QStringLiteral("k")).toInt(&ok);
            // Keys the group does not hold are ignored, and the check keeps the subscript from
            // creating an empty entry for them. If the group has artist "X" and the file has "Y",
            // the file ends with "Y", "X".
            if (ok && request.groupValues.contains(key))
                file.values[key] += request.groupValues.value(key);
        }
        request.files.append(file);
    }
    return request;
}

// The leading decimal number of a text ("3/10" gives 3); -1 when it has none.
int automaticLookupNumber(const QString &text)
{
    // Nine digits at most keep the conversion within int, as 999999999 is below 2147483647; a
    // longer run is cut after nine. A sign is not accepted, so "-5" gives -1.
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{1,9})"));
    const QRegularExpressionMatch match = digits.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The index texts of the key's values in the group, else in all files.
QSet<QString> automaticLookupTexts(const AutomaticLookupRequest &request, int key)
{
    QStringList texts = request.groupValues.value(key);
    if (texts.isEmpty()) {
        for (const AutomaticLookupFile &file : request.files)
            texts += file.values.value(key);
    }
    QSet<QString> index;
    for (const QString &text : texts) {
        const QString entry = CatalogueLookups::indexText(text);
        // Dropping empty entries makes blank values count as not sent. A blank artist therefore
        // does not narrow the search, and a blank album matches nothing.
        if (!entry.isEmpty())
            index.insert(entry);
    }
    return index;
}

// The album name must match. The artist is checked only when one was sent, and then a match with
// the release's credit or with any single track's credit is enough, so a release by various
// artists is found through one of its tracks.
bool automaticLookupNamesMatch(const ServiceCatalogue::ReleaseGroup &group, const ServiceCatalogue::Release &release,
                               const QSet<QString> &albums, const QSet<QString> &artists)
{
    if (!albums.contains(CatalogueLookups::indexText(release.name)))
        return false;
    if (artists.isEmpty())
        return true;
    QList<int> credits{release.credit};
    for (const ServiceCatalogue::Track &track : release.tracks())
        credits.append(track.credit);
    for (int id : credits) {
        const ServiceCatalogue::Credit *credit = group.findCredit(id);
        // A credit id the group does not know gives null here and is passed over.
        if (credit && artists.contains(CatalogueLookups::indexText(credit->text)))
            return true;
    }
    return false;
}

// The tolerance is inclusive in both directions. A negative duration stands for an unknown one and
// fits no track.
bool automaticLookupFits(int length, int duration)
{
    return duration >= 0 && std::abs(length - duration) <= AutomaticLookup::durationTolerance;
}

// Works in two passes: names first, and durations only if no release matched by name. Both passes
// go through the catalogue in its order, which settles ties.
AutomaticLookupChoice automaticLookupChoose(const AutomaticLookupRequest &request, const ServiceCatalogue &catalogue)
{
    const QSet<QString> albums = automaticLookupTexts(request, AlbumKey);
    const QSet<QString> artists = automaticLookupTexts(request, ArtistKey);
    const QSet<QString> countries = automaticLookupTexts(request, ReleaseCountryKey);
    // Of the releases whose names match, the first released in a sent country, else the first.
    AutomaticLookupChoice named;
    for (const ServiceCatalogue::ReleaseGroup &group : catalogue.groups()) {
        for (const ServiceCatalogue::Release &release : group.releases) {
            if (!automaticLookupNamesMatch(group, release, albums, artists))
                continue;
            // A name match with an event in a sent country ends the search at once. With no
            // countries sent this never holds, and the first name match is taken after the loops.
            if (automaticLookupEventIn(release, countries))
                return automaticLookupChoice(group, release, countries);
            if (!named.release)
                named = automaticLookupChoice(group, release, countries);
        }
    }
    if (named.release)
        return named;

    // Files without a readable duration are left out. If none has one, every count below stays 0
    // and no release is chosen.
    QList<int> durations;
    for (const AutomaticLookupFile &file : request.files) {
        const int duration = automaticLookupNumber(file.first(PlayDurationKey));
        if (duration >= 0)
            durations.append(duration);
    }
    AutomaticLookupChoice best;
    // Starting at 0 with a strict comparison rejects releases without a fitting track and keeps
    // the earlier one on a tie: counts of 2, 3 and 3 choose the second release.
    int bestCount = 0;
    for (const ServiceCatalogue::ReleaseGroup &group : catalogue.groups()) {
        for (const ServiceCatalogue::Release &release : group.releases) {
            // Each track takes one duration at most.
            QList<ServiceCatalogue::Track> tracks = release.tracks();
            int count = 0;
            for (int duration : durations) {
                for (int i = 0; i < tracks.size(); ++i) {
                    if (automaticLookupFits(tracks.at(i).length, duration)) {
                        // Removes from the local copy, not from the catalogue. Two files of equal
                        // duration against one fitting track thus count 1, not 2.
                        tracks.removeAt(i);
                        ++count;
                        // One duration takes the first track that fits, not the closest. Going on
                        // would let it use up further tracks.
                        break;
                    }
                }
            }
            if (count > bestCount) {
                bestCount = count;
                best = automaticLookupChoice(group, release, countries);
            }
        }
    }
    return best;
}

// Both pointers are set or both are null. The medium is kept because the disc number, disc title
// and track count come from it.
struct AutomaticLookupTrack
{
    const ServiceCatalogue::Medium *medium = nullptr;
    const ServiceCatalogue::Track *track = nullptr;
};

// Tries the track number first, narrowed by disc and duration where the file sent them, then the
// title. A number whose duration does not fit is no match, so a file with a wrong number can still
// be found by its title.
AutomaticLookupTrack automaticLookupMatch(const AutomaticLookupFile &file, const ServiceCatalogue::Release &release)
{
    const int number = automaticLookupNumber(file.first(TrackNumberKey));
    const int disc = automaticLookupNumber(file.first(DiscNumberKey));
    const int duration = automaticLookupNumber(file.first(PlayDurationKey));
    if (number >= 0) {
        for (const ServiceCatalogue::Medium &medium : release.mediums) {
            // Without a sent disc number all mediums are searched, and the first one with a
            // fitting track wins.
            if (disc >= 0 && medium.position != disc)
                continue;
            for (const ServiceCatalogue::Track &track : medium.tracks) {
                if (track.position == number && (duration < 0 || automaticLookupFits(track.length, duration)))
                    return {&medium, &track};
            }
        }
    }
    // The title search ignores disc, number and duration, so of two tracks with the same name the
    // earlier is taken.
    const QString title = CatalogueLookups::indexText(file.first(TitleKey));
    if (!title.isEmpty()) {
        for (const ServiceCatalogue::Medium &medium : release.mediums) {
            for (const ServiceCatalogue::Track &track : medium.tracks) {
                if (CatalogueLookups::indexText(track.name) == title)
                    return {&medium, &track};
            }
        }
    }
    return {};
}

XmlElement automaticLookupM(int key, const QString &value)
{
    XmlElement m(QStringLiteral("m"));
    m.setAttribute(QStringLiteral("k"), key);
    m.setAttribute(QStringLiteral("v"), value);
    return m;
}

// An unlisted status gives an empty text, and the caller then leaves the value out.
QString automaticLookupStatus(int status)
{
    switch (status) {
    case 1: return QStringLiteral("official");
    case 2: return QStringLiteral("promotion");
    case 3: return QStringLiteral("bootleg");
    case 4: return QStringLiteral("pseudo-release");
    default: return QString();
    }
}

// Unlike the status, this has a text for each number, such as "other" for 0 or 5, so a chosen
// release gets a type in any case.
QString automaticLookupType(int type)
{
    switch (type) {
    case 1: return QStringLiteral("album");
    case 2: return QStringLiteral("single");
    case 3: return QStringLiteral("EP");
    case 4: return QStringLiteral("broadcast");
    default: return QStringLiteral("other");
    }
}

// Metadata with keys outside the table, not numbers, or none at all.
void automaticLookupAddUnknownKeys(XmlElement *element, bool withInherited)
{
    element->appendChild(automaticLookupM(999, QStringLiteral("beyond the table")));
    XmlElement word(QStringLiteral("m"));
    word.setAttribute(QStringLiteral("k"), QStringLiteral("genre"));
    word.setAttribute(QStringLiteral("v"), QStringLiteral("Polka"));
    element->appendChild(word);
    XmlElement bare(QStringLiteral("m"));
    bare.setAttribute(QStringLiteral("v"), QStringLiteral("no key"));
    element->appendChild(bare);
    // Only file elements refer to group values, so the group itself is filled without these: one
    // reference to key 777 and one with no key.
    if (withInherited) {
        XmlElement x(QStringLiteral("x"));
        x.setAttribute(QStringLiteral("k"), 777);
        element->appendChild(x);
        element->appendChild(XmlElement(QStringLiteral("x")));
    }
}

// A front cover whose sizes point anywhere but at a cover of the stand-in.
XmlElement automaticLookupHostileCover(const MetadataService &service)
{
    XmlElement artwork(QStringLiteral("a"));
    artwork.setAttribute(QStringLiteral("t"), 1);
    artwork.setAttribute(QStringLiteral("p"), QStringLiteral("301266ba"));
    const QStringList urls{
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("ftp://127.0.0.1/cover.jpg"),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("data:image/png;base64,iVBORw0KGgo="),
        service.baseUrl() + QStringLiteral("/covers/../../etc/passwd"),
        service.apiUrl(),
        QStringLiteral("\\\\server\\share\\cover.jpg"),
    };
    // Each address gets its own square size, from 500 for the first to 1100 for the seventh, so
    // that the sizes stay distinct.
    int side = 500;
    for (const QString &url : urls) {
        XmlElement size(QStringLiteral("i"));
        size.setAttribute(QStringLiteral("u"), url);
        size.setAttribute(QStringLiteral("w"), side);
        size.setAttribute(QStringLiteral("h"), side);
        artwork.appendChild(size);
        side += 100;
    }
    XmlElement m(QStringLiteral("m"));
    m.setAttribute(QStringLiteral("k"), ArtworkKey);
    m.appendChild(artwork);
    return m;
}

} // namespace

QString AutomaticLookup::apiId()
{
    return QStringLiteral("677aff2d");
}

// Pads the number to twelve decimal digits in the form of a version 4 UUID: 42 gives
// 00000000-0000-4000-8001-000000000042. The same id gives the same identifier on each call.
QString AutomaticLookup::releaseIdentifier(int releaseId)
{
    return QStringLiteral("00000000-0000-4000-8001-%1").arg(releaseId, 12, 10, QLatin1Char('0'));
}

// The 8002 block keeps group 7 apart from release 7, which has 8001 there.
QString AutomaticLookup::releaseGroupIdentifier(int groupId)
{
    return QStringLiteral("00000000-0000-4000-8002-%1").arg(groupId, 12, 10, QLatin1Char('0'));
}

// Built from the track's id, with 8003 to keep it apart from releases and groups of the same
// number.
QString AutomaticLookup::recordingIdentifier(int trackId)
{
    return QStringLiteral("00000000-0000-4000-8003-%1").arg(trackId, 12, 10, QLatin1Char('0'));
}

MetadataService::CallResult AutomaticLookup::answer(const ServiceCall &call, const MetadataService &service)
{
    return answerWith(call, service, AnswerFault::None);
}

// NoGroup returns before the request is even read. The other faults alter single steps below, so
// the rest of the answer stays as it is without a fault.
MetadataService::CallResult AutomaticLookup::answerWith(const ServiceCall &call, const MetadataService &service,
                                                        AnswerFault fault)
{
    MetadataService::CallResult result;
    if (fault == AnswerFault::NoGroup)
        return result;
    const AutomaticLookupRequest request = automaticLookupRequest(call);
    const AutomaticLookupChoice choice = automaticLookupChoose(request, service.catalogue());

    XmlElement group(QStringLiteral("g"));
    // Keys of the values placed in the group, each once and in order of first use. They become the
    // "x" references of the matched files.
    QList<int> sharedKeys;
    // Adding through this keeps the group and the key list in step. Three covers give three
    // elements in the group but one key in the list.
    const auto share = [&](const XmlElement &m, int key) {
        group.appendChild(m);
        if (!sharedKeys.contains(key))
            sharedKeys.append(key);
    };
    if (choice.release) {
        const ServiceCatalogue::Release &release = *choice.release;
        share(automaticLookupM(AlbumKey, release.name), AlbumKey);
        if (const ServiceCatalogue::Credit *credit = choice.group->findCredit(release.credit))
            share(automaticLookupM(AlbumArtistKey, credit->text), AlbumArtistKey);
        // A release without events gets neither a date nor a country.
        if (choice.event) {
            share(automaticLookupM(ReleaseDateKey, choice.event->date), ReleaseDateKey);
            share(automaticLookupM(ReleaseCountryKey, choice.event->country), ReleaseCountryKey);
        }
        const QString status = automaticLookupStatus(release.status);
        if (!status.isEmpty())
            share(automaticLookupM(ReleaseStatusKey, status), ReleaseStatusKey);
        share(automaticLookupM(ReleaseTypeKey, automaticLookupType(choice.group->type)), ReleaseTypeKey);
        share(automaticLookupM(AlbumIdKey, releaseIdentifier(release.id)), AlbumIdKey);
        share(automaticLookupM(ReleaseGroupIdKey, releaseGroupIdentifier(choice.group->id)), ReleaseGroupIdKey);
        // The group's metadata comes before the release's, and a key present in both is written
        // twice.
        for (const QList<ServiceCatalogue::Metadata> *list : {&choice.group->metadata, &release.metadata}) {
            for (const ServiceCatalogue::Metadata &m : *list)
                share(automaticLookupM(m.key, m.value), m.key);
        }
        if (fault == AnswerFault::HostileCoverUrls) {
            share(automaticLookupHostileCover(service), ArtworkKey);
        } else {
            for (const ServiceCatalogue::Cover &cover : release.covers) {
                // Artwork ids in an answer name covers the client sent; these are downloads.
                XmlElement artwork = service.artworkElement(cover);
                // Works on the local copy of the element, so the catalogue's cover keeps its id.
                for (XmlElement &size : artwork.children)
                    size.attributes.erase(std::remove_if(size.attributes.begin(), size.attributes.end(),
                                                         [](const QPair<QString, QString> &attribute) {
                                                             return attribute.first == QLatin1String("i");
                                                         }),
                                          size.attributes.end());
                XmlElement m(QStringLiteral("m"));
                m.setAttribute(QStringLiteral("k"), ArtworkKey);
                m.appendChild(artwork);
                share(m, ArtworkKey);
            }
        }
    }
    // Added without the share helper, so no file refers to these keys.
    if (fault == AnswerFault::UnknownKeys)
        automaticLookupAddUnknownKeys(&group, false);

    int fileCount = request.files.size();
    // Drops the last file: three files sent give two elements. The count check keeps an empty
    // request from going to -1.
    if (fault == AnswerFault::OneFileShort && fileCount > 0)
        --fileCount;
    // The elements follow the order of the request, and a file without a match still gets one, so
    // that later files keep their positions.
    for (int i = 0; i < fileCount; ++i) {
        const AutomaticLookupFile &file = request.files.at(i);
        XmlElement element(QStringLiteral("f"));
        const AutomaticLookupTrack match =
            choice.release ? automaticLookupMatch(file, *choice.release) : AutomaticLookupTrack();
        if (match.track) {
            const ServiceCatalogue::Track &track = *match.track;
            element.appendChild(automaticLookupM(TitleKey, track.name));
            element.appendChild(automaticLookupM(TrackNumberKey, QString::number(track.position)));
            // SparseFiles leaves just the title and track number. The references are left out too,
            // so the group's values are not tied to these files.
            if (fault != AnswerFault::SparseFiles) {
                element.appendChild(automaticLookupM(TrackCountKey, QString::number(match.medium->tracks.size())));
                // The disc number and title are given only for releases with several mediums.
                if (choice.release->mediums.size() > 1) {
                    element.appendChild(automaticLookupM(DiscNumberKey, QString::number(match.medium->position)));
                    if (!match.medium->title.isEmpty())
                        element.appendChild(automaticLookupM(DiscSubtitleKey, match.medium->title));
                }
                const ServiceCatalogue::Credit *credit = choice.group->findCredit(track.credit);
                if (credit)
                    element.appendChild(automaticLookupM(ArtistKey, credit->text));
                element.appendChild(automaticLookupM(RecordingIdKey, recordingIdentifier(track.id)));
                for (const ServiceCatalogue::Metadata &m : track.metadata)
                    element.appendChild(automaticLookupM(m.key, m.value));
                if (credit)
                    element.appendChild(automaticLookupM(PerformerKey, credit->text));
                // Echoes the covers the file sent by their ids, one element per pair. These ids
                // differ in meaning from the group's covers, which are given without any.
                for (const auto &sent : file.artwork) {
                    XmlElement m(QStringLiteral("m"));
                    m.setAttribute(QStringLiteral("k"), ArtworkKey);
                    XmlElement artwork(QStringLiteral("a"));
                    artwork.setAttribute(QStringLiteral("t"), sent.first);
                    XmlElement size(QStringLiteral("i"));
                    size.setAttribute(QStringLiteral("i"), sent.second);
                    artwork.appendChild(size);
                    m.appendChild(artwork);
                    element.appendChild(m);
                }
                // Ties the group's values to this file, in the same form the request parser
                // resolves.
                for (int key : qAsConst(sharedKeys)) {
                    XmlElement x(QStringLiteral("x"));
                    x.setAttribute(QStringLiteral("k"), key);
                    element.appendChild(x);
                }
            }
            // Added after the proper values, so the track number appears twice: first the real
            // one, then "twelve".
            if (fault == AnswerFault::RefusedValues) {
                element.appendChild(automaticLookupM(TrackNumberKey, QStringLiteral("twelve")));
                element.appendChild(automaticLookupM(PartOfCompilationKey, QStringLiteral("maybe")));
                element.appendChild(automaticLookupM(ReleaseDateKey, QStringLiteral("someday")));
            }
        }
        if (fault == AnswerFault::UnknownKeys)
            automaticLookupAddUnknownKeys(&element, true);
        group.appendChild(element);
    }
    // Without a chosen release or a fault, the group holds just one empty element per file.
    result.data.appendChild(group);
    return result;
}

} // namespace metadataservice
