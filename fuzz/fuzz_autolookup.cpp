// Answers of the automatic lookup read into the new tags of a small album group: any document, as
// the group element of an answer. Nothing may crash or hang; a wrong file count is refused before
// anything is written, the files' own tags never change, and every new item belongs to its tag.
#include "app/AppResources.h"
#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdSegmentInterpretation.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/serverapi/AutoLookupApiCall.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/XmlUtil.h"
#include "guiutil/CodedImage.h"
#include "support/FuzzSupport.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/ArtworkTagType.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <cstdint>
#include <cstdlib>

namespace {

// Three files of one album (the last only context), two tagged, one with a cover.
struct FuzzAutoLookupGroup
{
    // Parent of the group, the files and the call. The fixture is never deleted, so everything
    // under it lives until the process ends.
    QObject root;
    IdAudioFileGroup *group = nullptr;
    AutoLookupApiCall *call = nullptr;
    // Taken once, at the end of the constructor. One fixture serves every input, so a change made
    // by one answer would still show in later comparisons.
    QList<QStringList> oldTags;

    FuzzAutoLookupGroup()
    {
        AppResources::registerResources();
        group = new IdAudioFileGroup(&root);
        group->kind = IdAudioFileGroup::singleArtistKind;
        group->artistName.setName(QStringLiteral("The Lanterns"));
        group->album = QStringLiteral("Harbour Lights");
        QImage pixels(40, 40, QImage::Format_RGB32);
        pixels.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixels.save(&buffer, "PNG");
        // File 0 gets the title "Old 0" and the cover, and file 1 gets "Old 1" without a cover.
        // File 2 gets no tag and stays out of filesToUpdate. The track numbers run from 1 to 3.
        for (int i = 0; i < 3; ++i) {
            auto *audioFile = new AudioFile(
                new FileStream(QDir(FuzzSupport::workDir()).filePath(QStringLiteral("auto lookup %1.mp3").arg(i))), &root);
            if (i < 2) {
                auto *tag = new AudioTag;
                tag->setTagValue(TagItemType::Title, QStringLiteral("Old %1").arg(i), 0);
                tag->setTagValue(TagItemType::Genre, QStringLiteral("Rock"), 0);
                tag->setTagValue(TagItemType::ReleaseDate, QStringLiteral("1999-05-12"), 0);
                if (i == 0)
                    tag->appendTagItem(new ArtworkTagItem(CodedImage(png), ArtworkTagType::FrontCover, QString(), nullptr));
                audioFile->setTag(tag, AudioTagType::All);
            }
            auto *file = new IdAudioFile(audioFile, &root);
            file->setIdentificationResult(IdSegmentInterpretation::TrackNumber, i + 1);
            group->files.append(file);
            if (i < 2)
                group->filesToUpdate.insert(file);
        }
        call = new AutoLookupApiCall({group, {}}, &root);
        // Must follow the loop, because snapshot() walks group->files and would otherwise record
        // an empty list.
        oldTags = snapshot();
    }

    // Gives one list per file in group order. A file without a tag adds an empty list, so
    // positions still match the files. Item order counts too: the same items in another order
    // compare as a change.
    QList<QStringList> snapshot() const
    {
        QList<QStringList> texts;
        for (const IdAudioFile *file : group->files) {
            QStringList values;
            if (const AudioTag *tag = file->audioFile()->tag(AudioTagType::All)) {
                // The type number in front keeps equal texts of different item types apart.
                for (const TagItem *item : tag->tagItems())
                    values.append(QString::number(int(item->type())) + QLatin1Char('=') + item->toString(TagItem::dataFormat));
            }
            texts.append(values);
        }
        return texts;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first input and reused afterwards.
    static FuzzAutoLookupGroup *fixture = new FuzzAutoLookupGroup;
    QDomDocument document;
    try {
        document = XmlUtil::createDocumentFromByteArray_E(FuzzSupport::bytes(data, size));
    } catch (const Exception &) {
        return 0;
    }
    // The group element of a whole answer, or the document element itself.
    QDomElement group = document.documentElement().firstChildElement(QStringLiteral("d")).firstChildElement(QStringLiteral("g"));
    // A missing "d" or "g" ends in a null element, since firstChildElement on a null element is
    // null again. So r/d/g is read at its "g", while a document that is just a "g" is read at its
    // root.
    if (group.isNull())
        group = document.documentElement();

    // New for each input, so the checks below see only what this answer produced.
    ModelUpdateOperation operation{AudioFileSelection()};
    bool refused = false;
    try {
        fixture->call->readFileGroupElement_E(group, false, &operation);
    } catch (const Exception &) {
        refused = true;
    }
    // An exception is a valid outcome only while the operation holds no file. One thrown after the
    // first file was added aborts here.
    if (refused && !operation.audioFiles().isEmpty())
        std::abort();
    // File 2 is not in filesToUpdate, so no answer may bring it into the operation.
    if (operation.audioFiles().contains(fixture->group->files.at(2)->audioFile()))
        std::abort();
    // Also runs after a refusal, over whatever new tags exist by then.
    for (const AudioTag *tag : operation.newAudioTags()) {
        for (const TagItem *item : tag->tagItems()) {
            if (item->parent() != tag)
                std::abort();
        }
    }
    // Compares against the state before the first input, whether the answer was taken or refused.
    if (fixture->snapshot() != fixture->oldTags)
        std::abort();
    return 0;
}
