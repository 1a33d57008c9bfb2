#pragma once

#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/tagio/Id3v2FrameHeaderFlagData.h"

// An ID3v2 frame that is kept undecoded (unknown, encrypted, or failed to decode): its identifier, its
// data and its header flags, so that the ID3v2 writer writes it back as it was.
class UnknownId3v2DataTagItem final : public UnknownDataTagItem
{
public:
    explicit UnknownId3v2DataTagItem(QObject *parent = nullptr);
    UnknownId3v2DataTagItem(const QString &key, const Id3v2FrameHeaderFlagData &flags, const QByteArray &data,
                            QObject *parent = nullptr);

    const Id3v2FrameHeaderFlagData &flags() const { return _flags; }
    void setFlags(const Id3v2FrameHeaderFlagData &flags) { _flags = flags; }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::UnknownId3v2Data; }

private:
    Id3v2FrameHeaderFlagData _flags;
};
