#pragma once

#include <QTreeWidget>

// A plain tree for side panels and previews: no header, no editing, uniform rows.
class ExtTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ExtTreeWidget(QWidget *parent = nullptr);
};
