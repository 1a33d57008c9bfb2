#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QHBoxLayout;
class RibbonGroup;

// A ribbon page: a row of groups. When it gets narrower than its groups want, it shrinks the
// narrowest shrinkable group, one at a time; as room returns, it grows them back in reverse order.
class RibbonPage : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonPage(const QString &title, QWidget *parent = nullptr);
    ~RibbonPage() override;

    QString text() const { return _title; }
    // Inserts the group before the trailing stretch.
    void addGroup(RibbonGroup *group);
    // Sets the minimum width to the page's width with every group shrunk.
    void updateGui();
    // The groups this page shrank, most recent last.
    const QVector<RibbonGroup *> &shrunkGroups() const { return _shrunkGroups; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<RibbonGroup *> groups() const;

    QHBoxLayout *_layout;
    QString _title;
    QVector<RibbonGroup *> _shrunkGroups;
};
