#pragma once

#include <QStringList>

class QWidget;

namespace TestSupport {

// The texts under root (root included) that their shown control cuts, one line each naming the
// control and its text: a label, button, check box or radio button narrower (or, word-wrapped,
// lower) than its text needs, a header section narrower than its title, or a cell or tree item
// narrower than its text. Only what is visible counts; call it once the window is shown and laid out.
QStringList cutTexts(QWidget *root);

} // namespace TestSupport
