#pragma once

#include "app/widgets/TagScriptPopupType.h"
#include "guiutil/IContentAssistPopup.h"

#include <QList>
#include <QTreeView>

class DataTypeModel;
class ExtSortFilterProxyModel;

// The content-assist list of tag-script fields: the data types as variables ("%artist%"), their
// formatted variants, the dynamic attributes and the functions that fit the word at the cursor. A
// picked entry replaces the whole word; only the part of the word before the cursor filters the
// list. GUI thread only.
class TagScriptPopup : public QTreeView, public IContentAssistPopup
{
    Q_OBJECT

public:
    // The role in which the popup marks the entries it shows.
    static constexpr int shownRole = Qt::UserRole + 2;

    explicit TagScriptPopup(TagScriptPopupType type, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    QAbstractItemView *popupWidget() override { return this; }
    int insertTextRole() override;
    // Finds the word at the cursor (a variable, a function name or a plain word), keeps its start
    // and length as insert position and replace length, and filters the list by its part before
    // the cursor.
    void contentAssist(const QString &text, int cursorPosition) override;
    int insertPosition() override { return _insertPosition; }
    int replaceLength() override { return _replaceLength; }

    TagScriptPopupType type() const { return _type; }
    DataTypeModel *sourceModel() const { return _sourceModel; }

    // The code points that end a plain word.
    static const QList<uint> &nonIdChars();

private:
    void updateFilter(const QString &filter);
    bool markMatches(const QModelIndex &parent, const QString &filter);

    TagScriptPopupType _type;
    ExtSortFilterProxyModel *_filterModel;
    DataTypeModel *_sourceModel;
    int _insertPosition = 0;
    int _replaceLength = 0;
};
