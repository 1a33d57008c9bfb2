/*
 * Answers searches and lookups by walking the service's catalogue and writing what it finds as XML
 * elements into the result's data. The two searches bring the sent texts into index form with
 * indexText(), pick release groups through groupMatches() and replace the answer by a single "tmr"
 * element once the catalogue's limit is exceeded. The two lookups go by numeric id, and an id that
 * is unknown or no number simply adds nothing. No state is kept between calls; the pointers
 * gathered during one refer to the catalogue's own objects, so the catalogue must not change while
 * a call is being answered.
 */
#include "CatalogueLookups.h"

#include <QStringList>

namespace metadataservice {

namespace {

// Holds the sent texts already in index form, ready to be compared with indexText() of catalogue
// names. An empty member means that this criterion does not narrow the search.
struct SearchTexts
{
    QString artist;
    QString release;
    QString title;

    bool isEmpty() const { return artist.isEmpty() && release.isEmpty() && title.isEmpty(); }
};

// A child that is missing and one without a letter or digit end up the same: a title of "?!" has
// an empty index text and counts as not sent.
SearchTexts searchTextsOf(const ServiceCall &call)
{
    SearchTexts texts;
    if (call.data.isNull())
        return texts;
    const auto textOf = [&](const QString &name) {
        const XmlElement *child = call.data.child(name);
        return child ? CatalogueLookups::indexText(child->text) : QString();
    };
    texts.artist = textOf(QStringLiteral("a"));
    texts.release = textOf(QStringLiteral("r"));
    texts.title = textOf(QStringLiteral("t"));
    return texts;
}

// {1, 3} becomes "1,3"; an empty list becomes an empty text.
QString joinNumbers(const QList<int> &numbers)
{
    QStringList parts;
    for (int number : numbers)
        parts.append(QString::number(number));
    return parts.join(QLatin1Char(','));
}

// All sent texts have to match, each by containment rather than equality, so "night" finds a group
// named "Midnight Songs". Both sides must be index texts, otherwise case and punctuation would
// prevent a match.
bool groupMatches(const ServiceCatalogue::ReleaseGroup &group, const SearchTexts &texts)
{
    // Without this check a call with no usable text would pass all the tests below and match every
    // group.
    if (texts.isEmpty())
        return false;
    if (!texts.artist.isEmpty()) {
        // Only the group's own credit is compared, not those of its releases or tracks. A group
        // whose credit id leads to no credit cannot match a sent artist.
        const ServiceCatalogue::Credit *credit = group.findCredit(group.credit);
        if (!credit || !CatalogueLookups::indexText(credit->text).contains(texts.artist))
            return false;
    }
    if (!texts.release.isEmpty() && !CatalogueLookups::indexText(group.name).contains(texts.release))
        return false;
    if (!texts.title.isEmpty()) {
        // One matching track on one release is enough to accept the whole group, including its
        // releases that lack the track.
        bool found = false;
        for (const ServiceCatalogue::Release &release : group.releases) {
            for (const ServiceCatalogue::Track &track : release.tracks())
                found = found || CatalogueLookups::indexText(track.name).contains(texts.title);
        }
        if (!found)
            return false;
    }
    return true;
}

// Keeps the catalogue's order. The result holds pointers instead of copies, so it is meant for use
// within the call that asked for it.
QList<const ServiceCatalogue::ReleaseGroup *> matchingGroups(const ServiceCatalogue &catalogue,
                                                             const SearchTexts &texts)
{
    QList<const ServiceCatalogue::ReleaseGroup *> groups;
    for (const ServiceCatalogue::ReleaseGroup &group : catalogue.groups()) {
        if (groupMatches(group, texts))
            groups.append(&group);
    }
    return groups;
}

// Stands in place of the matches, so the client gets either the full list or this one element,
// never a shortened list.
MetadataService::CallResult tooManyResults()
{
    MetadataService::CallResult result;
    XmlElement tmr(QStringLiteral("tmr"));
    tmr.text = QStringLiteral("1");
    result.data.appendChild(tmr);
    return result;
}

} // namespace

QString CatalogueLookups::manualSearchApiId() { return QStringLiteral("267fd81c"); }
QString CatalogueLookups::coverSearchApiId() { return QStringLiteral("75e5f6f5"); }
QString CatalogueLookups::releaseGroupLookupApiId() { return QStringLiteral("b38ea9cf"); }
QString CatalogueLookups::trackLookupApiId() { return QStringLiteral("251c1a89"); }

// Separators are remembered instead of written at once, which folds a run of them into one space:
// " Rock/Pop - Live!" becomes "rock pop live". Searches rely on both the sent text and the
// catalogue name passing through here.
QString CatalogueLookups::indexText(const QString &text)
{
    QString index;
    bool pendingSpace = false;
    for (const QChar c : text.toCaseFolded()) {
        if (c.isLetterOrNumber()) {
            // The space is written only when another word begins, so separators at either end of
            // the text leave no trace.
            if (pendingSpace && !index.isEmpty())
                index.append(QLatin1Char(' '));
            pendingSpace = false;
            index.append(c);
        } else {
            pendingSpace = true;
        }
    }
    return index;
}

MetadataService::CallResult CatalogueLookups::manualSearch(const ServiceCall &call, const MetadataService &service)
{
    const ServiceCatalogue &catalogue = service.catalogue();
    const SearchTexts texts = searchTextsOf(call);
    QList<const ServiceCatalogue::Artist *> artists;
    // Every name contains the empty text, so without this condition a search by title alone would
    // list all artists.
    if (!texts.artist.isEmpty()) {
        for (const ServiceCatalogue::Artist &artist : catalogue.artists()) {
            if (indexText(artist.name).contains(texts.artist))
                artists.append(&artist);
        }
    }
    const QList<const ServiceCatalogue::ReleaseGroup *> groups = matchingGroups(catalogue, texts);
    // The limit applies to each list separately, and reaching it is still allowed: with a limit of
    // 25, an answer may hold 25 artists and 25 groups, but 26 of either turn it into "tmr".
    if (artists.size() > catalogue.tooManyResults() || groups.size() > catalogue.tooManyResults())
        return tooManyResults();

    MetadataService::CallResult result;
    for (const ServiceCatalogue::Artist *artist : artists) {
        XmlElement element(QStringLiteral("a"));
        element.setAttribute(QStringLiteral("i"), artist->id);
        element.setAttribute(QStringLiteral("n"), artist->name);
        element.setAttribute(QStringLiteral("c"), artist->comment);
        element.setAttribute(QStringLiteral("p"), artist->score);
        result.data.appendChild(element);
    }
    for (const ServiceCatalogue::ReleaseGroup *group : groups) {
        XmlElement element(QStringLiteral("rg"));
        element.setAttribute(QStringLiteral("i"), group->id);
        element.setAttribute(QStringLiteral("n"), group->name);
        element.setAttribute(QStringLiteral("t"), group->type);
        element.setAttribute(QStringLiteral("ct"), joinNumbers(group->contentTypes));
        element.setAttribute(QStringLiteral("s"), group->status);
        element.setAttribute(QStringLiteral("y"), group->firstReleaseDate);
        const ServiceCatalogue::Credit *credit = group->findCredit(group->credit);
        // A search by release or title alone can select a group without a credit; its attributes
        // are then written empty so that the element keeps its shape.
        element.setAttribute(QStringLiteral("a"), credit ? credit->text : QString());
        element.setAttribute(QStringLiteral("ai"), credit ? joinNumbers(credit->artists) : QString());
        result.data.appendChild(element);
    }
    return result;
}

MetadataService::CallResult CatalogueLookups::coverSearch(const ServiceCall &call, const MetadataService &service)
{
    const ServiceCatalogue &catalogue = service.catalogue();
    const QList<const ServiceCatalogue::ReleaseGroup *> groups = matchingGroups(catalogue, searchTextsOf(call));
    // The limit counts groups, not covers, so an accepted search can still return more covers than
    // the limit.
    if (groups.size() > catalogue.tooManyResults())
        return tooManyResults();
    MetadataService::CallResult result;
    for (const ServiceCatalogue::ReleaseGroup *group : groups) {
        // Covers are not compared with each other: one that is listed by two releases is sent
        // twice.
        for (const ServiceCatalogue::Release &release : group->releases) {
            for (const ServiceCatalogue::Cover &cover : release.covers)
                result.data.appendChild(service.artworkElement(cover));
        }
    }
    return result;
}

MetadataService::CallResult CatalogueLookups::releaseGroupLookup(const ServiceCall &call,
                                                                 const MetadataService &service)
{
    MetadataService::CallResult result;
    const XmlElement *id = call.data.isNull() ? nullptr : call.data.child(QStringLiteral("i"));
    // Stays false when "i" is missing and becomes false for a text such as "12a", so the 0 that
    // stands in for the id in these cases is never looked up.
    bool ok = false;
    const int groupId = id ? id->text.toInt(&ok) : 0;
    const ServiceCatalogue::ReleaseGroup *group = ok ? service.catalogue().findGroup(groupId) : nullptr;
    if (!group)
        return result; // an unknown group has no releases

    // The credits come before the releases, which name them only by id: the "ac" attribute of a
    // release or track refers to the "i" of one of these elements.
    for (const ServiceCatalogue::Credit &credit : group->credits) {
        XmlElement element(QStringLiteral("ac"));
        element.setAttribute(QStringLiteral("i"), credit.id);
        element.setAttribute(QStringLiteral("n"), credit.text);
        result.data.appendChild(element);
    }
    for (const ServiceCatalogue::Release &release : group->releases) {
        XmlElement releaseElement(QStringLiteral("r"));
        releaseElement.setAttribute(QStringLiteral("n"), release.name);
        releaseElement.setAttribute(QStringLiteral("s"), release.status);
        releaseElement.setAttribute(QStringLiteral("ac"), release.credit);
        for (const ServiceCatalogue::Event &event : release.events) {
            XmlElement element(QStringLiteral("e"));
            element.setAttribute(QStringLiteral("c"), event.country);
            element.setAttribute(QStringLiteral("d"), event.date);
            releaseElement.appendChild(element);
        }
        for (const ServiceCatalogue::Medium &medium : release.mediums) {
            XmlElement mediumElement(QStringLiteral("m"));
            mediumElement.setAttribute(QStringLiteral("n"), medium.title);
            mediumElement.setAttribute(QStringLiteral("p"), medium.position);
            mediumElement.setAttribute(QStringLiteral("f"), medium.format);
            for (const ServiceCatalogue::Track &track : medium.tracks) {
                XmlElement element(QStringLiteral("t"));
                element.setAttribute(QStringLiteral("i"), track.id);
                element.setAttribute(QStringLiteral("n"), track.name);
                element.setAttribute(QStringLiteral("p"), track.position);
                element.setAttribute(QStringLiteral("l"), track.length);
                element.setAttribute(QStringLiteral("ac"), track.credit);
                mediumElement.appendChild(element);
            }
            releaseElement.appendChild(mediumElement);
        }
        for (const ServiceCatalogue::Cover &cover : release.covers)
            releaseElement.appendChild(service.artworkElement(cover));
        result.data.appendChild(releaseElement);
    }
    return result;
}

// Builds one "g" element. The first track found fills in the shared values and their keys, and
// each track element then carries its own values plus an "x" for every shared key.
MetadataService::CallResult CatalogueLookups::trackLookup(const ServiceCall &call, const MetadataService &service)
{
    MetadataService::CallResult result;
    XmlElement answerGroup(QStringLiteral("g"));
    const XmlElement *requestGroup = call.data.isNull() ? nullptr : call.data.child(QStringLiteral("g"));
    const auto metadataElement = [](int key, const QString &value) {
        XmlElement m(QStringLiteral("m"));
        m.setAttribute(QStringLiteral("k"), key);
        m.setAttribute(QStringLiteral("v"), value);
        return m;
    };
    // Filled together with the shared values and read for each track, so a key must be added here
    // whenever a new value is written into the group.
    QList<int> sharedKeys;
    bool groupWritten = false;
    const QList<const XmlElement *> requested =
        requestGroup ? requestGroup->childrenNamed(QStringLiteral("t")) : QList<const XmlElement *>();
    // Answered last to first: clients match tracks by id, not by order.
    for (int i = requested.size() - 1; i >= 0; --i) {
        bool ok = false;
        // An id that is no number is skipped, and one that the catalogue lacks matches nothing
        // below; neither gets a "t" element.
        const int id = requested.at(i)->attribute(QStringLiteral("i")).toInt(&ok);
        if (!ok)
            continue;
        // The search does not stop at a match, so an id that occurs on two releases yields two "t"
        // elements.
        for (const ServiceCatalogue::ReleaseGroup &group : service.catalogue().groups()) {
            for (const ServiceCatalogue::Release &release : group.releases) {
                for (const ServiceCatalogue::Track &track : release.tracks()) {
                    if (track.id != id)
                        continue;
                    // Because the ids are handled from the end, the shared values come from the
                    // release of the last sent track that the catalogue knows. Tracks found later
                    // do not change them, even if they belong to another release.
                    if (!groupWritten) {
                        groupWritten = true;
                        answerGroup.appendChild(metadataElement(1, release.name));
                        sharedKeys.append(1);
                        const ServiceCatalogue::Credit *credit = group.findCredit(release.credit);
                        if (credit) {
                            answerGroup.appendChild(metadataElement(2, credit->text));
                            sharedKeys.append(2);
                        }
                        // Group metadata goes before release metadata. A key found in both is
                        // written twice as "m" but entered once in the shared keys, so each track
                        // still gets a single "x" for it.
                        for (const QList<ServiceCatalogue::Metadata> *list : {&group.metadata, &release.metadata}) {
                            for (const ServiceCatalogue::Metadata &m : *list) {
                                answerGroup.appendChild(metadataElement(m.key, m.value));
                                if (!sharedKeys.contains(m.key))
                                    sharedKeys.append(m.key);
                            }
                        }
                    }
                    XmlElement element(QStringLiteral("t"));
                    element.setAttribute(QStringLiteral("i"), track.id);
                    element.appendChild(metadataElement(140, track.name));
                    element.appendChild(metadataElement(144, QString::number(track.position)));
                    for (const ServiceCatalogue::Metadata &m : track.metadata)
                        element.appendChild(metadataElement(m.key, m.value));
                    for (int key : sharedKeys) {
                        XmlElement x(QStringLiteral("x"));
                        x.setAttribute(QStringLiteral("k"), key);
                        element.appendChild(x);
                    }
                    answerGroup.appendChild(element);
                }
            }
        }
    }
    // The group is appended even if no track was found, so the answer then holds an empty "g"
    // rather than no element.
    result.data.appendChild(answerGroup);
    return result;
}

} // namespace metadataservice
