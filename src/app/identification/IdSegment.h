#pragma once

#include <QObject>

// A run of words of an identification string with a score per meaning. The segment finding stage
// makes them; an IdAudioFile owns those handed to it.
class IdSegment : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
};
