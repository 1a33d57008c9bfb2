/*
 * Draws a cover scaled down into the label and reports double clicks and drags as signals. The
 * shown bytes, decoded picture and label size are remembered together, so that a repeated call can
 * skip decoding or drawing.
 */
#include "app/widgets/ArtworkLabel.h"

#include "guiutil/CodedImage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

ArtworkLabel::ArtworkLabel(QWidget *parent) : QLabel(parent) {}

void ArtworkLabel::displayArtworkImage(const CodedImage &image)
{
    if (image.isEmpty()) {
        _shownBytes.clear();
        _shownImage = QImage();
        _shownSize = QSize();
        clear();
        setContentsMargins(0, 0, 0, 0);
        return;
    }
    const int w = width();
    const int h = height();
    // Equal covers of many files usually share one buffer; the bytes decide where they do not.
    const bool sameBytes = image.data().constData() == _shownBytes.constData() || image.data() == _shownBytes;
    if (!sameBytes) {
        _shownBytes = image.data();
        _shownImage = image.image();
    } else if (_shownSize == QSize(w, h)) {
        return;
    }
    // Reached for new bytes or a new label size; in the second case the picture decoded earlier is
    // scaled again.
    _shownSize = QSize(w, h);
    QPixmap pixmap = QPixmap::fromImage(_shownImage);
    if (pixmap.width() > w || pixmap.height() > h)
        pixmap = pixmap.scaled(QSize(w, h), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The space left over becomes margins: a 1200x800 cover in a 200x200 label shrinks to 200x133,
    // leaving 67 pixels, 33 above and 34 below.
    const int dy = pixmap.height() < h ? h - pixmap.height() : 0;
    const int dx = pixmap.width() < w ? w - pixmap.width() : 0;
    // The odd pixel goes right and below.
    setContentsMargins(dx / 2, dy / 2, dx / 2 + dx % 2, dy / 2 + dy % 2);
    setPixmap(pixmap);
}

void ArtworkLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _dragStartEmitted = false;
    _pressPosition = event->localPos().toPoint();
}

void ArtworkLabel::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}

void ArtworkLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (_dragStartEmitted || !(event->buttons() & Qt::LeftButton))
        return;
    // Horizontal and vertical movement add up: with a drag distance of 10, 6 right and 4 down
    // start the drag.
    if ((event->localPos().toPoint() - _pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        _dragStartEmitted = true;
        emit dragStarted();
    }
}
