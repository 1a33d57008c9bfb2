#pragma once

#include <QList>
#include <QWidget>

class QLabel;

// A row of five clickable stars showing a rating from 0.0 (one star) to 1.0 (five stars), or no
// rating (no full star). A disabled widget shows five empty stars whatever it holds. GUI thread
// only.
class RatingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RatingWidget(QWidget *parent = nullptr);

    bool hasRating() const { return _hasRating; }
    double rating() const { return _rating; }
    // Sets the rating without counting as the user's input.
    void setRating(double rating);
    // Sets the state without counting as the user's input.
    void setState(bool hasRating, double rating);
    // Shows the current state.
    void updateGui();
    const QList<QLabel *> &starLabels() const { return _starLabels; }

public slots:
    // Removes the rating; the user's input when called from the remove button.
    void clearRating();

signals:
    // A click on a star or clearRating changed what the widget holds: the user's input, which the
    // owning editor needs to know to write the rating back.
    void ratingEdited();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool _hasRating = false;
    double _rating = 0.0;
    QList<QLabel *> _starLabels;
};
