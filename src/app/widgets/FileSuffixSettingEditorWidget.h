#pragma once

#include "guiutil/SettingEditorWidget.h"

#include <QStringList>

class QListWidget;
class QToolButton;

// The suffixes of a repeated key, listed as "*.suffix", with buttons that add a typed suffix and
// remove the current one. Emits no valueChanged(). GUI thread only.
class FileSuffixSettingEditorWidget : public SettingEditorWidget
{
    Q_OBJECT

public:
    FileSuffixSettingEditorWidget(const QString &key, QWidget *parent = nullptr);

    void readSetting() override;
    void writeSetting() const override;

    const QStringList &suffixes() const { return _suffixes; }
    QListWidget *listWidget() const { return _listWidget; }
    QToolButton *addButton() const { return _addButton; }
    QToolButton *removeButton() const { return _removeButton; }

private slots:
    void updateGui();
    void onAddButtonClicked();
    void onRemoveButtonClicked();

private:
    void appendRow(const QString &suffix);

    QStringList _suffixes;
    QListWidget *_listWidget;
    QToolButton *_addButton;
    QToolButton *_removeButton;
};
