#pragma once

#include <QImage>
#include <QMimeData>

class MimeDataEntry;

// Clipboard and drag data of the program: a tree of entries that keeps the copied values as live
// objects, so that a paste inside the program gets the exact tag items back, while other
// applications see text, an image or the URL of a temporary image file, computed from the tree
// only when they ask. No bytes of the tree are serialised. GUI thread only.
class ExtMimeData : public QMimeData
{
    Q_OBJECT

public:
    // Marks the data as the program's own; carries nothing.
    static const QString extendedMimeType;
    // The raw value of a leaf.
    static const QString dataMimeType;
    // A void pointer to the tag item of a leaf; valid only inside this process.
    static const QString tagItemMimeType;
    static const QString imageMimeType;
    static const QString textMimeType;
    static const QString urlListMimeType;

    // Takes the root (not null) as its child.
    explicit ExtMimeData(MimeDataEntry *rootEntry, QObject *parent = nullptr);

    MimeDataEntry *rootEntry() const { return _rootEntry; }

    QStringList formats() const override;
    QVariant retrieveData(const QString &format, QVariant::Type preferredType) const override;

    // The most cells a text of another application becomes, whatever the target: each cell is an
    // object, and a pasted text may be as long as its sender likes.
    static const int maxTextCells = 1 << 20;

    // The clipboard's contents as our data: the object this process put there itself (owned by
    // the clipboard), or a new one made from tab-separated text (see fromText, with the same
    // limits) or an image (owned by parent); null for no data, other kinds of data, or text rows
    // of unequal cell counts.
    static const ExtMimeData *fromClipboard(QObject *parent, int maxRows = maxTextCells,
                                            int maxColumns = maxTextCells);
    // Text of other applications as a table: rows at line feeds (a carriage return stays in the
    // row's last cell), cells at tabs, one text value each; a final empty line is dropped, an empty
    // text gives a 0 x 0 table. Null, with nothing left behind, when the rows differ in cell count.
    // Only what a target can take is made: the first maxRows rows and maxColumns columns, and no
    // more than maxTextCells cells; the rest of the text is only counted.
    static ExtMimeData *fromText(const QString &text, QObject *parent, int maxRows = maxTextCells,
                                 int maxColumns = maxTextCells);
    // The picture of image data from outside: decoded from the first encoded image format that
    // decodes within the size cap of covers; null when none does.
    static QImage imageFromMimeData(const QMimeData *data);
    // The local files of a dropped or pasted URL list, in its order, by absolute path; URLs of other
    // schemes, relative paths and paths holding a NUL are left out.
    static QStringList localFilePaths(const QMimeData *data);

private:
    MimeDataEntry *_rootEntry;
};
