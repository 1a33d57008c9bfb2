#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

class CodedImage;
class QUrl;
class TagItem;
enum class TagItemType : int;

// One block of copied data: rows x columns child slots in row-major order, each empty or holding
// an entry owned as a child. The leaves (0 x 0) hold values. Every walk (formats, data, conversion
// to tag items) starts at depth 0 on the entry it is asked of: a root gives the whole table, the
// entries below it give single values.
class MimeDataEntry : public QObject
{
    Q_OBJECT

public:
    MimeDataEntry(int rows, int columns, QObject *parent = nullptr);

    int rows() const { return _rows; }
    int columns() const { return _columns; }
    int childCount() const { return _children.size(); }

    // The entry in the slot; null for an index out of range or an empty slot.
    MimeDataEntry *child(int index) const;
    // Deletes the previous occupant and takes the entry as a child; ignored for an index out of
    // range or the entry already there.
    void setChild(int index, MimeDataEntry *entry);

    // The tag items of the type made from this entry and its children, each with the parent.
    // Throws (unlogged, message id 0) for a block of at least 2 x 2 and when any value could not be
    // set; the items made before stay in the list, owned by the parent.
    QList<TagItem *> toTagItems_E(TagItemType type, QObject *parent) const;
    void toTagItemsHelper_E(QList<TagItem *> &items, TagItemType type, QObject *parent) const;

    // The URL of a temporary file holding the image's bytes, in a folder of this process that only
    // the user can read, removed when the program ends; an empty URL (after a warning) when it
    // cannot be written. Equal images share one file, which is written once.
    static QUrl imageToUrl(const CodedImage &image);

    virtual QVariant dataHelper(const QString &format, int depth) const;
    virtual QStringList formatsHelper(int depth) const;

private:
    QString tableText(int depth) const;

    int _rows;
    int _columns;
    QVector<QPointer<MimeDataEntry>> _children;
};
