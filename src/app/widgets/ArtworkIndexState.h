#pragma once

#include "guiutil/CodedImage.h"

#include <QHash>
#include <QVector>
#include <QVariant>

class AudioFile;

// The properties of an album cover position that the editor tracks across the selected files, in
// the order of the lists of ArtworkIndexState.
enum class ArtworkProperty : int {
    Image = 0,       // CodedImage
    Type = 1,        // int, an ArtworkTagType
    Width = 2,       // int, pixels
    Height = 3,      // int, pixels
    ByteSize = 4,    // int, bytes of the encoded image
    Link = 5,        // QString, the image file of a linked cover; empty for an embedded one
    Description = 6, // QString
    Format = 7,      // QString, upper-case image format name
    Quality = 8,     // int, -1 for the encoder's default
};

// What the album cover editor knows of one cover position over all selected files: each file's
// image as loaded and as edited, and per property whether it is one common value (and which).
// A copyable value: a copy restores a state after a cancelled dialog.
struct ArtworkIndexState
{
    static constexpr int propertyCount = 9;

    ArtworkIndexState()
        : isUniform(propertyCount, true), wasUniform(propertyCount, true), uniformValues(propertyCount)
    {
    }

    bool uniform(ArtworkProperty property) const { return isUniform.at(int(property)); }
    // The common value; invalid where the files differ or none has a value.
    const QVariant &value(ArtworkProperty property) const { return uniformValues.at(int(property)); }
    void setUniform(ArtworkProperty property, bool uniform) { isUniform[int(property)] = uniform; }
    void setValue(ArtworkProperty property, const QVariant &value) { uniformValues[int(property)] = value; }
    // The common image; empty where the files differ.
    CodedImage uniformImage() const
    {
        return uniform(ArtworkProperty::Image) ? value(ArtworkProperty::Image).value<CodedImage>() : CodedImage();
    }

    // The image each file had at this position when the state was built (empty without a cover);
    // the source pixels of every resize and conversion.
    QHash<const AudioFile *, CodedImage> loadedImages;
    // The image each file has now; written back into the files' covers.
    QHash<const AudioFile *, CodedImage> images;
    QVector<bool> isUniform;
    QVector<bool> wasUniform;
    QVector<QVariant> uniformValues;
};
