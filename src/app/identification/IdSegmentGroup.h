#pragma once

#include <QObject>

// Segments that stand for one candidate value. An IdAudioFile owns those handed to it.
class IdSegmentGroup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
};
