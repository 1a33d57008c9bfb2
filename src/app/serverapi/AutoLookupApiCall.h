#pragma once

#include "app/serverapi/MetadataApiCall.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

class IdAudioFile;
class IdAudioFileGroup;
class ModelUpdateOperation;

// The automatic lookup of one album candidate: the group with what the identification found for
// each file, the files' fingerprints and their current tags go out in one request; the answer
// becomes the new tags of the files to update. Values a file shares with its group are sent once,
// covers only as artwork ids (never their bytes).
class AutoLookupApiCall : public MetadataApiCall
{
    Q_OBJECT

public:
    // Per file that was fingerprinted: the duration in milliseconds and the acoustic fingerprint.
    using FingerprintMap = QMap<IdAudioFile *, QPair<int, QString>>;

    struct Args
    {
        // The album candidate; it outlives the call.
        const IdAudioFileGroup *group = nullptr;
        // Files whose tags held a duration and a fingerprint already are absent.
        FingerprintMap fingerprints;
    };

    static constexpr int timeLimit = 15000;

    // Builds the whole request. The combined tags of the group's files must stay unchanged while
    // the call lives: the sent covers are looked up in them when the answer is read.
    AutoLookupApiCall(const Args &args, QObject *parent);
    ~AutoLookupApiCall() override;

    void execute_E(CombinedProgressObject *progress) override;
    ArtworkTagItem *sentArtworkTagItem(const QString &artworkId) const override;

    // Writes the answer's group element into the new tags of the operation; throws when the
    // answer does not hold one file element per file of the group. With matched given, the files
    // to update that the answer found a track for go there.
    void writeResult(ModelUpdateOperation *operation, bool downloadArtwork,
                     QSet<const IdAudioFile *> *matched = nullptr) const;
    // The same for a given group element. A file keeps every field the answer gives it no value
    // for; a field with values is replaced (dates only by a value that is not a cut-short copy).
    // Files outside the group's files to update are not touched. A file to update whose element is
    // empty (the service found no track for it) is named in a warning.
    void readFileGroupElement_E(const QDomElement &groupElement, bool downloadArtwork,
                                ModelUpdateOperation *operation, QSet<const IdAudioFile *> *matched = nullptr) const;

    // "<crc>.<picture type>": the CRC of the encoded image as 8 lower-case hexadecimal digits and
    // the picture type in decimal; equal covers of one type share it.
    static QString artworkId(const ArtworkTagItem *item);

    // Per group kind (one-artist album 0, various-artists album 1) the types sent as group
    // metadata, in order; other kinds send none.
    static const QMap<int, QList<TagItemType>> &groupMetadataTagItemTypes();
    // The 34 types sent per file, in order.
    static const QList<TagItemType> &fileMetadataTagItemTypes();

    // The values the request carries for the type: of the group (one text at most), and of one
    // file (identification results, else fingerprint results, else its tag).
    QList<QVariant> groupValues(TagItemType type) const;
    QList<QVariant> fileValues(const IdAudioFile *file, TagItemType type) const;

private:
    void writeRequest_E();

    const IdAudioFileGroup *_group;
    FingerprintMap _fingerprints;
    QHash<QString, ArtworkTagItem *> _sentArtwork;
};
