/*
 * Translates between tag items and the XML of the metadata exchange in both directions. Writing
 * turns values into elements keyed by the number of their type. Reading looks the type up from the
 * number, builds items under a temporary owner and hands over the survivors at the end. The reader
 * that fills a tag builds on the one that returns a map: it adds clones of group values for the
 * inherited types, puts covers with images first, filters dates and then replaces the tag's values
 * type by type.
 */
#include "app/serverapi/MetadataApiCall.h"

#include "app/identification/IdMainHandler.h"
#include "app/model/ImageHandler.h"
#include "app/serverapi/DbAlbumImage.h"
#include "app/serverapi/ServerApi.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/XmlUtil.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemDataType.h"
#include "tagutil/TagItemType.h"
#include "tagutil/UserDefinedLinkTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"

#include <algorithm>

namespace {

QString metadataApiFlag(const QString &key)
{
    return Settings::boolValue(key) ? QStringLiteral("1") : QStringLiteral("0");
}

// The tables are consulted in opposite directions: this one from type to key for writing, the next
// function from key to type for reading. A type without a key is still written, under the
// fallback.
int metadataApiKeyOf(TagItemType type)
{
    const auto &map = ServerApi::itemToKeyMap();
    const auto it = map.constFind(type);
    return it == map.constEnd() ? MetadataApiCall::fallbackMetadataKey : int(it.value());
}

// The tag item type of a key text, or false when it is no decimal number or no key of the table.
bool metadataApiTypeOf(const QString &keyText, ServerApi::MetadataKey *key, TagItemType *type)
{
    bool ok = false;
    const int number = keyText.toInt(&ok, 10);
    if (!ok)
        return false;
    const auto &map = ServerApi::keyToItemMap();
    // The number is cast before it is known to be a key; the table lookup then rejects numbers it
    // does not list.
    const auto it = map.constFind(ServerApi::MetadataKey(number));
    if (it == map.constEnd())
        return false;
    *key = it.key();
    *type = it.value();
    return true;
}

// Leaves an empty value out, so the element carries no attribute for it rather than an empty one.
void metadataApiSetAttribute(QDomElement &element, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        element.setAttribute(name, value);
}

// A cover of the files that shows no image (a link to a file that holds none, or that is gone)
// goes after the images, which the answer may name after it or which were downloaded for the
// album: the first cover is the one that players show.
void metadataApiImagesFirst(QMap<TagItemType, QList<TagItem *>> &values)
{
    const auto covers = values.find(TagItemType::Artwork);
    if (covers == values.end())
        return;
    // The partition is stable, so the order within both parts is kept: an empty link L followed by
    // images A and B becomes A, B, L. The cast relies on the artwork entry holding nothing but
    // artwork items.
    std::stable_partition(covers->begin(), covers->end(), [](const TagItem *item) {
        return !static_cast<const ArtworkTagItem *>(item)->image().isEmpty();
    });
}

} // namespace

MetadataApiCall::MetadataApiCall(const QString &apiId, QObject *parent) : ServerApiCall(apiId, parent)
{
    // The settings are read once, at construction; a change made afterwards does not reach this
    // request.
    addSetting_E(QStringLiteral("ord"), metadataApiFlag(IdMainHandler::originalReleaseDateSetting));
    addSetting_E(QStringLiteral("lan"), metadataApiFlag(IdMainHandler::localizeArtistNamesSetting));
    addSetting_E(QStringLiteral("lsan"), metadataApiFlag(IdMainHandler::localizeSpecialArtistNamesSetting));
    addSetting_E(QStringLiteral("anf"), Settings::stringValue(IdMainHandler::artistNameFormatSetting));
    addSetting_E(QStringLiteral("sanf"), Settings::stringValue(IdMainHandler::sortableArtistNameFormatSetting));
    addSetting_E(QStringLiteral("sanc"), metadataApiFlag(IdMainHandler::standardizeArtistNameChangesSetting));
    addSetting_E(QStringLiteral("rcan"), metadataApiFlag(IdMainHandler::removeContributingArtistNamesSetting));
    addSetting_E(QStringLiteral("cpc"), metadataApiFlag(IdMainHandler::considerPreferredCountrySetting));
}

MetadataApiCall::~MetadataApiCall() = default;

ArtworkTagItem *MetadataApiCall::sentArtworkTagItem(const QString &) const
{
    // Without an override, artwork ids in an answer match nothing and their covers are left out.
    return nullptr;
}

void MetadataApiCall::writeMetadataElements_E(QDomNode &parent, TagItemType type, const QList<QVariant> &values) const
{
    const QString key = QString::number(metadataApiKeyOf(type));
    for (const QVariant &value : values) {
        // The kind of value decides here, not the type argument: a cover description becomes an
        // artwork element, and other values are written as text.
        if (value.userType() == qMetaTypeId<DbAlbumImage>()) {
            const DbAlbumImage image = value.value<DbAlbumImage>();
            QDomElement m = XmlUtil::addChildElement_E(parent, QStringLiteral("m"));
            m.setAttribute(QStringLiteral("k"), key);
            QDomElement artwork = XmlUtil::addChildElement_E(m, QStringLiteral("a"));
            artwork.setAttribute(QStringLiteral("t"), int(image.type));
            metadataApiSetAttribute(artwork, QStringLiteral("c"), image.comment.trimmed());
            for (const DbAlbumImage::SizeEntry &size : image.sizes) {
                QDomElement entry = XmlUtil::addChildElement_E(artwork, QStringLiteral("i"));
                metadataApiSetAttribute(entry, QStringLiteral("u"), size.url);
                metadataApiSetAttribute(entry, QStringLiteral("d"), size.text);
                metadataApiSetAttribute(entry, QStringLiteral("i"), size.id);
                // A QSize without a value is -1 by -1; width and height are written together or
                // not at all.
                if (size.size.width() >= 0 && size.size.height() >= 0) {
                    entry.setAttribute(QStringLiteral("w"), size.size.width());
                    entry.setAttribute(QStringLiteral("h"), size.size.height());
                }
            }
            continue;
        }
        const QString text = value.toString();
        // Trimming serves the test alone; a text with content is sent with its outer blanks
        // intact.
        if (text.trimmed().isEmpty())
            continue;
        QDomElement m = XmlUtil::addChildElement_E(parent, QStringLiteral("m"));
        m.setAttribute(QStringLiteral("k"), key);
        m.setAttribute(QStringLiteral("v"), text);
    }
}

void MetadataApiCall::writeInheritedMetadataElements_E(QDomNode &parent, TagItemType type) const
{
    QDomElement x = XmlUtil::addChildElement_E(parent, QStringLiteral("x"));
    x.setAttribute(QStringLiteral("k"), metadataApiKeyOf(type));
}

QMap<TagItemType, QList<TagItem *>> MetadataApiCall::readMetadataElements(const QDomNode &node, bool downloadArtwork,
                                                                         QObject *parent) const
{
    // Owns every item until the hand-over at the end. Items that are dropped, and all of them if
    // an exception leaves this method, are deleted with it.
    QObject temporary;
    QMap<TagItemType, QList<TagItem *>> result;
    auto *people = new InvolvedPeopleListTagItem(&temporary);
    // Credits arrive one per element but form a single tag item, so they are gathered here and set
    // once after the loop.
    QList<InvolvedPeopleListTagItem::InvolvedPerson> persons;
    QList<DbAlbumImage> downloads;

    for (QDomElement m = node.firstChildElement(QStringLiteral("m")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("m"))) {
        const QString keyText = m.attribute(QStringLiteral("k"));
        const QString valueText = m.attribute(QStringLiteral("v"));
        ServerApi::MetadataKey key;
        TagItemType type;
        if (!metadataApiTypeOf(keyText, &key, &type)) {
            Logger::error(0xa047b5f7_msg, {keyText});
            continue;
        }
        switch (type) {
        case TagItemType::Artwork: {
            const QDomElement artwork = m.firstChildElement(QStringLiteral("a"));
            if (artwork.isNull())
                break;
            const DbAlbumImage image = readArtworkElement(artwork);
            bool download = false;
            for (const DbAlbumImage::SizeEntry &size : image.sizes) {
                if (!size.id.isEmpty()) {
                    // A size with an id refers to a cover that the request sent. It is cloned,
                    // since the original stays with its owner.
                    if (const ArtworkTagItem *sent = sentArtworkTagItem(size.id))
                        result[type].append(sent->clone(&temporary));
                } else if (size.text.isEmpty() && !size.url.isEmpty()) {
                    // One size with a bare address is enough, and the cover is queued once however
                    // many such sizes it has.
                    download = true;
                }
            }
            if (download)
                downloads.append(image);
            break;
        }
        case TagItemType::InvolvedPeopleList: {
            const QPair<QString, QString> pair = ServerApi::getKeyValuePair(key, valueText);
            persons.append({ServerApi::isMusicianCredit(key), pair.second, pair.first});
            break;
        }
        case TagItemType::UserDefinedLink: {
            const QPair<QString, QString> pair = ServerApi::getKeyValuePair(key, valueText);
            result[type].append(new UserDefinedLinkTagItem(pair.second, pair.first, &temporary));
            break;
        }
        case TagItemType::UserDefinedText: {
            const QPair<QString, QString> pair = ServerApi::getKeyValuePair(key, valueText);
            result[type].append(new UserDefinedTextTagItem(pair.second, pair.first, &temporary));
            break;
        }
        default: {
            TagItem *item = TagItem::create(type, &temporary);
            // A refused item stays with the temporary owner and is deleted on return.
            if (item && item->setValue(QVariant(valueText)))
                result[type].append(item);
            else
                Logger::error(0xabd22516_msg, {toUiString(type), valueText});
            break;
        }
        }
    }
    // Fetched after the loop in one go, so covers the request sent come before downloaded ones.
    if (downloadArtwork && !downloads.isEmpty())
        result[TagItemType::Artwork].append(ImageHandler::downloadArtworkTagItems(downloads, &temporary));
    metadataApiImagesFirst(result);
    people->setPeople(persons);
    if (!people->isEmpty())
        result[TagItemType::InvolvedPeopleList] = {people};

    // Appending an empty list still creates the map entry, as when no download succeeds. Such
    // entries go, so a type in the result has at least one item. The erase returns the next
    // position, hence no increment on that path.
    for (auto it = result.begin(); it != result.end();) {
        if (it.value().isEmpty()) {
            it = result.erase(it);
            continue;
        }
        // From here on the items belong to the caller's parent and outlive the temporary owner.
        for (TagItem *item : it.value())
            item->setParent(parent);
        ++it;
    }
    return result;
}

void MetadataApiCall::readMetadataElements(const QDomNode &node, const QMap<TagItemType, QList<TagItem *>> &groupValues,
                                           bool downloadArtwork, AudioTag *tag) const
{
    // Holds own and inherited items until the tag takes them; dates that are filtered out below
    // are deleted with it.
    QObject local;
    QMap<TagItemType, QList<TagItem *>> values = readMetadataElements(node, downloadArtwork, &local);
    QMap<TagItemType, QList<TagItem *>> inherited;
    for (QDomElement x = node.firstChildElement(QStringLiteral("x")); !x.isNull();
         x = x.nextSiblingElement(QStringLiteral("x"))) {
        const QString keyText = x.attribute(QStringLiteral("k"));
        ServerApi::MetadataKey key;
        TagItemType type;
        if (!metadataApiTypeOf(keyText, &key, &type)) {
            Logger::error(0x1e4d4037_msg, {keyText});
            continue;
        }
        // Cloned because the group's items stay in the caller's map, where another file's reading
        // may need them again. A type the group lacks adds nothing.
        for (const TagItem *item : groupValues.value(type))
            inherited[type].append(item->clone(&local));
    }
    for (auto it = inherited.constBegin(); it != inherited.constEnd(); ++it) {
        // Inherited values go behind the element's own values of the same type instead of
        // replacing them.
        if (!it.value().isEmpty())
            values[it.key()].append(it.value());
    }
    // Needed a second time: an inherited cover with an image may now stand behind an own cover
    // without one.
    metadataApiImagesFirst(values);

    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const TagItemType type = it.key();
        QList<TagItem *> taken = it.value();
        if (TagItem::dataType(type) == TagItemDataType::DateTime) {
            const QList<TagItem *> existing = tag->tagItems(type);
            taken.clear();
            for (TagItem *newValue : it.value()) {
                bool keep = true;
                for (const TagItem *old : existing) {
                    // With 2004-05-17 in the tag, a new 2004 is dropped, while 2005 or the same
                    // full date is kept. One matching old value is enough to drop the new one.
                    if (!newValue->isEqual(old) && newValue->isTruncationOf(old))
                        keep = false;
                }
                if (keep)
                    taken.append(newValue);
            }
            // When no new date is left, the tag keeps its present dates; setting the empty list
            // would not.
            if (taken.isEmpty())
                continue;
        }
        // Must happen before this method ends, or the local owner would delete items that the tag
        // now holds.
        for (TagItem *item : taken)
            item->setParent(tag);
        tag->setTagItems(type, taken);
    }
}
