#include "guiutil/LogMessageDialog.h"

#include "coreutil/BufferedLogger.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/LogMessageWidget.h"
#include "guiutil/LogTableWidget.h"
#include "guiutil/ModalUtil.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

QRect availableGeometryOf(const QWidget *widget)
{
    const QScreen *screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

LogMessageDialog::LogMessageDialog(const BufferedLogger *logger, QWidget *parent)
    : QMessageBox(parent), _logMessageWidget(new LogMessageWidget(logger, this))
{
    setWindowTitle(parent ? parent->window()->windowTitle() : QCoreApplication::applicationName());

    // A logger whose newest event is an information shows it rather than "no errors".
    const bool showInfo = logger->lastEvent().type() == MessageType::Info;
    LogTableWidget *table = _logMessageWidget->table();
    if (table->shownMessageTypes().contains(MessageType::Info) != showInfo) {
        table->setShowMessageType(MessageType::Info, showInfo);
        _logMessageWidget->updateMessage();
    }

    // The box shows its own icon and text.
    _logMessageWidget->iconLabel()->hide();
    _logMessageWidget->messageLabel()->hide();
    _logMessageWidget->layout()->setContentsMargins(0, 0, 0, 0);

    switch (_logMessageWidget->messageType()) {
    case MessageType::Warning:
        setIcon(QMessageBox::Warning);
        break;
    case MessageType::Error:
        setIcon(QMessageBox::Critical);
        break;
    case MessageType::Question:
        setIcon(QMessageBox::Question);
        break;
    default:
        setIcon(QMessageBox::Information);
        break;
    }

    // The table goes between the text (row 0 and 1 with the informative text) and the buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        for (int index = grid->count() - 1; index >= 0; --index) {
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            if (row < 2)
                continue;
            QLayoutItem *item = grid->takeAt(index);
            const Qt::Alignment alignment = item->alignment();
            grid->addItem(item, row + 1, column, rowSpan, columnSpan, alignment);
        }
        grid->addWidget(_logMessageWidget, 2, 0, 1, -1);
    }

    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        label->setOpenExternalLinks(false);
        label->setContextMenuPolicy(Qt::NoContextMenu);
        connect(label, &QLabel::linkActivated, this, &LogMessageDialog::onToggleShowTableLinkClicked);
    }

    setText(_logMessageWidget->messageRichText());
}

void LogMessageDialog::showDialog(const BufferedLogger *logger, QWidget *parent)
{
    auto *dialog = new LogMessageDialog(logger, parent);
    ModalUtil::exec(dialog, dialog->_logMessageWidget->shownEvent().id());
    delete dialog;
}

void LogMessageDialog::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event);
    if (_savedGeometry.isNull())
        _savedGeometry = geometry();
}

QSize LogMessageDialog::detailsMinimumSize(const QRect &available, const QSize &widgetHint)
{
    return QSize(qMin(qRound(qRound(available.width() * 2.0) / 3.0), widgetHint.width()),
                 qMin(qRound(qRound(available.height() * 2.0) / 3.0), widgetHint.height()));
}

QSize LogMessageDialog::detailsMaximumSize(const QRect &available, const QSize &frameExtra)
{
    return QSize(available.width() - frameExtra.width() - 32, available.height() - frameExtra.height() - 32);
}

QPoint LogMessageDialog::centredPosition(const QRect &available, const QSize &frameSize)
{
    const QPoint centre = available.center();
    return QPoint(centre.x() - frameSize.width() / 2, centre.y() - frameSize.height() / 2);
}

void LogMessageDialog::onToggleShowTableLinkClicked()
{
    _logMessageWidget->setShowTable(!_logMessageWidget->isTableShown());
    setText(_logMessageWidget->messageRichText());

    if (!_logMessageWidget->isTableShown()) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setGeometry(_savedGeometry);
    } else {
        const QRect available = availableGeometryOf(this);
        const QRect frame = frameGeometry();
        const QRect inner = geometry();
        setMinimumSize(detailsMinimumSize(available, _logMessageWidget->sizeHint()));
        setMaximumSize(detailsMaximumSize(available, frame.size() - inner.size()));
        move(centredPosition(available, frameGeometry().size()));
    }

    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        LayoutUtil::updateLabelCursor(label);
}
