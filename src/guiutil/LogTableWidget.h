#pragma once

#include "coreutil/MessageType.h"
#include "guiutil/ExtTableWidget.h"

#include <QList>
#include <QSize>
#include <QTimer>

class BufferedLogger;

// The events of chosen kinds of a buffered logger as a table (type, id, time, message), newest
// first by default. Follows the logger: a burst of changes costs one rebuild, 500 ms after the last.
// The logger must outlive the table. GUI thread only.
class LogTableWidget : public ExtTableWidget
{
    Q_OBJECT

public:
    explicit LogTableWidget(const BufferedLogger *logger, QWidget *parent = nullptr);
    ~LogTableWidget() override;

    int rowLimit() const { return _rowLimit; }
    // 0 or less: no limit.
    void setRowLimit(int limit);
    Qt::SortOrder sortOrder() const { return _sortOrder; }
    // Descending puts the newest event in the first row, ascending in the last.
    void setSortOrder(Qt::SortOrder order);
    const QList<MessageType> &shownMessageTypes() const { return _shownMessageTypes; }
    void setShowMessageType(MessageType type, bool show);

    QSize sizeHint() const override;

    // The background of a row of that type; no brush for types without one.
    static QVariant backgroundOf(MessageType type);

public slots:
    void refresh();

protected:
    void updateGeometries() override;

private slots:
    void onLoggerChanged();

private:
    static void setMessageCell(QTableWidgetItem *cell, const QString &message);
    // The message column takes the width the other columns leave, but at least that of a short line.
    void fitMessageColumn();

    const BufferedLogger *_logger;
    int _rowLimit = 250;
    QList<MessageType> _shownMessageTypes{MessageType::Error, MessageType::Warning};
    Qt::SortOrder _sortOrder = Qt::DescendingOrder;
    QTimer _refreshTimer;
    QSize _cachedSizeHint;
};
