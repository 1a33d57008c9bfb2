/*
 * Keeps groups in a row and fits them to the page's width by shrinking or growing whole groups.
 * resizeEvent() weighs the new width against the size hint and uses _shrunkGroups as a stack,
 * while addGroup() renews the minimum width so that the page cannot get narrower than its shrunk
 * groups.
 */
#include "guiutil/RibbonPage.h"

#include "guiutil/RibbonGroup.h"

#include <QHBoxLayout>
#include <QResizeEvent>

RibbonPage::RibbonPage(const QString &title, QWidget *parent) : QWidget(parent), _title(title)
{
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(3, 3, 3, 3);
    _layout->setSpacing(3);
    _layout->addStretch();
}

// Without the disconnect, the destroyed signal of each group would run the lambda from addGroup()
// on a list that no longer exists.
RibbonPage::~RibbonPage()
{
    // The groups die after this object's members, as children of the widget.
    for (RibbonGroup *group : groups())
        disconnect(group, &QObject::destroyed, this, nullptr);
}

void RibbonPage::addGroup(RibbonGroup *group)
{
    if (!group)
        return;
    // The last layout item is the stretch, so count() - 1 inserts just before it and keeps the
    // groups to the left.
    _layout->insertWidget(_layout->count() - 1, group);
    // A group deleted by its owner must not be grown later from this list.
    connect(group, &QObject::destroyed, this, [this, group]() { _shrunkGroups.removeAll(group); });
    updateGui();
}

QList<RibbonGroup *> RibbonPage::groups() const
{
    QList<RibbonGroup *> result;
    for (int i = 0; i < _layout->count() - 1; ++i) {
        if (auto *group = qobject_cast<RibbonGroup *>(_layout->itemAt(i)->widget()))
            result.append(group);
    }
    return result;
}

void RibbonPage::updateGui()
{
    int width = sizeHint().width();
    // Replaces each group's current width by its smallest: a page hint of 300 with groups of 120
    // and 100 that can shrink to 70 and 60 gives 300 - 50 - 40 = 210.
    for (const RibbonGroup *group : groups())
        width += group->minimumWidth() - group->sizeHint().width();
    setMinimumWidth(qMax(0, width));
}

void RibbonPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    int space = event->size().width() - sizeHint().width();
    while (space < 0) {
        if (_layout->count() < 2)
            return;
        RibbonGroup *chosen = nullptr;
        for (RibbonGroup *group : groups()) {
            // An already shrunk group has nothing left to give, as its hint equals its minimum.
            if (group->sizeHint().width() <= group->minimumWidth())
                continue;
            if (!chosen || group->width() < chosen->width())
                chosen = group;
        }
        if (!chosen)
            return;
        // The gain has to be read before shrink() changes the hint. At 50 pixels too narrow, a
        // group going from 120 to 70 brings the space to 0 and ends the loop.
        space += chosen->sizeHint().width() - chosen->minimumWidth();
        chosen->shrink();
        _shrunkGroups.append(chosen);
    }
    while (space > 0 && !_shrunkGroups.isEmpty()) {
        RibbonGroup *last = _shrunkGroups.last();
        const int needed = last->maximumWidth() - last->sizeHint().width();
        // If the last shrunk group needs 50 pixels and 30 are free, growing stops, even if an
        // earlier one would fit; this keeps the order strictly reversed.
        if (needed > space)
            return;
        _shrunkGroups.removeLast();
        space -= needed;
        last->grow();
    }
}
