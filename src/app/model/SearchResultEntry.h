#pragma once

#include "app/model/ModelDataType.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class AudioFile;
class SearchQuery;

// One cell that matched a search: the text searched and where in it the matches are.
class SearchResultEntry : public QObject
{
    Q_OBJECT

public:
    struct Match
    {
        int position = 0;          // first UTF-16 unit of the match in the text
        int length = 0;            // its length in UTF-16 units
        QStringList capturedTexts; // 0 the whole match, n capturing group n
    };

    SearchResultEntry(const AudioFile *audioFile, const ModelDataType &dataType, const QString &text,
                      const QList<Match> &matches, QObject *parent);

    const AudioFile *audioFile() const { return _audioFile; }
    ModelDataType dataType() const { return _dataType; }
    QString text() const { return _text; }
    const QList<Match> &matches() const { return _matches; }

    // The text with every match replaced by the query's replace text (with escapes and group
    // references when the query asks for them).
    QString replacedString(const SearchQuery *query) const;

private:
    const AudioFile *_audioFile;
    ModelDataType _dataType;
    QString _text;
    QList<Match> _matches;
};
