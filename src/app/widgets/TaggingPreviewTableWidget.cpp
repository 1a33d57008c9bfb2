/*
 * Holds the three display options of a tagging preview and a plain table that its owner fills. A
 * click on an option only emits previewChanged(); the owner then asks showsUpdatedTags() and
 * highlightsChanges() and writes the cells again with setCell(). resetTable() has to come first,
 * as it sets the table's size and puts the file names into column 0. Rows follow the order of the
 * list passed to it, which sortedByPath() can prepare.
 */
#include "app/widgets/TaggingPreviewTableWidget.h"

#include "app/main/QuaveroApp.h"
#include "coreutil/FileSystem.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtItemDelegate.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"

#include <QBrush>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TaggingPreviewTableWidget::TaggingPreviewTableWidget(QWidget *parent) : QGroupBox(parent)
{
    setTitle(UiString(0x1c38b2fb_msg).toString(true));
    auto *layout = new QVBoxLayout(this);

    auto *options = new QHBoxLayout();
    // Siblings of one parent: the two radio buttons exclude each other.
    _updatedTagsButton = new QRadioButton(UiString(0xcbe91a78_msg).toString(true), this);
    _updatedTagsButton->setChecked(true);
    _originalTagsButton = new QRadioButton(UiString(0x011a4fe4_msg).toString(true), this);
    _highlightChangesBox = new QCheckBox(UiString(0xd1f6377b_msg).toString(true), this);
    _highlightChangesBox->setChecked(true);
    options->addWidget(_updatedTagsButton);
    options->addWidget(_originalTagsButton);
    options->addStretch();
    options->addWidget(_highlightChangesBox);
    layout->addLayout(options);
    layout->addSpacing(14);

    _table = new ExtTableWidget(this);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    // Draws the covers' thumbnails, which the cells hold as display data.
    _table->setItemDelegate(new ExtItemDelegate(_table));
    layout->addWidget(_table);

    // clicked() is emitted for the user's clicks, not for setChecked(), so setting an option from
    // code refreshes nothing. toggled() would also fire twice per switch, once for each radio
    // button.
    connect(_updatedTagsButton, &QRadioButton::clicked, this, &TaggingPreviewTableWidget::previewChanged);
    connect(_originalTagsButton, &QRadioButton::clicked, this, &TaggingPreviewTableWidget::previewChanged);
    connect(_highlightChangesBox, &QCheckBox::clicked, this, &TaggingPreviewTableWidget::previewChanged);
}

TaggingPreviewTableWidget::~TaggingPreviewTableWidget() = default;

bool TaggingPreviewTableWidget::showsUpdatedTags() const
{
    return _updatedTagsButton->isChecked();
}

bool TaggingPreviewTableWidget::highlightsChanges() const
{
    return _highlightChangesBox->isChecked();
}

QList<const AudioFile *> TaggingPreviewTableWidget::sortedByPath(QList<const AudioFile *> files)
{
    // Works on the by-value copy, so the caller's list keeps its order. The stream of every file
    // is dereferenced and must exist.
    std::sort(files.begin(), files.end(), [](const AudioFile *a, const AudioFile *b) {
        return QString::localeAwareCompare(a->stream()->name(), b->stream()->name()) < 0;
    });
    return files;
}

QBrush TaggingPreviewTableWidget::modifiedBrush()
{
    QColor color;
    color.setNamedColor(Settings::stringValue(QuaveroApp::modifiedColorSetting));
    return QBrush(color);
}

void TaggingPreviewTableWidget::resetTable(const QList<const AudioFile *> &files, const QStringList &headerLabels)
{
    // Removes the items and the header labels but not the rows and columns, hence the new counts
    // below. The column count precedes the labels because only existing columns are labelled.
    _table->clear();
    _table->setRowCount(files.size());
    _table->setColumnCount(headerLabels.size());
    _table->setHorizontalHeaderLabels(headerLabels);
    const QIcon icon = IconProvider::icon("audioFile");
    for (int row = 0; row < files.size(); ++row) {
        const QString name = FileSystem::fileName(FileSystem::cleanPath(files.at(row)->stream()->name()));
        _table->setItem(row, 0, new QTableWidgetItem(icon, name));
    }
}

void TaggingPreviewTableWidget::setCell(int row, int column, const QVariant &value, const QVariant &background)
{
    QTableWidgetItem *item = _table->item(row, column);
    // resetTable() creates items for column 0 only, so the first write to another cell makes one,
    // which the table then owns. Later refills change it in place.
    if (!item) {
        item = new QTableWidgetItem();
        _table->setItem(row, column, item);
    }
    item->setData(Qt::DisplayRole, value);
    // Written even when invalid, which clears the highlight of an earlier fill.
    item->setData(Qt::BackgroundRole, background);
}
