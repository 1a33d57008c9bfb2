#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AudioFile;
class AudioFileModel;
class AudioFileModelData;
class AudioFileProxyModel;
class ModifiedSelectionTracker;
class OperationQueue;
class QAbstractItemModelTester;
class QTableView;

namespace TestSupport {

// The model chain as the main window builds it: the file store under the table model under the
// sorting proxy, the operation queue whose changes first let the store release unreferenced files,
// then the modified-file tracker, whose reports set the modified highlight. Model testers watch
// the model and the proxy, and a real table view (offscreen) shows the proxy.
class AudioFileModelChain
{
public:
    AudioFileModelChain();
    ~AudioFileModelChain();

    // Copies the fixtures (each into its own numbered folder under dir, so that one fixture may
    // come twice), reads their tags, lets prepare change them in memory (as if they had been
    // read so) and inserts them through the queue. The files in list order; an empty list when a
    // fixture could not be read (lastError says why).
    using Prepare = std::function<void(AudioFile *file, int position)>;
    QList<AudioFile *> load(const QStringList &fixtures, const QString &dir, const Prepare &prepare = Prepare());
    QString lastError() const { return _lastError; }

    std::unique_ptr<AudioFileModelData> store;
    std::unique_ptr<OperationQueue> queue;
    std::unique_ptr<AudioFileModel> model;
    std::unique_ptr<AudioFileProxyModel> proxy;
    std::unique_ptr<ModifiedSelectionTracker> tracker;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    std::unique_ptr<QAbstractItemModelTester> proxyTester;
    std::unique_ptr<QTableView> view;

private:
    QString _lastError;
    int _loaded = 0;
};

} // namespace TestSupport
