#pragma once

#include "app/model/AudioFileSelection.h"
#include "app/model/ModelDataType.h"
#include "guiutil/CommonDialog.h"
#include "tagutil/AudioTagType.h"

#include <QList>
#include <QMap>

class AudioTag;
class QGridLayout;
class QLabel;
class QListWidget;
class QTabWidget;

// "File and tag information": read-only properties of the selected files. The first tab shows one
// value per file and audio attribute for the whole selection (the common value, "different", or
// for size and duration a total and for the bitrate an average); the second lists the kinds of
// tags the files hold and how the chosen kind is stored, read from the files again when it opens,
// on a worker thread behind a progress dialog that can cancel it. It keeps pointers to the files'
// tags where that read fails or was canceled, so it lives only while they stay loaded. GUI thread
// only.
class FileInfoDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit FileInfoDialog(const AudioFileSelection &selection, QWidget *parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());
    ~FileInfoDialog() override;

    // False when the user canceled the reading of the files: the caller need not show the dialog.
    bool isComplete() const { return _complete; }

    // The data types of the first tab's rows, in order.
    static const QList<ModelDataType> &fileInfoDataTypes();

    QTabWidget *tabWidget() const { return _tabWidget; }
    QListWidget *tagListWidget() const { return _tagListWidget; }
    const QList<QLabel *> &fileInfoValueLabels() const { return _fileInfoValueLabels; }
    const QList<QLabel *> &tagPropertyValueLabels() const { return _tagPropertyValueLabels; }

private slots:
    // The properties of the tag kind of the list's current row.
    void onSelectedTagChanged();

private:
    void fillInformation();
    // The value labels of a grid of bold names, one row each.
    static QList<QLabel *> addRows(QWidget *parent, QGridLayout *grid, const QStringList &names);

    AudioFileSelection _selection;
    // Per kind of tag present, the tags of that kind in the selection's file order.
    QMap<AudioTagType, QList<const AudioTag *>> _tagsByType;
    QTabWidget *_tabWidget;
    QListWidget *_tagListWidget = nullptr;
    QList<QLabel *> _fileInfoValueLabels;
    QList<QLabel *> _tagPropertyValueLabels;
    bool _complete = false;
};
