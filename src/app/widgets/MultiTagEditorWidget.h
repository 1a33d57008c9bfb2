#pragma once

#include "app/model/AudioFileSelection.h"
#include "tagutil/TagItemType.h"

#include <QList>
#include <QMap>
#include <QWidget>

class ModelUpdateOperation;
class QScrollArea;
class QTabWidget;
class TagEditorWidget;

// The editors of many tag item types at once, grouped by category: per category added one tab
// with a form of labelled editors (a count on the row of its number: "7 of 12"), plus a tab of its
// own for each type that needs room (album cover, lyrics, involved people, user defined texts and
// links). It forwards every editor's editingFinished and editingCanceled, and per category answers
// whether anything is pending and writes it into an operation. GUI thread only.
class MultiTagEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MultiTagEditorWidget(QWidget *parent = nullptr);

    // Count types and the number type on whose row each is placed.
    static const QMap<TagItemType, TagItemType> &buddyTagItemTypes();
    // Types whose editor gets a tab of its own.
    static const QList<TagItemType> &dedicatedTagItemTypes();

    // Makes the category's editors and tabs; call once per category, right after construction.
    void addCategory(TagItemCategory category);
    // Loads the selection into every editor of the category and lines up their button columns.
    void setSelection(TagItemCategory category, const AudioFileSelection &selection);
    bool hasPendingChanges(TagItemCategory category);
    void accept(TagItemCategory category, ModelUpdateOperation *operation);
    const QMap<TagItemCategory, QList<TagEditorWidget *>> &tagEditorWidgets() const { return _tagEditorWidgets; }
    QTabWidget *tabWidget() const { return _tabWidget; }

signals:
    void editingFinished(TagEditorWidget *editor);
    void editingCanceled(TagEditorWidget *editor);

private:
    // A new tab: a frameless scroll area around a widget with the layout.
    QWidget *addTab(QLayout *layout, const QString &title);
    // Keeps each of the category's tabs at least as wide as its form needs now: a field that
    // shows "different" needs more room than one that shows a number.
    void fitTabWidths(TagItemCategory category);

    QTabWidget *_tabWidget;
    QMap<TagItemCategory, QList<TagEditorWidget *>> _tagEditorWidgets;
    QMap<TagItemCategory, QList<QScrollArea *>> _scrollAreas;
};
