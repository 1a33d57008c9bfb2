#pragma once

#include "tagutil/AudioTagType.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVarLengthArray>
#include <QVector>

class ICodecIo;
class IoStream;
class TagInfo;

// The chain of tags around raw audio data: ID3v2 and APE tags glued before it, ID3v2, APE, Lyrics3
// and ID3v1 tags after it. Built over one stream for one free-stream operation, it locates every
// tag when made and keeps one TagInfo per tag (its children), first the tags before the audio, then
// those after it, each side in stream order. It edits whole tags in place, keeping the offsets of
// the others right, and knows nothing of their content: the tag formats locate them, and it moves
// the raw bytes their TagInfo carries.
class FreeStreamTagManager : public QObject
{
public:
    // Locates the tags; never throws: a format that fails to read at a position found no tag there.
    // With extentsOnly the TagInfos may lack their raw bytes (a large tag is not read for where it
    // lies): such a manager only answers where the tags are and must edit nothing.
    FreeStreamTagManager(IoStream *stream, QObject *parent, bool extentsOnly = false);

    IoStream *stream() const { return _stream; }
    QList<TagInfo *> tagInfos() const { return _tagInfos; }
    // The listed tags of the type on one side of the audio, in list order (mostly one or none).
    QVarLengthArray<TagInfo *, 4> findTagInfos(AudioTagType type, bool prepended) const;
    // The offset where the tags before the audio end (0 without any).
    qint64 leadingTagsEnd() const;
    // The offset where the tags after the audio begin (the stream's size without any).
    qint64 trailingTagsStart() const;
    // Whether the tags of the start side, and of the end side, stand out of their side's order:
    // ensureCorrectTagOrder_E rewrites such a side.
    void outOfOrderSides(bool *start, bool *end) const;
    // Throws when a block or frame of the audio states a size that runs past the audio's end (see
    // ICodecIo::cutBlock_E): the stream was cut short, and what is written behind it, a new tag,
    // would be played as the rest of that block. Such a stream keeps the bytes behind it as they
    // are. Of the audio only the headers that give the sizes are read.
    void checkAudioEndWhole_E(const ICodecIo &codec) const;
    // Throws when an ID3v2 header follows the tags before the audio, or an APE footer precedes the
    // tags after it, that locating did not take (a size or flag of theirs lies): where the audio
    // begins or ends is unknown, so nothing may be edited. It also throws unless the size of each
    // tag before the audio is proven: the bytes of the tag that no structure of its own vouches for
    // (an ID3v2 tag's padding behind its last frame) are zeros, or the audio (the next tag) begins
    // right where the tag ends; and the audio surely begins nowhere in those bytes nor in the last
    // frame's content, which only the frame's size claims (see ICodecIo::startsAudioInsideTag_E).
    // A size too large, alone or together with the last frame's, would otherwise let a save
    // overwrite the audio's first bytes, or copy them into another tag. Two things are no such
    // start: what lies before a stream's first header that stands at the tag's end, and frames in
    // the last frame's content that end right where the tag ends, without padding, where the
    // frame's own fields explain that content (a clip in an object or picture, text): whichever
    // way the sizes are read, a save that carries that frame over whole and keeps the audio behind
    // the tag keeps what players play. The tag's bytes are taken from memory; of the audio only
    // the few headers the proof asks for are read. Without the stream's codec,
    // the start of any audio or container this program reads counts at a tag's end, and ADTS
    // frames of raw AAC must begin right behind the tags before the audio where they begin within
    // the next megabyte: a tag size too small leaves the rest of the tag in front of them, which a
    // save would keep between the new tag and the audio, where readers by content find no audio.
    void checkAudioBoundsKnown_E(const ICodecIo *codec = nullptr) const;

    // Inserts the tag's raw bytes at its offset and takes the TagInfo over.
    void insertTag_E(TagInfo *info);
    // Puts the new tag in the place of a listed one; the old TagInfo is deleted.
    void replaceTag_E(TagInfo *oldInfo, TagInfo *newInfo);
    // Removes a listed tag from the stream; its TagInfo is deleted.
    void deleteTag_E(TagInfo *info);
    // Rewrites a side whose tags stand out of the order a reader expects (ID3v2 before APE at the
    // start; ID3v2, APE, Lyrics3, ID3v1 at the end, so that ID3v1 is the last 128 bytes). Throws when
    // the listed offsets do not rise.
    void ensureCorrectTagOrder_E();
    // Puts the list in stream order (the tags before the audio first, each side by offset), as
    // locating finds them: an inserted tag joins the list at its end.
    void sortInStreamOrder();
    // Takes back every edit of this manager, newest first, so that the stream holds again what it
    // held when the manager was made; for a save that fails after some of its steps. It needs no
    // more room than the stream had then. The TagInfos are stale afterwards: the manager is done.
    // A failure is logged, never thrown.
    void rollBack() noexcept;

private:
    // One edit taken back: bytes put in place of the count bytes at offset.
    struct Undo
    {
        qint64 offset;
        qint64 count;
        QByteArray bytes;
    };

    // What takes back an edit of the oldCount bytes at offset into newCount bytes. Made before the
    // edit and kept once the edit has succeeded: an edit refused as a whole changed nothing.
    Undo undoOf_E(qint64 offset, qint64 oldCount, qint64 newCount);
    // The same for a listed tag being replaced or removed: its bytes are those its TagInfo carries,
    // read when it was located or written by this manager, so they need no second read.
    Undo undoOf_E(const TagInfo *info, qint64 newCount);
    // Keeps an undo of an edit that succeeded.
    void keepUndo(const Undo &undo);
    // The sizes of the tags before the audio, checked as checkAudioBoundsKnown_E says.
    void checkAudioStart_E(const ICodecIo *codec, qint64 audioEnd) const;
    // Whether a footer of an APE tag before the audio stands where its size ends.
    bool apeFooterEnds_E(const TagInfo &info) const;
    // Whether the bytes from from to to, which lie in the tag, are zeros.
    bool zerosBetween_E(const TagInfo &info, qint64 from, qint64 to) const;
    // The first position from from to to, inside the tag, where the audio surely begins (-1: none;
    // audioEnd: where the audio ends); lastFrameEnds: the tag ends with its last frame, no padding
    // behind it.
    qint64 audioStartInside_E(const TagInfo &info, qint64 from, qint64 to, bool lastFrameEnds, qint64 audioEnd,
                             const ICodecIo *codec) const;
    // Without a codec: throws where ADTS frames begin behind the last tag before the audio but not
    // right at its end (see checkAudioBoundsKnown_E).
    void checkAdtsStart_E(qint64 audioEnd) const;
    void locateLeadingTags(IoStream *stream);
    void locateTrailingTags(IoStream *stream, qint64 floor);
    // Writes the tags of one side again from its first offset, in the order of the table.
    void reorderFreeStreamTags_E(const QList<AudioTagType> &order, bool prepended);

    IoStream *_stream;
    bool _extentsOnly;
    QList<TagInfo *> _tagInfos;
    QVector<Undo> _undo;
};

// Moves the TagInfo so that it starts at offset (an absent offset counts as -1).
void moveTagInfoTo(TagInfo *info, qint64 offset);
