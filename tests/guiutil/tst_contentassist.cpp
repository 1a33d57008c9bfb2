// The content-assist line edit and the content tip: opening proposals under the cursor, keyboard
// navigation past headings, picking into the text, placement on the screen, the tip beside the
// current proposal, and the tip label's keys, following and placement.
#include "support/TestMain.h"

#include "support/WindowsScreenshot.h"

#include "guiutil/ContentAssistLineEdit.h"
#include "guiutil/ContentTip.h"
#include "guiutil/ContentTipLabel.h"
#include "guiutil/IContentAssistPopup.h"

#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace ContentAssistTests {

namespace {

// The edit learns this role from insertTextRole(), so the text an entry inserts can differ from
// the title it shows: "artist" is listed, "$artist(" goes into the field.
constexpr int insertRole = Qt::UserRole + 3;

// The empty text does double duty: it marks a heading in contentAssist(), so an entry that can be
// picked must have a text.
struct Proposal
{
    QString text;   // empty for a heading
    QString title;
};

// Tag-script-like proposals: headings that cannot be picked, and entries with a tool tip that
// insert "$name(". The proposals are those whose title starts with the word before the cursor,
// which they replace.
class ProposalView : public QTreeView, public IContentAssistPopup
{
public:
    // The model is set in the body because only there are the members, _model among them,
    // constructed.
    explicit ProposalView(QList<Proposal> proposals) : _proposals(std::move(proposals)) { setModel(&_model); }

    QAbstractItemView *popupWidget() override { return this; }
    int insertTextRole() override { return insertRole; }
    // Rebuilds the whole model for one text and cursor, and leaves the range to replace for
    // insertPosition() and replaceLength(). With "say art now" and cursor 7 the walk back stops at
    // 4, after the space, so the word is "art" and the length 3.
    void contentAssist(const QString &text, int cursorPosition) override
    {
        _insertPosition = cursorPosition;
        // The check against 0 comes first, as at(-1) would be out of range. Digits, blanks and
        // signs such as "$" end the word, since just letters count.
        while (_insertPosition > 0 && text.at(_insertPosition - 1).isLetter())
            --_insertPosition;
        const QString word = text.mid(_insertPosition, cursorPosition - _insertPosition);
        // The range reaches up to the cursor only; letters of the same word behind the cursor stay
        // in the text.
        _replaceLength = word.size();
        // Clearing resets the view too, so no entry is current after a renewal. The keys() rows
        // that renew the list expect "(none)" for this reason.
        _model.clear();
        // Headings are appended whether or not something follows them, so the row count cannot
        // tell if there is anything to pick; this flag does.
        bool any = false;
        for (const Proposal &proposal : _proposals) {
            // A heading (no text) is always listed; a proposal only when it starts with the word.
            if (!proposal.text.isEmpty() && !proposal.title.startsWith(word))
                continue;
            // An empty word passes the test above for every proposal, because each string starts
            // with the empty one. Thus the full list appears after a blank or in an empty field.
            auto *item = new QStandardItem(proposal.title);
            if (proposal.text.isEmpty()) {
                // Without Qt::ItemIsSelectable the entry is still drawn as normal text, but it is
                // not one to stop at or pick. Replacing the default flags also makes the items
                // read-only.
                item->setFlags(Qt::ItemIsEnabled);
            } else {
                any = true;
                item->setData(proposal.text, insertRole);
                // The tip beside the popup shows this text; tipBesideCurrentEntry() compares it
                // word for word.
                item->setData(QStringLiteral("Inserts %1").arg(proposal.text), Qt::ToolTipRole);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            _model.appendRow(item);
        }
        // With no match the headings go as well, leaving zero rows. The tests expect the popup to
        // close or stay closed in that case.
        if (!any)
            _model.clear();
    }
    int insertPosition() override { return _insertPosition; }
    int replaceLength() override { return _replaceLength; }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Set before the base class handles the press, so pressOutsideCloses() can tell whether
        // the event got as far as this handler.
        pressed = true;
        QTreeView::mousePressEvent(event);
    }

    bool pressed = false;
    QStandardItemModel _model;
    QList<Proposal> _proposals;
    // This and _replaceLength describe the last contentAssist() call and mean nothing for a text
    // changed since then.
    int _insertPosition = 0;
    int _replaceLength = 0;
};

// Tests depend on the order and the initials. The headings are rows 0 and 3, "upper" is row 4,
// four entries can be picked, and "artist" and "album" alone share the first letter "a".
QList<Proposal> scriptProposals()
{
    return {{QString(), QStringLiteral("Fields")},
            {QStringLiteral("$artist("), QStringLiteral("artist")},
            {QStringLiteral("$album("), QStringLiteral("album")},
            {QString(), QStringLiteral("Functions")},
            {QStringLiteral("$upper("), QStringLiteral("upper")},
            {QStringLiteral("$lower("), QStringLiteral("lower")}};
}

// There are no headings here, so the row count equals the given count as long as the word before
// the cursor is empty: 25 gives f0 to f24.
QList<Proposal> manyProposals(int count)
{
    QList<Proposal> proposals;
    for (int i = 0; i < count; ++i)
        proposals.append({QStringLiteral("$f%1(").arg(i), QStringLiteral("f%1").arg(i)});
    return proposals;
}

// A window of its own with the field in it, at a place on the 800 x 600 offscreen screen.
struct FieldWindow
{
    // The members are initialised before this body runs, so both line edits already exist as
    // children of the window. The window is shown and activated here, but activation may take a
    // while; tests wait for it before they set the focus.
    explicit FieldWindow(QList<Proposal> proposals, QPoint place = QPoint(100, 100))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(edit);
        layout->addWidget(other);
        // The edit becomes the parent of the view and deletes it, so this pointer is for looking
        // only.
        view = new ProposalView(std::move(proposals));
        edit->setContentAssistPopup(view);
        window.setGeometry(QRect(place, QSize(300, 60)));
        window.show();
        window.activateWindow();
    }
    // Declared ahead of the two line edits, whose initialisers need it as a parent. It also
    // deletes them.
    QWidget window;
    // Made first, so that the window gives it the focus when it is activated.
    QLineEdit *other = new QLineEdit(&window);
    ContentAssistLineEdit *edit = new ContentAssistLineEdit(&window);
    ProposalView *view = nullptr;
};

// Keys go where Qt sends them: to the open popup, else to the focused field.
void press(FieldWindow &field, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Looked up anew for each key, because the key before may have opened or closed the popup.
    QWidget *target = QApplication::activePopupWidget();
    QTest::keyClick(target ? target : field.edit, Qt::Key(key), modifiers);
}

// Sends one character at a time and finds the receiver for each, since a single character can open
// or close the popup in the middle of the text.
void type(FieldWindow &field, const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::activePopupWidget();
        QTest::keyClicks(target ? target : field.edit, QString(c));
    }
}

// Writes a run of equal keys for the table in keys_data(), where plain lists would hide the count.
QList<int> repeated(int times, int key)
{
    QList<int> keys;
    for (int i = 0; i < times; ++i)
        keys.append(key);
    return keys;
}

// Gives a fixed word when no entry is current, so the tables can expect that state like any title.
QString currentTitle(const QAbstractItemView *view)
{
    return view->currentIndex().isValid() ? view->currentIndex().data().toString() : QStringLiteral("(none)");
}

} // namespace

// Each test builds its own window and popup, while the tip label is one shared instance. Tests
// therefore must not count on the label's state from an earlier one.
class TestContentAssist : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. A tip left open by one would
    // otherwise still be visible to the next, as the label is shared.
    void cleanup() { ContentTip::hideText(); }

    void ctrlSpaceOpensUnderCursor()
    {
        FieldWindow field(scriptProposals());
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setFocus();
        QVERIFY(field.view->isVisible()); // focus on an empty field opens the proposals
        press(field, Qt::Key_Escape);
        QVERIFY(!field.view->isVisible());
        // Typing alone must not open the popup, as automatic triggering has not been switched on
        // here.
        type(field, QStringLiteral("say "));
        QVERIFY(!field.view->isVisible());
        press(field, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(field.view->isVisible());
        QCOMPARE(field.edit->text(), QStringLiteral("say ")); // the key was taken
        QCOMPARE(field.view->windowFlags() & Qt::Popup, Qt::Popup);
        QVERIFY(field.view->header()->isHidden());

        const QRect cursor = field.edit->cursorRect(4);
        // The popup's corner belongs at the middle of the cursor rectangle and at its bottom line.
        // Position 4 is the end of "say ", where the cursor stands.
        const QPoint anchor = field.edit->mapToGlobal(QPoint((cursor.left() + cursor.right()) / 2, cursor.bottom()));
        QCOMPARE(field.view->geometry().topLeft(), anchor);
        QVERIFY(field.edit->hasFocus());
        // The popup opens without a current entry, so Return picks nothing until the user has
        // moved to one.
        QVERIFY(!field.view->currentIndex().isValid());

        // No proposals for the word at the cursor: an open popup closes, and nothing opens again.
        press(field, Qt::Key_Z);
        QCOMPARE(field.edit->text(), QStringLiteral("say z"));
        press(field, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!field.view->isVisible());
        press(field, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!field.view->isVisible());
    }

    void cursorRectAtPositions()
    {
        ContentAssistLineEdit edit;
        edit.setText(QStringLiteral("some text"));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // The cursor stays at 5 while rectangles are asked for 0, 9 and 99: the position passed in
        // counts, not the one the cursor is at.
        edit.setCursorPosition(5);
        const QRect atCursor = edit.cursorRect(5);
        QVERIFY(atCursor.isValid());
        QVERIFY(edit.cursorRect(0).left() < atCursor.left());
        QVERIFY(edit.cursorRect(9).left() > atCursor.left());
        QCOMPARE(edit.cursorRect(0).top(), atCursor.top());
        QCOMPARE(edit.cursorRect(99), edit.cursorRect(9)); // beyond the end: the end
        QVERIFY(edit.rect().contains(edit.cursorRect(0).center()));
    }

    // Each row starts with "x = " in the field, the popup open and no entry current. "current",
    // "text" and "shown" are the state after the last key. Moving down runs through artist, album,
    // upper, lower, then none, then artist again; moving up runs the other way.
    void keys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        using K = QList<int>;
        QTest::newRow("down skips a heading") << K{Qt::Key_Down} << "artist" << "x = " << true;
        QTest::newRow("down twice") << K{Qt::Key_Down, Qt::Key_Down} << "album" << "x = " << true;
        QTest::newRow("down over the inner heading") << repeated(3, Qt::Key_Down) << "upper" << "x = " << true;
        // None is a stop of its own between the ends: four keys reach "lower", the fifth leaves no
        // current entry and the sixth starts over.
        QTest::newRow("down past the last") << repeated(5, Qt::Key_Down) << "(none)" << "x = " << true;
        QTest::newRow("down again selects the first") << repeated(6, Qt::Key_Down) << "artist" << "x = " << true;
        QTest::newRow("up with none selects the last") << K{Qt::Key_Up} << "lower" << "x = " << true;
        // From none the three steps are lower, upper and album; the heading "Functions" between
        // the last two costs no key.
        QTest::newRow("up over the inner heading") << repeated(3, Qt::Key_Up) << "album" << "x = " << true;
        QTest::newRow("up past the first") << repeated(5, Qt::Key_Up) << "(none)" << "x = " << true;
        QTest::newRow("page down") << K{Qt::Key_Down, Qt::Key_PageDown} << "lower" << "x = " << true;
        QTest::newRow("page down from none") << K{Qt::Key_PageDown} << "(none)" << "x = " << true;
        // Row 0 is the heading "Fields", so paging up has to end at "artist" in row 1, the first
        // entry that can be picked.
        QTest::newRow("page up") << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp} << "artist" << "x = " << true;
        QTest::newRow("tab picks") << K{Qt::Key_Down, Qt::Key_Tab} << "artist" << "x = $artist(" << false;
        QTest::newRow("return picks") << K{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "album" << "x = $album(" << false;
        QTest::newRow("enter picks") << K{Qt::Key_Up, Qt::Key_Enter} << "lower" << "x = $lower(" << false;
        QTest::newRow("return on none") << K{Qt::Key_Return} << "(none)" << "x = " << false;
        // Closing hides the view but does not reset it, so the entry stays current although
        // nothing was inserted.
        QTest::newRow("escape") << K{Qt::Key_Down, Qt::Key_Escape} << "artist" << "x = " << false;
        QTest::newRow("backtab") << K{Qt::Key_Backtab} << "(none)" << "x = " << false;
        QTest::newRow("f4 alone") << K{Qt::Key_F4} << "(none)" << "x = " << true;
        // No title starts with "x", yet the popup stays open: without automatic triggering a typed
        // letter does not renew the list.
        QTest::newRow("a letter goes into the field") << K{Qt::Key_X} << "(none)" << "x = x" << true;
        QTest::newRow("left renews") << K{Qt::Key_Left} << "(none)" << "x = " << true;
        // Left puts the cursor between "a" and "l". The renewed list is for the word "a", which
        // still has matches, so the popup stays.
        QTest::newRow("left into a word renews") << K{Qt::Key_A, Qt::Key_L, Qt::Key_Left} << "(none)" << "x = al" << true;
        // The modifier is packed into the same int as the key, and keys() takes them apart. After
        // "q" the popup is still open; the renewal finds nothing and closes it.
        QTest::newRow("ctrl space renews") << K{Qt::Key_Q, Qt::Key_Space | Qt::CTRL} << "(none)" << "x = q" << false;
    }

    void keys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, current);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        FieldWindow field(scriptProposals());
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setFocus();
        // The focus has just opened the popup on the empty field, so these characters go to the
        // popup, which must hand them on to the field.
        type(field, QStringLiteral("x = "));
        press(field, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(field.view->isVisible());
        // The modifier bits lie within KeyboardModifierMask, apart from the key code, so the two
        // masks split the int without loss.
        for (int key : keys)
            press(field, key & ~Qt::KeyboardModifierMask, Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        QCOMPARE(currentTitle(field.view), current);
        QCOMPARE(field.edit->text(), text);
        QCOMPARE(field.view->isVisible(), shown);
        // Whatever the keys did, the focus must stay with the field, or typing would not go on
        // after the popup has closed.
        QVERIFY(field.edit->hasFocus());
        // The tip belongs to the current entry and has to vanish together with the popup, whether
        // it was picked from or closed.
        if (!shown)
            QVERIFY(!ContentTipLabel::instance()->isVisible());
    }

    void altF4Closes()
    {
        FieldWindow field(scriptProposals());
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setFocus();
        press(field, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(field.view->isVisible());
        // Plain F4 leaves the popup open, see keys_data(); with Alt it closes, and the window
        // behind must not close along with it.
        QTest::keyClick(field.view, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!field.view->isVisible());
        QVERIFY(field.window.isVisible());
    }

    // The cursor ends behind the inserted text, at insert position plus the 8 characters of
    // "$artist(". For "say art now" that is 4 + 8 = 12, and for "art" it is 0 + 8 = 8.
    void pickReplacesAndPlacesCursor_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("replaces the word") << "say art now" << 7 << "say $artist( now" << 12;
        // The cursor is between two blanks, so the word is empty, the replaced length 0, and both
        // blanks survive.
        QTest::newRow("inserts at the cursor") << "say  now" << 4 << "say $artist( now" << 12;
        QTest::newRow("at the start") << "art" << 3 << "$artist(" << 8;
    }

    void pickReplacesAndPlacesCursor()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, after);
        QFETCH(int, cursorAfter);
        FieldWindow field(scriptProposals());
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setFocus();
        field.edit->setText(before);
        field.edit->setCursorPosition(cursor);
        press(field, Qt::Key_Space, Qt::ControlModifier);
        // One step down reaches "artist" in all rows: the heading "Fields" is skipped, and
        // "artist" is the first match for "art" as well as for an empty word.
        press(field, Qt::Key_Down);
        QCOMPARE(currentTitle(field.view), QStringLiteral("artist"));
        press(field, Qt::Key_Return);
        QCOMPARE(field.edit->text(), after);
        QCOMPARE(field.edit->cursorPosition(), cursorAfter);
        QVERIFY(!field.view->isVisible());
    }

    void clickPicksEntries()
    {
        FieldWindow field(scriptProposals());
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setFocus();
        press(field, Qt::Key_Space, Qt::ControlModifier);
        const QModelIndex heading = field.view->model()->index(0, 0);
        // The signal is emitted by hand, which tests the reaction to a click without depending on
        // where the entries are drawn.
        emit field.view->clicked(heading);
        QVERIFY(field.view->isVisible()); // a heading cannot be picked
        QCOMPARE(field.edit->text(), QString());
        // The field is empty, so all six rows are listed and row 4 is "upper".
        emit field.view->clicked(field.view->model()->index(4, 0));
        QCOMPARE(field.edit->text(), QStringLiteral("$upper("));
        QVERIFY(!field.view->isVisible());
    }

    void autoTriggerFollowsText()
    {
        FieldWindow field(scriptProposals());
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setAutoTrigger(true);
        field.edit->setFocus();
        // Without Shift the key types a small "a", which matters because the titles are compared
        // case-sensitively.
        press(field, Qt::Key_A);
        QVERIFY(field.view->isVisible());
        QCOMPARE(field.view->model()->rowCount(), 4); // two headings, artist and album
        press(field, Qt::Key_R);
        QCOMPARE(field.edit->text(), QStringLiteral("ar"));
        // For "ar" the two headings and "artist" remain; "album" has dropped out.
        QCOMPARE(field.view->model()->rowCount(), 3);
        press(field, Qt::Key_Q);
        QVERIFY(!field.view->isVisible());
        field.edit->setAutoTrigger(false);
        // The field keeps the focus while it is emptied. Opening on an empty field takes an
        // incoming focus, so the popup must still be closed after the next letter.
        field.edit->setText(QString());
        press(field, Qt::Key_A);
        QVERIFY(!field.view->isVisible());
    }

    void focusInOnEmptyFieldOpens()
    {
        FieldWindow field(scriptProposals());
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        // Moves the focus away first, so that the next line really brings it into the field.
        field.other->setFocus();
        field.edit->setFocus();
        QVERIFY(field.view->isVisible());
        press(field, Qt::Key_Escape); // closing sends the field a focus-in: no reopening
        QVERIFY(!field.view->isVisible());
        QVERIFY(field.edit->hasFocus());
    }

    void pressOutsideCloses()
    {
        FieldWindow field(scriptProposals());
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setFocus();
        press(field, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(field.view->isVisible());
        // The point is relative to the view and lies outside it. An open popup gets such presses
        // too, and it must close before the view's own press handler runs.
        QTest::mousePress(field.view, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
        QVERIFY(!field.view->isVisible());
        QVERIFY(!field.view->pressed);
        QCOMPARE(field.edit->text(), QString());
    }

    // The popup grows with its entries up to 20 rows; from there on the rest is reached by
    // scrolling.
    void popupHeight_data()
    {
        QTest::addColumn<int>("proposals");
        QTest::addColumn<int>("rows");
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("twenty-five") << 25 << 20;
    }

    void popupHeight()
    {
        QFETCH(int, proposals);
        QFETCH(int, rows);
        // Near the top of the screen there is room below the field for the full height, so the
        // placement does not cut it.
        FieldWindow field(manyProposals(proposals), QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setFocus();
        press(field, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(field.view->height(), rows * field.view->sizeHintForRow(0) + 6);
    }

    void popupPlacement_data()
    {
        // The field's window on the 800 x 600 screen, and where the popup of 25 proposals goes.
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("where");
        QTest::newRow("room below") << QPoint(100, 20) << "below";
        // Below the field there are less than 40 pixels, while the space above holds the 20 rows
        // uncut.
        QTest::newRow("near the bottom") << QPoint(100, 560) << "above";
        // Neither side holds 20 rows. About 330 pixels lie above the field and less than 270
        // below, so the larger side wins and the popup is shortened to fit it.
        QTest::newRow("middle: cut above") << QPoint(100, 330) << "cut above";
        // The opposite case: about 230 pixels above, and more than 300 below.
        QTest::newRow("middle: cut below") << QPoint(100, 230) << "cut below";
        // The window starts at 700 and would reach to 1000, so the popup has to move left until
        // its right edge meets the screen's.
        QTest::newRow("right edge") << QPoint(700, 20) << "below";
    }

    void popupPlacement()
    {
        QFETCH(QPoint, place);
        QFETCH(QString, where);
        FieldWindow field(manyProposals(25), place);
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setFocus();
        press(field, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(field.view->isVisible());

        const QRect screen = field.edit->screen()->availableGeometry();
        // The places in the table hold for this screen size only; a different one should fail here
        // and not in the comparisons further down.
        QCOMPARE(screen.size(), QSize(800, 600));
        const QRect popup = field.view->geometry();
        const QRect edit(field.edit->mapToGlobal(QPoint(0, 0)), field.edit->size());
        // The height of 20 rows when nothing is cut, by the same formula as in popupHeight().
        const int full = 20 * field.view->sizeHintForRow(0) + 6;
        QVERIFY(screen.contains(popup));
        if (where.startsWith(QLatin1String("cut")))
            QVERIFY(popup.height() < full);
        else
            QCOMPARE(popup.height(), full);
        // Matches "above" as well as "cut above", so the side is checked apart from the height.
        if (where.endsWith(QLatin1String("above")))
            QVERIFY(popup.bottom() < edit.top() + 2);
        else
            QVERIFY(popup.top() > edit.center().y());
        // The offscreen platform gives windows a frame of 2 pixels and keeps it on the screen.
        if (where == QLatin1String("cut above"))
            QVERIFY(popup.top() <= screen.top() + 2);
        if (where == QLatin1String("cut below"))
            QVERIFY(popup.bottom() >= screen.bottom() - 2);
        // True for the row "right edge" alone, whose x is 700.
        if (place.x() > 600)
            QCOMPARE(popup.right(), screen.right());
    }

    void tipBesideCurrentEntry()
    {
        // Close to the upper left corner, so that the popup and the tip to its right both fit on
        // the screen.
        FieldWindow field(scriptProposals(), QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowActive(&field.window));
        field.edit->setFocus();
        press(field, Qt::Key_Space, Qt::ControlModifier);
        ContentTipLabel *tip = ContentTipLabel::instance();
        QVERIFY(!tip->isVisible()); // no entry is current
        press(field, Qt::Key_Down);
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->text(), QStringLiteral("Inserts $artist("));
        const QRect entry = field.view->visualRect(field.view->currentIndex());
        // The tip starts where the popup ends and is level with the top of the current entry, so
        // it covers none of the list.
        QCOMPARE(tip->pos(), field.view->mapToGlobal(QPoint(field.view->width(), entry.top())));
        // A label with this set takes Escape and Return before the widget gets them, see
        // tipSpecialKeys(). The popup needs both keys itself, to close and to pick.
        QVERIFY(!tip->hideOnSpecialKey());
        TestSupport::saveWindowsScreenshot({&field.window, field.view, tip}, QStringLiteral("contentassist-popup-tip"));

        press(field, Qt::Key_Down);
        QCOMPARE(tip->text(), QStringLiteral("Inserts $album("));
        press(field, Qt::Key_Escape);
        QVERIFY(!tip->isVisible());
    }

    // "expected" names the directions in which the tip has to give way; "at" means that its corner
    // stays at the point, apart from the left edge of the screen.
    void tipPlacement_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fits") << QPoint(100, 100) << "at";
        QTest::newRow("right edge") << QPoint(780, 100) << "left";
        QTest::newRow("bottom edge") << QPoint(100, 590) << "up";
        QTest::newRow("corner") << QPoint(790, 595) << "left up";
        QTest::newRow("beyond the left") << QPoint(-50, 100) << "at";
    }

    void tipPlacement()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, expected);
        ContentTipLabel *tip = ContentTipLabel::instance();
        tip->setTipText(QStringLiteral("a tip of some width"));
        // Read after the text is set, as the size follows from the text and the font. The expected
        // places are worked out from it, so no pixel width is fixed here.
        const QSize size = tip->size();
        tip->placeTip(point);
        QPoint want = point;
        // The tip flips to the other side of the point and does not merely slide back: for x = 780
        // and a width of 100 it would start at 780 - 100 - 4 = 676.
        if (expected.contains(QLatin1String("left")))
            want.rx() = point.x() - size.width() - 4;
        if (expected.contains(QLatin1String("up")))
            want.ry() = point.y() - size.height() - 24;
        if (point.x() < 0)
            want.rx() = 0; // never beyond the screen's left edge
        QCOMPARE(tip->pos(), want);
    }

    // One column serves two checks. Either the key hides the tip and is swallowed, or it reaches
    // the widget and the tip stays.
    void tipSpecialKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("hideOnSpecialKey");
        QTest::addColumn<bool>("reachesWidget");
        QTest::newRow("escape hides") << int(Qt::Key_Escape) << true << false;
        QTest::newRow("return hides") << int(Qt::Key_Return) << true << false;
        QTest::newRow("escape passes") << int(Qt::Key_Escape) << false << true;
        QTest::newRow("other key") << int(Qt::Key_A) << true << true;
    }

    void tipSpecialKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, hideOnSpecialKey);
        QFETCH(bool, reachesWidget);
        // Records the keys that arrive at the widget, which shows whether the label has let them
        // through.
        struct KeyLog : QLineEdit
        {
            QList<int> keys;
            void keyPressEvent(QKeyEvent *event) override
            {
                keys.append(event->key());
                QLineEdit::keyPressEvent(event);
            }
        } edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        ContentTip::showText(&edit, QStringLiteral("tip"), hideOnSpecialKey);
        ContentTipLabel *tip = ContentTipLabel::instance();
        QVERIFY(tip->isVisible());
        QTest::keyClick(&edit, Qt::Key(key));
        QCOMPARE(edit.keys.contains(key), reachesWidget);
        QCOMPARE(tip->isVisible(), reachesWidget);
    }

    void tipFollowsItsWidget()
    {
        QWidget window;
        auto *edit = new QLineEdit(&window);
        edit->move(10, 20);
        window.setGeometry(100, 100, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ContentTip::showText(edit, QStringLiteral("follows"), true);
        ContentTipLabel *tip = ContentTipLabel::instance();
        // Without a point of its own the tip goes to the lower left corner of its widget.
        QCOMPARE(tip->pos(), edit->mapToGlobal(QPoint(0, edit->height())));
        QCOMPARE(tip->relativeWidget(), edit);

        window.move(150, 180);
        // The move may be reported only once events are processed, so the comparison is repeated
        // until it holds or times out.
        QTRY_COMPARE(tip->pos(), edit->mapToGlobal(QPoint(0, edit->height())));

        delete edit;
        // The label must drop its pointer when the widget dies, as it outlives the widgets it is
        // shown for.
        QCOMPARE(tip->relativeWidget(), nullptr);
        ContentTip::showText(QPoint(5, 5), QString(), true); // an empty text hides
        QVERIFY(!tip->isVisible());
    }

    void tipHidesOnFocusOut()
    {
        QWidget window;
        auto *first = new QLineEdit(&window);
        auto *second = new QLineEdit(&window);
        second->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        ContentTip::showText(first, QStringLiteral("tip"), true);
        QVERIFY(ContentTipLabel::instance()->isVisible());
        // Both fields are in the same active window, so the focus changes within this call and the
        // tip can be checked without waiting.
        second->setFocus();
        QVERIFY(!ContentTipLabel::instance()->isVisible());
    }

    void tipLabelRemade()
    {
        // The QPointer becomes null when the label is deleted, so it does not dangle after the
        // delete below.
        QPointer<ContentTipLabel> label = ContentTipLabel::instance();
        QCOMPARE(ContentTipLabel::instance(), label.data());
        delete label.data();
        // Only checked for not being null: a new label may get the address of the old one, so
        // comparing pointers would prove nothing.
        QVERIFY(ContentTipLabel::instance() != nullptr);
        ContentTip::showText(QPoint(10, 10), QStringLiteral("again"), true);
        QVERIFY(ContentTipLabel::instance()->isVisible());
        QCOMPARE(ContentTipLabel::instance()->windowType(), Qt::ToolTip);
    }

    void replacingThePopup()
    {
        ContentAssistLineEdit edit;
        auto *first = new ProposalView(scriptProposals());
        edit.setContentAssistPopup(first);
        QPointer<QAbstractItemView> firstView = first;
        // Taking a popup makes the edit its parent and its focus proxy, and the view itself
        // accepts no focus. That keeps the keyboard with the field while the list is open.
        QCOMPARE(first->parentWidget(), &edit);
        QCOMPARE(first->focusProxy(), &edit);
        QCOMPARE(first->focusPolicy(), Qt::NoFocus);
        QCOMPARE(edit.contentAssistPopup(), first);

        // Setting the current popup again must not run the replacement, which would delete the
        // very widget being set.
        edit.setContentAssistPopup(first); // the same widget: nothing happens
        QVERIFY(firstView);

        auto *second = new ProposalView(scriptProposals());
        edit.setContentAssistPopup(second);
        // The QPointer is null without any event processing in between, so the old view was not
        // left to a deferred deletion.
        QVERIFY(!firstView); // deleted at once
        QCOMPARE(edit.contentAssistPopup(), second);

        QPointer<QAbstractItemView> secondView = second;
        edit.setContentAssistPopup(nullptr);
        QVERIFY(!secondView);
        QCOMPARE(edit.contentAssistPopup(), nullptr);
        edit.showContentAssist(); // without a popup: nothing

        // A popup without a widget removes the current one as well.
        struct NoWidget : IContentAssistPopup
        {
            // Returning null here leaves the edit with nothing to show or own. The object itself
            // lives on the stack, so the edit must not delete it.
            QAbstractItemView *popupWidget() override { return nullptr; }
            int insertTextRole() override { return Qt::UserRole; }
            void contentAssist(const QString &, int) override {}
            int insertPosition() override { return 0; }
            int replaceLength() override { return 0; }
        } noWidget;
        auto *third = new ProposalView(scriptProposals());
        edit.setContentAssistPopup(third);
        QPointer<QAbstractItemView> thirdView = third;
        edit.setContentAssistPopup(&noWidget);
        QVERIFY(!thirdView);
        QCOMPARE(edit.contentAssistPopup(), nullptr);

        // A popup widget that someone else deletes is forgotten.
        auto *fourth = new ProposalView(scriptProposals());
        edit.setContentAssistPopup(fourth);
        delete fourth;
        QCOMPARE(edit.contentAssistPopup(), nullptr);
        // With the popup gone this call has to do nothing; using the old pointer would touch a
        // deleted object.
        edit.showContentAssist();
    }

    void selectAllOnFocus()
    {
        QWidget window;
        auto *edit = new ExtLineEdit(&window);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        edit->setText(QStringLiteral("select me"));
        edit->selectAllOnFocus = true;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Gives the focus to the other field before the spies exist, so focus changes during
        // start-up are not counted.
        other->setFocus();
        QSignalSpy received(edit, &ExtLineEdit::focusReceived);
        QSignalSpy pressed(edit, &ExtLineEdit::mousePressed);
        QSignalSpy lost(edit, &ExtLineEdit::focusLost);

        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit->height() / 2));
        QVERIFY(edit->hasFocus());
        // A click normally sets the cursor and drops the selection. The one that brings the focus
        // has to leave the whole text selected.
        QCOMPARE(edit->selectedText(), QStringLiteral("select me"));
        QCOMPARE(received.count(), 1);
        QCOMPARE(pressed.count(), 1);

        // The field already has the focus, so this click acts as usual and clears the selection,
        // yet it is still reported as a press.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit->height() / 2));
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(pressed.count(), 2);

        other->setFocus();
        QCOMPARE(lost.count(), 1);
    }
};

} // namespace ContentAssistTests

QUAVERO_TEST_MAIN(ContentAssistTests::TestContentAssist)
#include "tst_contentassist.moc"
