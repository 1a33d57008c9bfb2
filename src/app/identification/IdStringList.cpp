/*
 * Creates one IdString per text, in the given order, as a child of the list, so QObject ownership
 * frees the strings and each can find its way back here.
 */
#include "app/identification/IdStringList.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdString.h"

IdStringList::IdStringList(const QStringList &strings, IdStringType type, IdAudioFile *parent)
    : QObject(parent), _stringType(type)
{
    _strings.reserve(strings.size());
    for (const QString &text : strings)
        _strings.append(new IdString(text, this));
}

IdStringList::~IdStringList() = default;

IdAudioFile *IdStringList::parentAudioFile() const
{
    return qobject_cast<IdAudioFile *>(parent());
}
