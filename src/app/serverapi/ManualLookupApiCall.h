#pragma once

#include "app/serverapi/ServerApiCall.h"

#include <QList>
#include <QString>

class DbAlbumGroup;
class DbArtist;

// The free-text search of the database tagger: artists and release groups whose names match the
// artist, release and title texts. The records come without releases; their owner is the parent
// given in the arguments, so a lookup thread can hand them to the GUI thread as one tree.
class ManualLookupApiCall : public ServerApiCall
{
    Q_OBJECT

public:
    static constexpr int timeLimit = 15000;

    struct Args
    {
        QString artist;
        QString release;
        QString title;
        QObject *parent = nullptr;
    };

    struct Result
    {
        bool tooManyResults = false;
        QList<DbArtist *> artists;
        QList<DbAlbumGroup *> albumGroups;
    };

    ManualLookupApiCall(const Args &args, QObject *parent);
    ~ManualLookupApiCall() override;

    // One exchange, no retries; fills the result. The progress may be null.
    void execute_E(CombinedProgressObject *progress) override;

    const Result &result() const { return _result; }

    // Reads the artists and release groups of an answer's data element into a new result, whose
    // records get the parent; an answer flagged with too many results gives that flag alone. The
    // progress may be null; its target becomes the number of records, and each record advances it.
    static Result readDataElement(const QDomElement &data, QObject *parent, LinearProgressObject *progress);

    // Appends the non-empty search texts as "a", "r" and "t" to a request's data element.
    static void writeSearchTexts(QDomElement data, const QString &artist, const QString &release,
                                 const QString &title);

private:
    Args _args;
    Result _result;
};
