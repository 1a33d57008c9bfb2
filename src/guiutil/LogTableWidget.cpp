#include "guiutil/LogTableWidget.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorUtil.h"
#include "guiutil/IconProvider.h"

#include <QApplication>
#include <QBrush>
#include <QDateTime>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QtMath>

namespace {

constexpr int logMessageColumn = 3;

// The message column's cells: the whole text, wrapped to the column's width. A style's own item
// text wraps at spaces only and cuts a line it cannot break, which a path or a long id always is;
// here a line breaks where it must.
class LogMessageDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QString text = cell.text;
        cell.text.clear();
        const QWidget *widget = cell.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        const QRect area = textArea(cell, style);
        QTextLayout layout(text, cell.font);
        const int height = lay(&layout, area.width());
        painter->save();
        painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                : QPalette::Text));
        painter->setClipRect(cell.rect);
        layout.draw(painter, QPointF(area.left(), area.top() + qMax(0, (area.height() - height) / 2)));
        painter->restore();
    }

    // The width of the text on one line, and the height of its lines at the column's width where
    // the view gives one (a row's height); a width alone gives one line.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QWidget *widget = cell.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        const int margin = textMargin(style, widget);
        const QFontMetrics metrics(cell.font);
        const int oneLine = metrics.horizontalAdvance(cell.text) + 2 * margin + 1;
        int height = metrics.lineSpacing();
        if (cell.rect.width() > 0) {
            QTextLayout layout(cell.text, cell.font);
            height = lay(&layout, cell.rect.width() - 2 * margin);
        }
        return QSize(oneLine, height + 2 * margin);
    }

private:
    static int textMargin(const QStyle *style, const QWidget *widget)
    {
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    }

    static QRect textArea(const QStyleOptionViewItem &cell, const QStyle *style)
    {
        const int margin = textMargin(style, cell.widget);
        return cell.rect.adjusted(margin, margin, -margin, -margin);
    }

    // Lays the text out in lines of the width, at word boundaries where it can, anywhere where a
    // word is longer than a line; the height of the lines.
    static int lay(QTextLayout *layout, int width)
    {
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(wrapping);
        layout->beginLayout();
        qreal height = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(qMax(1, width));
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        return qCeil(height);
    }
};

} // namespace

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
    // A message is read whole where the table shows it: its column takes the width the others
    // leave (fitMessageColumn), and its rows grow by the lines it wraps into.
    setWordWrap(true);
    horizontalHeader()->setStretchLastSection(false);
    setItemDelegateForColumn(logMessageColumn, new LogMessageDelegate(this));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == logMessageColumn)
            resizeRowsToContents();
    });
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
        cell->setToolTip(message);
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

void LogTableWidget::updateGeometries()
{
    ExtTableWidget::updateGeometries();
    // The viewport's width changes with the table's and when a scroll bar comes or goes.
    fitMessageColumn();
}

void LogTableWidget::fitMessageColumn()
{
    int others = 0;
    for (int column = 0; column < logMessageColumn; ++column)
        others += columnWidth(column);
    // In a narrow place (the log dock) the message keeps a width that reads, and the table
    // scrolls sideways to it rather than wrapping it into a line a word.
    const int width = qMax(viewport()->width() - others, 40 * fontMetrics().averageCharWidth());
    if (columnWidth(logMessageColumn) != width)
        setColumnWidth(logMessageColumn, width);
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

    int width = 0;
    for (int column = 0; column < logMessageColumn; ++column) {
        resizeColumnToContents(column);
        width += columnWidth(column);
    }
    fitMessageColumn();
    resizeRowsToContents();

    // The width of the messages on one line each, as the table would take it without the wrapping.
    width += qMax(sizeHintForColumn(logMessageColumn), horizontalHeader()->sectionSizeHint(logMessageColumn));
    const QSize plain = QAbstractScrollArea::sizeHint();
    _cachedSizeHint = QSize(qMin(qMax(width + 100, plain.width()), 1600),
                            qMin(qMax(verticalHeader()->length() + 100, plain.height()), 1200));
    updateGeometry();
}
