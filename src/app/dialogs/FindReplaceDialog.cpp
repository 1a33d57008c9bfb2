/*
 * Builds the find and replace window, turns the state of its controls into a SearchQuery and
 * leaves the searching and replacing to the shared SearchHandler. The action buttons begin by
 * building a fresh query and handing it over, then tell the handler or the query to run. One
 * method, updateGui, brings the controls into line with each other, with the find or replace mode,
 * with the main window's selection and with the handler's current query; it ends by validating the
 * input and updating the buttons. The column list is filled when the window is shown, so until
 * then a query names no column.
 */
#include "app/dialogs/FindReplaceDialog.h"

#include "app/mainwindow/AppMainWindow.h"
#include "app/mainwindow/EditActions.h"
#include "app/mainwindow/FindReplaceDockWidget.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/SearchHandler.h"
#include "app/model/SearchQuery.h"
#include "app/model/SearchQueryComparisonOperator.h"
#include "app/model/SearchResult.h"
#include "app/model/SearchScope.h"
#include "app/widgets/RegExpPopup.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/RegexUtil.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/ContentAssistLineEdit.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ModalUtil.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Key under which an operator button stores its enum value. The constructor writes it, and
// updateGui and query() read it back, so all of them must use this same name.
const char *const operatorProperty = "comparisonOperator";

QString findReplaceText(unsigned int id)
{
    return UiString(id).toString(true);
}

QGroupBox *findReplaceGroup(unsigned int titleId, QWidget *parent)
{
    return new QGroupBox(findReplaceText(titleId), parent);
}

} // namespace

// Check boxes and radio buttons are connected through clicked, and the mode actions through
// triggered. Qt emits neither when setChecked is called from code, so updateGui can correct these
// controls without calling itself again.
FindReplaceDialog::FindReplaceDialog(IAudioFileModel *model, SearchHandler *searchHandler, QWidget *parent,
                                     Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _model(model), _searchHandler(searchHandler)
{
    // A main window serves as the content because it can lay out a tool bar above a central
    // widget.
    auto *inner = new QMainWindow(nullptr, Qt::WindowFlags());
    // The default context menu of a QMainWindow lets the user hide its tool bars, which here would
    // take away the switch between find and replace.
    inner->setContextMenuPolicy(Qt::NoContextMenu);
    setDialogWidget(inner);
    setHasMargins(false);
    setHasFixedSize(true);

    auto *toolBar = new QToolBar(inner);
    toolBar->setIconSize(IconProvider::defaultIconSize());
    toolBar->setFloatable(false);
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setMinimumWidth(400);
    // Exclusive, so checking one mode unchecks the other and one of them stays checked.
    auto *modes = new QActionGroup(this);
    modes->setExclusive(true);
    _findModeAction = new QAction(EditActions::findAction()->icon(), EditActions::findAction()->text(), modes);
    _replaceModeAction =
        new QAction(EditActions::replaceAction()->icon(), EditActions::replaceAction()->text(), modes);
    for (QAction *action : {_findModeAction, _replaceModeAction}) {
        action->setCheckable(true);
        toolBar->addAction(action);
    }
    _findModeAction->setChecked(true);
    connect(modes, &QActionGroup::triggered, this, &FindReplaceDialog::onModeToggled);
    inner->addToolBar(toolBar);

    auto *central = new QWidget(inner);
    auto *grid = new QGridLayout(central);
    inner->setCentralWidget(central);

    _textGroup = findReplaceGroup(0xbdbcf250_msg, central);
    auto *textGrid = new QGridLayout(_textGroup);
    _findEdit = new ContentAssistLineEdit(_textGroup);
    _replaceLabel = new QLabel(findReplaceText(0x03f5cb4e_msg), _textGroup);
    _replaceEdit = new ContentAssistLineEdit(_textGroup);
    textGrid->addWidget(new QLabel(findReplaceText(0xbdbcf250_msg), _textGroup), 0, 0);
    textGrid->addWidget(_findEdit, 0, 1);
    textGrid->addWidget(_replaceLabel, 1, 0);
    textGrid->addWidget(_replaceEdit, 1, 1);
    // Unlike clicked, textChanged also fires when the text is set from code, so the buttons follow
    // the text however it gets there.
    connect(_findEdit, &QLineEdit::textChanged, this, &FindReplaceDialog::updateGui);
    grid->addWidget(_textGroup, 0, 0, 1, 2);

    // Radio buttons with the same parent exclude each other. Scope, direction and operator each
    // have their own group box, which keeps the three choices independent.
    QGroupBox *scopeGroup = findReplaceGroup(0x504f9b90_msg, central);
    auto *scopeLayout = new QVBoxLayout(scopeGroup);
    scopeLayout->setAlignment(Qt::AlignTop);
    _allFilesButton = new QRadioButton(findReplaceText(0x72c1f083_msg), scopeGroup);
    _displayedFilesButton = new QRadioButton(findReplaceText(0x58fb7ccf_msg), scopeGroup);
    _selectedFilesButton = new QRadioButton(findReplaceText(0x97d95bb2_msg), scopeGroup);
    _selectionButton = new QRadioButton(findReplaceText(0x516190b1_msg), scopeGroup);
    _searchScopeButton = new QRadioButton(findReplaceText(0x985d8710_msg), scopeGroup);
    for (QRadioButton *button :
         {_allFilesButton, _displayedFilesButton, _selectedFilesButton, _selectionButton, _searchScopeButton}) {
        scopeLayout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &FindReplaceDialog::updateGui);
    }
    _allFilesButton->setChecked(true);
    grid->addWidget(scopeGroup, 1, 0);

    QGroupBox *directionGroup = findReplaceGroup(0xfbd42091_msg, central);
    auto *directionLayout = new QVBoxLayout(directionGroup);
    directionLayout->setAlignment(Qt::AlignTop);
    _forwardButton = new QRadioButton(findReplaceText(0xd5046483_msg), directionGroup);
    _backwardButton = new QRadioButton(findReplaceText(0x754cde0b_msg), directionGroup);
    directionLayout->addWidget(_forwardButton);
    directionLayout->addWidget(_backwardButton);
    _forwardButton->setChecked(true);

    // The columns sit below the direction, beside the taller scope: the window fits a screen of
    // 768 pixels in German too.
    QGroupBox *columnsGroup = findReplaceGroup(0xddef22b9_msg, central);
    auto *columnsLayout = new QHBoxLayout(columnsGroup);
    _columnsBox = new ExtComboBox(columnsGroup);
    columnsLayout->addWidget(_columnsBox);
    columnsLayout->addStretch();
    auto *besideScope = new QVBoxLayout();
    besideScope->addWidget(directionGroup);
    besideScope->addWidget(columnsGroup);
    grid->addLayout(besideScope, 1, 1);

    QGroupBox *optionsGroup = findReplaceGroup(0x94d7d03d_msg, central);
    auto *optionsLayout = new QVBoxLayout(optionsGroup);
    optionsLayout->setAlignment(Qt::AlignTop);
    _caseSensitiveBox = new QCheckBox(findReplaceText(0x730d0cf5_msg), optionsGroup);
    _wholeWordBox = new QCheckBox(findReplaceText(0x0ee4915c_msg), optionsGroup);
    _wildcardsBox = new QCheckBox(findReplaceText(0xb403c823_msg), optionsGroup);
    _regexBox = new QCheckBox(findReplaceText(0x49cdf43f_msg), optionsGroup);
    _wrapBox = new QCheckBox(findReplaceText(0xa462e736_msg), optionsGroup);
    for (QCheckBox *box : {_caseSensitiveBox, _wholeWordBox, _wildcardsBox, _regexBox, _wrapBox})
        optionsLayout->addWidget(box);
    _wrapBox->setChecked(true);
    connect(_wildcardsBox, &QCheckBox::clicked, this, &FindReplaceDialog::updateGui);
    connect(_regexBox, &QCheckBox::clicked, this, &FindReplaceDialog::updateGui);
    grid->addWidget(optionsGroup, 2, 0);

    QGroupBox *operatorGroup = findReplaceGroup(0xb6c428e4_msg, central);
    auto *operatorLayout = new QGridLayout(operatorGroup);
    operatorLayout->setHorizontalSpacing(20);
    operatorLayout->setAlignment(Qt::AlignTop);
    // Walks the enum by value from 0 to GreaterThanOrEquals, so the operators must be contiguous
    // and an operator placed after that one gets no button. The grid fills downwards, five to a
    // column: value 6 lands in row 6 % 5 = 1, column 6 / 5 = 1.
    for (int op = 0; op <= static_cast<int>(SearchQueryComparisonOperator::GreaterThanOrEquals); ++op) {
        auto *button = new QRadioButton(toUiString(static_cast<SearchQueryComparisonOperator>(op)).toString(true),
                                        operatorGroup);
        button->setProperty(operatorProperty, op);
        operatorLayout->addWidget(button, op % 5, op / 5);
        _operatorButtons.append(button);
    }
    _operatorButtons.first()->setChecked(true);
    grid->addWidget(operatorGroup, 2, 1);

    auto *buttonGrid = new QGridLayout();
    _findButton = new QPushButton(findReplaceText(0xbdbcf250_msg), this);
    _findAllButton = new QPushButton(findReplaceText(0x3145ba90_msg), this);
    _replaceButton = new QPushButton(findReplaceText(0x03f5cb4e_msg), this);
    _replaceAllButton = new QPushButton(findReplaceText(0x455f726a_msg), this);
    // One row, for the same reason.
    buttonGrid->addWidget(_findButton, 0, 0);
    buttonGrid->addWidget(_findAllButton, 0, 1);
    buttonGrid->addWidget(_replaceButton, 0, 2);
    buttonGrid->addWidget(_replaceAllButton, 0, 3);
    connect(_findButton, &QPushButton::clicked, this, &FindReplaceDialog::onFindClicked);
    connect(_findAllButton, &QPushButton::clicked, this, &FindReplaceDialog::onFindAllClicked);
    connect(_replaceButton, &QPushButton::clicked, this, &FindReplaceDialog::onReplaceClicked);
    connect(_replaceAllButton, &QPushButton::clicked, this, &FindReplaceDialog::onReplaceAllClicked);
    // The base class has already placed Cancel in its own row. A widget belongs to one layout at a
    // time, so it leaves that row before it joins the grid.
    buttonRow()->removeWidget(cancelButton());
    buttonGrid->addWidget(cancelButton(), 0, 4);
    cancelButton()->setText(findReplaceText(0x308f19fb_msg));
    setButtonGridLayout(buttonGrid);
    // The four buttons above take the place of OK. It also gives up being the default, which
    // updateDialogButtons assigns to Find or Replace according to the mode.
    okButton()->hide();
    okButton()->setDefault(false);

    // Comes last because it touches widgets created all through the constructor.
    updateGui();
}

// Checking the action from code does not trigger onModeToggled, so the flag is set and the
// controls are refreshed here directly.
void FindReplaceDialog::setIsFind(bool find)
{
    _isFind = find;
    (find ? _findModeAction : _replaceModeAction)->setChecked(true);
    updateGui();
}

void FindReplaceDialog::onModeToggled()
{
    if (_findModeAction->isChecked())
        _isFind = true;
    else if (_replaceModeAction->isChecked())
        _isFind = false;
    updateGui();
}

// Refills the column box each time the window is shown, so it matches the model's present columns;
// a column chosen earlier falls back to the first entry. All of this happens before the base class
// shows the window. Hiding passes straight through.
void FindReplaceDialog::setVisible(bool visible)
{
    if (visible) {
        _searchableColumns.clear();
        // The category is tested before the cast because type() is read as a TagItemType for tag
        // fields alone. Columns of other categories need only be valid.
        for (const ModelDataType &type : _model->columns()) {
            // Fields without a text form, such as album covers, cannot be searched.
            if (type.category() == ModelDataTypeCategory::TagField
                && !TagItem::hasStringRepresentation(static_cast<TagItemType>(type.type())))
                continue;
            if (type.isValid())
                _searchableColumns.append(type);
        }
        _columnsBox->clear();
        // The data -1 means no particular column: query() then passes an empty list of types to
        // the scope.
        _columnsBox->addItem(findReplaceText(0x57186e76_msg), -1);
        // The data is the index in _searchableColumns, not the row in the box. The first column
        // sits in row 1 and carries 0, so the list and the box must be filled together.
        for (int i = 0; i < _searchableColumns.size(); ++i)
            _columnsBox->addItem(UiString::capitalized(toUiString(_searchableColumns.at(i))), i);
        updateGui();
        _findEdit->setFocus();
    }
    CommonDialog::setVisible(visible);
}

// The order matters: scopes and operators that are no longer available are replaced first, then
// the controls that depend on them are enabled, and validation comes last, when the check boxes
// have settled.
void FindReplaceDialog::updateGui()
{
    QAction *modeAction = _isFind ? _findModeAction : _replaceModeAction;
    setWindowTitle(modeAction->text());
    setWindowIcon(modeAction->icon());
    _textGroup->setTitle(findReplaceText(_isFind ? 0xbdbcf250_msg : 0x03f5cb4e_msg));

    // This runs on every change of the search text, so a popup is created only if the field has
    // none; otherwise each keystroke would replace it.
    if (_regexBox->isChecked()) {
        if (!_findEdit->contentAssistPopup())
            _findEdit->setContentAssistPopup(new RegExpPopup(_findEdit));
    } else if (_findEdit->contentAssistPopup()) {
        // The field deletes the popup it drops.
        _findEdit->setContentAssistPopup(nullptr);
    }

    _replaceLabel->setVisible(!_isFind);
    _replaceEdit->setVisible(!_isFind);

    const bool hasSelection = !AppMainWindow::instance()->selection().isEmpty();
    _selectedFilesButton->setEnabled(hasSelection);
    _selectionButton->setEnabled(hasSelection);
    // This scope reuses the cells of the handler's current query, so it is offered only while
    // there is one.
    _searchScopeButton->setEnabled(_searchHandler->query() != nullptr);
    // A disabled radio button keeps its check mark, and query() looks at the check mark alone.
    // Moving the choice to all files, which is not disabled here, keeps an unavailable scope out
    // of the query.
    for (QRadioButton *button : {_displayedFilesButton, _selectedFilesButton, _selectionButton, _searchScopeButton}) {
        if (button->isChecked() && !button->isEnabled())
            _allFilesButton->setChecked(true);
    }

    // Wildcards and regular expressions exclude each other, and the box just clicked wins.
    // sender() is the regular expression box when its click led here; in any other case the
    // wildcards stay.
    if (_wildcardsBox->isChecked() && _regexBox->isChecked()) {
        if (sender() == _regexBox)
            _wildcardsBox->setChecked(false);
        else
            _regexBox->setChecked(false);
    }
    // Whole words and the ordering operators apply to plain text only, as the other two modes
    // treat the text as a pattern.
    const bool plainText = !_wildcardsBox->isChecked() && !_regexBox->isChecked();
    _wholeWordBox->setEnabled(plainText);
    // Records whether the checked operator has just been disabled. The switch to the first
    // operator, whose value is 0, waits until the loop has gone through the buttons.
    bool fallBack = false;
    for (QRadioButton *button : qAsConst(_operatorButtons)) {
        if (button->property(operatorProperty).toInt() >= static_cast<int>(SearchQueryComparisonOperator::LessThan)) {
            button->setEnabled(plainText);
            fallBack = fallBack || (button->isChecked() && !plainText);
        }
    }
    if (fallBack)
        _operatorButtons.first()->setChecked(true);

    // For these two scopes query() ignores the chosen column, since the cells are already given by
    // the selection or by the earlier query.
    _columnsBox->setEnabled(!_selectionButton->isChecked() && !_searchScopeButton->isChecked());

    // The validity has to be stored before updateDialogButtons, which reads it back through
    // isInputValid().
    const CommonDialogPage::InputStatus status = inputStatus();
    setUserNotifications(status.notifications);
    setInputValid(status.valid);
    updateDialogButtons();
}

// Works from the controls alone and changes nothing. Hints are added for the pattern modes, and
// only an expression that does not compile adds an error.
CommonDialogPage::InputStatus FindReplaceDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    if (_wildcardsBox->isChecked())
        status.notifications.append(UserNotification(MessageType::Info, findReplaceText(0x4689896c_msg)));
    if (_regexBox->isChecked()) {
        status.notifications.append(UserNotification(MessageType::Info, findReplaceText(0xf8eca4e0_msg)));
        // Case sensitivity has no bearing on whether an expression compiles, so a fixed value does
        // here; query() uses the one the user chose.
        if (!RegexUtil::createRegex(_findEdit->text(), Qt::CaseSensitive, RegexUtil::RegularExpression, false)
                 .isValid()) {
            status.notifications.append(UserNotification(MessageType::Error, findReplaceText(0x3855e7eb_msg)));
            status.valid = false;
        }
    }
    // Empty text blocks the buttons without a message, so a newly opened window does not greet the
    // user with an error.
    if (_findEdit->text().isEmpty())
        status.valid = false;
    return status;
}

// The search and replace buttons share one validity. Find stays visible in replace mode, but the
// Enter key's default moves to Replace.
void FindReplaceDialog::updateDialogButtons()
{
    okButton()->setEnabled(isInputValid());
    cancelButton()->setEnabled(canBeCanceled());
    _findButton->setEnabled(isInputValid());
    _findAllButton->setEnabled(isInputValid());
    _replaceButton->setEnabled(isInputValid());
    _replaceAllButton->setEnabled(isInputValid());
    _replaceButton->setVisible(!_isFind);
    _replaceAllButton->setVisible(!_isFind);
    _findButton->setDefault(_isFind);
    _replaceButton->setDefault(!_isFind);
}

// Creates a new query from the controls at each call and gives it the owner passed in. It does not
// check the input: the buttons that lead here are disabled while the input is invalid.
SearchQuery *FindReplaceDialog::query(QObject *owner) const
{
    QList<ModelDataType> types;
    // The box is empty until the window is first shown, and its data is then an invalid variant.
    // toInt() would turn that into 0, the first column, so -1 is used instead.
    const int column = _columnsBox->currentData().isValid() ? _columnsBox->currentData().toInt() : -1;
    if (column >= 0 && column < _searchableColumns.size())
        types.append(_searchableColumns.at(column));

    const AudioFileSelection &selection = AppMainWindow::instance()->selection();
    SearchScope scope(_model);
    if (_allFilesButton->isChecked()) {
        scope.setScopeToAllFiles(types);
    } else if (_displayedFilesButton->isChecked()) {
        scope.setScopeToDisplayedFiles(types);
    } else if (_selectedFilesButton->isChecked()) {
        scope.setScopeToSelectedFiles(selection, types);
    } else if (_selectionButton->isChecked()) {
        scope.setScopeToSelection(selection);
        scope.refresh();
    } else if (_searchScopeButton->isChecked()) {
        // Copies the scope of the query being replaced, so the new text is searched in the same
        // cells. Without a query the scope stays as constructed.
        if (const SearchQuery *current = _searchHandler->query())
            scope = current->scope();
    }

    int op = 0;
    for (const QRadioButton *button : _operatorButtons) {
        if (button->isChecked()) {
            op = button->property(operatorProperty).toInt();
            break;
        }
    }

    const QString text = _findEdit->text();
    // Holds either a number or a regular expression; plain text is wrapped in an expression too.
    QVariant value;
    bool numeric = false;
    // From LessThan onwards, numeric text is passed as a number. With such an operator 42 becomes
    // the integer 42, while 99999999999999999999 exceeds 64 bits, so toLongLong clears the flag
    // and the text takes the expression path below. With the operators before LessThan, 42 is
    // always an expression.
    if (op >= static_cast<int>(SearchQueryComparisonOperator::LessThan) && StringUtil::isNumeric(text)) {
        const qlonglong number = text.trimmed().toLongLong(&numeric, 10);
        if (numeric)
            value = number;
    }
    if (!numeric) {
        const Qt::CaseSensitivity sensitivity = _caseSensitiveBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The pattern modes come before whole words. For whole words the text is escaped before
        // the word boundaries are added: a.c becomes \ba\.c\b, which finds a.c but not abc.
        QRegularExpression expression;
        if (_wildcardsBox->isChecked())
            expression = RegexUtil::createRegex(text, sensitivity, RegexUtil::Wildcard, false);
        else if (_regexBox->isChecked())
            expression = RegexUtil::createRegex(text, sensitivity, RegexUtil::RegularExpression, false);
        else if (_wholeWordBox->isEnabled() && _wholeWordBox->isChecked())
            expression = RegexUtil::createRegex(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(text)),
                                                sensitivity, RegexUtil::RegularExpression, false);
        else
            expression = RegexUtil::createRegex(text, sensitivity, RegexUtil::FixedString, false);
        value = expression;
    }

    auto *query = new SearchQuery(value, scope, static_cast<SearchQueryComparisonOperator>(op), owner);
    // The typed text is stored as well, because the value may by now be a number or an escaped
    // pattern.
    query->setTypedText(text);
    query->setWrapAround(_wrapBox->isChecked());
    // The field is hidden in find mode, so such a query is given no replacement. isVisible() is
    // also false while the window itself is hidden, so a replacing query must be built while it is
    // shown.
    if (_replaceEdit->isVisible())
        query->setReplaceText(_replaceEdit->text(), _regexBox->isChecked());
    return query;
}

void FindReplaceDialog::handOverQuery()
{
    // The owner lives only until this method returns. The callers therefore do not keep the
    // pointer but ask the handler for its query again.
    QObject owner;
    _searchHandler->setQuery(query(&owner));
}

// The query is handed over before the scope moves on, for two reasons: it must be built from the
// scope the user chose, and updateGui would send the search scope button back to all files if the
// handler had no query.
void FindReplaceDialog::findOrReplace(bool replace)
{
    handOverQuery();
    // Selecting a match changes the table's selection: later searches keep this query's cells.
    if (_selectedFilesButton->isChecked() || _selectionButton->isChecked())
        _searchScopeButton->setChecked(true);
    updateGui();
    const bool next = _forwardButton->isChecked();
    // The query has already been handed over at this point; without a direction it is simply not
    // run.
    if (!next && !_backwardButton->isChecked())
        return;
    if (replace)
        _searchHandler->replacePreviousOrNext(next);
    else
        _searchHandler->findPreviousOrNext(next);
}

void FindReplaceDialog::onFindClicked()
{
    findOrReplace(false);
}

void FindReplaceDialog::onReplaceClicked()
{
    findOrReplace(true);
}

// Unlike the single steps, this ends the dialog and leaves the matches to the dock widget, which
// is shown and raised first.
void FindReplaceDialog::onFindAllClicked()
{
    handOverQuery();
    // The search runs on the query itself and not through a method of the handler, so the
    // handler's signal is emitted here to announce the results.
    if (SearchQuery *current = _searchHandler->query()) {
        current->findAll();
        emit _searchHandler->queryChanged();
    }
    FindReplaceDockWidget *dock = AppMainWindow::instance()->findReplaceDockWidget();
    dock->show();
    dock->raise();
    const int found = _searchHandler->resultSize();
    Logger::info(UiString::countedId(found, 0x991a72a9_msg, 0xee032164_msg), {found, _searchHandler->queryText()});
    reject();
}

// The dialog stays open afterwards and reports the outcome in a message box, also when nothing was
// replaced.
void FindReplaceDialog::onReplaceAllClicked()
{
    handOverQuery();
    // Read first: replacing all ends the query.
    const QString findText = _searchHandler->queryText();
    const SearchQuery *current = _searchHandler->query();
    const QString replaceText = current ? current->replaceText() : QString();
    const int count = _searchHandler->replaceAll();
    // With the query gone, the search scope button is disabled, and if it was checked the choice
    // returns to all files.
    updateGui();
    // A replace of nothing that cells refused is told by the refusals alone (the handler logged
    // them).
    if (count > 0 || _searchHandler->refusalText().isEmpty())
        Logger::info(UiString::countedId(count, 0x4ad557c7_msg, 0x6bc3058a_msg), {count, findText, replaceText});
    // Filled in by replaceAllResultText through the pointer, so the text has to be fetched in a
    // statement of its own before both are passed to the message box.
    unsigned int messageId = 0;
    const QString text = _searchHandler->replaceAllResultText(count, findText, replaceText, &messageId);
    ModalUtil::information(this, windowTitle(), messageId, text);
}
