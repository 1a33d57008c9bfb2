/*
 * Wires a model stack, an operation queue and a modification tracker together for tests, and loads
 * fixture files into it. Construction runs from the bottom up, because the upper layers take raw
 * pointers to the lower ones. Loading reads the copies, lets the caller alter them and then passes
 * a single insert operation to the queue, so the rows arrive as a queued step.
 */
#include "support/AudioFileModelChain.h"

#include "support/Fixtures.h"

#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"

#include <QAbstractItemModelTester>
#include <QTableView>

namespace TestSupport {

AudioFileModelChain::AudioFileModelChain()
{
    // Tests set up no icon folder: the browsing tree's icons are looked up once here, so that
    // their warnings are not taken for problems of the first queue step.
    for (const char *icon : {"audioFile", "disc", "user", "multiUser", "music"})
        IconProvider::icon(icon);
    store = std::make_unique<AudioFileModelData>();
    queue = std::make_unique<OperationQueue>();
    model = std::make_unique<AudioFileModel>(store.get());
    proxy = std::make_unique<AudioFileProxyModel>(model.get());
    // The main window's handler comes first: the store releases what no operation needs.
    QObject::connect(queue.get(), &OperationQueue::changed, store.get(),
                     [this](Operation *) { store->garbageCollect(queue.get()); });
    // Created after the connection above: Qt calls slots in the order they were connected, so the
    // store's clean-up runs ahead of whatever the tracker connects to the queue.
    tracker = std::make_unique<ModifiedSelectionTracker>(proxy.get(), queue.get());
    QObject::connect(tracker.get(), &ModifiedSelectionTracker::modifiedSelectionChanged, proxy.get(), [this] {
        proxy->setHighlight(AudioFileHighlightType::Modified, proxy->itemSelection(tracker->modifiedSelection()));
    });
    modelTester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxyTester = std::make_unique<QAbstractItemModelTester>(proxy.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
    view = std::make_unique<QTableView>();
    view->setModel(proxy.get());
    view->resize(640, 240);
    view->show();
}

// Defaulted here because the header only forward-declares the member types, and unique_ptr needs
// them complete to delete them. Members go in reverse order of declaration: the view first, the
// store last.
AudioFileModelChain::~AudioFileModelChain() = default;

QList<AudioFile *> AudioFileModelChain::load(const QStringList &fixtures, const QString &dir, const Prepare &prepare)
{
    const QList<AudioFile *> files = Fixtures::loadCopies(fixtures, dir, _loaded);
    // A short list means a failed fixture; nothing has been inserted at this point.
    if (files.size() != fixtures.size()) {
        _lastError = Fixtures::lastError();
        return {};
    }
    if (prepare) {
        // Runs before the insert, so the models first see the files with these changes already in
        // place.
        for (int i = 0; i < files.size(); ++i)
            prepare(files.at(i), i);
    }
    auto *operation = new ModelInsertOperation(AudioFileSelection(proxy.get()));
    operation->setAudioFiles(files);
    queue->apply(operation);
    return files;
}

} // namespace TestSupport
