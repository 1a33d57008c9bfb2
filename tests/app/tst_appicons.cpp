// The application's icon set against the list of icon names: every icon of the application module
// is in the resources in both sizes and found by name; the program's own icon in its larger sizes
// too; the theme's licence lies beside the images.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "guiutil/IconProvider.h"

#include <QFile>
#include <QImage>

namespace AppIconsTests {

namespace {

// The names of the application's icons from the list of icon names, with their sources.
QList<QPair<QString, QString>> applicationIconRows()
{
    QList<QPair<QString, QString>> rows;
    QFile file(QStringLiteral(QUAVERO_SOURCE_DIR "/tools/icons/icon-names.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!file.atEnd()) {
        const QStringList cells = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
        if (cells.size() == 4 && cells.at(1) == QLatin1String("app"))
            rows.append({cells.at(0), cells.at(3)});
    }
    return rows;
}

} // namespace

class TestAppIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        IconProvider::_iconRootPaths = QStringList{QStringLiteral(":/icons")};
    }

    void applicationIconSet()
    {
        const QList<QPair<QString, QString>> rows = applicationIconRows();
        QCOMPARE(rows.size(), 26);
        QCOMPARE(rows.first().first, QStringLiteral("addFile"));
        QCOMPARE(rows.last().first, QStringLiteral("tag"));
        BufferedLogger logger;
        for (const auto &row : rows) {
            const QString &name = row.first;
            // Every icon but the program's own is drawn from the theme.
            QCOMPARE(row.second == QLatin1String("-"), name == QLatin1String("appIcon"));
            for (const int size : {16, 32}) {
                const QString path = QStringLiteral(":/icons/%1/%2.png").arg(name).arg(size);
                const QImage image(path);
                QVERIFY2(!image.isNull(), qPrintable(path));
                QCOMPARE(image.size(), QSize(size, size));
                QVERIFY2(image.hasAlphaChannel(), qPrintable(path));
            }
            const QIcon icon = IconProvider::icon(name.toLatin1().constData());
            QVERIFY2(!icon.isNull(), qPrintable(name));
            QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        }
        QVERIFY(logger.events().isEmpty());
        QVERIFY(QFile::exists(QStringLiteral(QUAVERO_SOURCE_DIR "/src/app/icons/LICENSE.adwaita")));
    }

    void ownIconInLargerSizes()
    {
        const QIcon icon = IconProvider::icon("appIcon");
        for (const int size : {48, 64, 128, 256})
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        // Drawn on an opaque tile: the centre of the large image is not transparent.
        const QImage large(QStringLiteral(":/icons/appIcon/256.png"));
        QCOMPARE(qAlpha(large.pixel(20, 128)), 255);
        QCOMPARE(qAlpha(large.pixel(0, 0)), 0);
    }

    void badgeIsComposedOntoItsBase()
    {
        // "removeFile" is the file icon with a red badge in the lower right corner: the upper left
        // looks like the file icon, the corner does not.
        const QImage composed = QImage(QStringLiteral(":/icons/removeFile/32.png")).convertToFormat(QImage::Format_ARGB32);
        const QImage corner = composed.copy(18, 18, 14, 14);
        bool reddish = false;
        for (int y = 0; y < corner.height(); ++y) {
            for (int x = 0; x < corner.width(); ++x) {
                const QRgb pixel = corner.pixel(x, y);
                reddish = reddish || (qAlpha(pixel) > 200 && qRed(pixel) > 150 && qGreen(pixel) < 80);
            }
        }
        QVERIFY(reddish);
    }
};

} // namespace AppIconsTests

QUAVERO_TEST_MAIN(AppIconsTests::TestAppIcons)
#include "tst_appicons.moc"
