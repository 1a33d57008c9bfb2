#pragma once

#include "app/library/DuplicateFileSet.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class DuplicateResolutionCondition;

// The duplicate sets of one destination folder of an add run.
class DuplicateGroup : public QObject
{
public:
    explicit DuplicateGroup(QObject *parent = nullptr) : QObject(parent) {}

    // The destination folder relative to the library root, with native separators.
    const QString &name() const { return _name; }
    void setName(const QString &name) { _name = name; }
    const QList<DuplicateFileSet> &fileSets() const { return _fileSets; }
    QList<DuplicateFileSet> &fileSets() { return _fileSets; }
    void setFileSets(const QList<DuplicateFileSet> &fileSets) { _fileSets = fileSets; }

    // Chooses the kept file of every set. newFiles are the files being added; the rest are in
    // the library already.
    virtual void resolveDuplicates(const QList<DuplicateResolutionCondition> &conditions,
                                   const QList<const AudioFile *> &newFiles) = 0;
    virtual QIcon icon() const { return QIcon(); }

    // The first set that holds the file decides: true when it keeps another file.
    bool isDuplicateAudioFile(const AudioFile *file) const;
    // As isDuplicateAudioFile for the first file of the sets that is the file at the path,
    // compared as files (MusicLibraryProcessingData::fileKey), whatever links lead to it.
    bool isDuplicateAudioFilePath(const QString &path) const;

private:
    QString _name;
    QList<DuplicateFileSet> _fileSets;
};
