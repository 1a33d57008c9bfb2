#pragma once

#include "app/identification/IdStringType.h"

#include <QList>
#include <QObject>
#include <QStringList>

class IdAudioFile;
class IdString;

// The identification strings of one source of an audio file (its folder names, its file name or
// one tag field), one per text.
class IdStringList : public QObject
{
    Q_OBJECT

public:
    IdStringList(const QStringList &strings, IdStringType type, IdAudioFile *parent = nullptr);
    ~IdStringList() override;

    QList<IdString *> strings() const { return _strings; }
    IdStringType stringType() const { return _stringType; }
    IdAudioFile *parentAudioFile() const;

private:
    QList<IdString *> _strings;
    IdStringType _stringType;
};
