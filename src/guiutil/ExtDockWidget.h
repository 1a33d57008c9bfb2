#pragma once

#include <QDockWidget>
#include <QIcon>

// The base of the main window's dock widgets, each with an icon of its own.
class ExtDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit ExtDockWidget(QWidget *parent = nullptr);

    const QIcon &icon() const { return _icon; }
    void setIcon(const QIcon &icon) { _icon = icon; }

private:
    QIcon _icon;
};
