// Icons by name from the resources: sizes, the "mac" variant folder, the style's message-box
// fallbacks, the caches and image URLs; and the toolkit's icon set against the list of names.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/ByteArrayUtil.h"
#include "coreutil/MessageId.h"
#include "guiutil/IconProvider.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>

namespace IconProviderTests {

namespace {

// One row of the icon list, as plain text cells. iconRows() fills it by position, so the fields
// have to stay in the column order of the table.
struct IconRow
{
    QString name;
    QString module;
    // Only the exact text "mac,win" marks an icon as split into two folders; toolkitIconSet()
    // treats any other text as a single folder.
    QString variants;
    QString source;
};

// The one list of icon names the program uses, with where each comes from.
QList<IconRow> iconRows()
{
    // The list stays empty when the table cannot be opened, and the row count in toolkitIconSet()
    // then fails.
    QList<IconRow> rows;
    QFile file(QStringLiteral(QUAVERO_SOURCE_DIR "/tools/icons/icon-names.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    // The first line that is neither blank nor a # comment holds the column titles and is skipped.
    bool header = true;
    while (!file.atEnd()) {
        // Trimming removes the line end but also trailing tabs, so a row with an empty last cell
        // comes out with three cells and is left out below.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() == 4)
            rows.append({cells[0], cells[1], cells[2], cells[3]});
    }
    return rows;
}

void writeImage(const QString &path, const QColor &color, int extent)
{
    // Saving an image does not create folders, so the path down to the file is made first.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(extent, extent, QImage::Format_ARGB32);
    image.fill(color);
    // A failed check here returns from this helper only; the test is marked as failed, but the
    // caller runs on.
    QVERIFY(image.save(path, "PNG"));
}

QColor centreColor(const QIcon &icon, int extent)
{
    // Samples one pixel in the middle, which is enough because writeImage() fills the whole
    // picture with one colour; for extent 16 it is pixel (8, 8).
    return icon.pixmap(extent, extent).toImage().pixelColor(extent / 2, extent / 2);
}

int countOf(const BufferedLogger &logger, quint32 id)
{
    int count = 0;
    for (const LogEvent &event : logger.events())
        count += event.id() == id ? 1 : 0;
    return count;
}

} // namespace

class TestIconProvider : public QObject
{
    Q_OBJECT

    QTemporaryDir _root;

private slots:
    // Runs before the other slots, which rely on the images and the search paths set up here.
    void initTestCase()
    {
        QVERIFY(_root.isValid());
        // A test icon with images directly in its folder and in both variant folders.
        writeImage(_root.filePath(QStringLiteral("probe/16.png")), Qt::green, 16);
        // Each folder has its own colour, so the colour of the loaded icon tells which folder it
        // came from. The 32 pixel image exists only under mac, so the available sizes tell it too.
        writeImage(_root.filePath(QStringLiteral("probe/mac/16.png")), Qt::red, 16);
        writeImage(_root.filePath(QStringLiteral("probe/mac/32.png")), Qt::red, 32);
        writeImage(_root.filePath(QStringLiteral("probe/win/16.png")), Qt::blue, 16);
        writeImage(_root.filePath(QStringLiteral("plain/16.png")), Qt::yellow, 16);
        // The temporary folder is searched along with the built-in resources, so one run can look
        // up both the test icons and the real ones. The setting stays in place for all later
        // slots.
        IconProvider::_iconRootPaths = QStringList{_root.path(), QStringLiteral(":/icons")};
    }

    void iconWithSizes()
    {
        const QIcon save = IconProvider::icon("save");
        QVERIFY(!save.isNull());
        QCOMPARE(save.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        // Icons built separately have different cache keys, so equal keys show that the second
        // call hands out the icon made by the first.
        QCOMPARE(IconProvider::icon("save").cacheKey(), save.cacheKey());
    }

    void macVariantWins()
    {
        const QIcon probe = IconProvider::icon("probe");
        QCOMPARE(probe.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        // Red is the mac image; green would mean the image directly in the folder was used, and
        // blue the win one.
        QCOMPARE(centreColor(probe, 16), QColor(Qt::red));
        // This icon has no variant folder, so the image directly in its folder has to be found.
        QCOMPARE(centreColor(IconProvider::icon("plain"), 16), QColor(Qt::yellow));

        const QIcon folder = IconProvider::icon("folder");
        QCOMPARE(folder.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    }

    void styleFallback()
    {
        BufferedLogger logger;
        const QIcon warning = IconProvider::icon("warning");
        QVERIFY(!warning.isNull());
        // The pictures are compared as images, pixel by pixel, because two separately made icons
        // need not share a cache key.
        QCOMPARE(warning.pixmap(32, 32).toImage(),
                 QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32).toImage());
        // Falling back to the style counts as a hit, so nothing may be logged for it.
        QVERIFY(logger.events().isEmpty());
    }

    void missingIconWarnsOnce()
    {
        BufferedLogger logger;
        // No other slot asks for this name. That matters because a repeated lookup logs nothing,
        // so an earlier one would spoil the count below.
        QVERIFY(IconProvider::icon("noSuchIcon").isNull());
        QVERIFY(IconProvider::icon("noSuchIcon").isNull());
        QVERIFY(IconProvider::icon("Warning").isNull()); // the fallback names are case-sensitive
        // Three lookups give two events: the second "noSuchIcon" is silent, and "Warning" adds one
        // of its own.
        QCOMPARE(countOf(logger, 0x9b7ef223_msg), 2);
        // Checked after the count, so whatever this call may log does not enter into it.
        QVERIFY(IconProvider::iconUrl("noSuchIcon", 16).isEmpty());
    }

    void iconUrls()
    {
        QCOMPARE(IconProvider::iconUrl("save", 16), QStringLiteral(":/icons/save/16.png"));
        QCOMPARE(IconProvider::iconUrl("save", 32), QStringLiteral(":/icons/save/16.png"));
        // A split icon has its variant folder in the path.
        QCOMPARE(IconProvider::iconUrl("folder", 32), QStringLiteral(":/icons/folder/mac/32.png"));

        // Without an image file of that extent the icon is rendered into a data URL.
        const QString url = IconProvider::iconUrl("question", 32);
        const QString prefix = QStringLiteral("data:image/png;base64,");
        // The URL carries a whole image, so a failure prints only its first 60 characters.
        QVERIFY2(url.startsWith(prefix), qPrintable(url.left(60)));
        // Decodes what follows the prefix, so the check covers the real PNG data and not just the
        // form of the URL.
        const QImage image = QImage::fromData(ByteArrayUtil::fromBase64(url.mid(prefix.size())), "PNG");
        QCOMPARE(image.size(), QSize(32, 32));
    }

    void iconIds()
    {
        QCOMPARE(QByteArray(IconProvider::iconId(MessageType::Info)), QByteArray("info"));
        QCOMPARE(QByteArray(IconProvider::iconId(MessageType::Warning)), QByteArray("warning"));
        QCOMPARE(QByteArray(IconProvider::iconId(MessageType::Error)), QByteArray("error"));
        QCOMPARE(QByteArray(IconProvider::iconId(MessageType::Question)), QByteArray("question"));
        // An empty id is expected here; as byte arrays, null and empty compare equal, so either
        // one passes.
        QCOMPARE(QByteArray(IconProvider::iconId(MessageType::None)), QByteArray());
        QCOMPARE(QByteArray(IconProvider::iconId(static_cast<MessageType>(9))), QByteArray());
    }

    void defaultExtent_data()
    {
        // The rows pin down the edge at 1920 x 1080. One pixel more in width alone keeps 24, while
        // one more in both directions, 1921 x 1081, gives 32.
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("extent");
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 24;
        QTest::newRow("2560 x 1440") << QSize(2560, 1440) << 32;
        QTest::newRow("1921 x 1080") << QSize(1921, 1080) << 24;
        QTest::newRow("1921 x 1081") << QSize(1921, 1081) << 32;
    }

    void defaultExtent()
    {
        QFETCH(QSize, screen);
        QFETCH(int, extent);
        QCOMPARE(IconProvider::iconExtentForScreen(screen), extent);
    }

    void defaultExtentOfThisScreen()
    {
        // The result depends on the machine, so it is checked against the same function that
        // defaultExtent() tests with fixed sizes, not against a number.
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(IconProvider::defaultIconExtent(), IconProvider::iconExtentForScreen(screen));
        QCOMPARE(IconProvider::defaultIconSize(), QSize(IconProvider::defaultIconExtent(), IconProvider::defaultIconExtent()));
    }

    void toolkitIconSet()
    {
        const QList<IconRow> rows = iconRows();
        QList<IconRow> toolkit;
        for (const IconRow &row : rows) {
            if (row.module == QLatin1String("guiutil"))
                toolkit.append(row);
        }
        // The count and the first and last names fix the table's contents and order, so adding,
        // removing or moving an icon there may need a change here. An empty list stops at this
        // check, before first() is called on it.
        QCOMPARE(toolkit.size(), 68);
        QCOMPARE(toolkit.first().name, QStringLiteral("add"));
        QCOMPARE(toolkit.first().source, QStringLiteral("list-add"));
        QCOMPARE(toolkit.last().name, QStringLiteral("zoomOut"));
        int variants = 0;
        for (const IconRow &row : qAsConst(toolkit)) {
            const QString folder = QStringLiteral(":/icons/") + row.name;
            const bool split = row.variants == QLatin1String("mac,win");
            variants += split ? 1 : 0;
            // A split icon is checked in both folders, as in :/icons/folder/mac/16.png and
            // :/icons/folder/win/16.png. Otherwise the empty part leaves :/icons/add/16.png.
            for (const QString &sub : split ? QStringList{QStringLiteral("/mac"), QStringLiteral("/win")} : QStringList{QString()}) {
                for (const QString &size : {QStringLiteral("16"), QStringLiteral("32")}) {
                    const QString path = folder + sub + QLatin1Char('/') + size + QStringLiteral(".png");
                    const QImage image(path);
                    QVERIFY2(!image.isNull(), qPrintable(path));
                    // The file name promises the extent, so the picture itself is measured as
                    // well.
                    QCOMPARE(image.width(), size.toInt());
                }
            }
            // The provider has to find the icon under its bare name too, not only the resource by
            // its full path.
            QVERIFY2(!IconProvider::icon(row.name.toLatin1().constData()).isNull(), qPrintable(row.name));
        }
        QCOMPARE(variants, 4); // file, folder, open, subfolder
        QVERIFY(QFile::exists(QStringLiteral(QUAVERO_SOURCE_DIR "/src/guiutil/icons/LICENSE.adwaita")));
    }
};

} // namespace IconProviderTests

// The class with Q_OBJECT is declared in this source file, so its moc output is included at the
// end.
QUAVERO_TEST_MAIN(IconProviderTests::TestIconProvider)
#include "tst_iconprovider.moc"
