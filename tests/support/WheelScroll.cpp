#include "support/WheelScroll.h"

#include <QApplication>
#include <QtTest/qtestspontaneevent.h>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

namespace TestSupport {

void turnWheel(QWidget *widget)
{
    const QPointF position = QPointF(widget->rect().center());
    QWheelEvent event(position, QPointF(widget->mapToGlobal(position.toPoint())), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Qt passes only the window system's wheel events on to the parents of a widget that ignores
    // them; sendEvent would mark it as made by the program.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}

QScrollArea *scrollAreaAround(QWidget *widget)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Takes the focus that the window hands its first focusable child on activation.
    layout->addWidget(new QLineEdit(page));
    layout->addWidget(widget);
    layout->addSpacing(2000);
    auto *area = new QScrollArea;
    area->setWidget(page);
    area->resize(200, 150);
    area->show();
    return area;
}

} // namespace TestSupport
