#pragma once

#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QPoint>

class CodedImage;

// Shows the current album cover centred and shrunk to fit the label's size, and turns a double
// click and the start of a left-button drag into signals for the album cover editor. GUI thread
// only.
class ArtworkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ArtworkLabel(QWidget *parent = nullptr);

    // Fits the image into the label's present size (never enlarging it); an empty image clears it.
    // The decoded picture is kept while the cover bytes stay the same: a selection change shows
    // the same cover again without decoding it, and at the same size without scaling it.
    void displayArtworkImage(const CodedImage &image);

signals:
    void doubleClicked();
    // Once per left-button press, when the mouse has moved the drag distance.
    void dragStarted();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool _dragStartEmitted = false;
    QPoint _pressPosition;
    QByteArray _shownBytes;
    QImage _shownImage;
    QSize _shownSize;
};
