#pragma once

#include <QObject>
#include <QString>

class DbMedium;

// A track of a medium of the online music database.
class DbTrack : public QObject
{
    Q_OBJECT

public:
    explicit DbTrack(QObject *parent = nullptr);

    DbMedium *medium = nullptr;
    // The service's track id, sent back by the track lookup; -1 until set.
    int id = -1;
    // The track's artist credit as one text.
    QString artistCredit;
    // The track number on its medium.
    int position = 0;
    QString name;
    // Milliseconds; 0 when the service gives none.
    int length = 0;
};
