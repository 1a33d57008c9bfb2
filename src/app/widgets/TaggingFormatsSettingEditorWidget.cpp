#include "app/widgets/TaggingFormatsSettingEditorWidget.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtItemDelegate.h"
#include "guiutil/ExtTableWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTaggingOptions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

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
constexpr int taggingFormatValueCount = 3;

bool isTaggingFormatCell(const QTableWidgetItem *item)
{
    return item && item->flags().testFlag(Qt::ItemIsEnabled);
}

// The header text on at most two lines: later breaks become blanks.
QString taggingFormatHeaderText(const QString &name, const QFontMetrics &metrics)
{
    QString text = LayoutUtil::wordWrap(name, metrics, 50);
    while (text.count(QLatin1Char('\n')) >= 2)
        text[text.lastIndexOf(QLatin1Char('\n'))] = QLatin1Char(' ');
    return text;
}

} // namespace

TaggingFormatsSettingEditorWidget::TaggingFormatsSettingEditorWidget(const QString &key, QWidget *parent)
    : SettingEditorWidget(key, parent)
{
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

    QHeaderView *header = _table->horizontalHeader();
    QStringList columnNames;
    for (AudioTagType type : qAsConst(_columns))
        columnNames.append(taggingFormatHeaderText(toUiString(type), QFontMetrics(header->font())));
    _table->setHorizontalHeaderLabels(columnNames);
    header->setVisible(true);
    header->setMinimumSectionSize(70);
    header->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    header->setStretchLastSection(false);

    const QBrush disabledBrush(_table->palette().color(QPalette::Disabled, QPalette::Base), Qt::SolidPattern);
    for (int row = 0; row < _rows.size(); ++row) {
        const QList<AudioTagType> supported = AudioStream::supportedTagTypes(_rows.at(row));
        for (int column = 0; column < _columns.size(); ++column) {
            auto *item = new QTableWidgetItem(0);
            if (supported.contains(_columns.at(column))) {
                item->setFlags(Qt::ItemIsEnabled);
                _table->setItem(row, column, item);
                setItemUpdateType(item, WrittenTagUpdateType::Keep);
            } else {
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
            map[_rows.at(row)].append(entry);
        }
    }
    AudioTaggingOptions::writeTagTypesToSettings(map, settingKey());
}

void TaggingFormatsSettingEditorWidget::setItemUpdateType(QTableWidgetItem *item, WrittenTagUpdateType value)
{
    if (!isTaggingFormatCell(item))
        return;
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
    setItemUpdateType(item, WrittenTagUpdateType((value + 1) % taggingFormatValueCount));
}
