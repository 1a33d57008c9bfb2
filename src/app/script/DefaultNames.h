#pragma once

#include <QString>

// The names that the default settings give to what a user sees or what becomes a folder (a new
// library, its subfolders, the duplicate subfolder, the disc folder of a pattern), in the interface
// language. The defaults file holds them in English; a new library takes them translated when it
// is made. A text that is no such English default is the user's own and stays as it is.
// The pattern editor offers the disc folder in the same words, so that it finds it in a pattern.
class DefaultNames
{
public:
    // The translation of an English default name; any other text unchanged.
    static QString localized(const QString &text);
    // A tag-script part of a default pattern with its default words translated, the script kept.
    static QString localizedPart(const QString &part);
    // The name of a disc's folder ("Disc 2"), with the tag-script text of the disc number.
    static QString discFolder(const QString &discNumber);
};
