/*
 * Merges the credits of the selected files into two tables, one per kind of person, and turns the
 * tables back into one list per file. setupEditor() splits each file's list and fills the tables.
 * For the empty check and the write, the file's loaded list is split again in the same way, and
 * table rows find their person in it by their origin. The table signals set _touched outside the
 * filling, and nothing is written without it.
 */
#include "app/widgets/InvolvedPeopleListTagEditorWidget.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "coreutil/VariantUtil.h"
#include "guiutil/TableEditorWidget.h"
#include "tagutil/InvolvedPeopleListTagItem.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>

namespace {

using InvolvedPerson = InvolvedPeopleListTagItem::InvolvedPerson;

// The persons of an item split by kind, each kind in stored order.
void involvedPeopleSplit(const TagItem *item, QList<InvolvedPerson> *musicians, QList<InvolvedPerson> *others)
{
    // The cast also gives null for a null item, so a file without the item leaves both lists as
    // they came.
    const auto *list = dynamic_cast<const InvolvedPeopleListTagItem *>(item);
    if (!list)
        return;
    for (const InvolvedPerson &person : list->people()) {
        if (person.musicianCredit)
            musicians->append(person);
        else
            others->append(person);
    }
}

// The persons a table gives one file, read row by row against the file's loaded persons of that
// kind: a cell without a common value takes the person's own value at the row's origin; rows left
// blank are dropped.
QList<InvolvedPerson> involvedPeopleRead(const TableEditorWidget *table, const QList<InvolvedPerson> &loaded,
                                         bool musicianCredit)
{
    QList<InvolvedPerson> people;
    const QList<int> &origins = table->rowOrigins();
    for (int row = 0; row < table->rowCount(); ++row) {
        QVariant name = table->data(row, 0);
        QVariant role = table->data(row, 1);
        // A row without a recorded origin gives -1 and is read from its cells alone. The size test
        // covers a file that has fewer persons of this kind than the table has rows.
        const int origin = origins.value(row, -1);
        if (origin != -1 && origin < loaded.size()) {
            // Say row 0 stands for Ann in one file and Bob in another, so its name cell is
            // invalid. If the user enters "drums" as the role, the files get Ann with drums and
            // Bob with drums. A cell that is valid but holds an empty text is not replaced by the
            // loaded one.
            if (!name.isValid())
                name = loaded.at(origin).name;
            if (!role.isValid())
                role = loaded.at(origin).role;
        }
        if (!name.isValid() && !role.isValid())
            continue;
        const QString nameText = name.toString();
        const QString roleText = role.toString();
        // One filled cell is enough to keep the row; a person may have a name without a role or a
        // role without a name.
        if (nameText.trimmed().isEmpty() && roleText.trimmed().isEmpty())
            continue;
        people.append(InvolvedPerson(musicianCredit, nameText, roleText));
    }
    return people;
}

// Fills a table with the persons that all files share position by position.
void involvedPeopleFill(TableEditorWidget *table, const QList<QList<InvolvedPerson>> &perFile)
{
    // The longest list sets the number of rows: with two persons in one file and three in another
    // the table gets three.
    int rows = 0;
    for (const QList<InvolvedPerson> &people : perFile)
        rows = qMax(rows, people.size());
    table->setRowCount(perFile.isEmpty() ? 0 : rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 2; ++column) {
            QList<QVariant> values;
            // A file whose list is too short adds an invalid value instead of being left out, so
            // each cell is compared over all files.
            for (const QList<InvolvedPerson> &people : perFile) {
                if (row < people.size())
                    values.append(column == 0 ? people.at(row).name : people.at(row).role);
                else
                    values.append(QVariant());
            }
            QVariant value = VariantUtil::uniformize(values);
            // No file has a value there at all: no common value either.
            if (value.userType() == qMetaTypeId<QVariant>())
                value = QVariant();
            table->setData(row, column, value);
        }
    }
    table->resizeColumnsToContents();
}

} // namespace

// Adding the tables to the layouts of the group boxes makes the boxes their parents, so Qt deletes
// them together with the editor.
InvolvedPeopleListTagEditorWidget::InvolvedPeopleListTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : TagEditorWidget(TagItemType::InvolvedPeopleList, editorType, parent),
      _musiciansTable(new TableEditorWidget(this)),
      _otherPeopleTable(new TableEditorWidget(this))
{
    const QStyle *style = this->style();
    gridLayout()->setContentsMargins(
        style->pixelMetric(QStyle::PM_LayoutLeftMargin), style->pixelMetric(QStyle::PM_LayoutTopMargin),
        style->pixelMetric(QStyle::PM_LayoutRightMargin), style->pixelMetric(QStyle::PM_LayoutBottomMargin));

    auto *musicians = new QGroupBox(UiString(0x184c3287_msg).toString(true), this);
    auto *musiciansLayout = new QHBoxLayout(musicians);
    musiciansLayout->addWidget(_musiciansTable);
    _musiciansTable->setColumns({UiString(0xfe7e888a_msg).toString(true), UiString(0x4d3ce916_msg).toString(true)});
    gridLayout()->addWidget(musicians, 0, 0);

    auto *others = new QGroupBox(UiString(0x8f54572b_msg).toString(true), this);
    auto *othersLayout = new QHBoxLayout(others);
    othersLayout->addWidget(_otherPeopleTable);
    _otherPeopleTable->setColumns({UiString(0xbd712f10_msg).toString(true), UiString(0x235c483c_msg).toString(true)});
    gridLayout()->addWidget(others, 1, 0);

    // Only what the user does to a table marks the list for writing back.
    for (TableEditorWidget *table : {_musiciansTable, _otherPeopleTable}) {
        connect(table, &TableEditorWidget::rowInserted, this, &InvolvedPeopleListTagEditorWidget::onTableChanged);
        connect(table, &TableEditorWidget::rowEdited, this, &InvolvedPeopleListTagEditorWidget::onTableChanged);
        connect(table, &TableEditorWidget::rowRemoved, this, &InvolvedPeopleListTagEditorWidget::onTableChanged);
        connect(table, &TableEditorWidget::rowMoved, this, &InvolvedPeopleListTagEditorWidget::onTableChanged);
    }
}

// Each load starts untouched. _filling is set around the filling so that onTableChanged() ignores
// signals the tables may send meanwhile; otherwise merely selecting files could mark them for
// writing.
void InvolvedPeopleListTagEditorWidget::setupEditor()
{
    TagEditorWidget::setupEditor();
    _touched = false;
    _filling = true;
    QList<QList<InvolvedPerson>> musicians;
    QList<QList<InvolvedPerson>> others;
    if (tagItemCount() > 0) {
        const QList<const AudioFile *> files = selection().audioFiles();
        for (const AudioFile *file : files) {
            QList<InvolvedPerson> fileMusicians;
            QList<InvolvedPerson> fileOthers;
            // A file without the item still adds two empty lists, so it takes part in the
            // comparison as a file without persons.
            involvedPeopleSplit(tagItem(file, 0), &fileMusicians, &fileOthers);
            musicians.append(fileMusicians);
            others.append(fileOthers);
        }
    }
    // Without an index to edit the tables show nothing of an earlier selection either.
    involvedPeopleFill(_musiciansTable, musicians);
    involvedPeopleFill(_otherPeopleTable, others);
    _filling = false;
}

bool InvolvedPeopleListTagEditorWidget::mustBeUpdated(const AudioFile *, int index) const
{
    // The whole list is a single item at index 0, and one change in either table marks it for all
    // files.
    return index == 0 && _touched;
}

bool InvolvedPeopleListTagEditorWidget::isEmptyData(const AudioFile *file, int index) const
{
    if (index != 0)
        return false;
    if (_musiciansTable->rowCount() == 0 && _otherPeopleTable->rowCount() == 0)
        return true;
    // An item without persons is no credit at all: the file loses the item instead.
    QList<InvolvedPerson> musicians;
    QList<InvolvedPerson> others;
    // The origins count within one kind of the loaded list, so the list must be split here exactly
    // as setupEditor() and updateTagItem() do it. Otherwise the empty check and the write could
    // disagree about a file.
    involvedPeopleSplit(loadedTagItem(file, 0), &musicians, &others);
    return involvedPeopleRead(_musiciansTable, musicians, true).isEmpty()
           && involvedPeopleRead(_otherPeopleTable, others, false).isEmpty();
}

void InvolvedPeopleListTagEditorWidget::updateTagItem(TagItem *item, const AudioFile *file, int index)
{
    auto *list = dynamic_cast<InvolvedPeopleListTagItem *>(item);
    // An item of another class, or another index, is left unchanged.
    if (index != 0 || !list)
        return;
    QList<InvolvedPerson> musicians;
    QList<InvolvedPerson> others;
    involvedPeopleSplit(loadedTagItem(file, 0), &musicians, &others);
    // Musicians come first, then the others, each in table order. A list stored as musician A,
    // producer B, musician C is therefore written as A, C, B, which is why untouched lists must
    // not come here.
    list->setPeople(involvedPeopleRead(_musiciansTable, musicians, true)
                    + involvedPeopleRead(_otherPeopleTable, others, false));
}

void InvolvedPeopleListTagEditorWidget::onTableChanged()
{
    if (!_filling)
        _touched = true;
}
