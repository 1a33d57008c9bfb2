#pragma once

#include <QString>

#include <functional>

// Checks the values of the user's settings as the settings pages would show them: a number outside
// its row of SettingRangeTable, a word that is neither yes nor no, a choice that a page does not
// offer, a colour or a language that does not read as one. Each such value is set aside for its
// default with one warning that names the page and the label under which the user knows the
// setting; the settings file keeps the value until a new one is set, or the settings dialog's OK
// keeps the default it shows (Settings::settleSetAside). Values that no page shows are
// checked too (numbers by their rows, yes-or-no settings by their defaults) and named by their key.
// Stored libraries whose root folders are one or lie one inside the other are told, a warning a
// pair; they stay stored as they are. GUI thread only: the pages' editors know what they offer,
// and the libraries are the registry's.
class SettingValueCheck
{
public:
    SettingValueCheck() = delete;

    // Sets aside every value of the user's settings that no page would show as it stands, and tells
    // the libraries whose root folders overlap; returns how many warnings it gave.
    static int checkSettings();
    // The values of one page's editors alone, by the page's identifier: the interface language is
    // checked before the pages are made in it. When a value is set aside, beforeTelling runs
    // before the warnings are made (installing the language that stays), so that they name the
    // page, the label and the default in it.
    static int checkPage(const QString &pageId, const std::function<void()> &beforeTelling = {});
    // Settings::load_E, then checkSettings; how many warnings it gave: the settings dialog's
    // Cancel reads the file so (start-up checks once the interface language is known). A value that
    // no page offers would otherwise reach the writers after every reading but the first (a padding
    // of gigabytes, an ID3v2 version 99).
    static int load_E(const QString &path);
};
