// The undo history: apply, undo, redo and clear with their signals, the undo limit and the
// deletion of dropped operations, compound operations, and the log dialog that shows the warnings
// and errors of a step through the modal seam.
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/model/CompoundOperation.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"
#include "coreutil/FileStream.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

namespace OperationQueueTests {

using TestSupport::ModalAnswerer;

namespace {

// Texts of the catalogue that the test steps log: a failure and a warning.
constexpr quint32 failureId = 0x5afa3b1c_msg; // "Failed to obtain size of %1. File not found."
constexpr quint32 warningId = 0xda4a09ff_msg; // "Failed to download %1. Details: %2"
// What a compound itself reports when one of its parts fails during apply, undo or redo. The
// failure of the part has failureId, so waiting for one of these ids tells the two apart.
constexpr quint32 compoundApplyId = 0x5f94a363_msg;
constexpr quint32 compoundUndoId = 0x485ad418_msg;
constexpr quint32 compoundRedoId = 0x05e5dbee_msg;

// An operation that notes each call in a shared journal and fails or warns on request.
class RecordingOperation : public Operation
{
public:
    // The journal is borrowed, not owned, and is shared by the operations of a test so that their
    // calls come out in one sequence. It has to outlive the operation. The name doubles as the
    // description, by which signals and stack entries are matched to operations.
    RecordingOperation(const QString &name, QStringList *journal, QObject *parent = nullptr)
        : Operation(parent), _name(name), _journal(journal)
    {
        setDescription(name);
    }

    // The switches are public because a test changes them between steps. They are read when the
    // call comes, so one operation can apply cleanly and then fail its undo. With the defaults it
    // succeeds in everything.
    bool failApply = false;
    bool failUndo = false;
    bool failRedo = false;
    bool warnOnApply = false;
    bool undoable = true;
    bool redoable = true;
    bool ownRedo = false;
    QSet<const AudioFile *> files;

    // The call is noted before anything can fail, so a failed step still shows in the journal. The
    // warning comes before the throw, so one apply can leave both a warning and a failure.
    void apply_E() override
    {
        note(QStringLiteral("apply"));
        if (warnOnApply)
            Logger::warning(warningId, {_name, QStringLiteral("warned")});
        if (failApply)
            throw Exception(failureId, {_name});
    }

    void undo_E() override
    {
        note(QStringLiteral("undo"));
        if (failUndo)
            throw Exception(failureId, {_name});
    }

    void redo_E() override
    {
        // The inherited redo ends in apply_E, so the journal then gets an "apply" entry and not a
        // "redo", and warnOnApply and failApply count for the redo as well. failRedo is read only
        // further down and has no effect while ownRedo is false.
        if (!ownRedo) {
            Operation::redo_E();
            return;
        }
        note(QStringLiteral("redo"));
        if (failRedo)
            throw Exception(failureId, {_name});
    }

    bool canUndo() const override
    {
        note(QStringLiteral("canUndo"));
        return undoable;
    }

    bool canRedo() const override
    {
        note(QStringLiteral("canRedo"));
        return redoable;
    }

    QSet<const AudioFile *> referencedAudioFiles() const override { return files; }

private:
    void note(const QString &what) const { _journal->append(_name + QLatin1Char(' ') + what); }

    QString _name;
    QStringList *_journal;
};

// The signals of the queue in the order they came, as "<signal> <description>".
class SignalRecorder : public QObject
{
public:
    explicit SignalRecorder(OperationQueue *queue)
    {
        // A lambda that makes slots: record("applied") returns one that keeps the name pointer by
        // value, which works because the names are string literals and live as long as the
        // program. The recorder is the context object of the connections, so they end with it. A
        // null operation, as clear sends it, is written as "null".
        const auto record = [this](const char *name) {
            return [this, name](Operation *operation) {
                seen.append(QLatin1String(name) + QLatin1Char(' ')
                               + (operation ? operation->description() : QStringLiteral("null")));
            };
        };
        connect(queue, &OperationQueue::operationApplied, this, record("applied"));
        connect(queue, &OperationQueue::operationUndone, this, record("undone"));
        connect(queue, &OperationQueue::operationRedone, this, record("redone"));
        connect(queue, &OperationQueue::changed, this, record("changed"));
    }

    QStringList seen;
};

// Lists a stack from its oldest entry to its newest. The last name is the operation that the next
// undo or redo takes: after "a", "e" the next undo is for e.
QStringList descriptions(const QVector<Operation *> &stack)
{
    QStringList names;
    for (const Operation *operation : stack)
        names.append(operation->description());
    return names;
}

} // namespace

// QtTest calls the private slots in the order of their declaration: initTestCase once at the
// start, then init before and cleanup after each test function. What carries over from one test to
// the next is the window and the translations.
class TestOperationQueue : public QObject
{
    Q_OBJECT

private:
    // The queue's parent: the log dialogs open over it.
    std::unique_ptr<QWidget> _window;
    OperationQueue *_queue = nullptr;
    QStringList _journal;

    RecordingOperation *operation(const QString &name, QObject *parent = nullptr)
    {
        return new RecordingOperation(name, &_journal, parent);
    }

private slots:
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        _window = std::make_unique<QWidget>();
        _window->setWindowTitle(QStringLiteral("Quavero"));
    }

    void init()
    {
        _queue = new OperationQueue(_window.get());
        _journal.clear();
    }

    void cleanup()
    {
        // QtTest calls this also after a failed check, which leaves the test function early. The
        // queue and the operations it owns are thus released in both cases.
        delete _queue;
        _queue = nullptr;
    }

    void applyUndoRedo()
    {
        SignalRecorder recorder(_queue);
        QCOMPARE(_queue->undoLimit(), 10);
        QVERIFY(!_queue->nextUndoOperation());
        QVERIFY(!_queue->nextRedoOperation());
        // The operation starts with a parent that lives on the stack of this function. The queue
        // has to take it over in apply; an operation left with that parent would be deleted with
        // it at the end of the test.
        QObject temporaryParent;
        RecordingOperation *a = operation(QStringLiteral("a"), &temporaryParent);
        _queue->apply(a);
        QCOMPARE(a->parent(), _queue);
        QCOMPARE(_queue->nextUndoOperation(), a);
        _queue->undo();
        QCOMPARE(_queue->nextRedoOperation(), a);
        QVERIFY(!_queue->nextUndoOperation());
        _queue->redo();
        QCOMPARE(_queue->nextUndoOperation(), a);
        QVERIFY(!_queue->nextRedoOperation());
        // The default redo applies again.
        QCOMPARE(_journal, (QStringList{"a apply", "a canUndo", "a undo", "a canRedo", "a apply"}));
        QCOMPARE(recorder.seen, (QStringList{"applied a", "changed a", "undone a", "changed a", "redone a",
                                                "changed a"}));
    }

    // One operation is on the undo stack and the other on the redo stack, so the check for a
    // repeat is tried against both. Applying b again is not taken as a redo of it: it stays
    // undone.
    void applyingAQueuedOperationDoesNothing()
    {
        RecordingOperation *a = operation(QStringLiteral("a"));
        RecordingOperation *b = operation(QStringLiteral("b"));
        _queue->apply(a);
        _queue->apply(b);
        _queue->undo();
        SignalRecorder recorder(_queue);
        _journal.clear();
        _queue->apply(a);
        _queue->apply(b);
        QVERIFY(recorder.seen.isEmpty());
        QVERIFY(_journal.isEmpty());
        QCOMPARE(descriptions(_queue->undoStack()), QStringList{"a"});
        QCOMPARE(descriptions(_queue->redoStack()), QStringList{"b"});
    }

    void limitDeletesTheOldest()
    {
        // A QPointer turns null when its object is deleted, which is how the test sees that the
        // queue destroyed an operation and did not merely drop the pointer.
        QList<QPointer<Operation>> operations;
        for (int i = 0; i < 10; ++i) {
            operations.append(operation(QString::number(i)));
            _queue->apply(operations.last());
        }
        QCOMPARE(_queue->undoStack().size(), 10);
        SignalRecorder recorder(_queue);
        // With the limit of 10 reached, this eleventh step pushes out "0": the stack then runs
        // from "1" to "10" and still holds ten. The deletion sends no signal of its own.
        operations.append(operation(QStringLiteral("10")));
        _queue->apply(operations.last());
        QVERIFY(operations.first().isNull());
        QVERIFY(!operations.at(1).isNull());
        QCOMPARE(_queue->undoStack().size(), 10);
        QCOMPARE(_queue->undoStack().first(), operations.at(1).data());
        QCOMPARE(_queue->nextUndoOperation(), operations.last().data());
        QVERIFY(_queue->redoStack().isEmpty());
        QCOMPARE(recorder.seen, (QStringList{"applied 10", "changed 10"}));
    }

    void newApplyDropsTheUndone()
    {
        QList<QPointer<Operation>> operations;
        for (const char *name : {"a", "b", "c", "d"}) {
            operations.append(operation(QLatin1String(name)));
            _queue->apply(operations.last());
        }
        _queue->undo();
        _queue->undo();
        _queue->undo();
        // The undos take d, c and b in turn and put each at the end of the redo stack, so b is
        // last and would be redone first.
        QCOMPARE(descriptions(_queue->redoStack()), (QStringList{"d", "c", "b"}));
        _queue->apply(operation(QStringLiteral("e")));
        QVERIFY(operations.at(1).isNull() && operations.at(2).isNull() && operations.at(3).isNull());
        QVERIFY(!operations.at(0).isNull());
        QCOMPARE(descriptions(_queue->undoStack()), (QStringList{"a", "e"}));
        QVERIFY(_queue->redoStack().isEmpty());
        // The redo stack is not limited again: ten undone steps come back.
        _queue->clear();
        for (int i = 0; i < 10; ++i)
            _queue->apply(operation(QString::number(i)));
        for (int i = 0; i < 10; ++i)
            _queue->undo();
        for (int i = 0; i < 10; ++i)
            _queue->redo();
        QCOMPARE(_queue->undoStack().size(), 10);
        QCOMPARE(_queue->nextUndoOperation()->description(), QStringLiteral("9"));
    }

    void emptyStacksAndRefusals()
    {
        SignalRecorder recorder(_queue);
        _queue->undo();
        _queue->redo();
        QVERIFY(recorder.seen.isEmpty());

        RecordingOperation *a = operation(QStringLiteral("a"));
        RecordingOperation *b = operation(QStringLiteral("b"));
        _queue->apply(a);
        _queue->apply(b);
        b->undoable = false;
        recorder.seen.clear();
        _journal.clear();
        _queue->undo();
        // The single entry proves two things: after the refusal the queue did not call the undo of
        // b, and it did not go on to a, which lies below b and would have agreed.
        QCOMPARE(_journal, QStringList{"b canUndo"});
        QVERIFY(recorder.seen.isEmpty());
        QCOMPARE(descriptions(_queue->undoStack()), (QStringList{"a", "b"}));
        QVERIFY(_queue->redoStack().isEmpty());

        b->undoable = true;
        _queue->undo();
        _queue->undo();
        // After the two undos a is the next to be redone. Its refusal stops the step even though
        // b, deeper in the stack, would allow a redo.
        a->redoable = false;
        recorder.seen.clear();
        _journal.clear();
        _queue->redo();
        QCOMPARE(_journal, QStringList{"a canRedo"});
        QVERIFY(recorder.seen.isEmpty());
        QCOMPARE(descriptions(_queue->redoStack()), (QStringList{"b", "a"}));
        QVERIFY(_queue->undoStack().isEmpty());
    }

    void clearDeletesEverything()
    {
        SignalRecorder recorder(_queue);
        _queue->clear();
        QCOMPARE(recorder.seen, QStringList{"changed null"});
        QPointer<Operation> a = operation(QStringLiteral("a"));
        QPointer<Operation> b = operation(QStringLiteral("b"));
        _queue->apply(a);
        _queue->apply(b);
        // Leaves a on the undo stack and b on the redo stack, so clear has to empty both. It still
        // sends one signal, not one for each stack, and passes null because no single operation is
        // concerned.
        _queue->undo();
        recorder.seen.clear();
        _queue->clear();
        QCOMPARE(recorder.seen, QStringList{"changed null"});
        QVERIFY(a.isNull() && b.isNull());
        QVERIFY(!_queue->nextUndoOperation() && !_queue->nextRedoOperation());
    }

    void referencedFilesOfBothStacks()
    {
        AudioFile f1(new FileStream(QStringLiteral("/nonexistent/1.mp3")));
        AudioFile f2(new FileStream(QStringLiteral("/nonexistent/2.mp3")));
        AudioFile f3(new FileStream(QStringLiteral("/nonexistent/3.mp3")));
        RecordingOperation *a = operation(QStringLiteral("a"));
        a->files = {&f1, &f2};
        RecordingOperation *b = operation(QStringLiteral("b"));
        b->files = {&f3};
        _queue->apply(a);
        _queue->apply(b);
        _queue->undo();
        QCOMPARE(_queue->referencedAudioFiles(), (QSet<const AudioFile *>{&f1, &f2, &f3}));
        // Applying c drops the undone b, and f3 goes with it because no other queued operation
        // refers to it.
        _queue->apply(operation(QStringLiteral("c")));
        QCOMPARE(_queue->referencedAudioFiles(), (QSet<const AudioFile *>{&f1, &f2}));
        _queue->clear();
        QVERIFY(_queue->referencedAudioFiles().isEmpty());
    }

    void failedApplyIsShownAndKept()
    {
        RecordingOperation *a = operation(QStringLiteral("a"));
        _queue->apply(a);
        // Leaves an undone step behind, so the test can check that a failed apply empties the redo
        // stack just as a successful one does.
        _queue->undo();
        RecordingOperation *failing = operation(QStringLiteral("failing"));
        failing->failApply = true;
        SignalRecorder recorder(_queue);
        QWidget *dialogParent = nullptr;
        QString shownText;
        {
            ModalAnswerer answerer;
            // The answer is set up before the step because the dialog runs inside apply, which
            // does not return until it is closed. What the test wants to know of the dialog is
            // copied out in the callback, while the dialog is there. The texts of its labels are
            // joined so that the check does not depend on which label shows the message.
            answerer.answerExec("LogMessageDialog", failureId, [&](QDialog *dialog) {
                dialogParent = dialog->parentWidget();
                for (const QLabel *label : dialog->findChildren<QLabel *>())
                    shownText += label->text();
                TestSupport::saveScreenshot(dialog, QStringLiteral("operationqueue-failed-apply"));
                return int(QDialog::Accepted);
            });
            _queue->apply(failing);
            QVERIFY(answerer.isDone());
            QCOMPARE(answerer.calls().size(), 1);
        }
        QCOMPARE(_queue->nextUndoOperation(), failing);
        QVERIFY(_queue->redoStack().isEmpty());
        QCOMPARE(recorder.seen, (QStringList{"applied failing", "changed failing"}));
        QCOMPARE(dialogParent, _window.get());
        QVERIFY2(shownText.contains(QStringLiteral("Failed to obtain size of failing")), qPrintable(shownText));

        // Undoing the failed step runs its undo as usual; a failing undo is shown too and still moves.
        failing->failUndo = true;
        {
            ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", failureId, QDialog::Accepted);
            _queue->undo();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(_queue->nextRedoOperation(), failing);
    }

    void warningsAreShownToo()
    {
        RecordingOperation *warning = operation(QStringLiteral("warning"));
        warning->warnOnApply = true;
        {
            ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", warningId, QDialog::Accepted);
            _queue->apply(warning);
            QVERIFY(answerer.isDone());
        }
        // A step without warnings shows nothing: the guard of the test environment fails any dialog.
        warning->warnOnApply = false;
        // The redo of this operation is the inherited one and calls apply_E again, so the warning
        // has to be off before it, or a dialog would open here too.
        _queue->undo();
        _queue->redo();
        QCOMPARE(_queue->nextUndoOperation(), warning);
    }

    void messagesOfConnectedSlotsAreCollected()
    {
        // The slot runs inside apply, after the operation has done its work. That its warning
        // reaches the dialog shows that the queue goes on collecting messages until changed has
        // been sent. The connection ends when cleanup deletes the queue, so later tests do not get
        // the warning.
        connect(_queue, &OperationQueue::changed, this,
                [](Operation *) { Logger::warning(warningId, {QStringLiteral("slot"), QStringLiteral("late")}); });
        ModalAnswerer answerer;
        answerer.answerExec("LogMessageDialog", warningId, QDialog::Accepted);
        _queue->apply(operation(QStringLiteral("a")));
        QVERIFY(answerer.isDone());
    }

    void redoFailureIsShown()
    {
        RecordingOperation *a = operation(QStringLiteral("a"));
        // Without ownRedo the redo would go to apply_E, where failRedo is not looked at, and no
        // failure would come.
        a->ownRedo = true;
        a->failRedo = true;
        _queue->apply(a);
        _queue->undo();
        SignalRecorder recorder(_queue);
        {
            ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", failureId, QDialog::Accepted);
            _queue->redo();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(_queue->nextUndoOperation(), a);
        QCOMPARE(recorder.seen, (QStringList{"redone a", "changed a"}));
    }

    void operationDescriptions()
    {
        RecordingOperation a(QStringLiteral("a"), &_journal);
        QCOMPARE(a.description(), QStringLiteral("a"));
        a.setUseDefaultDescription(false);
        QCOMPARE(a.description(), QStringLiteral("a"));
        // The switch chooses between the set text and the default one. With the default chosen,
        // the text "a" is no longer returned and the result is a null string, as for a compound
        // whose description was never set.
        a.setUseDefaultDescription(true);
        QVERIFY(a.description().isNull());
        CompoundOperation compound;
        QVERIFY(compound.description().isNull());
    }

    void emptyCompound()
    {
        CompoundOperation compound;
        compound.apply_E();
        compound.undo_E();
        compound.redo_E();
        QVERIFY(compound.canUndo());
        QVERIFY(compound.canRedo());
        QVERIFY(compound.referencedAudioFiles().isEmpty());
        QVERIFY(compound.operations().isEmpty());
    }

    void compoundRunsEveryPart()
    {
        auto *compound = new CompoundOperation();
        compound->setDescription(QStringLiteral("compound"));
        RecordingOperation *first = operation(QStringLiteral("first"));
        RecordingOperation *second = operation(QStringLiteral("second"));
        RecordingOperation *third = operation(QStringLiteral("third"));
        QObject temporaryParent;
        second->setParent(&temporaryParent);
        second->failApply = true;
        compound->addOperation(first);
        compound->addOperation(second);
        compound->addOperation(third);
        QCOMPARE(second->parent(), compound);
        QCOMPARE(compound->operations(), (QList<Operation *>{first, second, third}));
        AudioFile f1(new FileStream(QStringLiteral("/nonexistent/1.mp3")));
        AudioFile f2(new FileStream(QStringLiteral("/nonexistent/2.mp3")));
        first->files = {&f1};
        third->files = {&f1, &f2};
        QCOMPARE(compound->referencedAudioFiles(), (QSet<const AudioFile *>{&f1, &f2}));

        // The part's failure and then the compound's: the dialog shows the compound's as the newest.
        {
            ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", compoundApplyId, QDialog::Accepted);
            _queue->apply(compound);
            QVERIFY(answerer.isDone());
        }
        // The third part runs although the second failed; an exception passed on at once would
        // have ended the list after two entries.
        QCOMPARE(_journal, (QStringList{"first apply", "second apply", "third apply"}));
        QCOMPARE(_queue->nextUndoOperation(), compound);

        _journal.clear();
        second->failApply = false;
        second->failUndo = true;
        {
            ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", compoundUndoId, QDialog::Accepted);
            _queue->undo();
            QVERIFY(answerer.isDone());
        }
        // The parts are asked from first to last but undone from last to first, so a later change
        // is taken back before an earlier one it may build on. The failing second part does not
        // keep the first from being undone.
        QCOMPARE(_journal, (QStringList{"first canUndo", "second canUndo", "third canUndo", "third undo",
                                        "second undo", "first undo"}));

        _journal.clear();
        // With the inherited redo the journal would show "apply" entries, and the failRedo of the
        // third part would have no effect.
        first->ownRedo = second->ownRedo = third->ownRedo = true;
        third->failRedo = true;
        {
            ModalAnswerer answerer;
            answerer.answerExec("LogMessageDialog", compoundRedoId, QDialog::Accepted);
            _queue->redo();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(_journal, (QStringList{"first canRedo", "second canRedo", "third canRedo", "first redo",
                                        "second redo", "third redo"}));
    }

    // A compound can be undone or redone only if its parts agree, and the first refusal settles
    // the answer: third is missing from the journal in both rounds. The compound lives on the
    // stack and owns the parts, so they are deleted with it at the end of the test.
    void compoundAsksItsPartsUpToTheFirstRefusal()
    {
        CompoundOperation compound;
        RecordingOperation *first = operation(QStringLiteral("first"));
        RecordingOperation *second = operation(QStringLiteral("second"));
        RecordingOperation *third = operation(QStringLiteral("third"));
        compound.addOperation(first);
        compound.addOperation(second);
        compound.addOperation(third);
        second->undoable = false;
        second->redoable = false;
        QVERIFY(!compound.canUndo());
        QVERIFY(!compound.canRedo());
        QCOMPARE(_journal, (QStringList{"first canUndo", "second canUndo", "first canRedo", "second canRedo"}));
    }

    void compoundPartsGoWithIt()
    {
        auto *compound = new CompoundOperation();
        // addOperation makes the part a child of the compound, and apply makes the compound a
        // child of the queue. Clearing the queue deletes the compound and with it the part.
        QPointer<Operation> part = operation(QStringLiteral("part"));
        compound->addOperation(part);
        _queue->apply(compound);
        QVERIFY(!part.isNull());
        _queue->clear();
        QVERIFY(part.isNull());
    }
};

} // namespace OperationQueueTests

QUAVERO_TEST_MAIN(OperationQueueTests::TestOperationQueue)
#include "tst_operationqueue.moc"
