#pragma once

#include <QString>

class TagItem;

// The text the tag formats store for an item: a language, a release country and a script as
// their standard codes (ISO 639-2/T, ISO 3166-1 alpha-2, ISO 15924), any other item as its plain
// text. Formats with rules of their own apply them first.
class TagItemText
{
public:
    TagItemText() = delete;

    static QString written(const TagItem *item);
};
