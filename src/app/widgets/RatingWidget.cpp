/*
 * Draws a rating as a row of star labels and turns mouse presses on them into ratings. The state
 * is a flag and a number, and updateGui derives all pictures from it, so every change of state
 * ends there. Only clicks and clearRating emit ratingEdited; setRating and setState stay silent.
 */
#include "app/widgets/RatingWidget.h"

#include "guiutil/IconProvider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace {

// Must be at least 2, because a click divides by the count less one. Five stars give the steps 0,
// 0.25, 0.5, 0.75 and 1.
constexpr int ratingWidgetStarCount = 5;
constexpr int ratingWidgetStarExtent = 16;

} // namespace

RatingWidget::RatingWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    for (int i = 0; i < ratingWidgetStarCount; ++i) {
        auto *label = new QLabel(this);
        layout->addWidget(label, 0);
        _starLabels.append(label);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    layout->addStretch(0);
    updateGui();
}

void RatingWidget::setRating(double rating)
{
    setState(true, rating);
}

void RatingWidget::setState(bool hasRating, double rating)
{
    _hasRating = hasRating;
    _rating = rating;
    updateGui();
}

void RatingWidget::clearRating()
{
    _hasRating = false;
    _rating = 0.0;
    updateGui();
    emit ratingEdited();
}

void RatingWidget::updateGui()
{
    const int count = _starLabels.size();
    // The fraction is cut off: 0.5 gives 4 * 0.5 + 1 = 3 full stars, and 0.6 gives 2.4, cut to 2,
    // plus 1, also 3.
    int fullStars = 0;
    if (isEnabled() && _hasRating)
        fullStars = static_cast<int>((count - 1) * _rating) + 1;
    const QPixmap full = IconProvider::icon("fullStar").pixmap(ratingWidgetStarExtent, ratingWidgetStarExtent,
                                                               QIcon::Normal, QIcon::Off);
    const QPixmap empty = IconProvider::icon("emptyStar").pixmap(ratingWidgetStarExtent, ratingWidgetStarExtent,
                                                                 QIcon::Normal, QIcon::Off);
    for (int i = 0; i < count; ++i)
        _starLabels.at(i)->setPixmap(i < fullStars ? full : empty);
}

bool RatingWidget::eventFilter(QObject *object, QEvent *event)
{
    if (isEnabled() && event->type() == QEvent::MouseButtonPress) {
        const int position = _starLabels.indexOf(qobject_cast<QLabel *>(object));
        if (position >= 0) {
            _hasRating = true;
            // The reverse of the sum in updateGui: the third star has position 2, and 2 / 4 = 0.5
            // shows three stars again.
            _rating = static_cast<double>(position) / (_starLabels.size() - 1);
            updateGui();
            emit ratingEdited();
        }
    }
    // The press is not consumed, so the label still gets it.
    return false;
}

void RatingWidget::changeEvent(QEvent *event)
{
    // The stars depend on isEnabled(), so they are redrawn here. The rating itself is kept and
    // shows again once the widget is enabled.
    if (event->type() == QEvent::EnabledChange)
        updateGui();
    QWidget::changeEvent(event);
}
