/*
 * Puts a release into words for lists and decides which of two releases suits a set of files
 * better. isPreferredOver compares in steps, official status first, then how well the track count
 * fits, and last the weighted sum from preferenceScore, which draws on the small value functions
 * at the top. Nothing is cached: tracks, first date and scores are worked out from the mediums and
 * release events at each call, so those must be filled in before any comparison.
 */
#include "app/serverapi/DbAlbum.h"

#include "app/main/QuaveroApp.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbMedium.h"
#include "app/serverapi/DbTrack.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"

#include <QCollator>
#include <QDate>
#include <QMap>
#include <QtMath>

#include <algorithm>
#include <cstdlib>

namespace {

// The country of a release event's code. The service files releases for the whole world and for
// Europe under codes of its own, which ISO 3166 leaves free; Qt names both regions.
QLocale::Country dbAlbumCountry(const QString &code)
{
    if (code.compare(QLatin1String("XW"), Qt::CaseInsensitive) == 0)
        return QLocale::World;
    if (code.compare(QLatin1String("XE"), Qt::CaseInsensitive) == 0)
        return QLocale::Europe;
    return LocaleUtil::codeToCountry(code);
}

// These values go into the score without a further weight, so 0.2 for an album is its full share.
// A missing group gives 0.
double dbAlbumGroupTypeValue(const DbAlbumGroup *group)
{
    if (!group)
        return 0.0;
    switch (group->type) {
    case DbAlbumGroupType::Album: return 0.2;
    case DbAlbumGroupType::Single: return 0.05;
    case DbAlbumGroupType::Ep: return 0.15;
    default: return 0.0;
    }
}

// Compilations, live recordings, remixes, DJ mixes, mixtapes and demos are rarely the release a
// user's files come from; other content types weigh less.
double dbAlbumContentTypeValue(const DbAlbumGroup *group)
{
    if (!group)
        return 1.0;
    static const DbAlbumGroupContentType unlikely[] = {
        DbAlbumGroupContentType::Compilation, DbAlbumGroupContentType::Live,    DbAlbumGroupContentType::Remix,
        DbAlbumGroupContentType::DjMix,       DbAlbumGroupContentType::Mixtape, DbAlbumGroupContentType::Demo,
    };
    int count = 0;
    for (DbAlbumGroupContentType contentType : unlikely) {
        if (group->contentTypes.contains(contentType))
            ++count;
    }
    // A live compilation has a count of 2 and gets 0.5.
    double value = 1.0 - 0.25 * count;
    // More types than were counted means at least one lies outside the list; that costs 0.15 once,
    // however many there are. The live compilation above would drop to 0.35.
    if (group->contentTypes.size() > count)
        value -= 0.15;
    return std::max(value, 0.0);
}

double dbAlbumDateValue(const DbAlbum *album)
{
    const PartialDateTime release = album->firstReleaseDate();
    double age = 0.0;
    if (release.isValid() && release.year() >= 0) {
        // The year the program was built is the lower bound for today, so a clock set far back
        // doesn't make releases look new.
        const int years = std::max(QDate::currentDate().year(), QuaveroApp::compileTimeYear) - release.year();
        // Older releases score higher, quickly at first and then ever more slowly towards 1: ten
        // years give about 0.54. A release of this year or a later one stays at 0.
        if (years > 0)
            age = 1.0 - qPow(0.925, years);
    }
    double closeness = 0.0;
    if (album->group && album->group->firstReleaseDate.isValid() && release.isValid()) {
        // Counts from the group's first release to this one, so a reissue 30 days later gets 0.7
        // and one after 180 days nothing. A date before the group's gives a negative number and
        // the full 1.0.
        const qint64 days = album->group->firstReleaseDate.daysTo(release);
        if (days <= 14)
            closeness = 1.0;
        else if (days <= 45)
            closeness = 0.7;
        else if (days <= 180)
            closeness = 0.3;
    }
    return (age + closeness) / 2.0;
}

double dbAlbumCountryValue(const DbAlbum *album)
{
    const QString preferred =
        LocaleUtil::countryToCode(QuaveroApp::preferredLocale().country(), LocaleUtil::Iso3166Alpha2);
    if (!preferred.isEmpty() && album->releaseEvents.contains(preferred))
        return 1.0;
    static const struct {
        const char *code;
        double value;
    } fallbacks[] = {{"XW", 0.9}, {"US", 0.8}, {"XE", 0.7}, {"GB", 0.6}, {"DE", 0.5}};
    // The first hit wins, so the rows must stay in falling order: a release in both XW and US gets
    // 0.9.
    for (const auto &fallback : fallbacks) {
        if (album->releaseEvents.contains(QLatin1String(fallback.code)))
            return fallback.value;
    }
    return 0.0;
}

int dbAlbumFitScore(int count, int wanted)
{
    // With 12 wanted, 12 tracks give 2, 14 give 1 and 10 give 0: surplus tracks are better than
    // missing ones.
    return count == wanted ? 2 : count > wanted ? 1 : 0;
}

} // namespace

DbAlbum::DbAlbum(QObject *parent) : QObject(parent) {}

void DbAlbum::setMediums(const QList<DbMedium *> &mediums)
{
    _mediums = mediums;
    // The album becomes the parent and deletes the mediums with itself. The list must not hold
    // null.
    for (DbMedium *medium : mediums)
        medium->setParent(this);
}

QList<DbTrack *> DbAlbum::tracks() const
{
    QList<DbTrack *> all;
    for (const DbMedium *medium : _mediums)
        all.append(medium->tracks());
    return all;
}

PartialDateTime DbAlbum::firstReleaseDate() const
{
    // Starts from a default date, which is also the result when there are no events. Callers
    // therefore test isValid before they use the year.
    PartialDateTime first;
    for (auto it = releaseEvents.cbegin(); it != releaseEvents.cend(); ++it) {
        if (it.value() < first)
            first = it.value();
    }
    return first;
}

QString DbAlbum::mediumDescription() const
{
    // Sorted by the number of the format, so the text follows the enum's order and not that of the
    // mediums.
    QMap<int, int> counts;
    for (const DbMedium *medium : _mediums)
        ++counts[static_cast<int>(medium->format)];
    QStringList names;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const DbMediumFormat format = static_cast<DbMediumFormat>(it.key());
        QString name = (format == DbMediumFormat::Other ? UiString(0xcdbbbf24_msg) : toUiString(format)).toString(true);
        if (it.value() > 1)
            name = UiString(0xfcfc794e_msg).arg(it.value()).toString(false) + name;
        names.append(name);
    }
    return UiString::capitalized(names.join(QStringLiteral(" + ")));
}

QString DbAlbum::trackCountDescription() const
{
    QStringList counts;
    // One number per medium in their order, not a sum: "12 + 10".
    for (const DbMedium *medium : _mediums)
        counts.append(QString::number(medium->tracks().size()));
    return counts.join(QStringLiteral(" + "));
}

QString DbAlbum::countryDescription() const
{
    QStringList names;
    for (auto it = releaseEvents.cbegin(); it != releaseEvents.cend(); ++it) {
        const QLocale::Country country = dbAlbumCountry(it.key());
        // Releases without events are filed under an empty code; Qt would name that "Default".
        if (country == QLocale::AnyCountry)
            continue;
        const QString name = LocaleUtil::countryName(country);
        // Several codes can lead to one name, which is listed once.
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    // In the interface's language and in the order lists show names.
    const QCollator collator = StringUtil::displayCollator();
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return UiString::capitalized(names.join(QStringLiteral(", ")));
}

QString DbAlbum::typeDescription() const
{
    // Without a group there is no type to name, and the text is empty.
    return group ? group->typeDescription(status) : QString();
}

int DbAlbum::trackCountFitLevel(int trackCount) const
{
    if (_mediums.isEmpty())
        return 0;
    // The files may be the whole release or just one disc of it, so the best fit of either counts.
    // For discs of 12 and 10 tracks and 10 files, the total of 22 gives 1, but the second disc
    // gives 2.
    int level = dbAlbumFitScore(tracks().size(), trackCount);
    for (const DbMedium *medium : _mediums)
        level = std::max(level, dbAlbumFitScore(medium->tracks().size(), trackCount));
    return level;
}

double DbAlbum::mediumFormatValue(DbMediumFormat format, const PartialDateTime &firstReleaseDate)
{
    switch (format) {
    case DbMediumFormat::Cd: return 1.0;
    case DbMediumFormat::SuperAudioCd:
    case DbMediumFormat::MiniDisc:
    case DbMediumFormat::UsbDrive:
    case DbMediumFormat::SdCard: return 0.75;
    case DbMediumFormat::DigitalMedia: return 0.9;
    case DbMediumFormat::DualDisc:
    case DbMediumFormat::LaserDisc: return 0.5;
    case DbMediumFormat::Cassette: return 0.1;
    case DbMediumFormat::PhonographRecord: {
        // Records made before CDs took over are as likely a source as a CD; later ones less so.
        if (!firstReleaseDate.isValid() || firstReleaseDate.year() < 0)
            return 0.7;
        const int year = firstReleaseDate.year();
        if (year <= 1983)
            return 1.0;
        // Falls by 0.03 a year and meets the flat value without a jump: 1990 gives 0.79 and 1993
        // gives 0.7.
        if (year <= 1993)
            return 1.0 - 0.03 * (year - 1983);
        return 0.7;
    }
    default: return 0.0;
    }
}

double DbAlbum::preferenceScore(int trackCount) const
{
    const PartialDateTime firstDate = firstReleaseDate();
    double formats = 0.0;
    for (const DbMedium *medium : _mediums)
        formats += mediumFormatValue(medium->format, firstDate);
    const int mediumCount = _mediums.size();
    // The average, less a tenth for each further medium: three CDs give 0.81. A single medium
    // keeps its value, and an album without mediums stays at 0 with no division.
    if (mediumCount >= 2)
        formats = formats / mediumCount * qPow(0.9, mediumCount - 1);

    double trackFit = 1.0;
    // 0 stands for an unknown count; every album then gets the full fit, and this part doesn't
    // affect the ranking.
    if (trackCount != 0) {
        int distance = std::abs(tracks().size() - trackCount);
        for (const DbMedium *medium : _mediums)
            distance = std::min(distance, std::abs(medium->tracks().size() - trackCount));
        // Halves with each track too many or too few at the closest match: two off gives 0.25.
        trackFit = qPow(0.5, distance);
    }

    // The weights, with the 0.2 an album group brings along, add up to 1, the highest score
    // possible. Changing one shifts the balance of all the others.
    return dbAlbumGroupTypeValue(group) + 0.2 * dbAlbumContentTypeValue(group) + 0.15 * formats
           + 0.2 * trackFit + 0.2 * dbAlbumDateValue(this) + 0.05 * dbAlbumCountryValue(this);
}

bool DbAlbum::isPreferredOver(const DbAlbum *other, int trackCount) const
{
    if (!other)
        return true;
    const bool official = status == DbAlbumStatus::Official;
    // Status outranks everything below: an official release wins over any other, whatever the
    // scores.
    if (official != (other->status == DbAlbumStatus::Official))
        return official;
    if (trackCount != 0) {
        const int level = trackCountFitLevel(trackCount);
        const int otherLevel = other->trackCountFitLevel(trackCount);
        // Compared before the score, so that a popular format or country can't make up for missing
        // tracks.
        if (level != otherLevel)
            return level > otherLevel;
    }
    // Strictly greater: on a tie neither is preferred over the other, and a caller that keeps the
    // best so far stays with the earlier one.
    return preferenceScore(trackCount) > other->preferenceScore(trackCount);
}
