#pragma once

#include "guiutil/SettingEditorWidget.h"
#include "tagutil/AudioStreamType.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/WrittenTagType.h"

#include <QList>

class QTableWidget;
class QTableWidgetItem;

// Which tag types saving writes, keeps or removes, per stream type: a grid of stream types by tag
// types whose cells a click moves from save to keep to remove. Only the cells of the tag types a
// stream type supports hold a value. Emits no valueChanged(). GUI thread only.
class TaggingFormatsSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    TaggingFormatsSettingEditorWidget(const QString &key, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;

    // Stores the value in an enabled cell and shows it; a null or disabled cell is left alone.
    static void setItemUpdateType(QTableWidgetItem *item, WrittenTagUpdateType value);

    QTableWidget *table() const { return _table; }
    const QList<AudioStreamType> &rows() const { return _rows; }
    const QList<AudioTagType> &columns() const { return _columns; }

private slots:
    void onItemClicked(QTableWidgetItem *item);

private:
    QTableWidget *_table;
    QList<AudioStreamType> _rows;
    QList<AudioTagType> _columns;
};
