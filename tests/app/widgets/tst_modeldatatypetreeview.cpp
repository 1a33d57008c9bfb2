// The data-type tree view on real widgets: check boxes spreading down and up (partial branches, a
// click on one), the update-type boxes and what they offer, update sets in and out (the built-in
// set, types not offered, types not in the tree) and the view without check boxes.
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/model/DataTypeModel.h"
#include "app/model/ModelDataType.h"
#include "app/model/UpdateSet.h"
#include "app/model/UpdateType.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QSignalSpy>
#include <QStandardItem>
#include <QStyle>

namespace ModelDataTypeTreeViewTests {

namespace {

using Flags = ModelDataTypeTreeViewFlags;

QList<ModelDataType> tagFields()
{
    return ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField});
}

// The data types of the tree's entries from top to bottom.
QList<ModelDataType> entries(const QStandardItem *parent)
{
    QList<ModelDataType> dataTypes;
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QVariant value = parent->child(row)->data(DataTypeModel::dataTypeRole);
        if (value.isValid())
            dataTypes.append(value.value<ModelDataType>());
        dataTypes.append(entries(parent->child(row)));
    }
    return dataTypes;
}

int checkState(const QStandardItem *item)
{
    return item->data(Qt::CheckStateRole).toInt();
}

} // namespace

class TestModelDataTypeTreeView : public QObject
{
    Q_OBJECT

    // The entry of a data type and the category branch above it.
    static QStandardItem *entry(const ModelDataTypeTreeView &view, TagItemType type)
    {
        return DataTypeModel::itemForDataType(view.dataTypeModel()->invisibleRootItem(), ModelDataType(type));
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        ModelDataType::registerMetaType();
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    // A category spreads to its entries; the entries spread back up as common or partial state.
    void checkSpreading()
    {
        ModelDataTypeTreeView view(ModelDataTypeTreeViewFlag::CheckableItems, DataTypeModelFlags());
        view.setDataTypes(tagFields());
        QVERIFY(view.selectedDataTypes().isEmpty());
        QStandardItem *title = entry(view, TagItemType::Title);
        QVERIFY(title);
        QStandardItem *basic = title->parent();
        QVERIFY(basic && basic->isCheckable());
        QCOMPARE(basic->rowCount(), TagItem::byCategory(TagItemCategory::BasicTags).size());

        QSignalSpy changed(&view, qOverload<>(&ModelDataTypeTreeView::selectionChanged));
        basic->setCheckState(Qt::Checked);
        QCOMPARE(changed.count(), 1);
        for (int row = 0; row < basic->rowCount(); ++row)
            QCOMPARE(checkState(basic->child(row)), int(Qt::Checked));
        QList<ModelDataType> basicTypes;
        for (TagItemType type : TagItem::byCategory(TagItemCategory::BasicTags))
            basicTypes.append(ModelDataType(type));
        QCOMPARE(view.selectedDataTypes(), basicTypes);

        title->setCheckState(Qt::Unchecked);
        QCOMPARE(checkState(basic), int(Qt::PartiallyChecked));
        QCOMPARE(view.selectedDataTypes(), basicTypes.mid(1));
        title->setCheckState(Qt::Checked);
        QCOMPARE(checkState(basic), int(Qt::Checked));

        // Every entry but one unchecked by hand: the branch shows the one as partial.
        basic->setCheckState(Qt::Unchecked);
        QCOMPARE(checkState(title), int(Qt::Unchecked));
        title->setCheckState(Qt::Checked);
        QCOMPARE(checkState(basic), int(Qt::PartiallyChecked));
        QCOMPARE(view.selectedDataTypes(), {ModelDataType(TagItemType::Title)});
    }

    // A click on the check box of a partial branch checks the branch and all below it.
    void clickOnPartialBranch()
    {
        ModelDataTypeTreeView view(ModelDataTypeTreeViewFlag::CheckableItems, DataTypeModelFlags());
        view.resize(400, 600);
        view.setDataTypes(tagFields());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStandardItem *title = entry(view, TagItemType::Title);
        QStandardItem *basic = title->parent();
        title->setCheckState(Qt::Checked);
        QCOMPARE(checkState(basic), int(Qt::PartiallyChecked));

        const QModelIndex index = basic->index();
        view.scrollTo(index);
        const QRect rect = view.visualRect(index);
        // The check indicator sits first in the cell, after the focus frame margin.
        const int indicator = view.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &view);
        const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
        const QPoint point(rect.left() + margin + indicator / 2, rect.center().y());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(checkState(basic), int(Qt::Checked));
        for (int row = 0; row < basic->rowCount(); ++row)
            QCOMPARE(checkState(basic->child(row)), int(Qt::Checked));
    }

    // What the update-type boxes offer, and what they start with.
    void comboBoxOffers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("offered");
        QTest::addColumn<int>("initial");
        QTest::newRow("album cover") << int(TagItemType::Artwork)
                                     << QList<int>{UpdateAlways, UpdateIfBetter, UpdateIfEmpty, KeepExistingAddNew}
                                     << int(UpdateIfBetter);
        QTest::newRow("title") << int(TagItemType::Title) << QList<int>{UpdateAlways, UpdateIfEmpty}
                               << int(UpdateAlways);
        QTest::newRow("track number") << int(TagItemType::TrackNumber) << QList<int>{UpdateAlways, UpdateIfEmpty}
                                      << int(UpdateAlways);
    }

    void comboBoxOffers()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, offered);
        QFETCH(int, initial);
        ModelDataTypeTreeView view(Flags(ModelDataTypeTreeViewFlag::CheckableItems)
                                       | ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes,
                                   DataTypeModelFlag::TagItemsWithoutText);
        view.setDataTypes(tagFields());
        QStandardItem *item = entry(view, TagItemType(type));
        QVERIFY(item);
        ExtComboBox *comboBox = view.updateTypeComboBox(item);
        QVERIFY(comboBox);
        QList<int> data;
        for (int i = 0; i < comboBox->count(); ++i)
            data.append(comboBox->itemData(i, Qt::UserRole).toInt());
        QCOMPARE(data, offered);
        QCOMPARE(comboBox->currentData().toInt(), initial);
        QCOMPARE(comboBox->itemText(0), UiString::capitalized(toUiString(UpdateAlways)));
        // Three columns on every row; the category has no box.
        QCOMPARE(view.dataTypeModel()->columnCount(), 3);
        QVERIFY(!view.updateTypeComboBox(item->parent()));
        QVERIFY(item->parent()->parent() || view.dataTypeModel()->item(item->parent()->row(), 2));
    }

    // Update sets in and out: the built-in set, rules not offered, types not in the tree.
    void updateSets()
    {
        ModelDataTypeTreeView view(Flags(ModelDataTypeTreeViewFlag::CheckableItems)
                                       | ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes,
                                   DataTypeModelFlag::TagItemsWithoutText);
        QList<ModelDataType> dataTypes = tagFields();
        dataTypes.removeAll(ModelDataType(TagItemType::Genre));
        view.setDataTypes(dataTypes);
        view.resize(500, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        UpdateSet set;
        set.id = 3;
        set.updateTypes.insert(ModelDataType(TagItemType::Artwork), KeepExistingAddNew);
        set.updateTypes.insert(ModelDataType(TagItemType::Artist), UpdateIfEmpty);
        // Not offered for a text field: the box shows nothing and the set reads 0.
        set.updateTypes.insert(ModelDataType(TagItemType::Title), UpdateIfBetter);
        // Not in the tree: skipped.
        set.updateTypes.insert(ModelDataType(TagItemType::Genre), UpdateAlways);
        view.setSelectedUpdateSet(set);

        const UpdateSet selected = view.selectedUpdateSet();
        QCOMPARE(selected.id, -1);
        QVERIFY(selected.name.isEmpty());
        QMap<ModelDataType, UpdateType> expected;
        expected.insert(ModelDataType(TagItemType::Artwork), KeepExistingAddNew);
        expected.insert(ModelDataType(TagItemType::Artist), UpdateIfEmpty);
        expected.insert(ModelDataType(TagItemType::Title), NoUpdateRule);
        QCOMPARE(selected.updateTypes, expected);
        QCOMPARE(view.updateTypeComboBox(entry(view, TagItemType::Title))->currentIndex(), -1);
        // Only checked data types show their box.
        QVERIFY(view.updateTypeComboBox(entry(view, TagItemType::Artist))->isVisible());
        QVERIFY(!view.updateTypeComboBox(entry(view, TagItemType::Album))->isVisible());
        QCOMPARE(checkState(entry(view, TagItemType::Artist)->parent()), int(Qt::PartiallyChecked));
        TestSupport::saveScreenshot(&view, QStringLiteral("modeldatatypetreeview-updateset"));

        // The built-in set checks everything and leaves the boxes as they are.
        UpdateSet all;
        all.id = 0;
        QSignalSpy changed(&view, qOverload<>(&ModelDataTypeTreeView::selectionChanged));
        view.setSelectedUpdateSet(all);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view.selectedDataTypes(), entries(view.dataTypeModel()->invisibleRootItem()));
        QVERIFY(!view.selectedDataTypes().contains(ModelDataType(TagItemType::Genre)));
        const UpdateSet afterAll = view.selectedUpdateSet();
        QCOMPARE(afterAll.updateTypes.value(ModelDataType(TagItemType::Artwork)), KeepExistingAddNew);
        QCOMPARE(afterAll.updateTypes.value(ModelDataType(TagItemType::Artist)), UpdateIfEmpty);
        QCOMPARE(afterAll.updateTypes.value(ModelDataType(TagItemType::Album)), UpdateAlways);
        QVERIFY(view.updateTypeComboBox(entry(view, TagItemType::Album))->isVisible());

        // Everything off again, with one signal.
        changed.clear();
        view.setAllChecked(false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(view.selectedDataTypes().isEmpty());
        QVERIFY(view.selectedUpdateSet().updateTypes.isEmpty());
        QCOMPARE(checkState(entry(view, TagItemType::Artist)->parent()), int(Qt::Unchecked));
    }

    // Without update-type boxes every checked data type maps to 0.
    void updateSetWithoutComboBoxes()
    {
        ModelDataTypeTreeView view(ModelDataTypeTreeViewFlag::CheckableItems, DataTypeModelFlags());
        view.setDataTypes(tagFields());
        view.setAllChecked(true);
        const UpdateSet set = view.selectedUpdateSet();
        QCOMPARE(set.updateTypes.size(), view.selectedDataTypes().size());
        QVERIFY(set.updateTypes.size() > 100);
        for (UpdateType type : set.updateTypes)
            QCOMPARE(type, NoUpdateRule);
    }

    // Without check boxes the current entry is the choice: one data type, none for a category.
    void withoutCheckBoxes()
    {
        ModelDataTypeTreeView view{ModelDataTypeTreeViewFlags(), DataTypeModelFlags()};
        QVERIFY(view.selectedDataTypes().isEmpty());
        view.setDataTypes(tagFields());
        QStandardItem *artist = entry(view, TagItemType::Artist);
        QVERIFY(!artist->isCheckable());
        QVERIFY(!artist->data(Qt::CheckStateRole).isValid());

        QSignalSpy changed(&view, qOverload<>(&ModelDataTypeTreeView::selectionChanged));
        view.setCurrentIndex(artist->index());
        QVERIFY(changed.count() >= 1);
        QCOMPARE(view.selectedDataTypes(), {ModelDataType(TagItemType::Artist)});
        view.setCurrentIndex(artist->parent()->index());
        QVERIFY(view.selectedDataTypes().isEmpty());

        // A set names the current entry by its first data type alone; checking does nothing.
        UpdateSet set;
        set.id = 5;
        set.updateTypes.insert(ModelDataType(TagItemType::Title), UpdateAlways);
        set.updateTypes.insert(ModelDataType(TagItemType::Artist), UpdateAlways);
        view.setSelectedUpdateSet(set);
        QCOMPARE(view.selectedDataTypes(), {ModelDataType(TagItemType::Artist)});
        view.setAllChecked(true);
        QCOMPARE(view.selectedDataTypes(), {ModelDataType(TagItemType::Artist)});
        QCOMPARE(view.selectedUpdateSet().updateTypes.value(ModelDataType(TagItemType::Artist)), NoUpdateRule);
    }

    // A second list replaces the tree, its checks and its boxes.
    void replacedDataTypes()
    {
        ModelDataTypeTreeView view(Flags(ModelDataTypeTreeViewFlag::CheckableItems)
                                       | ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes,
                                   DataTypeModelFlags());
        view.setDataTypes(tagFields());
        view.setAllChecked(true);
        QSignalSpy changed(&view, qOverload<>(&ModelDataTypeTreeView::selectionChanged));
        view.setDataTypes({ModelDataType(TagItemType::Title), ModelDataType(TagItemType::Artist)});
        QCOMPARE(changed.count(), 1);
        QVERIFY(view.selectedDataTypes().isEmpty());
        entry(view, TagItemType::Title)->setCheckState(Qt::Checked);
        QCOMPARE(view.selectedDataTypes(), {ModelDataType(TagItemType::Title)});
        QVERIFY(view.updateTypeComboBox(entry(view, TagItemType::Artist)));
    }
};

} // namespace ModelDataTypeTreeViewTests

QUAVERO_TEST_MAIN(ModelDataTypeTreeViewTests::TestModelDataTypeTreeView)
#include "tst_modeldatatypetreeview.moc"
