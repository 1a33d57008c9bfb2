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

    // Whether a stored text is a value this editor offers (a yes or a no, one of its choices), so
    // that it shows what the text means. A text that no editor would write is replaced by the
    // default when the settings file is read; an editor of any text takes every one.
    virtual bool offersStoredText(const QString &text) const
    {
        Q_UNUSED(text)
        return true;
    }
    // How the editor shows a stored value in words, for a message about it.
    virtual QString shownText(const QString &text) const { return text; }

signals:
    // The shown value changed, by the user or by readSetting().
    void valueChanged();
    // For editors that link to other settings pages; the page forwards it to the dialog.
    void pageIdLinkActivated(QString identifier);

private:
    const QString _settingKey;
};
