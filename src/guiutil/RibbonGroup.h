#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class RibbonButton;

// A titled group of ribbon buttons. Grown, it stacks up to three small buttons per column and gives
// each large button a column; shrunk, its buttons lose their texts. Its minimum width is the width
// hint of its shrunk form and its maximum width that of its grown form.
class RibbonGroup : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonGroup(const QString &title, QWidget *parent = nullptr);

    const QString &title() const { return _title; }
    const QList<RibbonButton *> &buttons() const { return _buttons; }
    int rowCount() const { return _rowCount; }
    bool isShrunk() const { return _shrunk; }

    // Appends a button made with this group as parent; updateGui() places it.
    void appendButton(RibbonButton *button);

    void shrink();
    void grow();
    // Renews both width limits and the placement, keeping the grown or shrunk state.
    void updateGui();
    // Places the buttons on the grid by their current forms.
    void updateLayout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QGridLayout *_gridLayout;
    QString _title;
    QList<RibbonButton *> _buttons;
    int _rowCount = 3;
    bool _shrunk = false;
};
