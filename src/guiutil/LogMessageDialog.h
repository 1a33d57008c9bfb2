#pragma once

#include <QMessageBox>
#include <QRect>

class BufferedLogger;
class LogMessageWidget;

// A message box that shows the newest error or warning of a buffered logger (or its newest
// information, when that is the logger's newest event), with a link that unfolds the table of all
// events inside the box. Commands collect the problems of one action in a local BufferedLogger
// and call showDialog when something failed. GUI thread only.
class LogMessageDialog : public QMessageBox
{
    Q_OBJECT

public:
    explicit LogMessageDialog(const BufferedLogger *logger, QWidget *parent = nullptr);

    // Runs a dialog over the logger modally (through ModalUtil::exec, named by the id of the event
    // it shows) and deletes it.
    static void showDialog(const BufferedLogger *logger, QWidget *parent);

    LogMessageWidget *logMessageWidget() const { return _logMessageWidget; }

    // The size limits of the unfolded box on a screen whose available rectangle is given: the
    // minimum is two thirds of the screen or the log widget's size hint, whichever is smaller; the
    // maximum is the screen less the window frame (frameExtra) and 32 pixels.
    static QSize detailsMinimumSize(const QRect &available, const QSize &widgetHint);
    static QSize detailsMaximumSize(const QRect &available, const QSize &frameExtra);
    // The top-left corner that centres a frame of that size on the available rectangle.
    static QPoint centredPosition(const QRect &available, const QSize &frameSize);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onToggleShowTableLinkClicked();

private:
    QRect _savedGeometry;
    LogMessageWidget *_logMessageWidget;
};
