// The folder tree of target paths: shared and separate folder items under both letter-case rules,
// duplicate files, icons by suffix, expansion of small and large previews, and the highlights with
// their text colour and their life across setPreview calls.
#include "support/TestMain.h"

#include "support/Screenshot.h"
#include "support/TestMetaTypes.h"

#include "app/widgets/FileSystemPreviewWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ImageUtil.h"

#include <QTreeWidgetItemIterator>

namespace FileSystemPreviewTests {

namespace {

// "text[child,child[...]]", children in the order shown.
QString dump(const QTreeWidgetItem *item)
{
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children.append(dump(item->child(i)));
    const QString text = item->text(0);
    // A leaf prints as bare text, so a folder without children would look the same as a file; the
    // brackets appear only once there is something inside.
    return children.isEmpty() ? text : text + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Joins the top-level items, since an empty root gives several of them: "W[v.mp3],X[y[z.flac]]"
// has two.
QString dump(const FileSystemPreviewWidget &preview)
{
    QStringList top;
    for (int i = 0; i < preview.topLevelItemCount(); ++i)
        top.append(dump(preview.topLevelItem(i)));
    return top.join(QLatin1Char(','));
}

// Collects each item with a background set, parents before their children, whether or not its
// folder is expanded. The iterator takes only a non-const widget, hence the cast; nothing is
// changed through it.
QList<QTreeWidgetItem *> coloured(const FileSystemPreviewWidget &preview)
{
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(const_cast<FileSystemPreviewWidget *>(&preview)); *it; ++it) {
        // A role that was not set, or was cleared, gives an invalid QVariant, so this tells "no
        // highlight" from a highlight of some colour.
        if ((*it)->data(0, Qt::BackgroundRole).isValid())
            items.append(*it);
    }
    return items;
}

} // namespace

class TestFileSystemPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The list is static and outlives this object, so the check keeps the same root from being
        // added twice.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    void tree_data()
    {
        QTest::addColumn<Qt::CaseSensitivity>("sensitivity");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("tree");

        // Four cases under two rules make eight rows; the tag prefix keeps their names distinct.
        for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            const bool sensitive = sensitivity == Qt::CaseSensitive;
            const QByteArray tag = sensitive ? "sensitive: " : "insensitive: ";
            // Under the insensitive rule the first path's spelling names the shared folder:
            // "Art/b.mp3" comes first, so "art/a.mp3" lands in "Art", where the files are then
            // sorted by name.
            QTest::newRow(tag + "folders differing in case")
                << sensitivity << QStringList{"Art/b.mp3", "art/a.mp3"} << "/dest"
                << (sensitive ? "/dest[art[a.mp3],Art[b.mp3]]" : "/dest[Art[a.mp3,b.mp3]]");
            // The folder is shared but the files are not: two equal paths give two items, so a
            // clash of target names stays visible.
            QTest::newRow(tag + "equal paths") << sensitivity << QStringList{"A/x.mp3", "A/x.mp3"} << "/dest"
                                               << "/dest[A[x.mp3,x.mp3]]";
            // The doubled slash and the leading slash add no nameless folder, and the empty path
            // adds no item. Folders get no precedence over files: the order is by name alone.
            QTest::newRow(tag + "sorted together, empty parts skipped")
                << sensitivity << QStringList{"b.mp3", "A//c/d.ogg", "", "/a.txt"} << "/dest"
                << "/dest[A[c[d.ogg]],a.txt,b.mp3]";
            // Without a root there is no enclosing item, and the first folders become top-level
            // items, sorted like the others.
            QTest::newRow(tag + "empty root") << sensitivity << QStringList{"X/y/z.flac", "W/v.mp3"} << QString()
                                              << "W[v.mp3],X[y[z.flac]]";
        }
    }

    void tree()
    {
        QFETCH(Qt::CaseSensitivity, sensitivity);
        QFETCH(QStringList, paths);
        QFETCH(QString, root);
        FileSystemPreviewWidget preview;
        // The case rule is set before the paths, so that the folders are grouped under it from the
        // start.
        preview.setCaseSensitivity(sensitivity);
        preview.setPreview(paths, root);
        QTEST(dump(preview), "tree");
    }

    void highlights_data()
    {
        QTest::addColumn<Qt::CaseSensitivity>("sensitivity");
        QTest::newRow("sensitive") << Qt::CaseSensitive;
        QTest::newRow("insensitive") << Qt::CaseInsensitive;
    }

    void highlights()
    {
        QFETCH(Qt::CaseSensitivity, sensitivity);
        // The equal pair gives "Artist/Album" three files from two distinct names, and "other.mp3"
        // lies outside the folder; the counts below follow from this.
        const QStringList paths{"Artist/Album/01.mp3", "Artist/Album/01.mp3", "Artist/Album/02.mp3", "other.mp3"};
        FileSystemPreviewWidget preview;
        preview.setCaseSensitivity(sensitivity);
        preview.setPreview(paths, QStringLiteral("/dest"));

        // A duplicated path colours both of its items.
        preview.highlightItem(QStringLiteral("Artist/Album/01.mp3"), QColor(128, 128, 128));
        const QList<QTreeWidgetItem *> files = preview.itemsForPath(QStringLiteral("Artist/Album/01.mp3"));
        QCOMPARE(files.size(), 2);
        QVERIFY(files.at(0) != files.at(1));
        QCOMPARE(coloured(preview).size(), 2);
        for (QTreeWidgetItem *item : files) {
            QCOMPARE(item->background(0).color(), QColor(128, 128, 128));
            // The greys 128 and 127 lie on either side of the point where the text changes from
            // black to white, so a shift of that limit by one step fails here or at the folder
            // below.
            QCOMPARE(item->foreground(0).color(), QColor(Qt::black));
        }
        // Other case: found only where the file system ignores case.
        preview.highlightItem(QStringLiteral("artist/album/02.MP3"), QColor(127, 127, 127));
        // The two items of "01.mp3" are still coloured: a new highlight adds to the earlier ones.
        // Ignoring case, "02.mp3" makes three.
        QCOMPARE(coloured(preview).size(), sensitivity == Qt::CaseSensitive ? 2 : 3);
        // A folder path reaches its folder item, once per path through it.
        QCOMPARE(preview.itemsForPath(QStringLiteral("Artist/Album")).size(), 3);
        preview.highlightItem(QStringLiteral("Artist"), QColor(127, 127, 127));
        QTreeWidgetItem *artist = preview.itemsForPath(QStringLiteral("Artist")).first();
        QCOMPARE(artist->text(0), QStringLiteral("Artist"));
        QCOMPARE(artist->foreground(0).color(), QColor(Qt::white));
        // Three under the sensitive rule, four under the other, the "Artist" folder included.
        const int before = coloured(preview).size();
        // Neither an unknown file in a known folder nor an empty path may colour anything, not
        // even the nearest folder.
        preview.highlightItem(QStringLiteral("Artist/Album/03.mp3"), Qt::red);
        preview.highlightItem(QString(), Qt::red);
        QCOMPARE(coloured(preview).size(), before);
        // The number keeps the two data rows from writing to the same picture.
        TestSupport::saveScreenshot(&preview, QStringLiteral("filesystem-preview-highlighted-%1").arg(int(sensitivity)));

        // The same paths and root keep the tree and its colours; a new root drops them.
        preview.setPreview(paths, QStringLiteral("/dest"));
        QCOMPARE(coloured(preview).size(), before);
        preview.setPreview(paths, QStringLiteral("/other"));
        QVERIFY(coloured(preview).isEmpty());
        preview.highlightItem(QStringLiteral("other.mp3"), Qt::red);
        QCOMPARE(coloured(preview).size(), 1);
        // Starting at the invisible root covers the top-level items and everything below them.
        preview.clearHighlights(preview.invisibleRootItem());
        QVERIFY(coloured(preview).isEmpty());
        // Clearing must unset the text colour as well; a leftover white would be hard to read on
        // the normal background.
        QVERIFY(!preview.itemsForPath(QStringLiteral("other.mp3")).first()->data(0, Qt::ForegroundRole).isValid());
    }

    void icons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("upper-case audio suffix") << "song.MP3" << "audioFile";
        QTest::newRow("audio suffix") << "song.flac" << "audioFile";
        // Where the image reader lacks this format the row is left out, since the icon expected
        // depends on what can be read.
        if (ImageUtil::supportedReadFormats().contains(QStringLiteral("jpg"), Qt::CaseInsensitive))
            QTest::newRow("image suffix") << "cover.jpg" << "image";
        QTest::newRow("other suffix") << "notes.txt" << "file";
        QTest::newRow("no suffix") << "README" << "file";
    }

    void icons()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        FileSystemPreviewWidget preview;
        preview.setPreview({QStringLiteral("Folder/") + name}, QStringLiteral("/dest"));
        const QList<QTreeWidgetItem *> items = preview.itemsForPath(QStringLiteral("Folder/") + name);
        QCOMPARE(items.size(), 1);
        // QIcon has no equality operator. Equal cache keys mean that both are copies of one icon,
        // so this also relies on the provider handing out the same icon for the same name.
        QCOMPARE(items.first()->icon(0).cacheKey(), IconProvider::icon(icon.toLatin1().constData()).cacheKey());
        QCOMPARE(preview.itemsForPath(QStringLiteral("Folder")).first()->icon(0).cacheKey(),
                 IconProvider::icon("folder").cacheKey());
    }

    // Up to 100 paths everything opens; above, folders holding only files stay closed.
    void expansion_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("albumsOpen");
        QTest::newRow("100 paths") << 100 << true;
        QTest::newRow("101 paths") << 101 << false;
    }

    void expansion()
    {
        QFETCH(int, count);
        QStringList paths;
        // The remainder spreads the files over three artists with one "Album" each: 100 paths give
        // 34, 33 and 33 files, and 101 give 34, 34 and 33.
        for (int i = 0; i < count; ++i)
            paths.append(QStringLiteral("Artist %1/Album/%2.mp3").arg(i % 3).arg(i));
        FileSystemPreviewWidget preview;
        preview.setPreview(paths, QStringLiteral("/dest"));
        QTreeWidgetItem *root = preview.topLevelItem(0);
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 3);
        for (int i = 0; i < root->childCount(); ++i) {
            QVERIFY(root->child(i)->isExpanded());
            // Child 0 of an artist is its "Album", which holds only files and is the level that
            // closes at 101 paths. The artist holds a folder, so it is open in both rows.
            QTEST(root->child(i)->child(0)->isExpanded(), "albumsOpen");
        }
    }
};

} // namespace FileSystemPreviewTests

QUAVERO_TEST_MAIN(FileSystemPreviewTests::TestFileSystemPreview)
#include "tst_filesystempreview.moc"
