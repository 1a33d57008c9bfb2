#pragma once

#include "guiutil/IContentAssistPopup.h"

#include <QTreeWidget>

// The content-assist popup of fields that take a regular expression: the elements of the
// expression syntax in categories, each with a short description. A picked entry inserts its
// syntax, without the placeholders, at the cursor; nothing is replaced and the list is never
// filtered. Every entry, its placeholders filled in, is a valid pattern for RegexUtil. The owning
// line edit takes the popup over. GUI thread only.
class RegExpPopup : public QTreeWidget, public IContentAssistPopup
{
    Q_OBJECT

public:
    explicit RegExpPopup(QWidget *parent = nullptr);

    QAbstractItemView *popupWidget() override { return this; }
    int insertTextRole() override { return Qt::UserRole; }
    // Only remembers the cursor position.
    void contentAssist(const QString &text, int cursorPosition) override;
    int insertPosition() override { return _insertPosition; }
    int replaceLength() override { return 0; }

private:
    int subtreeWidth(QTreeWidgetItem *item, int column, int depth) const;

    int _insertPosition = 0;
};
