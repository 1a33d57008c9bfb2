// The extended item views and small widgets: value filtering and mixed-type sorting, the delegate's
// editor bookkeeping and picture cells, word-wrapped buttons, the tree and dock bases.
#include "support/TestMain.h"

#include "guiutil/ExtCheckBox.h"
#include "guiutil/ExtDockWidget.h"
#include "guiutil/ExtDockWidgetStyle.h"
#include "guiutil/ExtItemDelegate.h"
#include "guiutil/ExtRadioButton.h"
#include "guiutil/ExtSortFilterProxyModel.h"
#include "guiutil/ExtTreeWidget.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>

namespace ItemViewsTests {

namespace {

// Makes the protected comparison callable, so that lessThan() can test it on two cells directly
// without sorting.
class OpenProxy : public ExtSortFilterProxyModel
{
public:
    using ExtSortFilterProxyModel::lessThan;
};

// Makes the protected method callable, so that the style option can be examined without a view or
// any painting.
class OpenDelegate : public ExtItemDelegate
{
public:
    using ExtItemDelegate::initStyleOption;
};

// Builds a model with one item per value. The parent owns it, and the tests pass themselves, so
// such a model lives until the test object is destroyed.
QStandardItemModel *makeModel(const QList<QList<QVariant>> &rows, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (const QList<QVariant> &row : rows) {
        QList<QStandardItem *> items;
        for (const QVariant &value : row) {
            auto *item = new QStandardItem;
            // An invalid value still gets an item, only one without data, so the cells after it
            // keep their columns.
            if (value.isValid())
                item->setData(value, Qt::DisplayRole);
            items.append(item);
        }
        // The model takes over the items.
        model->appendRow(items);
    }
    return model;
}

QStringList firstColumn(const QAbstractItemModel &model)
{
    QStringList texts;
    // Reads the rows in the order the given model presents them, so for a proxy it shows the
    // effect of both filter and sorting. A cell without data yields an empty string.
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, 0).data().toString());
    return texts;
}

QImage filledImage(const QColor &color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    // A new image has undefined contents; filling it makes comparisons of its bytes repeatable.
    image.fill(color);
    return image;
}

} // namespace

class TestItemViews : public QObject
{
    Q_OBJECT

private slots:
    // The signal spies on closeEditor can record its second argument only if the type is
    // registered under this name.
    void initTestCase() { qRegisterMetaType<QAbstractItemDelegate::EndEditHint>("QAbstractItemDelegate::EndEditHint"); }

    void filterByValue()
    {
        // The value 3 is in the middle column of a and c, in the last column of b, and nowhere in
        // d.
        QStandardItemModel *source = makeModel({{QStringLiteral("a"), 3, 7}, {QStringLiteral("b"), 4, 3},
                                                {QStringLiteral("c"), 3, 1}, {QStringLiteral("d"), 5, 6}},
                                               this);
        ExtSortFilterProxyModel proxy;
        proxy.setSourceModel(source);
        proxy.setFilterKeyColumn(1);
        proxy.setFilterValue(3);
        // Only the middle column is looked at, so b, which has its 3 in the last one, is filtered
        // out.
        QCOMPARE(firstColumn(proxy), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

        // Any column may hold the value.
        proxy.setFilterKeyColumn(-1);
        QCOMPARE(firstColumn(proxy), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

        // A key column without an index keeps every row.
        proxy.setFilterKeyColumn(9);
        // The source has three columns, so there is no cell 9 to compare in any row.
        QCOMPARE(proxy.rowCount(), 4);

        // An invalid value gives the filtering back to the pattern.
        proxy.setFilterKeyColumn(0);
        // The value has to be cleared before the pattern can take effect, and the key column is
        // back at 0, where the letters are.
        proxy.setFilterValue(QVariant());
        proxy.setFilterFixedString(QStringLiteral("d"));
        QCOMPARE(firstColumn(proxy), QStringList{QStringLiteral("d")});
    }

    void filterWithoutColumns()
    {
        // Three rows without a single column: there is no cell that could hold the value, so
        // searching all columns accepts no row.
        QStandardItemModel source(3, 0);
        ExtSortFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        proxy.setFilterKeyColumn(-1);
        proxy.setFilterValue(3);
        QCOMPARE(proxy.rowCount(), 0);
    }

    // Every pair is compared both ways. "less" is the result for left before right and "greater"
    // for the swapped call; false in both means that the two rank equal.
    void lessThan_data()
    {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<bool>("less");
        QTest::addColumn<bool>("greater");
        // Compared as numbers; as texts "10" would come before "9".
        QTest::newRow("numbers") << QVariant(9) << QVariant(10) << true << false;
        // Mixed types are compared as texts, and "9" comes after "10a" because the first
        // characters decide.
        QTest::newRow("number and text as texts") << QVariant(9) << QVariant(QStringLiteral("10a")) << false << true;
        QTest::newRow("number and text, prefix") << QVariant(10) << QVariant(QStringLiteral("10a")) << true << false;
        // A missing value comes before any real one, shown here with a negative number.
        QTest::newRow("invalid first") << QVariant() << QVariant(-5) << true << false;
        QTest::newRow("both invalid") << QVariant() << QVariant() << false << false;
        // The length is given because the arrays contain a zero byte. They differ only after it,
        // so a comparison that stopped at the zero would call them equal.
        QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3)) << QVariant(QByteArray("a\0c", 3)) << true << false;
        // One zero byte is still more than no bytes, so the length counts as well.
        QTest::newRow("empty bytes first") << QVariant(QByteArray()) << QVariant(QByteArray("\0", 1)) << true << false;
        // 0x7f is 127 and 0x80 is 128 as unsigned values; as a signed char the second would be
        // -128 and the order would turn round.
        QTest::newRow("bytes by unsigned value") << QVariant(QByteArray("\x7f")) << QVariant(QByteArray("\x80")) << true
                                                 << false;
        QTest::newRow("null image first") << QVariant(QImage()) << QVariant(filledImage(Qt::red)) << true << false;
        // The two colours differ by one step of blue only, so the order has to come from the pixel
        // data.
        QTest::newRow("images by pixel bytes") << QVariant(filledImage(QColor(0, 0, 1))) << QVariant(filledImage(QColor(0, 0, 2)))
                                               << true << false;
    }

    void lessThan()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, right);
        QFETCH(bool, less);
        QFETCH(bool, greater);
        QStandardItemModel source(1, 2);
        source.setData(source.index(0, 0), left);
        source.setData(source.index(0, 1), right);
        OpenProxy proxy;
        proxy.setSourceModel(&source);
        // The comparison takes indexes of the source model, not of the proxy.
        QCOMPARE(proxy.lessThan(source.index(0, 0), source.index(0, 1)), less);
        QCOMPARE(proxy.lessThan(source.index(0, 1), source.index(0, 0)), greater);
    }

    void identicalImagesAreNotLess()
    {
        const QImage image = filledImage(Qt::green);
        QStandardItemModel source(1, 2);
        source.setData(source.index(0, 0), image);
        source.setData(source.index(0, 1), image);
        OpenProxy proxy;
        proxy.setSourceModel(&source);
        // Sorting needs a strict order, in which equal items are not less than each other in
        // either direction.
        QVERIFY(!proxy.lessThan(source.index(0, 0), source.index(0, 1)));
        QVERIFY(!proxy.lessThan(source.index(0, 1), source.index(0, 0)));
    }

    void rowsWithoutDataSortFirst()
    {
        // The row without data stands in the middle, so it can only come first by being moved
        // there.
        QStandardItemModel *source = makeModel({{QStringLiteral("b")}, {QVariant()}, {QStringLiteral("a")}}, this);
        ExtSortFilterProxyModel proxy;
        proxy.setSourceModel(source);
        proxy.sort(0, Qt::AscendingOrder);
        // The empty string is the row without data, placed ahead of "a".
        QCOMPARE(firstColumn(proxy), (QStringList{QString(), QStringLiteral("a"), QStringLiteral("b")}));
    }

    void pictureCells_data()
    {
        QTest::addColumn<QVariant>("display");
        QTest::addColumn<QSize>("iconSize");
        QTest::addColumn<int>("alignment");
        // The same size as option.rect in pictureCells(). Expected sizes follow from fitting the
        // picture into it with its proportions kept. The alignment is centred in a direction where
        // space is left over, and left or top where the picture fills the cell.
        const QSize cell(40, 20);
        QPixmap large(100, 50);
        large.fill(Qt::blue);
        QPixmap small(10, 10);
        small.fill(Qt::blue);
        QTest::newRow("colour swatch") << QVariant(QColor(Qt::red)) << cell << int(Qt::AlignLeft | Qt::AlignTop);
        // 100 x 50 is scaled by 0.4 to 40 x 20 and fills the cell in both directions.
        QTest::newRow("large pixmap shrinks") << QVariant(large) << QSize(40, 20) << int(Qt::AlignLeft | Qt::AlignTop);
        // A picture that fits is not enlarged, so it keeps 10 x 10 and has space on all sides.
        QTest::newRow("small pixmap centred") << QVariant(small) << QSize(10, 10) << int(Qt::AlignHCenter | Qt::AlignVCenter);
        // The height decides: 80 shrinks to 20, a quarter, and the width of 10 becomes 2. Only the
        // size is checked, so the pixels are left unset.
        QTest::newRow("tall image") << QVariant(QImage(10, 80, QImage::Format_RGB32)) << QSize(2, 20)
                                    << int(Qt::AlignHCenter | Qt::AlignTop);
    }

    void pictureCells()
    {
        QFETCH(QVariant, display);
        QFETCH(QSize, iconSize);
        QFETCH(int, alignment);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), display, Qt::DisplayRole);
        OpenDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 40, 20);
        option.state = QStyle::State_Enabled;
        delegate.initStyleOption(&option, model.index(0, 0));
        // The picture takes the place of the text, so the display flag must be off and the
        // decoration flag on.
        QVERIFY(!(option.features & QStyleOptionViewItem::HasDisplay));
        QVERIFY(option.features & QStyleOptionViewItem::HasDecoration);
        // The space for the decoration is the whole cell, whatever the picture's own size; the
        // icon below reports the size the picture really takes.
        QCOMPARE(option.decorationSize, QSize(40, 20));
        QCOMPARE(option.decorationPosition, QStyleOptionViewItem::Top);
        QCOMPARE(int(option.decorationAlignment), alignment);
        QCOMPARE(option.icon.actualSize(QSize(40, 20)), iconSize);
        // Only the swatch has its colour checked; for the other rows the size is enough.
        if (display.userType() == QMetaType::QColor)
            QCOMPARE(option.icon.pixmap(QSize(40, 20)).toImage().pixelColor(5, 5), QColor(Qt::red));
    }

    void textAndDecorationCells()
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("text"), Qt::DisplayRole);
        OpenDelegate delegate;
        // Position and alignment differ from the defaults of the style option, so the check
        // further down can only pass if they come from the delegate.
        delegate.setDecorationPosition(QStyleOptionViewItem::Right);
        delegate.setDecorationAlignment(Qt::AlignRight);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 40, 20);
        delegate.initStyleOption(&option, model.index(0, 0));
        QVERIFY(option.features & QStyleOptionViewItem::HasDisplay);
        QVERIFY(!(option.features & QStyleOptionViewItem::HasDecoration));

        // A decoration from the decoration role takes the delegate's position and alignment.
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        model.setData(model.index(0, 0), pixmap, Qt::DecorationRole);
        // A new option, so that no flag or setting from the first call can show up in this one.
        QStyleOptionViewItem decorated;
        decorated.rect = QRect(0, 0, 40, 20);
        delegate.initStyleOption(&decorated, model.index(0, 0));
        QVERIFY(decorated.features & QStyleOptionViewItem::HasDisplay);
        QCOMPARE(decorated.decorationPosition, QStyleOptionViewItem::Right);
        QCOMPARE(decorated.decorationAlignment, Qt::AlignRight);
    }

    void editorBookkeeping()
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("value"));
        ExtItemDelegate delegate;
        // No view is connected to these signals, so nobody closes the editor in reply and the same
        // one can be accepted and then cancelled.
        QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);
        QSignalSpy closes(&delegate, &QAbstractItemDelegate::closeEditor);
        QWidget parent;
        QWidget *editor = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0));
        QVERIFY(editor);
        QCOMPARE(delegate.editor(), editor);

        // Accepting commits the data and closes the editor, one signal each.
        delegate.acceptEditor();
        QCOMPARE(commits.count(), 1);
        QCOMPARE(closes.count(), 1);
        QCOMPARE(closes.first().first().value<QWidget *>(), editor);
        // Cancelling only closes: the commits stay at 1 and the closes go to 2.
        delegate.cancelEditor();
        QCOMPARE(commits.count(), 1);
        QCOMPARE(closes.count(), 2);

        // The delegate has to notice that its editor is gone. Otherwise it would keep a dangling
        // pointer, and the two calls below would send signals for a deleted widget.
        delete editor;
        QCOMPARE(delegate.editor(), nullptr);
        delegate.acceptEditor();
        delegate.cancelEditor();
        QCOMPARE(commits.count(), 1);
        QCOMPARE(closes.count(), 2);

        // An editor made elsewhere.
        QLineEdit other;
        delegate.setEditor(&other);
        QCOMPARE(delegate.editor(), &other);
    }

    // The slots tested here act on the object whose signal called them, not on a stored editor, so
    // they are reached through connections and not by direct calls.
    void sendingEditor()
    {
        ExtItemDelegate delegate;
        QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);
        QSignalSpy closes(&delegate, &QAbstractItemDelegate::closeEditor);

        // A sender that is not a widget cannot be an editor, so the slot has to do nothing.
        QObject notAWidget;
        connect(&notAWidget, &QObject::objectNameChanged, &delegate, &ExtItemDelegate::acceptSendingEditor);
        notAWidget.setObjectName(QStringLiteral("sender"));
        QCOMPARE(commits.count(), 0);
        QCOMPARE(closes.count(), 0);

        QLineEdit lineEdit;
        connect(&lineEdit, &QLineEdit::returnPressed, &delegate, &ExtItemDelegate::acceptSendingEditor);
        connect(&lineEdit, &QLineEdit::editingFinished, &delegate, &ExtItemDelegate::cancelSendingEditor);
        // The signals are emitted by hand because pressing Return in a line edit would send both
        // returnPressed and editingFinished, and the two slots could not be told apart.
        emit lineEdit.returnPressed();
        QCOMPARE(commits.count(), 1);
        QCOMPARE(commits.first().first().value<QWidget *>(), &lineEdit);
        QCOMPARE(closes.count(), 1);
        // The cancelling slot adds a close, from 1 to 2, but no commit.
        emit lineEdit.editingFinished();
        QCOMPARE(commits.count(), 1);
        QCOMPARE(closes.count(), 2);
    }

    void wordWrappedCheckBox()
    {
        const QString text = QStringLiteral("Write the tags of all selected files at once");
        QWidget window;
        auto *box = new ExtCheckBox(text, &window);
        // The window is shown first because Qt holds back the resize events of hidden widgets, and
        // the text is wrapped anew when the width changes.
        window.show();
        box->setWordWrap(true);
        // With this policy a layout may make the box narrower than its size hint, which wrapping
        // depends on.
        QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        box->resize(90, box->height());
        QVERIFY2(box->text().contains(QLatin1Char('\n')), qPrintable(box->text()));
        // text() now contains the inserted line breaks, so the label as it was set has to be read
        // through unwrappedText().
        QCOMPARE(box->unwrappedText(), text);
        // The minimum must not be tied to the present width, or a layout could never make the box
        // narrower again.
        QVERIFY(box->minimumSizeHint().width() < 90);

        // Wide enough for the whole label in one line, so the inserted breaks have to disappear.
        box->resize(2000, box->height());
        QCOMPARE(box->text(), text);

        // A text set from outside while wrapped is wrapped in its turn and is kept as the label.
        const QString other = QStringLiteral("Another rather long label\nwith a line break of its own");
        box->setText(other);
        box->resize(90, box->height());
        // One line break belongs to the label itself, so only more than one proves that it was
        // wrapped.
        QVERIFY(box->text().count(QLatin1Char('\n')) > 1);
        box->setWordWrap(false);
        // Switching off brings back the new label with its own line break and removes only the
        // inserted ones.
        QCOMPARE(box->text(), other);
        QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }

    // The same cycle as for the check box, on the radio button class.
    void wordWrappedRadioButton()
    {
        const QString text = QStringLiteral("Keep the existing cover when a new one is smaller");
        QWidget window;
        auto *button = new ExtRadioButton(text, &window);
        window.show();
        button->setWordWrap(true);
        button->resize(100, button->height());
        QVERIFY(button->text().contains(QLatin1Char('\n')));
        button->setWordWrap(false);
        QCOMPARE(button->text(), text);
        // Switching off twice changes nothing.
        button->setWordWrap(false);
        QCOMPARE(button->text(), text);
    }

    void treeAndDock()
    {
        // The tree has to arrive with these settings from its constructor, as nothing is set on it
        // here.
        ExtTreeWidget tree;
        QVERIFY(tree.header()->isHidden());
        QVERIFY(!tree.header()->sectionsMovable());
        QVERIFY(!tree.header()->highlightSections());
        // With uniform heights the view need not measure every row, which requires that all rows
        // really are equally high.
        QVERIFY(tree.uniformRowHeights());
        QCOMPARE(tree.editTriggers(), QAbstractItemView::NoEditTriggers);

        ExtDockWidget dock;
        QVERIFY(dock.icon().isNull());
        // The dock has to install its own style on itself, without any help from outside.
        QVERIFY(qobject_cast<ExtDockWidgetStyle *>(dock.style()));
        // The dock becomes the parent of the line edit and deletes it.
        dock.setWidget(new QLineEdit);
        dock.show();
        // Grabbing renders the dock into a pixmap, so the painting code of the style runs even
        // though only the presence of a result is checked. The icon is null at this point, so that
        // case is covered as well.
        QVERIFY(!dock.grab().isNull());
    }
};

} // namespace ItemViewsTests

QUAVERO_TEST_MAIN(ItemViewsTests::TestItemViews)
#include "tst_itemviews.moc"
