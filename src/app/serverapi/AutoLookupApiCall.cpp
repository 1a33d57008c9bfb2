/*
 * Sends one group of files to the lookup service and turns the answer into new tags. The
 * constructor does all the request work: it files the covers by id, then writes the group's values
 * and one element per file. After execute_E, writeResult pairs the answer's file elements with the
 * group's files by position alone, so the group's file list must keep its order and length from
 * construction until then. The group, its files and the covers are held as plain pointers and must
 * outlive their use here.
 */
#include "app/serverapi/AutoLookupApiCall.h"

#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdMainHandler.h"
#include "app/identification/IdSegment.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/serverapi/AutoLookupApiCallTypes.h"
#include "app/serverapi/DbAlbumImage.h"
#include "coreutil/ByteArrayUtil.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/XmlUtil.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/ArtworkTagType.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemDataType.h"
#include "tagutil/TagItemType.h"

#include <QDir>

namespace {

// The CRC of the machine key, so that the service can tell covers apart the same way.
constexpr unsigned int autoLookupCrcPolynomial = 0x04C11DB7;

// Null when the file, its audio file or its combined tag is missing, so callers need just one
// check.
AudioTag *autoLookupCombinedTag(const IdAudioFile *file)
{
    return file && file->audioFile() ? file->audioFile()->tag(AudioTagType::All) : nullptr;
}

DbAlbumImageType autoLookupImageType(ArtworkTagType type)
{
    switch (type) {
    case ArtworkTagType::FrontCover: return DbAlbumImageType::FrontCover;
    case ArtworkTagType::BackCover: return DbAlbumImageType::BackCover;
    case ArtworkTagType::LeafletPage: return DbAlbumImageType::LeafletPage;
    case ArtworkTagType::Media: return DbAlbumImageType::Medium;
    // Picture types with no counterpart of their own all go out as Other. The exact type still
    // reaches the service as the second part of the artwork id.
    default: return DbAlbumImageType::Other;
    }
}

// An artist result holds a name; should it hold a plain text, that text is read as a name.
IdArtistName autoLookupArtistName(const QVariant &result)
{
    if (result.userType() == qMetaTypeId<IdArtistName>())
        return result.value<IdArtistName>();
    IdArtistName name;
    name.setName(result.toString());
    return name;
}

} // namespace

AutoLookupApiCall::AutoLookupApiCall(const Args &args, QObject *parent)
    : MetadataApiCall(QStringLiteral("677aff2d"), parent), _group(args.group), _fingerprints(args.fingerprints)
{
    if (_group) {
        // Covers of all files are collected, also of those that are not to be updated, since the
        // request carries their ids too.
        for (const IdAudioFile *file : _group->files) {
            const AudioTag *tag = autoLookupCombinedTag(file);
            if (!tag)
                continue;
            for (TagItem *item : tag->tagItems(TagItemType::Artwork)) {
                auto *artwork = static_cast<ArtworkTagItem *>(item);
                // Covers with the same image data and picture type share an id, and the last one
                // met stands for all of them.
                _sentArtwork.insert(artworkId(artwork), artwork);
            }
        }
    }
    addSetting_E(QStringLiteral("por"), Settings::stringValue(IdMainHandler::preferOriginalReleasesSetting));
    writeRequest_E();
}

AutoLookupApiCall::~AutoLookupApiCall() = default;

void AutoLookupApiCall::writeRequest_E()
{
    QDomElement data = requestDataElement();
    QDomElement group = XmlUtil::addChildElement_E(data, QStringLiteral("g"));
    // Without a group the request still holds a group element, of the leftover kind and without
    // content.
    const int kind = _group ? _group->kind : IdAudioFileGroup::leftoverKind;
    group.setAttribute(QStringLiteral("t"), kind);
    if (!_group)
        return;
    // A kind without rows gives an empty list. Nothing is then sent for the group, and no file
    // value below can be marked as inherited.
    const QList<TagItemType> groupTypes = groupMetadataTagItemTypes().value(kind);
    for (TagItemType type : groupTypes)
        writeMetadataElements_E(group, type, groupValues(type));
    for (const IdAudioFile *file : _group->files) {
        QDomElement element = XmlUtil::addChildElement_E(group, QStringLiteral("f"));
        // Files that are not to be updated are sent as well, marked 0, and take up a place in the
        // answer. The const_cast only serves the lookup, as the set holds non-const pointers.
        element.setAttribute(QStringLiteral("m"), _group->filesToUpdate.contains(const_cast<IdAudioFile *>(file))
                                                      ? QStringLiteral("1")
                                                      : QStringLiteral("0"));
        for (TagItemType type : fileMetadataTagItemTypes()) {
            const QList<QVariant> values = fileValues(file, type);
            if (values.isEmpty())
                continue;
            // Both conditions count: the group must have sent this type, and the lists must match
            // exactly. With the group album "Blue", a file with "Blue" gets the short marker, one
            // with "blue" its own value.
            if (groupTypes.contains(type) && values == groupValues(type))
                writeInheritedMetadataElements_E(element, type);
            else
                writeMetadataElements_E(element, type, values);
        }
    }
}

void AutoLookupApiCall::execute_E(CombinedProgressObject *progress)
{
    executeHelper_E(progress, timeLimit);
}

ArtworkTagItem *AutoLookupApiCall::sentArtworkTagItem(const QString &artworkId) const
{
    // Null for an id that was not among the sent covers.
    return _sentArtwork.value(artworkId);
}

void AutoLookupApiCall::writeResult(ModelUpdateOperation *operation, bool downloadArtwork,
                                    QSet<const IdAudioFile *> *matched) const
{
    // A response without a group element gives a null element with no children, so the count check
    // throws unless the group is empty too.
    readFileGroupElement_E(responseDataElement().firstChildElement(QStringLiteral("g")), downloadArtwork, operation,
                           matched);
}

void AutoLookupApiCall::readFileGroupElement_E(const QDomElement &groupElement, bool downloadArtwork,
                                               ModelUpdateOperation *operation,
                                               QSet<const IdAudioFile *> *matched) const
{
    QList<QDomElement> fileElements;
    for (QDomElement f = groupElement.firstChildElement(QStringLiteral("f")); !f.isNull();
         f = f.nextSiblingElement(QStringLiteral("f")))
        fileElements.append(f);
    const int expected = _group ? _group->files.size() : 0;
    // Pairing goes by index, so one element too few or too many would put tags on the wrong files.
    // The check comes before anything is written to the operation.
    if (fileElements.size() != expected)
        throw Exception(0x8ca93bc3_msg, {fileElements.size(), expected});

    // Takes the place a new tag has in the per-file call, so the group's own items don't land in
    // any file's tags. It has to live until the last file is read, because groupItems is used in
    // each round.
    QObject temporary;
    const QMap<TagItemType, QList<TagItem *>> groupItems = readMetadataElements(groupElement, downloadArtwork, &temporary);
    const QList<TagItem *> albums = groupItems.value(TagItemType::Album);
    // Used only to make the warning below more telling; empty when the answer names no album.
    const QString album = albums.isEmpty() ? QString() : albums.first()->toString(QString());
    for (int i = 0; i < expected; ++i) {
        IdAudioFile *file = _group->files.at(i);
        // Skipping doesn't shift the pairing, since i counts every file of the group.
        if (!_group->filesToUpdate.contains(file) || !file->audioFile())
            continue;
        // An empty file element: the service found no track for the file, which keeps its tags.
        // The user is told, as the file is otherwise left out without a trace.
        if (fileElements.at(i).firstChildElement().isNull()) {
            const QString path = QDir::toNativeSeparators(file->audioFile()->stream()->name());
            if (album.isEmpty())
                Logger::warning(0x4fb00ac0_msg, {path});
            else
                Logger::warning(0x5e0c2b03_msg, {path, album});
        } else if (matched) {
            matched->insert(file);
        }
        // The fields of the file list are not cleared first: a field the answer gives no value
        // for (an unmatched file, a genre or cover the service left out) keeps what the file has.
        readMetadataElements(fileElements.at(i), groupItems, downloadArtwork, operation->newAudioTag(file->audioFile()));
    }
}

QString AutoLookupApiCall::artworkId(const ArtworkTagItem *item)
{
    // Taken over the encoded bytes, not the pixels: the same picture saved twice with different
    // compression gets two ids.
    const unsigned int crc = ByteArrayUtil::crc32(item->image().data(), 0, autoLookupCrcPolynomial);
    // A CRC of 0x1a2b with picture type 3 gives "00001a2b.3". The constructor and fileValues must
    // both use this method, or an id in the answer would not be found among the sent covers.
    return QStringLiteral("%1.%2").arg(crc, 8, 16, QLatin1Char('0')).arg(int(item->artworkType()));
}

const QMap<int, QList<TagItemType>> &AutoLookupApiCall::groupMetadataTagItemTypes()
{
    static const QMap<int, QList<TagItemType>> table = [] {
        QMap<int, QList<TagItemType>> types;
// Each row appends to the list of its kind, so the order of the rows is the order in the request.
// A kind gets its map entry with its first row.
#define QUAVERO_AUTO_LOOKUP_GROUP_TYPE(kind, type) types[kind].append(TagItemType::type);
        QUAVERO_AUTO_LOOKUP_GROUP_TYPES(QUAVERO_AUTO_LOOKUP_GROUP_TYPE)
#undef QUAVERO_AUTO_LOOKUP_GROUP_TYPE
        return types;
    }();
    return table;
}

const QList<TagItemType> &AutoLookupApiCall::fileMetadataTagItemTypes()
{
#define QUAVERO_AUTO_LOOKUP_FILE_TYPE(type) TagItemType::type,
    // Every row expands to a list entry with a comma behind it; the last comma is allowed in an
    // initializer list.
    static const QList<TagItemType> table{QUAVERO_AUTO_LOOKUP_FILE_TYPES(QUAVERO_AUTO_LOOKUP_FILE_TYPE)};
#undef QUAVERO_AUTO_LOOKUP_FILE_TYPE
    return table;
}

QList<QVariant> AutoLookupApiCall::groupValues(TagItemType type) const
{
    if (!_group)
        return {};
    QString text;
    switch (type) {
    case TagItemType::Artist: text = _group->artistName.name(false); break;
    case TagItemType::ArtistSortName: text = _group->artistName.name(true); break;
    case TagItemType::Album:
    // The group has no sort form of its album, so both types carry the same text. The artist has
    // both forms, chosen by the argument of name.
    case TagItemType::AlbumSortName: text = _group->album; break;
    default: break;
    }
    // Text made of blanks only counts as no value, but other text is returned untrimmed. Types not
    // listed in the switch also end here.
    if (text.trimmed().isEmpty())
        return {};
    return {text};
}

QList<QVariant> AutoLookupApiCall::fileValues(const IdAudioFile *file, TagItemType type) const
{
    if (!file)
        return {};
    const IdSegmentInterpretation interpretation =
        IdSegment::segmentInterpretationMap().value(type, IdSegmentInterpretation::None);
    // For types the identification deals with, its result is the only source. If it found nothing,
    // the type is left out, even when the file's tag has a value.
    if (interpretation != IdSegmentInterpretation::None) {
        const QVariant result = file->identificationResults().value(interpretation);
        if (!result.isValid())
            return {};
        QString text;
        if (type == TagItemType::Artist)
            text = autoLookupArtistName(result).name(false);
        else if (type == TagItemType::ArtistSortName)
            text = autoLookupArtistName(result).name(true);
        else
            text = result.toString();
        if (text.isEmpty())
            return {};
        return {text};
    }

    if (type == TagItemType::PlayDuration || type == TagItemType::Fingerprint) {
        // A file missing from the map was not fingerprinted in this run; both types then fall
        // through to the values in its tag.
        const auto fingerprint = _fingerprints.constFind(const_cast<IdAudioFile *>(file));
        if (fingerprint != _fingerprints.constEnd()) {
            if (type == TagItemType::PlayDuration)
                return {fingerprint->first};
            return {fingerprint->second};
        }
    }

    const AudioTag *tag = autoLookupCombinedTag(file);
    if (!tag)
        return {};
    QList<QVariant> values;
    if (type == TagItemType::Artwork) {
        for (const TagItem *item : tag->tagItems(TagItemType::Artwork)) {
            const auto *artwork = static_cast<const ArtworkTagItem *>(item);
            // Describes the cover by id, pixel size, picture type and description; the image bytes
            // stay here. The id is the key under which the constructor filed the cover.
            DbAlbumImage image;
            image.type = autoLookupImageType(artwork->artworkType());
            image.comment = artwork->description();
            DbAlbumImage::SizeEntry size;
            size.id = artworkId(artwork);
            size.size = artwork->image().size();
            image.sizes.append(size);
            values.append(QVariant::fromValue(image));
        }
        return values;
    }
    // A text field goes out as its stored text, the form setValue takes back from the answer. The
    // locale fields (release country) keep their code there and give no machine form of their own.
    for (const TagItem *item : tag->tagItems(type))
        values.append(item->dataType() == TagItemDataType::String ? item->value().toString()
                                                                   : item->toString(TagItem::dataFormat));
    return values;
}
