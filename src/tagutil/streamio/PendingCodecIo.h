#pragma once

#include "tagutil/streamio/ICodecIo.h"

#include <QString>

// Stands in the stream type table for a codec probe that this build does not have yet: measuring
// throws "not supported yet" (see PendingStreamIo).
class PendingCodecIo : public ICodecIo
{
public:
    explicit PendingCodecIo(const QString &className);

    QString className() const { return _className; }

    AudioAttributes readAudioAttributes_E(IoStream *stream, qint64 size) const override;

private:
    QString _className;
};
