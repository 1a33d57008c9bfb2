// The main window's first size, the start-up wizard, every page of the settings dialog and of the
// library editor, the library editor after a root change, the copy into a library with its
// duplicate plan, the tags of two files edited together, the find and replace window (Edit,
// Replace) and the details of a failed save on a 1366 x 768 screen, in German (the longer texts)
// and, with QUAVERO_TEST_GUI_LANGUAGE=en, in English: the window and every page fit the screen's
// work area below a title bar, every control a page shows lies inside the dialog (or inside a
// scroll area that shows it when scrolled to), no page and no table scrolls sideways, no label,
// button or table header is cut, every list shows enough of its rows to choose among, and every row
// of the failed save's details is read whole.
// CTest runs this program under xvfb-run with a screen of that size, once per language; on another
// screen it skips. Screenshots of each page go to $QUAVERO_TEST_ARTIFACTS.
#include "support/AppTestMain.h"
#include "support/AudioFileLoading.h"
#include "support/Fixtures.h"
#include "support/Id3v2TestBytes.h"
#include "support/LibraryFiles.h"
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/PermissionsObeyed.h"
#include "support/Screenshot.h"
#include "support/TestFiles.h"

#include "app/dialogs/FindReplaceDialog.h"
#include "app/dialogs/LibraryEditorDialog.h"
#include "app/dialogs/MultiTagEditorDialog.h"
#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/MultiTagEditorDockWidget.h"
#include "app/model/AudioFileHandler.h"
#include "app/settings/SettingsDialog.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/library/FsMusicLibrary.h"
#include "app/library/MusicLibrary.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/AudioFileTableView.h"
#include "app/wizards/AddToLibraryDuplicatePage.h"
#include "app/wizards/AddToLibraryPreviewPage.h"
#include "app/wizards/AddToLibraryWizard.h"
#include "guiutil/ExtTreeWidget.h"
#include "app/wizards/AddNewLibraryConfigPage.h"
#include "app/wizards/StartupWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/CommonDialogPage.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/LogMessageWidget.h"
#include "guiutil/LogTableWidget.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <memory>
#include <vector>

namespace SmallScreenTests {

using TestSupport::Fixtures;

namespace {

// The screen of the run, and what a desktop takes of it: a panel and the dialog's title bar.
const QSize smallScreen(1366, 768);
constexpr int panelAndTitleBarHeight = 72;

// "de" or "en", the interface language of this run.
QString language()
{
    return qEnvironmentVariable("QUAVERO_TEST_GUI_LANGUAGE", QStringLiteral("de"));
}

QString describe(const QWidget *widget, const QWidget *dialog)
{
    const QRect rect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return QStringLiteral("%1 \"%2\" at %3,%4 %5 x %6")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text.left(60))
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Whether the widget shows less of its text than it needs: a label or a button narrower than its
// text, a wrapped label lower than its lines.
bool isCut(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
            return false;
        if (label->wordWrap())
            return label->heightForWidth(label->width()) > label->height();
        return label->sizeHint().width() > label->width();
    }
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
        const QSize needed = widget->sizeHint();
        return needed.width() > widget->width() || needed.height() > widget->height();
    }
    return false;
}

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QAbstractItemView *>(widget)
           || (qobject_cast<const QLabel *>(widget) && !static_cast<const QLabel *>(widget)->text().isEmpty());
}

// The scroll area whose viewport holds the widget, or null.
const QScrollArea *scrollAreaOf(const QWidget *widget)
{
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (const auto *area = qobject_cast<const QScrollArea *>(parent))
            return area;
    }
    return nullptr;
}

// A header thinner than its texts, or a column that shows less of its header text than the text:
// narrower than it, or elided as the header elides a text of several lines, as one line
// ("ID3\nversi…" for "ID3\nversion 1"). Rows share one height, which the header's own margins
// may exceed without cutting a text.
QStringList cutHeaderSections(const QHeaderView *header, const QWidget *dialog)
{
    QStringList faults;
    if (!header || !header->isVisibleTo(dialog) || !header->model())
        return faults;
    const bool horizontal = header->orientation() == Qt::Horizontal;
    const QSize needed = header->sizeHint();
    if (horizontal ? header->height() < needed.height() : header->width() < needed.width())
        faults << QStringLiteral("cut header: ") + describe(header, dialog);
    for (int section = 0; horizontal && section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = QRect(0, 0, header->sectionSize(section), header->height());
        option.section = section;
        option.text = text;
        option.textAlignment = header->defaultAlignment();
        option.orientation = Qt::Horizontal;
        const int labelWidth = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
        const bool elided = header->textElideMode() != Qt::ElideNone
                            && option.fontMetrics.elidedText(text, header->textElideMode(), labelWidth) != text;
        if (elided || header->sectionSize(section) < header->sectionSizeHint(section))
            faults << QStringLiteral("cut header section \"%1\" (%2 wide): %3")
                          .arg(text.simplified())
                          .arg(header->sectionSize(section))
                          .arg(describe(header, dialog));
    }
    return faults;
}

// The rows an item view holds, counted up to limit (a tree's rows as far as they are expanded).
int heldRows(const QAbstractItemView *view, int limit)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return 0;
    if (const auto *tree = qobject_cast<const QTreeView *>(view)) {
        int rows = 0;
        for (QModelIndex index = model->index(0, 0, tree->rootIndex()); index.isValid() && rows < limit;
             index = tree->indexBelow(index))
            ++rows;
        return rows;
    }
    return qMin(model->rowCount(view->rootIndex()), limit);
}

// The fixed text of a catalogue message after its last place mark ("%1"), in the language loaded.
QString catalogueTail(quint32 id)
{
    const QString text = UiString(id).toString(false);
    const int mark = text.lastIndexOf(QLatin1Char('%'));
    return mark < 0 ? text : text.mid(mark + 2);
}

// What does not fit: the dialog beyond the work area, a control outside the dialog or cut by it.
// reserved: the height a desktop takes that the screen does not report (a panel and the dialog's
// title bar); a dialog that sizes itself by the screen's available area leaves it already.
QStringList misfits(const QDialog *dialog, int reserved = panelAndTitleBarHeight)
{
    QStringList faults;
    const QSize size = dialog->frameGeometry().size();
    if (size.width() > smallScreen.width() || size.height() + reserved > smallScreen.height())
        faults << QStringLiteral("the dialog is %1 x %2").arg(size.width()).arg(size.height());
    const QRect inside = dialog->rect();
    for (const QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(dialog) || !isControl(widget))
            continue;
        const QScrollArea *area = scrollAreaOf(widget);
        // In a scroll area it is enough that the area is shown; it scrolls to the control.
        const QWidget *shown = area ? area : widget;
        const QRect rect(shown->mapTo(dialog, QPoint(0, 0)), shown->size());
        if (rect.isEmpty() || !inside.contains(rect))
            faults << QStringLiteral("%1 \"%2\" at %3,%4 %5 x %6")
                          .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                          .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        else if (isCut(widget))
            faults << QStringLiteral("cut: ") + describe(widget, dialog);
    }
    // A page or a table wider than its place is read by scrolling sideways, line by line.
    for (const QAbstractScrollArea *area : dialog->findChildren<QAbstractScrollArea *>()) {
        if (area->isVisibleTo(dialog) && area->horizontalScrollBar()->isVisibleTo(dialog))
            faults << QStringLiteral("scrolls sideways: ") + describe(area, dialog);
    }
    // The headers of tables and trees show their texts whole; a list that has rows to show shows
    // enough of them to choose among without scrolling its page.
    constexpr int fewestRows = 5;
    for (const QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>()) {
        if (!view->isVisibleTo(dialog) || qobject_cast<const QHeaderView *>(view))
            continue;
        if (const auto *table = qobject_cast<const QTableView *>(view))
            faults << cutHeaderSections(table->horizontalHeader(), dialog)
                   << cutHeaderSections(table->verticalHeader(), dialog);
        else if (const auto *tree = qobject_cast<const QTreeView *>(view))
            faults << cutHeaderSections(tree->header(), dialog);
        const QModelIndex first = view->model() ? view->model()->index(0, 0, view->rootIndex()) : QModelIndex();
        const int rowHeight = first.isValid() ? view->visualRect(first).height() : 0;
        QRect shown(view->viewport()->mapTo(dialog, QPoint(0, 0)), view->viewport()->size());
        if (const QScrollArea *area = scrollAreaOf(view))
            shown &= QRect(area->viewport()->mapTo(dialog, QPoint(0, 0)), area->viewport()->size());
        const int wanted = heldRows(view, fewestRows);
        if (rowHeight > 0 && shown.height() < wanted * rowHeight)
            faults << QStringLiteral("shows %1 of %2 rows: ").arg(shown.height() / rowHeight).arg(wanted)
                          + describe(view, dialog);
    }
    return faults;
}

} // namespace

class TestSmallScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _dir;
    AppMainWindow *_window = nullptr;
    QSize _firstSize;
    int _loaded = 0;

    static void checkPage(QDialog *dialog, const QString &name, int reserved = panelAndTitleBarHeight)
    {
        QCoreApplication::processEvents();
        // A label that wraps to more lines asks its layout for room, which asks the one above it,
        // one posted request a level: the dialog as the user sees it once they are all handled.
        for (int level = 0; level < 8; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        TestSupport::saveScreenshot(dialog, QStringLiteral("smallscreen-%1-%2").arg(language(), name));
        const QStringList faults = misfits(dialog, reserved);
        QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
    }

private slots:
    void initTestCase()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen || screen->size() != smallScreen)
            QSKIP("needs a 1366 x 768 screen (CTest runs this under xvfb-run)");
        QVERIFY(_home.isValid() && _dir.isValid());
        qputenv("HOME", QFile::encodeName(_home.path()));
        QApplication::setQuitOnLastWindowClosed(false);
        QuaveroApp::loadSettings_E();
        QVERIFY(Settings::boolValue(QuaveroApp::firstStartSetting));
        Settings::setValue(QuaveroApp::guiLocaleSetting, language());
        qobject_cast<QuaveroApp *>(QCoreApplication::instance())->installTranslations_E();
        IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
        TagEditorWidgetEventFilter::instance()->setEnabled(true);
        qApp->setStyleSheet(QuaveroApp::styleSheet(qApp->palette(), qApp->style()));
        _window = AppMainWindow::instance();
        // Made on a first start, with no stored geometry: the size it opens at where no window
        // manager maximises it.
        _firstSize = _window->size();
        _window->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }

    // The main window's first size leaves it on the screen below a title bar.
    void mainWindowFirstSize()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(_firstSize.width() <= available.width()
                     && _firstSize.height() + panelAndTitleBarHeight <= available.height(),
                 qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                                .arg(_firstSize.width())
                                .arg(_firstSize.height())
                                .arg(available.width())
                                .arg(available.height())));
    }

    // Every page of the longest route: with a new destination folder, configured page by page.
    void startupWizard()
    {
        StartupWizard wizard(_window);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        checkPage(&wizard, QStringLiteral("wizard-00"));
        const QString steps = QStringLiteral("nnnncnnnnnn");
        int shown = 1;
        for (const QChar step : steps) {
            if (step == QLatin1Char('c')) {
                wizard.configPage()->configureButton()->click();
                continue;
            }
            if (wizard.currentPage() == wizard.generalPage())
                wizard.generalPage()->rootPathEdit()->setText(_dir.filePath(QStringLiteral("library")));
            wizard.nextButton()->click();
            checkPage(&wizard, QStringLiteral("wizard-%1").arg(shown++, 2, 10, QLatin1Char('0')));
        }
        QCOMPARE(shown, 11);
        wizard.hide();
    }

    void settingsDialog()
    {
        SettingsDialog dialog(_window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<CommonDialogPage *> pages = dialog.registeredPages();
        QVERIFY(!pages.isEmpty());
        for (int i = 0; i < pages.size(); ++i) {
            dialog.setCurrentPage(pages.at(i));
            // Not every page has an identifier; the number keeps the screenshots apart.
            checkPage(&dialog, QStringLiteral("settings-%1-%2").arg(i, 2, 10, QLatin1Char('0')).arg(pages.at(i)->identifier()));
        }
        dialog.hide();
    }

    // The library editor of a stored library whose root folder holds files, after the root folder
    // changed to a folder of a longer path: the offer to move the files along, with both folders,
    // fits beside the page tree. And again for a library whose root lies inside another's, where
    // the editor says instead why the files stay.
    void libraryEditorAfterRootChange_data()
    {
        QTest::addColumn<bool>("inner");
        QTest::newRow("move offered") << false;
        QTest::newRow("inside another library") << true;
    }

    void libraryEditorAfterRootChange()
    {
        QFETCH(bool, inner);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("Music/Sorted by the program"));
        const QString held = root + QStringLiteral("/Artists/The Lanterns/Harbour Lights/01 Tide.mp3");
        QVERIFY(QDir().mkpath(QFileInfo(held).path()));
        TestSupport::writeFile(held, "audio");
        QList<MusicLibrary *> libraries{TestSupport::storedLibrary(QStringLiteral("Main"), root)};
        if (inner)
            libraries.append(TestSupport::storedLibrary(QStringLiteral("Second"), root + QStringLiteral("/Artists")));
        const auto cleanup = qScopeGuard([&libraries] { TestSupport::removeStoredLibraries(libraries); });
        LibraryEditorDialog dialog(libraries.last(), _window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *general = qobject_cast<LibraryGeneralSettingsPage *>(dialog.registeredPages().value(0));
        QVERIFY(general);
        general->rootPathEdit()->setText(
            QDir::toNativeSeparators(dir.filePath(QStringLiteral("Music/A new destination folder for the sorted music"))));
        QCOMPARE(general->moveButton()->isVisible(), !inner);
        checkPage(&dialog, QStringLiteral("libraryeditor-rootchange-%1").arg(inner ? "inner" : "move"));
        dialog.reject();
    }

    // Every page of the library editor of a stored library, the naming pattern pages among them,
    // whose pattern controls and preview sit beside the page tree.
    void libraryEditorPages()
    {
        QTemporaryDir dir;
        QList<MusicLibrary *> libraries{
            TestSupport::storedLibrary(QStringLiteral("Main"), dir.filePath(QStringLiteral("Music/Sorted by the program")))};
        const auto cleanup = qScopeGuard([&libraries] { TestSupport::removeStoredLibraries(libraries); });
        LibraryEditorDialog dialog(libraries.first(), _window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<CommonDialogPage *> pages = dialog.registeredPages();
        QVERIFY(pages.size() > 5);
        for (int i = 0; i < pages.size(); ++i) {
            dialog.setCurrentPage(pages.at(i));
            checkPage(&dialog, QStringLiteral("libraryeditor-%1").arg(i, 2, 10, QLatin1Char('0')));
        }
        dialog.reject();
    }

    // The duplicate plan of a copy into a library: a new file whose place holds a file already,
    // resolved by hand. Its tree shows every column header whole, the keep column's among them.
    void duplicatePlan()
    {
        QTemporaryDir dir;
        QString source;
        QString root;
        QVERIFY(TestSupport::makeLibraryFolders(dir, &source, &root));
        FsMusicLibrary *library = TestSupport::plainLibrary(root, 1);
        library->setId(-1);
        library->setName(QStringLiteral("Sorted"));
        library->writeToSettings();
        // The wizard takes the default library: the start-up wizard above made one.
        MusicLibrary *previousDefault = MusicLibrary::defaultLibrary();
        MusicLibrary::setDefaultLibrary(library);
        const auto cleanup = qScopeGuard([this, library, previousDefault] {
            TestSupport::removeAllFiles(_window);
            MusicLibrary::setDefaultLibrary(previousDefault);
            TestSupport::removeStoredLibraries({library});
        });
        const QString present = root + QStringLiteral("/Artists/Artist A/Artist A - Song.flac");
        std::unique_ptr<AudioFile> existing(TestSupport::libraryFixture(QStringLiteral("library/track.flac"), present));
        QVERIFY(existing);
        AudioFile *added = TestSupport::libraryTrack(QStringLiteral("library/track.mp3"), source + QStringLiteral("/Song.mp3"),
                                                     {"", "", "Artist A", "Song", 0, "", false});
        QVERIFY(added);
        auto *insertion = new ModelInsertOperation(AudioFileSelection(_window->audioFileModel()));
        insertion->setAudioFiles({added});
        _window->operationQueue()->apply(insertion);
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();

        AddToLibraryWizard wizard(false, _window);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QVERIFY(QTest::qWaitFor([&wizard] { return wizard.currentPage() == wizard.previewPage(); }, 60000));
        checkPage(&wizard, QStringLiteral("addtolibrary-preview"));
        wizard.previewPage()->manualDuplicateResolutionCheckBox()->click();
        wizard.nextButton()->click();
        QCOMPARE(wizard.currentPage(), static_cast<CommonDialogPage *>(wizard.duplicatePage()));
        QCOMPARE(wizard.duplicatePage()->duplicateTree()->topLevelItemCount(), 1);
        checkPage(&wizard, QStringLiteral("addtolibrary-duplicates"));
        wizard.reject();
    }

    // The tags of two files edited together, whose track numbers and counts differ, in the window's
    // tag editor panel and in the dialog: the field of each shows "different" whole, clear of the
    // button beside it.
    void multiFileEditorDifferentNumbers_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::newRow("panel") << true;
        QTest::newRow("dialog") << false;
    }

    void multiFileEditorDifferentNumbers()
    {
        QFETCH(bool, panel);
        QTemporaryDir dir;
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(
            _window, dir.path(), _loaded, {QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v24.mp3")},
            [](AudioFile *file, int i) {
                AudioTag *tag = file->tag(AudioTagType::All);
                tag->setTagValue(TagItemType::TrackNumber, i + 1, 0);
                tag->setTagValue(TagItemType::TrackCount, i + 9, 0);
                tag->setTagValue(TagItemType::DiscNumber, i + 1, 0);
                tag->setTagValue(TagItemType::DiscCount, i + 2, 0);
            });
        QCOMPARE(files.size(), 2);
        const auto cleanup = qScopeGuard([this] { TestSupport::removeAllFiles(_window); });
        // One file first, as a user clicks one row before the others: the fields show numbers.
        _window->tableView()->selectRow(0);
        QCoreApplication::processEvents();
        _window->tableView()->selectAll();
        QCoreApplication::processEvents();
        std::unique_ptr<MultiTagEditorDialog> dialog;
        QWidget *shown = _window;
        if (panel) {
            _window->multiTagEditorDockWidget()->show();
            _window->multiTagEditorDockWidget()->raise();
            // As narrow as the panel goes, as a user may drag it.
            _window->resizeDocks({_window->multiTagEditorDockWidget()}, {1}, Qt::Horizontal);
            QCoreApplication::processEvents();
            TestSupport::saveScreenshot(_window, QStringLiteral("smallscreen-%1-multitageditor-panel").arg(language()));
        } else {
            dialog = std::make_unique<MultiTagEditorDialog>(_window->selection(), _window->operationQueue(), _window);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            checkPage(dialog.get(), QStringLiteral("multitageditor-different"));
            shown = dialog.get();
        }
        const QString placeholder = UiString(0x82ffd30f_msg).toString(true);
        QStringList faults;
        int fields = 0;
        const QWidget *root = panel ? static_cast<QWidget *>(_window->multiTagEditorDockWidget()) : shown;
        for (const QSpinBox *box : root->findChildren<QSpinBox *>()) {
            if (!box->isVisibleTo(shown) || box->specialValueText() != placeholder)
                continue;
            ++fields;
            const QRect rect(box->mapTo(shown, QPoint(0, 0)), box->size());
            if (box->width() < box->sizeHint().width())
                faults << QStringLiteral("%1 wide of %2").arg(box->width()).arg(box->sizeHint().width());
            for (const QWidget *sibling : box->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (sibling != box && sibling->isVisibleTo(shown) && qobject_cast<const QAbstractButton *>(sibling)
                    && QRect(sibling->mapTo(shown, QPoint(0, 0)), sibling->size()).intersects(rect))
                    faults << QStringLiteral("a button over the field at %1,%2").arg(rect.x()).arg(rect.y());
            }
        }
        QCOMPARE(fields, 4);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Edit, Replace: the window with its replace field and buttons, Close among them.
    void replaceDialog()
    {
        // As the command opens it, which an empty table does not offer.
        FindReplaceDialog *dialog = _window->findReplaceDialog();
        dialog->setIsFind(false);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(!dialog->isFind());
        checkPage(dialog, QStringLiteral("replace"));
        dialog->hide();
    }

    // A read-only file and an MP3 whose ID3v2 tag says it is 100 bytes longer than it is, saved
    // together: the details of the failure fit the screen, every row is read whole (wrapped, not
    // cut at the edge), each file's first row gives its own reason rather than the general advice,
    // and the system's reason is in the interface's language.
    void saveFailureDetails()
    {
        const QString folder = _dir.filePath(QStringLiteral("save failure"));
        QVERIFY(QDir().mkpath(folder));
        const QString readOnly = Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), folder);
        QVERIFY2(!readOnly.isEmpty(), qPrintable(Fixtures::lastError()));
        const QString damaged = QDir(folder).filePath(QStringLiteral("damaged.mp3"));
        const QByteArray audio = TestSupport::readFile(Fixtures::path(QStringLiteral("mpeg/noxing.mp3")));
        QVERIFY(!audio.isEmpty());
        const QByteArray body = TestSupport::id3Frame(4, "TIT2", "\x03Tone") + QByteArray(64, '\0');
        QByteArray bytes = TestSupport::id3Tag(4, body) + audio;
        bytes.replace(6, 4, TestSupport::syncSafeBytes(quint32(body.size() + 100)));
        TestSupport::writeFile(damaged, bytes);

        std::vector<std::unique_ptr<AudioFile>> files;
        QList<const AudioFile *> toSave;
        for (const QString &path : {readOnly, damaged}) {
            files.push_back(TestSupport::loadAudioFile_E(path, true));
            QVERIFY(files.back()->tag(AudioTagType::All)->setTagValues(TagItemType::Title, {QStringLiteral("Edited")}, false));
            toSave.append(files.back().get());
        }
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QByteArray before = TestSupport::readFile(damaged);

        QStringList rows;
        QStringList cut;
        {
            TestSupport::PermissionsObeyed obeyed;
            if (!obeyed.isBound())
                QSKIP("the file permissions cannot be made to bind this test");
            TestSupport::ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", 0x1d681f1f_msg, [&](QDialog *shown) {
                auto *box = static_cast<LogMessageDialog *>(shown);
                if (!QTest::qWaitForWindowExposed(box))
                    cut << QStringLiteral("the box is not shown");
                // The user's click on "show details".
                auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                if (label)
                    emit label->linkActivated(QStringLiteral("."));
                QCoreApplication::processEvents();
                // The box takes its size from the screen's available area, which leaves the panel.
                checkPage(box, QStringLiteral("save-failure-details"), 0);
                if (!box->screen()->availableGeometry().contains(box->frameGeometry()))
                    cut << QStringLiteral("the box leaves the screen's available area");
                const LogTableWidget *table = box->logMessageWidget()->table();
                // The height the row's texts need at the columns' widths.
                const auto needed = [table](int row) { return static_cast<const QAbstractItemView *>(table)->sizeHintForRow(row); };
                if (table->horizontalScrollBar()->isVisible())
                    cut << QStringLiteral("the table scrolls sideways");
                const int right = table->columnViewportPosition(3) + table->columnWidth(3);
                if (right > table->viewport()->width())
                    cut << QStringLiteral("the messages end at %1 of %2").arg(right).arg(table->viewport()->width());
                // The lines of a message in the column's width, broken where a word is longer than
                // a line, inside the margins Qt's own item texts keep.
                const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
                const auto lines = [table, margin](const QString &text) {
                    QTextLayout layout(text, table->font());
                    QTextOption wrapping;
                    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                    layout.setTextOption(wrapping);
                    layout.beginLayout();
                    qreal height = 0;
                    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                        line.setLineWidth(table->columnWidth(3) - 2 * margin);
                        height += line.height();
                    }
                    layout.endLayout();
                    return qCeil(height) + 2 * margin;
                };
                for (int row = 0; row < table->rowCount(); ++row) {
                    rows << table->item(row, 3)->text();
                    const int height = qMax(needed(row), lines(rows.last()));
                    if (height > table->rowHeight(row))
                        cut << QStringLiteral("row %1 needs %2 of %3: %4")
                                   .arg(row).arg(height).arg(table->rowHeight(row)).arg(rows.last());
                }
                return int(QDialog::Accepted);
            });
            QVERIFY(!AudioFileHandler::saveAudioFiles(toSave, true));
            QVERIFY(answerer.isDone());
        }
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        QCOMPARE(TestSupport::readFile(damaged), before);

        // Each file's first row (the newest) gives its reason; the general advice is for a save
        // that knew none, which neither was.
        const QString advice = catalogueTail(0x2241b959_msg);
        const QString denied = UiString(0x229865dc_msg).toString(false);
        const QStringList reasons{denied, catalogueTail(0x1cef616b_msg)};
        const QStringList paths{QDir::toNativeSeparators(readOnly), QDir::toNativeSeparators(damaged)};
        for (int i = 0; i < paths.size(); ++i) {
            const auto first = std::find_if(rows.cbegin(), rows.cend(),
                                            [&](const QString &row) { return row.contains(paths.at(i)); });
            QVERIFY2(first != rows.cend(), qPrintable(rows.join(QLatin1Char('\n'))));
            QVERIFY2(first->contains(reasons.at(i)), qPrintable(*first));
        }
        QVERIFY2(!rows.join(QLatin1Char('\n')).contains(advice), qPrintable(rows.join(QLatin1Char('\n'))));
        if (language() == QLatin1String("de"))
            QVERIFY2(!rows.join(QLatin1Char('\n')).contains(QLatin1String("Permission denied")),
                     qPrintable(rows.join(QLatin1Char('\n'))));
    }
};

} // namespace SmallScreenTests

QUAVERO_TEST_APP_MAIN(SmallScreenTests::TestSmallScreen)
#include "tst_smallscreen.moc"
