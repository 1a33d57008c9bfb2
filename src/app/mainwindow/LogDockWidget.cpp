/*
 * Builds the log dock in layers: a stacked widget holds an inner main window, whose toolbar
 * carries the commands and whose central widget is the table. The checkable actions hold the
 * filter and sort choices, and refresh() pushes them into the table after a click. Copy and save
 * bypass the table and format the logger's events through logText(), while clear empties the
 * logger and then has the table catch up.
 */
#include "app/mainwindow/LogDockWidget.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/MessageType.h"
#include "coreutil/TextCodec.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LogMessageDialog.h"
#include "guiutil/LogTableWidget.h"
#include "guiutil/ModalUtil.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolBar>

// The order of the steps matters: the toolbar needs the actions and the inner main window, and
// createLogTable() ends in refresh(), which dereferences the filter and sort actions as well as
// the table.
LogDockWidget::LogDockWidget(BufferedLogger *logger, QWidget *parent) : AppDockWidget(parent), _logger(logger)
{
    setupDockWidget();
    createActions();
    createMainWindow();
    createToolbar();
    createLogTable();
    // A tab brought to the front or sent behind changes whether the user sees the dock.
}

void LogDockWidget::setupDockWidget()
{
    setWindowTitle(UiString(0x8c88e8d5_msg).toString(true));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setIcon(IconProvider::icon("list"));
    // QMainWindow::saveState() and restoreState() recognise docks by object name, so renaming the
    // class also changes the name under which a saved layout finds this dock.
    setObjectName(QString::fromLatin1(metaObject()->className()));
}

void LogDockWidget::createActions()
{
    // The slots take no argument, so the checked flag sent by triggered is dropped and refresh()
    // asks the actions instead. Since triggered is not emitted by setChecked(), changing a check
    // mark from code leaves the table as it is until refresh() runs.
    const auto make = [this](const char *icon, unsigned int textId, bool checkable, bool checked, void (LogDockWidget::*slot)()) {
        auto *action = new QAction(IconProvider::icon(icon), UiString(textId).toString(true), this);
        action->setShortcut(QKeySequence());
        action->setCheckable(checkable);
        action->setChecked(checked);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    _showErrorsAction = make("error", 0x09227b86_msg, true, true, &LogDockWidget::refresh);
    _showWarningsAction = make("warning", 0x8695ef6c_msg, true, true, &LogDockWidget::refresh);
    _showInformationAction = make("info", 0x30c0ffb9_msg, true, true, &LogDockWidget::refresh);
    _sortAscendingAction = make("sortAscending", 0xd82bd28d_msg, true, false, &LogDockWidget::refresh);
    _sortDescendingAction = make("sortDescending", 0x98223b16_msg, true, true, &LogDockWidget::refresh);
    // Exactly one of the two sort actions is checked, starting with descending. That is why
    // refresh() can test the ascending one alone and take descending otherwise.
    auto *sortGroup = new QActionGroup(this);
    sortGroup->setExclusive(true);
    sortGroup->addAction(_sortAscendingAction);
    sortGroup->addAction(_sortDescendingAction);
    _saveAction = make("save", 0xf4513afa_msg, false, false, &LogDockWidget::onSave);
    _copyAction = make("copy", 0x07c07c33_msg, false, false, &LogDockWidget::onCopy);
    _clearAction = make("remove", 0x0beaee71_msg, false, false, &LogDockWidget::onClear);
    _rowCountLimitAction = make("list", 0xd075c3c6_msg, false, false, &LogDockWidget::onSetRowCountLimit);
}

void LogDockWidget::createMainWindow()
{
    auto *stackedWidget = new QStackedWidget(this);
    stackedWidget->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setWidget(stackedWidget);
    // A QMainWindow is a top-level window by default; the Qt::Widget flag lets it be embedded
    // here, which gives the dock a toolbar area of its own. It starts without a parent and belongs
    // to the stacked widget once added.
    _mainWindow = new QMainWindow(nullptr);
    _mainWindow->setWindowFlags(Qt::Widget);
    // Keeps the inner window from opening QMainWindow's standard context menu, through which the
    // toolbar could be hidden.
    _mainWindow->setContextMenuPolicy(Qt::NoContextMenu);
    stackedWidget->addWidget(_mainWindow);
}

void LogDockWidget::createToolbar()
{
    auto *toolBar = new QToolBar(_mainWindow);
    const int extent = IconProvider::defaultIconExtent();
    toolBar->setIconSize(QSize(extent, extent));
    toolBar->setFloatable(false);
    toolBar->setMovable(false);
    toolBar->setMinimumWidth(150);
    toolBar->addAction(_showErrorsAction);
    toolBar->addAction(_showWarningsAction);
    toolBar->addAction(_showInformationAction);
    toolBar->addSeparator();
    toolBar->addAction(_sortAscendingAction);
    toolBar->addAction(_sortDescendingAction);
    toolBar->addSeparator();
    toolBar->addAction(_saveAction);
    toolBar->addAction(_copyAction);
    toolBar->addAction(_clearAction);
    toolBar->addSeparator();
    toolBar->addAction(_rowCountLimitAction);
    _mainWindow->addToolBar(Qt::TopToolBarArea, toolBar);
}

void LogDockWidget::createLogTable()
{
    _logTableWidget = new LogTableWidget(_logger, _mainWindow);
    _logTableWidget->setFrameShape(QFrame::NoFrame);
    _mainWindow->setCentralWidget(_logTableWidget);
    // No action has been triggered yet, so the initial check marks (all three types shown, newest
    // sorting direction descending) have to be applied by hand.
    refresh();
}

// Sends all four settings each time, whichever action was clicked, so the table cannot drift from
// the check marks. Needs the actions and the table to exist.
void LogDockWidget::refresh()
{
    _logTableWidget->setShowMessageType(MessageType::Error, _showErrorsAction->isChecked());
    _logTableWidget->setShowMessageType(MessageType::Warning, _showWarningsAction->isChecked());
    _logTableWidget->setShowMessageType(MessageType::Info, _showInformationAction->isChecked());
    _logTableWidget->setSortOrder(_sortAscendingAction->isChecked() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QString LogDockWidget::logText() const
{
    // One copy taken under the logger's lock: an event logged meanwhile is wholly in or out.
    const QList<LogEvent> events = _logger->events();
    QString text;
    for (const LogEvent &event : events) {
        text += event.toString(true, true, true);
        text += QLatin1Char('\n');
    }
    return text;
}

void LogDockWidget::onCopy()
{
    QApplication::clipboard()->setText(logText());
}

void LogDockWidget::onSave()
{
    auto *dialog = new QFileDialog(this, UiString(0x889749fd_msg).toString(true), QString(),
                                   UiString(0x68efbda6_msg).toString(true) + QStringLiteral(" (*.txt)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const bool accepted = ModalUtil::exec(dialog, 0x889749fd_msg) == QDialog::Accepted;
    // Cancelling and an empty file list both end as an empty path, which the check below turns
    // into a plain return. The selection is read before the dialog is deleted.
    QString path = accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    // Turns a typed C:\logs\a.txt into C:/logs/a.txt, the separator Qt uses internally on every
    // platform.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return;
    BufferedLogger logger;
    try {
        // The text is gathered only now, after the dialog has closed, so messages logged while the
        // user was choosing a name are saved too.
        FileSystem::writeTextFile_E(path, logText(), TextCodec::utf8);
    } catch (const Exception &) {
        // The exception logged its message into the local logger.
        LogMessageDialog::showDialog(&logger, this);
    }
}

void LogDockWidget::onClear()
{
    const QMessageBox::StandardButton answer =
        ModalUtil::question(this, window()->windowTitle(), 0x428a211a_msg, UiString(0x428a211a_msg).toString(true),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Any answer other than an explicit Yes, including closing the box, keeps the log. Yes is the
    // default button, so Enter confirms.
    if (answer != QMessageBox::Yes)
        return;
    // The logger is emptied before the table refreshes; the other way round, the table would be
    // brought up to date with the old events.
    _logger->reset();
    _logTableWidget->refresh();
}

void LogDockWidget::onSetRowCountLimit()
{
    auto *dialog = new QInputDialog(this);
    dialog->setWindowTitle(_rowCountLimitAction->text());
    dialog->setLabelText(UiString(0x3beb5af0_msg).toString(true));
    dialog->setInputMode(QInputDialog::IntInput);
    // The range goes before the value because a spin box clamps to its current range, 0 to 99 by
    // default: a limit of 500 set first would turn into 99.
    dialog->setIntRange(0, 1000);
    dialog->setIntStep(1);
    dialog->setIntValue(_logTableWidget->rowLimit());
    const bool accepted = ModalUtil::exec(dialog, 0x3beb5af0_msg) == QDialog::Accepted;
    const int limit = dialog->intValue();
    delete dialog;
    // Accepting the dialog with the number unchanged leaves the table alone.
    if (accepted && limit != _logTableWidget->rowLimit())
        _logTableWidget->setRowLimit(limit);
}

