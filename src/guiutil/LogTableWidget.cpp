#include "guiutil/LogTableWidget.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"

#include <QBrush>
#include <QDateTime>
#include <QHeaderView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

LogTableWidget::LogTableWidget(const BufferedLogger *logger, QWidget *parent)
    : ExtTableWidget(parent), _logger(logger)
{
    _refreshTimer.setSingleShot(true);
    _refreshTimer.setInterval(500);
    connect(logger, &BufferedLogger::changed, this, &LogTableWidget::onLoggerChanged);
    connect(&_refreshTimer, &QTimer::timeout, this, &LogTableWidget::refresh);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setColumnCount(4);
    setHorizontalHeaderLabels({UiString(0x8bd58502_msg).toString(true), UiString(0xd1ed96c1_msg).toString(true),
                               UiString(0x1cb4a6e7_msg).toString(true), UiString(0x37ac93e0_msg).toString(true)});
    refresh();
}

LogTableWidget::~LogTableWidget() = default;

void LogTableWidget::onLoggerChanged()
{
    _refreshTimer.start();
}

void LogTableWidget::setRowLimit(int limit)
{
    if (limit == _rowLimit)
        return;
    _rowLimit = limit;
    refresh();
}

void LogTableWidget::setSortOrder(Qt::SortOrder order)
{
    if (order == _sortOrder)
        return;
    _sortOrder = order;
    refresh();
}

void LogTableWidget::setShowMessageType(MessageType type, bool show)
{
    const bool shown = _shownMessageTypes.contains(type);
    if (show == shown)
        return;
    if (show)
        _shownMessageTypes.append(type);
    else
        _shownMessageTypes.removeOne(type);
    refresh();
}

QSize LogTableWidget::sizeHint() const
{
    return _cachedSizeHint;
}

QVariant LogTableWidget::backgroundOf(MessageType type)
{
    switch (type) {
    case MessageType::Warning:
        return QBrush(ColorUtil::warningColor);
    case MessageType::Error:
        return QBrush(ColorUtil::errorColor);
    default:
        return QVariant();
    }
}

void LogTableWidget::setMessageCell(QTableWidgetItem *cell, const QString &message)
{
    // A rich-text message (a list of hints) reads as plain text in one row; the tool tip shows
    // its lines.
    if (!Qt::mightBeRichText(message)) {
        cell->setText(message);
        cell->setToolTip(QString());
        return;
    }
    QTextDocument document;
    document.setHtml(message);
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = block.text().simplified();
        if (line.isEmpty())
            continue;
        if (block.textList())
            line.prepend(QStringLiteral("\u2022 "));
        lines.append(line);
    }
    cell->setText(lines.join(QLatin1Char(' ')));
    cell->setToolTip(lines.join(QLatin1Char('\n')));
}

void LogTableWidget::refresh()
{
    // A copy, so that the logger's lock is not held while the rows are built.
    const QList<LogEvent> events = _logger->events();
    int rows = 0;
    for (const LogEvent &event : events) {
        if (_shownMessageTypes.contains(event.type()))
            ++rows;
    }
    if (_rowLimit > 0)
        rows = qMin(rows, _rowLimit);

    const int oldRows = rowCount();
    setRowCount(rows);
    for (int row = oldRows; row < rows; ++row) {
        for (int column = 0; column < 4; ++column)
            setItem(row, column, new QTableWidgetItem());
    }

    const bool descending = _sortOrder == Qt::DescendingOrder;
    int filled = 0;
    for (auto it = events.crbegin(); it != events.crend() && filled < rows; ++it) {
        const LogEvent &event = *it;
        if (!_shownMessageTypes.contains(event.type()))
            continue;
        const int row = descending ? filled : rows - 1 - filled;
        ++filled;
        item(row, 0)->setData(Qt::DecorationRole, IconProvider::icon(IconProvider::iconId(event.type())));
        item(row, 1)->setText(QStringLiteral("%1").arg(event.id(), 8, 16, QLatin1Char('0')));
        item(row, 2)->setText(QDateTime::fromMSecsSinceEpoch(event.time(), Qt::LocalTime)
                                  .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")));
        setMessageCell(item(row, 3), event.message());
        const QVariant background = backgroundOf(event.type());
        for (int column = 0; column < 4; ++column)
            item(row, column)->setData(Qt::BackgroundRole, background);
    }

    LayoutUtil::resizeColumnsToContents(this);

    const QSize plain = QAbstractScrollArea::sizeHint();
    _cachedSizeHint = QSize(qMin(qMax(horizontalHeader()->length() + 100, plain.width()), 1600),
                            qMin(qMax(verticalHeader()->length() + 100, plain.height()), 1200));
    updateGeometry();
}
