// The data-type combo box and the naming pattern editors built on it, driven as a user drives them:
// popups opened and entries picked with the keyboard, buttons clicked, text typed.
#include "support/TestMain.h"

#include "support/TestCatalogue.h"

#include "app/model/DataTypeModel.h"
#include "app/model/ModelDataType.h"
#include "app/widgets/ModelDataTypeComboBox.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItemType.h"

#include <QSignalSpy>
#include <QStandardItem>
#include <QTreeView>

namespace {

using Types = QList<ModelDataType>;

// The flags of the simple pattern editor: "[empty]", separators, variants, dynamic attributes.
constexpr DataTypeModelFlags editorFlags = DataTypeModelFlags(27);

QModelIndex emptyEntry(const DataTypeModel *model)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QVariant text = index.data(DataTypeModel::tagScriptRole);
        if (text.isValid() && text.toString().isEmpty())
            return index;
    }
    return QModelIndex();
}

// Opens the popup collapsed and picks the entry with Return, as a user does; an empty text picks
// "[empty]". Returns whether the popup showed the entry's branch expanded.
bool pick(ModelDataTypeComboBox *box, const QString &tagScript)
{
    QTreeView *view = box->treeView();
    view->collapseAll();
    const QModelIndex index = tagScript.isEmpty() ? emptyEntry(box->dataTypeModel())
                                                  : box->dataTypeModel()->indexForTagScript(tagScript);
    if (!index.isValid())
        return false;
    box->showPopup();
    if (!view->isVisible())
        return false;
    const bool expanded = !index.parent().isValid() || view->isExpanded(index.parent());
    view->scrollTo(index);
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_Return);
    return expanded && !view->isVisible();
}

} // namespace

class TestPatternEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        ModelDataType::registerMetaType();
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    void comboBoxChoice_data()
    {
        QTest::addColumn<Types>("offered");
        QTest::addColumn<QString>("action"); // "setType", "setScript" or "pick"
        QTest::addColumn<ModelDataType>("type");
        QTest::addColumn<QString>("script");
        QTest::addColumn<ModelDataType>("expectedType");
        QTest::addColumn<QString>("expectedScript");
        QTest::addColumn<QString>("expectedText");

        const Types all = ModelDataType::allDataTypes();
        const ModelDataType artist(TagItemType::Artist);
        const ModelDataType album(TagItemType::Album);
        const ModelDataType none;
        QTest::newRow("type offered") << all << "setType" << artist << QString() << artist << "%artist%" << "Artist";
        QTest::newRow("type not offered") << Types{ModelDataType(TagItemType::Title), artist} << "setType" << album
                                          << QString() << none << QString() << QString();
        QTest::newRow("no data type") << all << "setType" << none << QString() << none << QString() << QString();
        QTest::newRow("type picked") << all << "pick" << none << "%artist%" << artist << "%artist%" << "Artist";
        QTest::newRow("snippet picked") << all << "pick" << none << " - " << none << " - " << "-";
        QTest::newRow("[empty] picked") << all << "pick" << none << QString() << none << QString() << QString();
        QTest::newRow("snippet set") << all << "setScript" << none << "_" << none << "_" << "_";
        QTest::newRow("empty text set") << all << "setScript" << none << QString() << none << QString() << QString();
        QTest::newRow("unknown text set") << all << "setScript" << none << "%nosuchfield%" << none << QString()
                                          << QString();
    }

    void comboBoxChoice()
    {
        QFETCH(Types, offered);
        QFETCH(QString, action);
        QFETCH(ModelDataType, type);
        QFETCH(QString, script);

        QWidget window;
        auto *box = new ModelDataTypeComboBox(offered, editorFlags, &window);
        window.show();
        QCOMPARE(box->currentTagScript(), QString());
        QCOMPARE(box->currentIndex(), -1);
        // A choice made before, so that clearing it shows.
        box->setCurrentDataType(ModelDataType(TagItemType::Title));
        QCOMPARE(box->currentTagScript(), QStringLiteral("%title%"));

        if (action == QLatin1String("setType"))
            box->setCurrentDataType(type);
        else if (action == QLatin1String("setScript"))
            box->setCurrentTagScript(script);
        else
            QVERIFY(pick(box, script));

        QTEST(box->currentDataType(), "expectedType");
        QTEST(box->currentTagScript(), "expectedScript");
        QTEST(box->currentText(), "expectedText");
    }

    // Two entries with one text: the setters take the first, depth first.
    void comboBoxFirstOfEqualEntries()
    {
        ModelDataTypeComboBox box(ModelDataType::allDataTypes(), editorFlags);
        auto *copy = new QStandardItem(QStringLiteral("copy"));
        copy->setData(QVariant::fromValue(ModelDataType(TagItemType::Artist)), DataTypeModel::dataTypeRole);
        copy->setData(QStringLiteral("%artist%"), DataTypeModel::tagScriptRole);
        box.dataTypeModel()->insertRow(0, copy);

        box.setCurrentTagScript(QStringLiteral("%artist%"));
        QCOMPARE(box.currentText(), QStringLiteral("copy"));
        box.setCurrentDataType(ModelDataType(TagItemType::Title));
        box.setCurrentDataType(ModelDataType(TagItemType::Artist));
        QCOMPARE(box.currentText(), QStringLiteral("copy"));
    }

    void comboBoxSizeHintCoversPopup()
    {
        ModelDataTypeComboBox box(ModelDataType::allDataTypes(), editorFlags);
        QVERIFY(box.treeView()->minimumWidth() > 0);
        QVERIFY(box.sizeHint().width() >= box.treeView()->minimumWidth());
        QCOMPARE(box.sizeHint().height(), box.QComboBox::sizeHint().height());
    }
};

QUAVERO_TEST_MAIN(TestPatternEditors)
#include "tst_patterneditors.moc"
