#pragma once

#include <QObject>
#include <QString>

// An artist of the online music database, as a manual search answers it. Filled by the lookup that
// makes it, read afterwards; owned by the object that owns that lookup's results.
class DbArtist : public QObject
{
    Q_OBJECT

public:
    explicit DbArtist(QObject *parent = nullptr);

    // The service's artist id; release groups refer to artists by it.
    int id = 0;
    QString name;
    // Tells artists of the same name apart.
    QString comment;
    // The service's ranking within a search: higher ranks first.
    int score = 0;

    // The name, followed by the comment in parentheses when there is one.
    QString displayName() const;
};
