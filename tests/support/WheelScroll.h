#pragma once

class QScrollArea;
class QWidget;

namespace TestSupport {

// Sends one notch of the mouse wheel (downwards) to the middle of the widget, as the window system
// would: an event the widget ignores goes on to its parents.
void turnWheel(QWidget *widget);

// A scroll area of 200 x 150 pixels, shown, over a tall page that holds the widget near its top
// below a line edit that has the focus; the caller owns the area.
QScrollArea *scrollAreaAround(QWidget *widget);

} // namespace TestSupport
