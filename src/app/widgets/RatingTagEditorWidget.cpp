/*
 * Connects a RatingWidget to the tag editing of LineTagEditorWidget. displayData fills the stars
 * silently, while clicks and the remove button end in ratingEdited and so in onInputChanged. The
 * casts rely on every field coming from createEditorWidget.
 */
#include "app/widgets/RatingTagEditorWidget.h"

#include "app/widgets/RatingWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItem.h"

#include <QToolButton>

RatingTagEditorWidget::RatingTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : LineTagEditorWidget(TagItemType::Rating, editorType, parent)
{
}

QWidget *RatingTagEditorWidget::createEditorWidget(QWidget *parent)
{
    auto *widget = new RatingWidget(parent);
    // A click on a star or the remove button is the user's input: only then is the rating written.
    connect(widget, &RatingWidget::ratingEdited, this, &RatingTagEditorWidget::onInputChanged);
    return widget;
}

QList<QWidget *> RatingTagEditorWidget::createCustomEditorButtons(QWidget *editorWidget, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(IconProvider::icon("remove"));
    button->setToolTip(UiString(0xb873b8db_msg).arg(toUiString(TagItemType::Rating)).toString(true));
    button->setAutoRaise(true);
    // No further connection is needed: clearRating emits ratingEdited, which createEditorWidget
    // has already tied to onInputChanged.
    connect(button, &QToolButton::clicked, static_cast<RatingWidget *>(editorWidget), &RatingWidget::clearRating);
    return {button};
}

void RatingTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    auto *widget = static_cast<RatingWidget *>(editorWidget);
    // Only the first item is shown. Without one, or with an item of another type, the field holds
    // no rating, which differs from a rating of 0.0, shown as one star.
    const TagItem *item = items.isEmpty() ? nullptr : items.first();
    if (showValue && item && item->type() == TagItemType::Rating)
        widget->setState(true, item->value().toDouble());
    else
        widget->setState(false, 0.0);
}

bool RatingTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    // The number alone cannot tell: rating() is 0.0 both for one star and after the rating was
    // removed.
    return !static_cast<const RatingWidget *>(editorWidget)->hasRating();
}

void RatingTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(QVariant(static_cast<const RatingWidget *>(editorWidget)->rating()));
}
