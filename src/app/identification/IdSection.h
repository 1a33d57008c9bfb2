#pragma once

#include <QList>
#include <QObject>
#include <QString>

class IdAudioFile;
class IdString;
class IdStringList;
class IdWord;

// A run of words of an identification string between two cuts. It owns its words.
class IdSection : public QObject
{
    Q_OBJECT

public:
    // Takes the words and becomes their parent.
    IdSection(const QList<IdWord *> &words, IdString *parent);
    // Cuts the text into new words without cut marks.
    IdSection(const QString &text, IdString *parent);
    ~IdSection() override;

    // Sets the cut marks of the complete word list of one string.
    static void markSections(const QList<IdWord *> &words);

    const QString &stringData() const { return _stringData; }
    // A different text replaces every word by new words made from it, then updates the string.
    void setStringData(const QString &text);
    // A new word before the word at that section position, or at the end; then update().
    IdWord *insertWord(int position, const QString &text);
    // Rebuilds the text, the regular flag and the section positions, then updates the string.
    void update();

    const QList<IdWord *> &words() const { return _words; }
    QList<IdWord *> regularWords() const;
    bool isRegular() const { return _regular; }
    int index() const { return _index; }
    void setIndex(int index) { _index = index; }
    bool recurrenceMark() const { return _recurrenceMark; }
    void setRecurrenceMark(bool mark) { _recurrenceMark = mark; }

    IdString *parentString() const;
    IdStringList *parentStringList() const;
    IdAudioFile *parentAudioFile() const;

private:
    void rebuildStringData();
    void computePositions();

    QString _stringData;
    QList<IdWord *> _words;
    bool _regular = false;
    int _index = -1;
    bool _recurrenceMark = false;
};
