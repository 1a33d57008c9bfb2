#pragma once

#include "guiutil/CommonDialog.h"

#include <QStringList>

class QLabel;

// "Third-party websites": the section of the end user license agreement about outside download
// sources, in the user interface language. Pages that mention such downloads link to linkId and
// open this dialog when the link is activated.
class LegalInfoDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit LegalInfoDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The link target that opens the dialog.
    inline static const QString linkId = QStringLiteral("dialogs://legalInfo");

    // The HTML of section 6 of an agreement given as its lines: paragraphs and "*" list items,
    // escaped; the numbered title lines and every other section left out.
    static QString sectionHtml(const QStringList &lines);

    QLabel *label() const { return _label; }

private:
    QLabel *_label;
};
