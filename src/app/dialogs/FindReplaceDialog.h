#pragma once

#include "app/model/ModelDataType.h"
#include "guiutil/CommonDialog.h"

#include <QList>

class ContentAssistLineEdit;
class ExtComboBox;
class IAudioFileModel;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SearchHandler;
class SearchQuery;

// The non-modal window in which the user describes a search over the table's values and starts
// it. It searches nothing itself: each button builds a query from the fields, hands it to the
// search handler and calls the handler's find, find all, replace or replace all. Lives hidden
// between uses, keeping its fields. GUI thread only.
class FindReplaceDialog : public CommonDialog
{
    Q_OBJECT

public:
    FindReplaceDialog(IAudioFileModel *model, SearchHandler *searchHandler, QWidget *parent = nullptr,
                      Qt::WindowFlags flags = Qt::WindowFlags());

    bool isFind() const { return _isFind; }
    void setIsFind(bool find);
    // A new query from the fields, owned by the owner until the handler takes it.
    SearchQuery *query(QObject *owner) const;
    CommonDialogPage::InputStatus inputStatus() const override;

    // The tag fields with a text form, file attributes and audio attributes of the table's
    // columns as of the last showing.
    const QList<ModelDataType> &searchableColumns() const { return _searchableColumns; }

public slots:
    void updateGui();
    void setVisible(bool visible) override;

protected slots:
    void updateDialogButtons() override;

private slots:
    void onModeToggled();
    void onFindClicked();
    void onFindAllClicked();
    void onReplaceClicked();
    void onReplaceAllClicked();

private:
    void handOverQuery();
    void findOrReplace(bool replace);

    IAudioFileModel *_model;
    SearchHandler *_searchHandler;
    bool _isFind = true;
    QList<ModelDataType> _searchableColumns;
    QAction *_findModeAction;
    QAction *_replaceModeAction;
    QGroupBox *_textGroup;
    ContentAssistLineEdit *_findEdit;
    QLabel *_replaceLabel;
    ContentAssistLineEdit *_replaceEdit;
    QRadioButton *_allFilesButton;
    QRadioButton *_displayedFilesButton;
    QRadioButton *_selectedFilesButton;
    QRadioButton *_selectionButton;
    QRadioButton *_searchScopeButton;
    QRadioButton *_forwardButton;
    QRadioButton *_backwardButton;
    QCheckBox *_caseSensitiveBox;
    QCheckBox *_wholeWordBox;
    QCheckBox *_wildcardsBox;
    QCheckBox *_regexBox;
    QCheckBox *_wrapBox;
    QList<QRadioButton *> _operatorButtons;
    ExtComboBox *_columnsBox;
    QPushButton *_findButton;
    QPushButton *_findAllButton;
    QPushButton *_replaceButton;
    QPushButton *_replaceAllButton;
};
