/*
 * Lets the user pick one of three update types for a pair of stream type and tag type by clicking
 * a cell of a grid. The constructor fills _rows and _columns first and sizes the table from them,
 * so a table row or column number is also an index into these lists. A cell keeps its choice as an
 * integer under Qt::UserRole; setItemUpdateType(), shared by construction, loading and clicking,
 * derives the icon and the tool tip from it. readSetting() and writeSetting() carry the integers
 * between the cells and the map that AudioTaggingOptions exchanges with the settings.
 */
#include "app/widgets/TaggingFormatsSettingEditorWidget.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtItemDelegate.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTaggingOptions.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

namespace {

// The message id supplies both a cell's tool tip and the legend's text, so the two agree.
struct TaggingFormatLook
{
    const char *icon;
    unsigned int toolTipId;
};

// Indexed by WrittenTagUpdateType.
const TaggingFormatLook taggingFormatLooks[] = {
    {"check", 0x9de10df1_msg},  // save / update
    {"tag", 0xc8f3cbb1_msg},    // keep as is
    {"remove", 0xbc34e14c_msg}, // remove
};
// Has to equal the length of the array above: it bounds the index into it and is the modulus at
// which a click wraps round.
constexpr int taggingFormatValueCount = 3;

// The enabled flag is what tells a cell with a value from an unsupported one, so reading, writing
// and clicking all rely on the flags set in the constructor.
bool isTaggingFormatCell(const QTableWidgetItem *item)
{
    return item && item->flags().testFlag(Qt::ItemIsEnabled);
}

// The header of the grid's columns: each format's name whole, on one line, written upwards. Nine
// columns of names lying down, wrapped or not, stand beside the stream types only on a screen
// wider than a laptop's, and a name wrapped into a column is cut where a line is too long.
class TaggingFormatHeaderView : public QHeaderView
{
public:
    explicit TaggingFormatHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // The header is as high as its longest name: nothing is elided.
        setTextElideMode(Qt::ElideNone);
    }

protected:
    // As wide as a section lying down is high, as high as the name is long with the same padding.
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QSize lying = QHeaderView::sectionSizeFromContents(logicalIndex);
        const QFontMetrics metrics(font());
        // Width and height change places. If a lying section is 80 by 24, the font 16 high and the
        // name 70 long, the padding is 24 - 16 = 8 and the result 24 by 78.
        return QSize(lying.height(), metrics.horizontalAdvance(text(logicalIndex)) + padding(lying));
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        // Draws the section without its label, which follows below, turned.
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        const int margin = padding(QHeaderView::sectionSizeFromContents(logicalIndex)) / 2;
        painter->save();
        // From the section's foot upwards, across the middle of the column.
        painter->translate(rect.left(), rect.top() + rect.height());
        // After the move to the bottom left corner and this turn, x runs up the section and y runs
        // to the right. In a section at (40, 0), 24 wide and 78 high, the point (4, 0) lands at
        // (40, 74).
        painter->rotate(-90);
        // Width and height are swapped to suit the turned axes. With a height of 78 and a margin
        // of 4, 70 remain for the text, just the length that sectionSizeFromContents() allowed
        // for.
        const QRect upright(margin, 0, rect.height() - 2 * margin, rect.width());
        style()->drawItemText(painter, upright, Qt::AlignLeft | Qt::AlignVCenter, option.palette, isEnabled(),
                              text(logicalIndex), QPalette::ButtonText);
        // Undoes the move and the turn, which would otherwise carry over to whatever is painted
        // next with this painter.
        painter->restore();
    }

private:
    QString text(int logicalIndex) const
    {
        return model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    }

    // What a section lying down adds to its text's height, above and below.
    int padding(const QSize &lying) const { return qMax(0, lying.height() - QFontMetrics(font()).height()); }
};

} // namespace

TaggingFormatsSettingEditorWidget::TaggingFormatsSettingEditorWidget(const QString &key, QWidget *parent)
    : SettingEditorWidget(key, parent)
{
    // Each number from Mpeg to RawAac but Matroska becomes a row, so the enum's order is the order
    // of the rows.
    for (int type = int(AudioStreamType::Mpeg); type <= int(AudioStreamType::RawAac); ++type) {
        if (type != int(AudioStreamType::Matroska))
            _rows.append(AudioStreamType(type));
    }
    for (int type = int(AudioTagType::Id3v1); type <= int(AudioTagType::Aiff); ++type)
        _columns.append(AudioTagType(type));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    _table = new ExtTableWidget(_rows.size(), _columns.size(), this);
    _table->setFocusPolicy(Qt::NoFocus);
    auto *delegate = new ExtItemDelegate(_table);
    delegate->setDecorationPosition(QStyleOptionViewItem::Top);
    _table->setItemDelegate(delegate);

    QStringList rowNames;
    for (AudioStreamType type : qAsConst(_rows))
        rowNames.append(toUiString(type));
    _table->setVerticalHeaderLabels(rowNames);
    _table->verticalHeader()->setVisible(true);

    auto *header = new TaggingFormatHeaderView(_table);
    _table->setHorizontalHeader(header);
    QStringList columnNames;
    for (AudioTagType type : qAsConst(_columns))
        columnNames.append(toUiString(type));
    _table->setHorizontalHeaderLabels(columnNames);
    header->setVisible(true);
    header->setStretchLastSection(false);

    const QBrush disabledBrush(_table->palette().color(QPalette::Disabled, QPalette::Base), Qt::SolidPattern);
    for (int row = 0; row < _rows.size(); ++row) {
        const QList<AudioTagType> supported = AudioStream::supportedTagTypes(_rows.at(row));
        for (int column = 0; column < _columns.size(); ++column) {
            auto *item = new QTableWidgetItem(0);
            if (supported.contains(_columns.at(column))) {
                // Enabled and nothing else: the cell takes clicks but can be neither selected nor
                // edited.
                item->setFlags(Qt::ItemIsEnabled);
                _table->setItem(row, column, item);
                // Keep is the value of a cell for which the settings hold no entry.
                setItemUpdateType(item, WrittenTagUpdateType::Keep);
            } else {
                // Without the enabled flag, setItemUpdateType() and writeSetting() pass over this
                // cell.
                item->setFlags(Qt::NoItemFlags);
                item->setBackground(disabledBrush);
                _table->setItem(row, column, item);
            }
        }
    }
    LayoutUtil::resizeColumnsToContents(_table);
    layout->addWidget(_table);

    auto *legend = new QHBoxLayout();
    for (int value = 0; value < taggingFormatValueCount; ++value) {
        // Stretches go between the entries only: three entries get two.
        if (value > 0)
            legend->addStretch();
        const TaggingFormatLook &look = taggingFormatLooks[value];
        legend->addWidget(
            LayoutUtil::iconLabel(IconProvider::icon(look.icon), IconProvider::defaultIconExtent(), this));
        legend->addWidget(
            new QLabel(QStringLiteral("= %1").arg(UiString(look.toolTipId).toString(true)), this));
    }
    layout->addLayout(legend);

    connect(_table, &QTableWidget::itemClicked, this, &TaggingFormatsSettingEditorWidget::onItemClicked);
}

// Cells that the stored map doesn't mention keep the value they have. Entries for a stream type or
// tag type outside the grid are skipped, and those for a disabled cell are dropped by
// setItemUpdateType().
void TaggingFormatsSettingEditorWidget::readSetting()
{
    const AudioTaggingOptions::WrittenTagTypeMap map = AudioTaggingOptions::readTagTypesFromSettings(settingKey());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int row = _rows.indexOf(it.key());
        if (row < 0)
            continue;
        for (const WrittenTagType &entry : it.value()) {
            const int column = _columns.indexOf(entry.tagType);
            if (column >= 0)
                setItemUpdateType(_table->item(row, column), entry.updateType);
        }
    }
}

void TaggingFormatsSettingEditorWidget::writeSetting() const
{
    AudioTaggingOptions::WrittenTagTypeMap map;
    for (int row = 0; row < _rows.size(); ++row) {
        for (int column = 0; column < _columns.size(); ++column) {
            const QTableWidgetItem *item = _table->item(row, column);
            if (!isTaggingFormatCell(item))
                continue;
            WrittenTagType entry;
            entry.tagType = _columns.at(column);
            entry.updateType = WrittenTagUpdateType(item->data(Qt::UserRole).toInt());
            // operator[] creates the list at the first enabled cell of a row, so a row without one
            // is absent from the map. Entries follow the order of the columns.
            map[_rows.at(row)].append(entry);
        }
    }
    AudioTaggingOptions::writeTagTypesToSettings(map, settingKey());
}

void TaggingFormatsSettingEditorWidget::setItemUpdateType(QTableWidgetItem *item, WrittenTagUpdateType value)
{
    if (!isTaggingFormatCell(item))
        return;
    // The number is stored before the range check, so one outside 0 to 2 is kept for
    // writeSetting() while the icon and the tool tip stay as they were.
    item->setData(Qt::UserRole, int(value));
    const int index = int(value);
    if (index < 0 || index >= taggingFormatValueCount)
        return;
    item->setData(Qt::DecorationRole, IconProvider::icon(taggingFormatLooks[index].icon));
    item->setData(Qt::ToolTipRole, UiString(taggingFormatLooks[index].toolTipId).toString(true));
}

void TaggingFormatsSettingEditorWidget::onItemClicked(QTableWidgetItem *item)
{
    if (!isTaggingFormatCell(item))
        return;
    bool isNumber = false;
    const int value = item->data(Qt::UserRole).toInt(&isNumber);
    if (!isNumber || value < 0 || value >= taggingFormatValueCount)
        return;
    // Steps 0 to 1, 1 to 2 and 2 back to 0, since (2 + 1) % 3 is 0.
    setItemUpdateType(item, WrittenTagUpdateType((value + 1) % taggingFormatValueCount));
}
