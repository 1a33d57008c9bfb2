#pragma once

#include <QTableWidget>

// The program's common table: row-wise single selection, no editing by default, and signals for
// the open-this-row gestures that fire only once the gesture is complete: the left button released
// after a double click, or Return pressed.
class ExtTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit ExtTableWidget(QWidget *parent = nullptr);
    ExtTableWidget(int rows, int columns, QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void cellDoubleClickReleased(int row, int column);
    void cellEditKeyPressed(int row, int column);
    void itemDoubleClickReleased(QTableWidgetItem *item);
    void itemEditKeyPressed(QTableWidgetItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void initialize();

    // Whether the last mouse event on the viewport was a left double click.
    bool _doubleClicked = false;
};
