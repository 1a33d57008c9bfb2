#pragma once

#include "coreutil/LogEvent.h"

#include <QList>
#include <QString>

// Checks the values of the user's settings as the settings pages would show them: a number outside
// its row of SettingRangeTable, a word that is neither yes nor no, a choice that a page does not
// offer, a colour or a language that does not read as one. Each such value is set aside for its
// default with one warning that names the page and the label under which the user knows the
// setting; the settings file keeps the value until a new one is set. Values that no page shows are
// checked too (numbers by their rows, yes-or-no settings by their defaults) and named by their key.
// GUI thread only: the pages' editors know what they offer.
class SettingValueCheck
{
public:
    SettingValueCheck() = delete;

    // Sets aside every value of the user's settings that no page would show as it stands; returns
    // how many.
    static int checkSettings();
    // The one way the program reads a settings file (start-up, and the settings dialog's Cancel):
    // Settings::load_E, then checkSettings; how many values were set aside. A value that no page
    // offers would otherwise reach the writers after every reading but the first (a padding of
    // gigabytes, an ID3v2 version 99).
    static int load_E(const QString &path);
    // The warnings of checkSettings with the pages, labels and values in the words of the present
    // catalogue: start-up reads the settings before it knows the interface's language. Other
    // events stay as they are.
    static QList<LogEvent> inPresentLanguage(const QList<LogEvent> &events);
};
