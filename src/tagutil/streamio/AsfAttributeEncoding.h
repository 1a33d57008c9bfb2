#pragma once

#include "tagutil/TagItemType.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class AudioTag;
class AudioTaggingOptions;
class TagItem;
struct AsfAttribute;

// How a tag becomes the metadata of an ASF header. Every item turns into zero or more named
// attributes, each serialised either as a content descriptor (Extended Content Description
// Object) or, when it needs a language, a stream, a GUID or a value of 64 KiB or more, as a
// description record (Metadata Library Object).
//
// Title, author, copyright and comment also have a place of their own, the Content Description
// Object, which is the only place where many readers look for them. The first value of each goes
// there; further values stay attributes under the usual names, so that reading the file back gives
// every value exactly once.
class AsfAttributeEncoding
{
public:
    // The serialised entries of one write: content descriptors and description records, in the
    // order in which they go into their objects. An entry equal byte for byte to one already in its
    // list is not added again.
    class Lists
    {
    public:
        const QList<QByteArray> &contentList() const { return _content; }
        const QList<QByteArray> &libraryList() const { return _library; }
        void append(bool toLibrary, const QByteArray &entry);

    private:
        QList<QByteArray> _content;
        QList<QByteArray> _library;
        QSet<QByteArray> _contentSet;
        QSet<QByteArray> _librarySet;
    };

    // The four texts of a Content Description Object; a field that is not set stays empty in the
    // object (length 0). The rating field is always written empty.
    struct ContentDescription
    {
        enum Field { Title, Author, Copyright, Description, FieldCount };
        QString texts[FieldCount];
        bool present[FieldCount] = {};

        bool isEmpty() const;
        // The object's payload: five 16-bit lengths, then the texts as UTF-16 texts.
        QByteArray toPayload() const;
    };

    // Files one attribute into the list its numbers and size call for, BOOL values normalised to
    // 4 bytes (content) or 2 bytes (library).
    static void appendAsfAttribute(const AsfAttribute &attribute, Lists &lists);
    // One attribute per item under name, encoded by the item's type; format is handed to
    // TagItem::toString for items written as text.
    static void appendAsfItemAttributes(const QList<TagItem *> &items, const QString &name, Lists &lists,
                                        const QString &format);
    // One Unicode-string attribute per text.
    static void appendAsfTextAttributes(const QStringList &texts, const QString &name, Lists &lists);
    // The whole tag, by type in ascending order and within a type in tag order. With a content
    // description, the first title, author, (non-URL) copyright and comment go there instead of
    // into the lists; without one everything becomes attributes.
    static void appendAsfTagAttributes(const AudioTag *tag, const AudioTaggingOptions &options, Lists &lists,
                                       ContentDescription *description);
    // The 91 item types an ASF tag stores.
    static QList<TagItemType> supportedTags();

    // The text as UTF-16LE without byte order mark, line breaks as CR LF, and one zero code unit.
    static QByteArray utf16Text(const QString &text);

private:
    // Appends texts under name; with a field given, its first text (when it fits into the 16-bit
    // length of the object) goes into the description instead, and copies of it are dropped.
    static void appendDescribedTexts(const QStringList &texts, const QString &name, Lists &lists,
                                     ContentDescription *description, int field);
};
