/*
 * Shows one logger event as an icon and a line of rich text, above a table that a link in the text
 * folds in and out. updateMessage() picks the event and keeps it in _shownEvent, while
 * refreshLabels() only redraws from that copy. The set of message types lives in the table and
 * decides both its rows and which event is picked.
 */
#include "guiutil/LogMessageWidget.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/LogTableWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

LogMessageWidget::LogMessageWidget(const BufferedLogger *logger, QWidget *parent)
    : QWidget(parent), _logger(logger), _iconLabel(new QLabel(this)), _messageLabel(new QLabel(this)),
      _table(new LogTableWidget(logger, this))
{
    _messageLabel->setWordWrap(true);
    _messageLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    _messageLabel->setContextMenuPolicy(Qt::NoContextMenu);
    connect(_messageLabel, &QLabel::linkActivated, this, &LogMessageWidget::onToggleShowTableLinkClicked);
    // Zero lifts the table's default limit of 250 rows.
    _table->setRowLimit(0);
    _table->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout();
    row->addWidget(_iconLabel);
    row->addWidget(_messageLabel, 1);
    layout->addLayout(row);
    layout->addWidget(_table);
    setMinimumWidth(500);

    // Comes after the table is hidden, because the link's wording depends on isTableShown().
    updateMessage();
}

LogMessageWidget::~LogMessageWidget() = default;

void LogMessageWidget::updateMessage()
{
    _shownEvent = _logger->lastOfType(_table->shownMessageTypes());
    refreshLabels();
    _table->refresh();
}

void LogMessageWidget::refreshLabels()
{
    _iconLabel->setPixmap(IconProvider::icon(IconProvider::iconId(messageType())).pixmap(32, 32));
    _messageLabel->setText(messageRichText());
}

QString LogMessageWidget::messageRichText() const
{
    QString text = _shownEvent.type() == MessageType::None ? UiString(0xa080ddec_msg).toString(true)
                                                            : _shownEvent.message();
    // Plain text such as "a < b" is escaped so that it reads literally inside the paragraph; rich
    // text keeps its markup.
    if (!Qt::mightBeRichText(text))
        text = text.toHtmlEscaped();
    const QString link =
        isTableShown() ? UiString(0x867c5cd8_msg).toString(true) : UiString(0xd4f879da_msg).toString(true);
    // One arg() call fills both places, so a "%2" inside the message stays as it is; chained calls
    // would replace it.
    return QStringLiteral("<p>%1 <a href='.'>%2</a></p>").arg(text, link);
}

MessageType LogMessageWidget::messageType() const
{
    return _shownEvent.type() == MessageType::None ? MessageType::Info : _shownEvent.type();
}

bool LogMessageWidget::isTableShown() const
{
    // isVisible() would be false for an unfolded table as long as its window is not shown.
    return !_table->isHidden();
}

void LogMessageWidget::setShowTable(bool show)
{
    _table->setHidden(!show);
    refreshLabels();
}

void LogMessageWidget::setShowMessageType(MessageType type, bool show)
{
    if (_table->shownMessageTypes().contains(type) == show)
        return;
    // The table changes first, since updateMessage() reads the types from it.
    _table->setShowMessageType(type, show);
    updateMessage();
}

void LogMessageWidget::onToggleShowTableLinkClicked()
{
    _table->setHidden(isTableShown());
    refreshLabels();
    LayoutUtil::updateLabelCursor(_messageLabel);
}
