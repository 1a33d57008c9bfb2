#pragma once

#include <QString>
#include <QWidget>

// The base of the editors of one settings key: readSetting() shows the stored value, writeSetting()
// stores the shown value, and valueChanged() tells of every change of the shown value, so that a
// page can update rows that depend on it. The key is used as it stands, without a prefix; the page
// reads it to remove the user's value when it restores the defaults. GUI thread only.
class SettingEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SettingEditorWidget(const QString &settingKey, QWidget *parent = nullptr)
        : QWidget(parent), _settingKey(settingKey)
    {
    }

    virtual void readSetting() = 0;
    virtual void writeSetting() const = 0;

    const QString &settingKey() const { return _settingKey; }

signals:
    // The shown value changed, by the user or by readSetting().
    void valueChanged();
    // For editors that link to other settings pages; the page forwards it to the dialog.
    void pageIdLinkActivated(QString identifier);

private:
    const QString _settingKey;
};
