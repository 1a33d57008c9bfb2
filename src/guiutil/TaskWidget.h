#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A widget's actions as a list of clickable task links under a heading. With auto-update the list
// is rebuilt on every action added, changed or removed; owners that add many actions at once
// switch it off and call updateTasks() at the end.
class TaskWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TaskWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setHeading(const QString &heading);
    void updateTasks();
    bool autoUpdate() const { return _autoUpdate; }
    void setAutoUpdate(bool autoUpdate) { _autoUpdate = autoUpdate; }

protected:
    void actionEvent(QActionEvent *event) override;

private:
    bool _autoUpdate = true;
    QVBoxLayout *_taskLayout;
    QLabel *_headingLabel;
};
