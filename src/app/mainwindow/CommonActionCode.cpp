#include "app/mainwindow/CommonActionCode.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelDataType.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

namespace {

// The tag item types among the file's selected data types.
QList<TagItemType> commonActionCodeTagTypes(AudioFileSelection::Iterator &it)
{
    QList<TagItemType> types;
    while (it.hasNextDataType()) {
        const ModelDataType dataType = it.nextDataType();
        if (dataType.category() == ModelDataTypeCategory::TagField)
            types.append(static_cast<TagItemType>(dataType.type()));
    }
    return types;
}

void commonActionCodeAppendClones(AudioTag *tag, const QList<TagItem *> &items)
{
    for (const TagItem *item : items)
        tag->appendTagItem(item->clone(tag));
}

} // namespace

bool CommonActionCode::checkInternetAccess()
{
    return Settings::boolValue(QuaveroApp::internetAccessSetting);
}

void CommonActionCode::deleteTags(Context context)
{
    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection selection = window->selection();
    if (selection.audioFiles().isEmpty())
        return;
    QObject owner;
    auto *operation = new ModelUpdateOperation(selection, &owner);
    AudioFileSelection::Iterator it(selection);
    while (it.hasNextAudioFile()) {
        AudioTag *tag = operation->newAudioTag(it.nextAudioFile());
        const QList<TagItemType> types = commonActionCodeTagTypes(it);
        if (context == AllTagsContext) {
            tag->clear();
            continue;
        }
        for (TagItemType type : types)
            tag->removeTagItems(type);
    }
    const unsigned int descriptionId =
        context == CutContext ? 0x1e6ca4db_msg : context == SelectionContext ? 0xd01467e3_msg : 0xfd93b849_msg;
    operation->setDescription(UiString(descriptionId).toString(false));
    window->operationQueue()->apply(operation);
}

void CommonActionCode::revertTags(Context context)
{
    AppMainWindow *window = AppMainWindow::instance();
    const AudioFileSelection selection = window->selection();
    if (selection.audioFiles().isEmpty())
        return;
    const ModifiedSelectionTracker *tracker = window->modifiedSelectionTracker();
    QObject owner;
    auto *operation = new ModelUpdateOperation(selection, &owner);
    AudioFileSelection::Iterator it(selection);
    while (it.hasNextAudioFile()) {
        const AudioFile *file = it.nextAudioFile();
        AudioTag *tag = operation->newAudioTag(file);
        const AudioTag *saved = tracker->savedTag(file);
        const QList<TagItemType> types = commonActionCodeTagTypes(it);
        if (context == AllTagsContext) {
            tag->clear();
            if (saved)
                commonActionCodeAppendClones(tag, saved->tagItems());
            continue;
        }
        for (TagItemType type : types) {
            tag->removeTagItems(type);
            if (saved)
                commonActionCodeAppendClones(tag, saved->tagItems(type));
        }
    }
    operation->setDescription(UiString(context == AllTagsContext ? 0x777b5c40_msg : 0x4a7a3e86_msg).toString(false));
    window->operationQueue()->apply(operation);
}
