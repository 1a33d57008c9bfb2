// Line tag editors over real files: the uniform, different and overwrite states of a line, what
// finishing an edit writes (through a real operation queue) and what undo restores, lines that go
// when editing ends, values the control cannot show that survive an untouched line, the reload
// that removes the line whose Return is being handled, and artists edited, saved and read back.
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TagUpdateModel.h"
#include "support/TestMain.h"
#include "support/TestTagEditors.h"

#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/TagEditorWidgetEventFilter.h"
#include "coreutil/FileStream.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace LineTagEditorWidgetTests {

using namespace TestSupport;

namespace {

// A window holding one editor over files of one type, reloaded whenever the model updates (as the
// main window reloads its editors) and applying each finished edit on a real queue (as the docks
// do).
struct EditorBench
{
    EditorBench(TagFiles &files, TagItemType type, LineTagEditorWidget *editor)
        : model(files.list()), editor(editor), type(type)
    {
        auto *layout = new QVBoxLayout(&window);
        editor->setParent(&window);
        layout->addWidget(editor);
        outside = new QLineEdit(&window);
        layout->addWidget(outside);
        QObject::connect(&model, &TagUpdateModel::selectionUpdated, editor, [this] { reload(); });
        QObject::connect(editor, &TagEditorWidget::editingFinished, editor, [this](TagEditorWidget *finished) {
            if (applyEdit(finished, &queue))
                ++applied;
        });
        reload();
    }

    void reload() { editor->setSelection(model.selection(type), -1, -1); }

    bool showActive()
    {
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    void finishEditing()
    {
        QEvent finished(TagEditorWidget::eventTypeEditingFinished());
        QCoreApplication::sendEvent(editor, &finished);
    }

    QWidget window;
    TagUpdateModel model;
    OperationQueue queue;
    LineTagEditorWidget *editor;
    QLineEdit *outside = nullptr;
    TagItemType type;
    int applied = 0;
};

std::unique_ptr<AudioFile> loadFixture(const QTemporaryDir &dir, const QString &name)
{
    auto file = std::make_unique<AudioFile>(new FileStream(Fixtures::copy(name, dir.path())));
    file->readTag_E(AudioTagType::All, true);
    return file;
}

// The values of one field as mutagen reads them, the key compared without case.
QStringList mutagenValues(const QString &path, const QString &key)
{
    const QJsonObject seen = Oracle::mutagen(path);
    QJsonObject fields = seen.value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
    if (fields.isEmpty())
        fields = seen.value(QStringLiteral("file")).toObject().value(QStringLiteral("tags")).toObject();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QStringList values;
        for (const QJsonValue &value : it.value().toArray())
            values.append(value.toString());
        return values;
    }
    return {};
}

} // namespace

class TestLineTagEditorWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        // As the application does at start-up.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    void differentOverwriteAndUndo()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::Title, {{"First"}, {"Second"}});
        auto *editor = new TextLineTagEditor(TagItemType::Title, TagEditorType::SingleItem);
        EditorBench bench(files, TagItemType::Title, editor);
        QVERIFY(bench.showActive());

        QCOMPARE(editor->editorLines().size(), 1);
        const EditorLine line = editor->editorLines().at(0);
        QVERIFY(!line.editorWidget->isEnabled());
        QCOMPARE(editor->lineEdit(0)->text(), QString("Different"));
        QVERIFY(!line.editButton->isHidden());
        QVERIFY(line.undoButton->isHidden());
        QVERIFY(!line.removeButton && line.detailButton && line.detailButton->isHidden());
        QCOMPARE(line.editButton->toolTip(), QString("Edit title"));
        QCOMPARE(line.undoButton->toolTip(), QString("Undo edit title"));
        QVERIFY(!editor->hasPendingChanges());

        // Edit, then undo: back to different, nothing to write.
        line.editButton->click();
        QVERIFY(editor->isUniform(0));
        QVERIFY(line.editorWidget->isEnabled());
        QCOMPARE(editor->lineEdit(0)->text(), QString());
        QVERIFY(line.editButton->isHidden() && !line.undoButton->isHidden());
        QCOMPARE(QApplication::focusWidget(), line.editorWidget);
        line.undoButton->click();
        QVERIFY(!editor->isUniform(0));
        QCOMPARE(editor->lineEdit(0)->text(), QString("Different"));
        QVERIFY(!editor->hasPendingChanges());
        bench.finishEditing();
        QCOMPARE(bench.applied, 0);

        // Edit, type, finish: every file gets the new title; undo restores each file's own.
        line.editButton->click();
        QTest::keyClicks(editor->lineEdit(0), QStringLiteral("Third"));
        bench.finishEditing();
        QCOMPARE(bench.applied, 1);
        QCOMPARE(files.values(TagItemType::Title), (QList<QStringList>{{"Third"}, {"Third"}}));
        // The editor reloaded inside the apply: one uniform line with the new value.
        QVERIFY(editor->isUniform(0));
        QCOMPARE(editor->lineEdit(0)->text(), QString("Third"));
        bench.queue.undo();
        QCOMPARE(files.values(TagItemType::Title), (QList<QStringList>{{"First"}, {"Second"}}));
        QCOMPARE(editor->lineEdit(0)->text(), QString("Different"));
    }

    void falseAndNoValueAreUniform()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::PartOfCompilation, {noTag, noTag});
        auto *tag = new AudioTag;
        TagItem *item = TagItem::create(TagItemType::PartOfCompilation, tag);
        QVERIFY(item->setValue(false));
        tag->appendTagItem(item);
        files.files.at(0)->setTag(tag, AudioTagType::All);
        TextLineTagEditor editor(TagItemType::PartOfCompilation, TagEditorType::SingleItem);
        editor.setSelection(files.selection(TagItemType::PartOfCompilation), -1, -1);
        QVERIFY(editor.isUniform(0));
        QVERIFY(!editor.hasPendingChanges());
    }

    // A value the control cannot show (the list has "official", the files "Official") survives
    // every way of leaving the line alone; a choice the user makes is written.
    void untouchedValueSurvives_data()
    {
        QTest::addColumn<int>("editorType");
        QTest::addColumn<QList<QStringList>>("values");
        QTest::newRow("single item") << 1 << QList<QStringList>{{"Official"}, {"Official"}};
        QTest::newRow("table cell") << 0 << QList<QStringList>{{"Official"}, {"Official"}};
        QTest::newRow("all items, two lines") << 3 << QList<QStringList>{{"Official", "Bootleg"}, {"Official", "Bootleg"}};
    }

    void untouchedValueSurvives()
    {
        QFETCH(int, editorType);
        QFETCH(QList<QStringList>, values);
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::ReleaseStatus, values);
        auto *editor = new ChoiceLineTagEditor(TagItemType::ReleaseStatus,
                                               {QString(), QStringLiteral("official"), QStringLiteral("promotion")},
                                               TagEditorType(editorType));
        EditorBench bench(files, TagItemType::ReleaseStatus, editor);
        QVERIFY(bench.showActive());
        QCOMPARE(editor->editorLines().size(), values.first().size());
        for (int i = 0; i < editor->editorLines().size(); ++i) {
            QVERIFY(editor->isUniform(i));
            QCOMPARE(editor->comboBox(i)->currentIndex(), -1); // shows nothing
        }
        QVERIFY(!editor->hasPendingChanges());

        // Into the editor and out again through the editing event filter.
        bench.outside->setFocus();
        TagEditorWidgetEventFilter *filter = TagEditorWidgetEventFilter::instance();
        filter->setEnabled(true);
        editor->comboBox(0)->setFocus();
        QCOMPARE(filter->currentEditor(), editor);
        bench.outside->setFocus();
        QCoreApplication::processEvents();
        filter->setEnabled(false);
        QVERIFY(!filter->currentEditor());
        QCOMPARE(bench.applied, 0);
        QVERIFY(bench.queue.undoStack().isEmpty());
        QCOMPARE(editor->editorLines().size(), values.first().size());
        QCOMPARE(files.values(TagItemType::ReleaseStatus), values);

        // Accepting it into an operation changes nothing either.
        {
            ModelUpdateOperation operation(editor->selection());
            editor->accept(&operation);
            QVERIFY(operation.modifiedSelection().isEmpty());
        }

        // A choice is the user's: written to every file.
        editor->comboBox(0)->setCurrentIndex(2);
        bench.finishEditing();
        QCOMPARE(bench.applied, 1);
        QList<QStringList> expected = values;
        for (QStringList &fileValues : expected)
            fileValues[0] = QStringLiteral("promotion");
        QCOMPARE(files.values(TagItemType::ReleaseStatus), expected);
    }

    void addButtonUsesEmptyLine()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::Artist, {noTag, noTag});
        auto *editor = new TextLineTagEditor(TagItemType::Artist, TagEditorType::AllItems);
        EditorBench bench(files, TagItemType::Artist, editor);
        QVERIFY(bench.showActive());
        QCOMPARE(editor->editorLines().size(), 1);
        QToolButton *add = nullptr;
        for (QToolButton *button : editor->findChildren<QToolButton *>()) {
            if (button->toolTip() == QStringLiteral("Add artist"))
                add = button;
        }
        QVERIFY(add && !add->isHidden());

        bench.outside->setFocus();
        add->click();
        QCOMPARE(editor->editorLines().size(), 1);
        QCOMPARE(QApplication::focusWidget(), editor->lineEdit(0));
        QCOMPARE(QToolTip::text(), QString("Add artist here."));

        QTest::keyClicks(editor->lineEdit(0), QStringLiteral("Alpha"));
        add->click();
        QCOMPARE(editor->editorLines().size(), 2);
        QCOMPARE(QApplication::focusWidget(), editor->lineEdit(1));
        QCOMPARE(editor->editorLines().at(1).removeButton->toolTip(), QString("Remove artist"));
        // The new line left empty goes when editing ends; the typed one is written.
        bench.finishEditing();
        QCOMPARE(editor->editorLines().size(), 1);
        QCOMPARE(files.values(TagItemType::Artist), (QList<QStringList>{{"Alpha"}, {"Alpha"}}));
    }

    void detailsMoveDownOnRemoval()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::Artist, {{"A", "B", "C"}, {"A", "B", "C"}});
        auto *editor = new TextLineTagEditor(TagItemType::Artist, TagEditorType::AllItems);
        EditorBench bench(files, TagItemType::Artist, editor);
        QCOMPARE(editor->editorLines().size(), 3);
        QSignalSpy finished(editor, &TagEditorWidget::editingFinished);
        const QMap<TagEditorDetail, QVariant> details{{TagEditorDetail::Description, QStringLiteral("third")}};
        // Nothing to apply: a text item carries no details, so the value stays as it was.
        editor->setDetails(2, details);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(bench.applied, 0);
        QCOMPARE(editor->details(2), details);
        QCOMPARE(editor->detailValues(2), details);
        QCOMPARE(editor->detailFileCount(2), 2);

        // The remove button works queued: its own line goes after its click.
        editor->editorLines().at(1).removeButton->click();
        QCOMPARE(editor->editorLines().size(), 3);
        QCoreApplication::processEvents();
        QCOMPARE(editor->editorLines().size(), 2);
        QCOMPARE(editor->details(1), details);
        QVERIFY(editor->details(2).isEmpty());
        QCOMPARE(editor->lineEdit(1)->text(), QString("C"));
        QVERIFY(editor->hasPendingChanges());
    }

    void emptyLinesGoWhenEditingEnds()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::Artist, {{"A", "B", "C"}, {"A", "B", "C"}});
        auto *editor = new TextLineTagEditor(TagItemType::Artist, TagEditorType::AllItems);
        EditorBench bench(files, TagItemType::Artist, editor);
        for (int i = 0; i < 3; ++i)
            editor->lineEdit(i)->clear();
        bench.finishEditing();
        QCOMPARE(bench.applied, 1);
        QCOMPARE(files.values(TagItemType::Artist), (QList<QStringList>{{}, {}}));
        // The first line stays, empty.
        QCOMPARE(editor->editorLines().size(), 1);
        QCOMPARE(editor->lineEdit(0)->text(), QString());
    }

    void overwrittenEmptyLineRemovesItems()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::Artist, {{"A", "B"}, {"A", "C"}});
        auto *editor = new TextLineTagEditor(TagItemType::Artist, TagEditorType::AllItems);
        EditorBench bench(files, TagItemType::Artist, editor);
        QVERIFY(!editor->isUniform(1));
        editor->editorLines().at(1).editButton->click();
        QObject::disconnect(editor, &TagEditorWidget::editingFinished, nullptr, nullptr);
        bench.finishEditing();
        // Left empty in the overwrite state: the line stays, and accepting removes the items.
        QCOMPARE(editor->editorLines().size(), 2);
        QVERIFY(editor->hasPendingChanges());
        QVERIFY(applyEdit(editor, &bench.queue));
        QCOMPARE(files.values(TagItemType::Artist), (QList<QStringList>{{"A"}, {"A"}}));
    }

    void returnFinishesAtOnce()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::Title, {{"Song"}});
        auto *editor = new TextLineTagEditor(TagItemType::Title, TagEditorType::SingleItem);
        EditorBench bench(files, TagItemType::Title, editor);
        QSignalSpy finished(editor, &TagEditorWidget::editingFinished);
        editor->lineEdit(0)->setText(QStringLiteral("Changed"));
        QTest::keyClick(editor->lineEdit(0), Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(bench.applied, 1);
        QCOMPARE(files.values(TagItemType::Title), (QList<QStringList>{{"Changed"}}));
    }

    // Return in the last of three artist lines, cleared: the edit is applied inside the Return,
    // the files reload with two artists, and the reload takes away the line edit whose Return
    // is still being handled. It must live until the key is done with it.
    void reloadRemovesTheLineOfTheReturn()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::Artist, {{"A", "B", "C"}, {"A", "B", "C"}});
        auto *editor = new TextLineTagEditor(TagItemType::Artist, TagEditorType::AllItems);
        EditorBench bench(files, TagItemType::Artist, editor);
        QVERIFY(bench.showActive());
        QPointer<QLineEdit> last = editor->lineEdit(2);
        QPointer<QToolButton> lastRemove = editor->editorLines().at(2).removeButton;
        last->setFocus();
        last->clear();
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(bench.applied, 1);
        QCOMPARE(files.values(TagItemType::Artist), (QList<QStringList>{{"A", "B"}, {"A", "B"}}));
        QCOMPARE(editor->editorLines().size(), 2);
        QCOMPARE(editor->tagItemCount(), 2);
        // Out of the layout and hidden at once, deleted once the event loop runs.
        QVERIFY(last && last->isHidden());
        QVERIFY(editor->gridLayout()->indexOf(last) < 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!last);
        QVERIFY(!lastRemove);
        QCOMPARE(editor->lineEdit(1)->text(), QString("B"));
    }

    void controlButtonWidth()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::Title, {{"Song"}});
        TextLineTagEditor single(TagItemType::Title, TagEditorType::SingleItem);
        single.setSelection(files.selection(TagItemType::Title), -1, -1);
        single.setControlButtonWidth(0);
        QVERIFY(single.editorLines().at(0).placeholderLabel->isHidden());
        // Every tool button of the line is hidden: the label keeps the column.
        single.setControlButtonWidth(30);
        QVERIFY(!single.editorLines().at(0).placeholderLabel->isHidden());

        TextLineTagEditor all(TagItemType::Artist, TagEditorType::AllItems);
        all.setSelection(files.selection(TagItemType::Artist), -1, -1);
        QVERIFY(all.controlButtonWidth() > 0);
        all.setControlButtonWidth(30);
        QVERIFY(all.editorLines().at(0).placeholderLabel->isHidden()); // the add button shows
    }

    // Artists of an MP3 (ID3v2.4), a FLAC and an Ogg Vorbis file edited in one editor of all
    // items, applied, saved and read back by mutagen.
    void artistsEditedAndSaved()
    {
        QTemporaryDir dir;
        std::vector<std::unique_ptr<AudioFile>> loaded;
        const QStringList names{"mpeg/rich-mutagen-v24.mp3", "flac/tagged.flac", "ogg/vorbis.ogg"};
        QStringList md5s;
        QList<QStringList> titles;
        for (const QString &name : names) {
            loaded.push_back(loadFixture(dir, name));
            const QString path = loaded.back()->stream()->name();
            md5s.append(Oracle::audioMd5(path));
            QVERIFY2(!md5s.last().isEmpty(), qPrintable(Oracle::lastError()));
            titles.append(mutagenValues(path, names.indexOf(name) == 0 ? "TIT2" : "title"));
        }
        QCOMPARE(mutagenValues(loaded.at(1)->stream()->name(), "artist"),
                 (QStringList{"Fixture Artist", "Second Artist"}));

        QList<AudioFile *> files;
        for (const auto &file : loaded)
            files.append(file.get());
        TagUpdateModel model(files);
        OperationQueue queue;
        QWidget window;
        auto *editor = new TextLineTagEditor(TagItemType::Artist, TagEditorType::AllItems, &window);
        (new QVBoxLayout(&window))->addWidget(editor);
        editor->setSelection(model.selection(TagItemType::Artist), -1, -1);
        QCOMPARE(editor->editorLines().size(), 2);
        QVERIFY(!editor->isUniform(0) && !editor->isUniform(1));

        editor->editorLines().at(0).editButton->click();
        QTest::keyClicks(editor->lineEdit(0), QStringLiteral("Alpha"));
        editor->editorLines().at(1).editButton->click();
        QTest::keyClicks(editor->lineEdit(1), QStringLiteral("Beta"));
        editor->insertTagItemIndex(nullptr, 2);
        QTest::keyClicks(editor->lineEdit(2), QStringLiteral("Gamma"));
        QVERIFY(applyEdit(editor, &queue));

        const QStringList expected{"Alpha", "Beta", "Gamma"};
        for (int i = 0; i < names.size(); ++i) {
            AudioFile *file = files.at(i);
            QCOMPARE(file->tag(AudioTagType::All)->tagStrings(TagItemType::Artist), expected);
            file->saveTag_E(AudioTagType::All);
            const QString path = file->stream()->name();
            QCOMPARE(mutagenValues(path, i == 0 ? "TPE1" : "artist"), expected);
            QCOMPARE(mutagenValues(path, i == 0 ? "TIT2" : "title"), titles.at(i));
            QCOMPARE(Oracle::audioMd5(path), md5s.at(i));
        }
    }

    void screenshotOfTheThreeStates()
    {
        QTemporaryDir dir;
        TagFiles files(dir, TagItemType::Artist, {{"Alpha", "Beta", "Gamma"}, {"Alpha", "Other", "Another"}});
        auto *editor = new TextLineTagEditor(TagItemType::Artist, TagEditorType::AllItems);
        EditorBench bench(files, TagItemType::Artist, editor);
        QVERIFY(bench.showActive());
        editor->editorLines().at(2).editButton->click();
        QTest::keyClicks(editor->lineEdit(2), QStringLiteral("Overwritten"));
        QVERIFY(editor->isUniform(0) && !editor->isUniform(1) && editor->isUniform(2));
        QCOMPARE(editor->lineEdit(0)->text(), QString("Alpha"));
        QCOMPARE(editor->lineEdit(1)->text(), QString("Different"));
        QVERIFY(!editor->editorLines().at(2).undoButton->isHidden());
        QVERIFY(!editor->editorLines().at(2).undoButton->icon().isNull());
        QVERIFY(!editor->editorLines().at(1).editButton->icon().isNull());
        saveScreenshot(&bench.window, QStringLiteral("line-editor-states"));
    }
};

} // namespace LineTagEditorWidgetTests

QUAVERO_TEST_MAIN(LineTagEditorWidgetTests::TestLineTagEditorWidget)
#include "tst_linetageditorwidget.moc"
