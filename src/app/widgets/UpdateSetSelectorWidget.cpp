/*
 * Offers a list of stored sets and a checkable tree on two pages and turns the page in front into
 * one UpdateSet. The page index, not the radio buttons, decides what selectedUpdateSet() returns,
 * so code that checks a radio button has to switch the page too. List rows carry only the id of
 * their set, through which the set is looked up in UpdateSet::updateSetMap(). Changes in the list,
 * the tree or the radio buttons, and refreshes, are reported through selectionChanged().
 */
#include "app/widgets/UpdateSetSelectorWidget.h"

#include "app/dialogs/UpdateSetConfigDialog.h"
#include "app/model/ModelDataType.h"
#include "app/model/UpdateSet.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Returns -1 when no row carries the id; the callers then choose their own fallback row.
int updateSetSelectorRowOfId(const QListWidget *list, int id)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toInt() == id)
            return row;
    }
    return -1;
}

} // namespace

UpdateSetSelectorWidget::UpdateSetSelectorWidget(bool offerPredefinedSets, ModelDataTypeTreeViewFlags treeFlags,
                                                 DataTypeModelFlags modelFlags, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Radio buttons are parted by their style sheet's padding: the list or tree below stays in
    // sight on a small screen.
    layout->setSpacing(0);
    // The two radio buttons have the same parent and are therefore exclusive: checking one
    // unchecks the other without further code.
    _predefinedButton = new QRadioButton(UiString(0x2e84ca11_msg).toString(true), this);
    _predefinedButton->setChecked(offerPredefinedSets);
    _predefinedButton->setVisible(offerPredefinedSets);
    _manualButton = new QRadioButton(UiString(0xb01edd99_msg).toString(true), this);
    _manualButton->setChecked(!offerPredefinedSets);
    _manualButton->setVisible(offerPredefinedSets);
    layout->addWidget(_predefinedButton);
    layout->addWidget(_manualButton);
    if (offerPredefinedSets)
        layout->addSpacing(14);

    // Page indices follow the order of the addWidget() calls below: 0 is the list, 1 the tree. The
    // rest of the class uses these numbers directly, so the order must not change alone.
    _pages = new QStackedLayout();
    layout->addLayout(_pages);

    auto *predefinedPage = new QWidget(this);
    auto *predefinedLayout = new QVBoxLayout(predefinedPage);
    predefinedLayout->setContentsMargins(0, 0, 0, 0);
    _listWidget = new QListWidget(predefinedPage);
    _listWidget->setIconSize(IconProvider::defaultIconSize());
    predefinedLayout->addWidget(_listWidget);
    const int extent = IconProvider::defaultIconExtent();
    // The link target is a dummy that only makes the label emit linkActivated(). The text is
    // escaped so that characters such as & or < are not read as markup, and one arg() call with
    // both strings keeps a %2 inside the first from being replaced.
    _configureLabel = new QLabel(QStringLiteral("<img src='%1'/> <a href='.'>%2</a>")
                                     .arg(IconProvider::iconUrl("automatic", extent),
                                          UiString(0x478dbf1a_msg).toString(true).toHtmlEscaped()),
                                 predefinedPage);
    _configureLabel->setContextMenuPolicy(Qt::NoContextMenu);
    predefinedLayout->addWidget(_configureLabel);
    _pages->addWidget(predefinedPage);

    auto *manualPage = new QWidget(this);
    auto *manualLayout = new QVBoxLayout(manualPage);
    manualLayout->setContentsMargins(0, 0, 0, 0);
    _treeView = new ModelDataTypeTreeView(treeFlags | ModelDataTypeTreeViewFlag::CheckableItems, modelFlags, manualPage);
    manualLayout->addWidget(_treeView);
    auto *buttons = new QHBoxLayout();
    buttons->setAlignment(Qt::AlignLeft);
    auto *selectAllButton = new QPushButton(UiString(0xb0461f71_msg).toString(true), manualPage);
    auto *unselectAllButton = new QPushButton(UiString(0xb50b29f8_msg).toString(true), manualPage);
    buttons->addWidget(selectAllButton);
    buttons->addWidget(unselectAllButton);
    manualLayout->addLayout(buttons);
    _pages->addWidget(manualPage);

    connect(_listWidget, &QListWidget::currentRowChanged, this, &UpdateSetSelectorWidget::selectionChanged);
    // The signal is overloaded; qOverload<>() picks the variant without parameters.
    connect(_treeView, qOverload<>(&ModelDataTypeTreeView::selectionChanged), this, &UpdateSetSelectorWidget::selectionChanged);
    // clicked() is not emitted by setChecked(), so readFromSettings() can check a button without
    // running this slot.
    connect(_predefinedButton, &QRadioButton::clicked, this, &UpdateSetSelectorWidget::onRadioButtonClicked);
    connect(_manualButton, &QRadioButton::clicked, this, &UpdateSetSelectorWidget::onRadioButtonClicked);
    connect(_configureLabel, &QLabel::linkActivated, this, &UpdateSetSelectorWidget::onConfigureLinkClicked);
    connect(selectAllButton, &QPushButton::clicked, this, &UpdateSetSelectorWidget::selectAllTypes);
    connect(unselectAllButton, &QPushButton::clicked, this, &UpdateSetSelectorWidget::unselectAllTypes);

    // Fills the list for the first time. The list and the tree must exist by now, since the
    // refresh emits selectionChanged().
    refreshUpdateSets();
    // The page of the checked radio button.
    _pages->setCurrentIndex(offerPredefinedSets ? 0 : 1);
}

UpdateSetSelectorWidget::~UpdateSetSelectorWidget() = default;

void UpdateSetSelectorWidget::setDataTypes(const QList<ModelDataType> &dataTypes)
{
    _treeView->setDataTypes(dataTypes);
}

int UpdateSetSelectorWidget::currentPage() const
{
    return _pages->currentIndex();
}

UpdateSet UpdateSetSelectorWidget::selectedUpdateSet() const
{
    // The set comes from the map as it is now, not as it was when the list was filled. A list
    // without a current row falls through to the empty set at the end.
    if (_pages->currentIndex() == 0) {
        if (const QListWidgetItem *item = _listWidget->currentItem())
            return UpdateSet::updateSetMap().value(item->data(Qt::UserRole).toInt(), UpdateSet::updateAllSet());
    } else if (_pages->currentIndex() == 1) {
        return _treeView->selectedUpdateSet();
    }
    return UpdateSet();
}

void UpdateSetSelectorWidget::readFromSettings(const QString &key)
{
    UpdateSet set;
    set.readFromSettings(key);
    {
        // Child signals are passed on through this widget's selectionChanged(), so blocking this
        // object silences the steps in between. Listeners get one signal at the end, when page,
        // button and selection agree.
        const QSignalBlocker blocker(this);
        // A negative id means data types chosen on the spot rather than a reference to a stored
        // set.
        if (set.id < 0) {
            _manualButton->setChecked(true);
            _treeView->setSelectedUpdateSet(set);
            _pages->setCurrentIndex(1);
        } else {
            int row = updateSetSelectorRowOfId(_listWidget, set.id);
            // The referenced set may be gone: with id 5 saved and only 0, 2 and 7 listed, the
            // search gives -1 and the built-in set's row is taken.
            if (row < 0)
                row = updateSetSelectorRowOfId(_listWidget, UpdateSet::updateAllSet().id);
            _listWidget->setCurrentRow(row);
            _predefinedButton->setChecked(true);
            _pages->setCurrentIndex(0);
        }
    }
    emit selectionChanged();
}

void UpdateSetSelectorWidget::writeToSettings(const QString &key) const
{
    UpdateSet::writeToSettings(selectedUpdateSet(), key);
}

void UpdateSetSelectorWidget::refreshUpdateSets()
{
    {
        // clear() and setCurrentRow() would otherwise report passing states, such as no current
        // row, to listeners.
        const QSignalBlocker blocker(_listWidget);
        const QListWidgetItem *current = _listWidget->currentItem();
        // The id has to be copied before clear(), which deletes the items and leaves the current
        // pointer dangling.
        const int currentId = current ? current->data(Qt::UserRole).toInt() : -1;
        _listWidget->clear();
        const QIcon icon = IconProvider::icon("editTag");
        const QMap<int, UpdateSet> &sets = UpdateSet::updateSetMap();
        for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
            auto *item = new QListWidgetItem(icon, it.value().name);
            item->setData(Qt::UserRole, it.key());
            _listWidget->addItem(item);
        }
        const int row = updateSetSelectorRowOfId(_listWidget, currentId);
        // With ids 0, 2 and 4 listed and 4 current, row 2 is found again; once set 4 is deleted,
        // the search gives -1 and row 0 is used. The first call has no current item and also ends
        // at row 0.
        _listWidget->setCurrentRow(row >= 0 ? row : 0);
    }
    // Sent even when the same id stays current, because the content of that set may have changed.
    emit selectionChanged();
}

void UpdateSetSelectorWidget::selectAllTypes()
{
    _treeView->setAllChecked(true);
}

void UpdateSetSelectorWidget::unselectAllTypes()
{
    _treeView->setAllChecked(false);
}

void UpdateSetSelectorWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Picks up sets that were changed elsewhere while the widget was hidden. Listeners must expect
    // a selectionChanged() on each show.
    refreshUpdateSets();
}

void UpdateSetSelectorWidget::onConfigureLinkClicked()
{
    auto *dialog = new UpdateSetConfigDialog(this);
    if (ModalUtil::exec(dialog, 0x478dbf1a_msg) == QDialog::Accepted)
        refreshUpdateSets();
    delete dialog;
}

void UpdateSetSelectorWidget::onRadioButtonClicked()
{
    // One slot serves both buttons, so it reads which of them is checked instead of relying on the
    // sender.
    if (_predefinedButton->isChecked())
        _pages->setCurrentIndex(0);
    else if (_manualButton->isChecked())
        _pages->setCurrentIndex(1);
    emit selectionChanged();
}
