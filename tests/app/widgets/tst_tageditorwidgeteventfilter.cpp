// The editing event filter on a real window: which editor is current after clicks and focus
// changes, the editing events it posts, scroll bars, the Return key of "edit selected tags"
// inside and outside the editors, Tab in a table-cell editor, a destroyed editor, enabling twice,
// and ending the editing at once.
#include "support/TestMain.h"
#include "support/TestTagEditors.h"

#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/UiString.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

namespace TagEditorWidgetEventFilterTests {

using TestSupport::TextLineTagEditor;

namespace {

// Notes the keys that reach a widget, as the table's delegate watches its cell editor.
class KeyRecorder : public QObject
{
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        return false;
    }
};

} // namespace

class TestTagEditorWidgetEventFilter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> _window;
    QPointer<TextLineTagEditor> _first;
    QPointer<TextLineTagEditor> _second;
    QLineEdit *_outside = nullptr;
    QScrollArea *_area = nullptr;
    QAction *_editSelection = nullptr;
    TagEditorWidgetEventFilter *_filter = TagEditorWidgetEventFilter::instance();

    // A window with two editors in a scroll area too small for them, a line edit outside the
    // editors and the "edit selected tags" command on Return. The second editor is a table cell
    // when asked.
    void build(TagEditorType secondType = TagEditorType::SingleItem)
    {
        _window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(_window.get());
        _area = new QScrollArea;
        auto *content = new QWidget;
        auto *contentLayout = new QVBoxLayout(content);
        _first = new TextLineTagEditor(TagItemType::Title, TagEditorType::SingleItem);
        _second = new TextLineTagEditor(TagItemType::Album, secondType);
        for (TextLineTagEditor *editor : {_first.data(), _second.data()}) {
            editor->setSelection(AudioFileSelection(), -1, -1);
            editor->setEnabled(true);
            contentLayout->addWidget(editor);
        }
        contentLayout->addSpacing(600);
        _area->setWidget(content);
        _area->setWidgetResizable(true);
        _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        layout->addWidget(_area);
        _outside = new QLineEdit;
        layout->addWidget(_outside);
        _editSelection = new QAction(_window.get());
        _editSelection->setShortcut(QKeySequence(Qt::Key_Return));
        _window->addAction(_editSelection);
        _filter->setEditSelectionAction(_editSelection);
        _window->resize(300, 200);
        _window->show();
        QApplication::setActiveWindow(_window.get());
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        _outside->setFocus();
        _filter->setEnabled(true);
    }

private slots:
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    void cleanup()
    {
        _filter->setEnabled(false);
        _filter->finishEditing();
        _window.reset();
    }

    void clickBetweenEditors()
    {
        build();
        QSignalSpy firstFinished(_first, &TagEditorWidget::editingFinished);
        QTest::mouseClick(_first->lineEdit(0), Qt::LeftButton);
        QCOMPARE(_filter->currentEditor(), _first.data());
        QVERIFY(_first->editingEvents.isEmpty()); // posted, not sent
        QCoreApplication::processEvents();
        QCOMPARE(_first->editingEvents, QStringList{"started"});

        QTest::mouseClick(_second->lineEdit(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(_filter->currentEditor(), _second.data());
        QCOMPARE(_first->editingEvents, (QStringList{"started", "finished"}));
        QCOMPARE(_second->editingEvents, QStringList{"started"});
        QCOMPARE(firstFinished.count(), 1);
        QCOMPARE(QApplication::focusWidget(), _second->lineEdit(0));

        // The empty part of the current editor itself changes nothing.
        QTest::mouseClick(_second.data(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QCoreApplication::processEvents();
        QCOMPARE(_filter->currentEditor(), _second.data());
        QCOMPARE(_second->editingEvents, QStringList{"started"});

        // Out of every editor.
        QTest::mouseClick(_outside, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!_filter->currentEditor());
        QCOMPARE(_second->editingEvents, (QStringList{"started", "finished"}));
        QCOMPARE(firstFinished.count(), 1);
    }

    void scrollBarKeepsTheEditor()
    {
        build();
        QTest::mouseClick(_first->lineEdit(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        QScrollBar *bar = _area->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 5));
        QCoreApplication::processEvents();
        QCOMPARE(_filter->currentEditor(), _first.data());
        QCOMPARE(_first->editingEvents, QStringList{"started"});
        // The click gave the scroll area the keyboard focus; the editor stays current all the same.
        QCOMPARE(QApplication::focusWidget(), _area);
    }

    void returnKey_data()
    {
        QTest::addColumn<bool>("inEditor");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("commands");
        QTest::addColumn<int>("finished");
        QTest::newRow("Return in an editor") << true << int(Qt::NoModifier) << 0 << 1;
        QTest::newRow("Shift+Return in an editor") << true << int(Qt::ShiftModifier) << 0 << 1;
        QTest::newRow("Return outside") << false << int(Qt::NoModifier) << 1 << 0;
    }

    void returnKey()
    {
        QFETCH(bool, inEditor);
        QFETCH(int, modifiers);
        build();
        QSignalSpy commands(_editSelection, &QAction::triggered);
        QSignalSpy finished(_first, &TagEditorWidget::editingFinished);
        QLineEdit *target = inEditor ? _first->lineEdit(0) : _outside;
        QTest::mouseClick(target, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(_filter->currentEditor(), inEditor ? _first.data() : nullptr);
        QTest::keyClick(target, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QTEST(commands.count(), "commands");
        QTEST(finished.count(), "finished");
    }

    void tabInATableCell_data()
    {
        QTest::addColumn<int>("editorType");
        QTest::addColumn<bool>("toEditor");
        QTest::newRow("table cell") << int(TagEditorType::TableCell) << true;
        QTest::newRow("single item") << int(TagEditorType::SingleItem) << false;
    }

    void tabInATableCell()
    {
        QFETCH(int, editorType);
        QFETCH(bool, toEditor);
        build(TagEditorType(editorType));
        KeyRecorder recorder;
        _second->installEventFilter(&recorder);
        QTest::mouseClick(_second->lineEdit(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(_filter->currentEditor(), _second.data());
        QTest::keyClick(_second->lineEdit(0), Qt::Key_Tab);
        QCOMPARE(recorder.keys, toEditor ? QList<int>{Qt::Key_Tab} : QList<int>{});
        if (toEditor)
            QVERIFY(!_second->lineEdit(0)->hasFocus());
    }

    void destroyedEditor()
    {
        build();
        QTest::mouseClick(_first->lineEdit(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(_filter->currentEditor(), _first.data());
        BufferedLogger logger;
        delete _first;
        QVERIFY(!_filter->currentEditor());
        QTest::mouseClick(_outside, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!_filter->currentEditor());
        QVERIFY(logger.events().isEmpty());

        // A notice from an object that is not the current editor is a fault of the program.
        QObject stranger;
        _filter->onCurrentEditorDeleted(&stranger);
        QCOMPARE(logger.lastError().id(), 0x08f27fa5u);
    }

    void enableTwice()
    {
        build();
        _filter->setEnabled(true);
        QVERIFY(_filter->isEnabled());
        _filter->setEnabled(false);
        QVERIFY(!_filter->isEnabled());
        // Removed by one call: clicks no longer change the current editor.
        QTest::mouseClick(_first->lineEdit(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!_filter->currentEditor());
        QVERIFY(_first->editingEvents.isEmpty());
    }

    void finishEditingAtOnce()
    {
        build();
        QSignalSpy finished(_first, &TagEditorWidget::editingFinished);
        QTest::mouseClick(_first->lineEdit(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        _filter->finishEditing();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!_filter->currentEditor());
        QVERIFY(!_first->lineEdit(0)->hasFocus());
        QCOMPARE(_first->editingEvents, (QStringList{"started", "finished"}));
        _filter->finishEditing(); // nothing current: nothing happens
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        // Clicking back in starts editing again.
        QTest::mouseClick(_first->lineEdit(0), Qt::LeftButton);
        QCOMPARE(_filter->currentEditor(), _first.data());
    }
};

} // namespace TagEditorWidgetEventFilterTests

QUAVERO_TEST_MAIN(TagEditorWidgetEventFilterTests::TestTagEditorWidgetEventFilter)
#include "tst_tageditorwidgeteventfilter.moc"
