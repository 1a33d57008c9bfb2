#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class AudioFile;
class AudioTag;
class IdAudioFile;
class QObject;
enum class TagItemType : int;

using BenchTagValues = QList<QPair<TagItemType, QVariant>>;

// Registers the resources of every module, as the program does before identifying files.
void benchRegisterAppResources();
// Appends an item of the type with the value to the tag.
void benchAddTagValue(AudioTag *tag, TagItemType type, const QVariant &value);

// An empty file made at the path, as an audio file owned by owner; with values it gets a combined
// tag of them in memory (the file itself stays empty).
AudioFile *benchAddAudioFile(const QString &path, const BenchTagValues &values, QObject *owner);

// A collection of album folders as an identification run meets them:
// "<root>/Music/The Lantern Players NN/2004 - <album>/NN - <title>.mp3", folders and files numbered
// from 0 and 1. A tagged file has the artist, album, title and track number, then the extra values.
struct BenchAlbumCollection
{
    int folderCount = 100;
    int filesPerFolder = 10;
    std::function<QString(int folder)> album;
    std::function<QString(int track)> title;
    // Whether a track is tagged; every track is when not set.
    std::function<bool(int track)> tagged;
    BenchTagValues extraTagValues;
};
QList<AudioFile *> benchMakeAlbumCollection(const QString &root, const BenchAlbumCollection &collection, QObject *owner);

// The identification model of each file, owned by parent, in the same order.
QList<IdAudioFile *> benchIdAudioFiles(const QList<AudioFile *> &files, QObject *parent);
