#pragma once

#include "app/serverapi/ServerApiCall.h"

#include <QList>
#include <QMap>
#include <QVariant>

class ArtworkTagItem;
class AudioTag;
class TagItem;
enum class TagItemType : int;

// The base of the calls that exchange tag values with the metadata service: it sends the
// identification settings and converts between tag items and the metadata elements "m" (values),
// "x" (values a file takes over from its group) and the artwork element inside "m".
class MetadataApiCall : public ServerApiCall
{
    Q_OBJECT

public:
    ~MetadataApiCall() override;

    // The artwork item that the request sent under the artwork id; null by default.
    virtual ArtworkTagItem *sentArtworkTagItem(const QString &artworkId) const;

    // One "m" per value whose text is not blank (covers as artwork elements); nothing for none.
    void writeMetadataElements_E(QDomNode &parent, TagItemType type, const QList<QVariant> &values) const;
    // One "x" for the type.
    void writeInheritedMetadataElements_E(QDomNode &parent, TagItemType type) const;

    // The tag items of the "m" children of the node, children of the parent. Unknown keys and
    // values a type refuses are logged and skipped.
    QMap<TagItemType, QList<TagItem *>> readMetadataElements(const QDomNode &node, bool downloadArtwork,
                                                             QObject *parent) const;
    // Reads the "m" and "x" children of a file or track element into the tag: each type that
    // receives values is replaced, except that a date never gives way to a cut-short copy of itself.
    void readMetadataElements(const QDomNode &node, const QMap<TagItemType, QList<TagItem *>> &groupValues,
                              bool downloadArtwork, AudioTag *tag) const;

    // The metadata key written for a type that has none.
    static constexpr int fallbackMetadataKey = 156;

protected:
    // The envelope of the call, then the identification settings.
    MetadataApiCall(const QString &apiId, QObject *parent);
};
