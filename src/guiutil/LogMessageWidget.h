#pragma once

#include "coreutil/LogEvent.h"
#include "coreutil/MessageType.h"

#include <QWidget>

class BufferedLogger;
class LogTableWidget;
class QLabel;

// The newest event of a buffered logger as one message with an icon and a link that unfolds the
// table of all events below it. Shows the event chosen at the last updateMessage(); only the table
// follows the logger. The logger must outlive the widget. GUI thread only.
class LogMessageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LogMessageWidget(const BufferedLogger *logger, QWidget *parent = nullptr);
    ~LogMessageWidget() override;

    void updateMessage();
    void refreshLabels();
    QString messageRichText() const;
    // The type of the shown event; None counts as Info.
    MessageType messageType() const;
    const LogEvent &shownEvent() const { return _shownEvent; }

    bool isTableShown() const;
    void setShowTable(bool show);
    void setShowMessageType(MessageType type, bool show);

    LogTableWidget *table() const { return _table; }
    QLabel *iconLabel() const { return _iconLabel; }
    QLabel *messageLabel() const { return _messageLabel; }

private slots:
    void onToggleShowTableLinkClicked();

private:
    const BufferedLogger *_logger;
    LogEvent _shownEvent;
    QLabel *_iconLabel;
    QLabel *_messageLabel;
    LogTableWidget *_table;
};
