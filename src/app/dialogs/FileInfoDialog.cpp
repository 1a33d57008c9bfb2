/*
 * Shows the properties of the selected audio files on one tab and those of their tags, kind by
 * kind, on another. The constructor first has a worker thread read the tags from disk again behind
 * a progress dialog, groups them by kind, builds both tabs and then lets fillInformation() fill
 * them. Several files are folded into one text per row, which is either their common value, a note
 * that they differ, or a note that there is none. The tags are kept as plain pointers: those read
 * again belong to files owned by the dialog, the others to the files of the selection, which must
 * outlive it. Rows, labels and tag kinds are matched by position throughout, so their orders must
 * agree.
 */
#include "app/dialogs/FileInfoDialog.h"

#include "app/model/ModelAttributeTable.h"
#include "app/model/ModelDataProvider.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/MessageId.h"
#include "coreutil/ProgressThread.h"
#include "coreutil/ThreadUtil.h"
#include "coreutil/UiString.h"
#include "coreutil/VariantUtil.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ProgressDialog.h"
#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>

#include <optional>

namespace {

// Reads the tags of the files again, as the files hold them now, off the GUI thread: a step a file,
// cancelable after each. A file that cannot be read has no entry.
class FileInfoTagReader : public ProgressThread
{
public:
    FileInfoTagReader(const QStringList &paths, QObject *parent)
        : ProgressThread(parent), _paths(paths), _progress(new LinearProgressObject())
    {
        // One unit for each path, matching the single step run() takes per file whether or not it
        // could be read.
        _progress->setTargetValue(_paths.size());
        progressObject()->addChildProgress(_progress, 1.0, true);
    }

    // The files read, by their position among the paths, handed over to the new parent; empty
    // while the thread runs.
    QHash<int, AudioFile *> takeAudioFiles(QObject *newParent)
    {
        // _files is filled by run() without a lock, so it must not be touched before the thread
        // has ended.
        if (isRunning())
            return {};
        const QHash<int, AudioFile *> files = std::move(_files);
        // A moved-from container has no guaranteed content; clearing it makes a second call return
        // nothing.
        _files.clear();
        // Until now the files hang below the reader and would be deleted with it. Reparenting lets
        // them outlive it.
        for (AudioFile *file : files)
            ThreadUtil::setParent(file, newParent);
        return files;
    }

protected:
    void run() override
    {
        // Holds the files read until the run ends, when it goes into the GUI thread with them.
        auto *read = new QObject;
        // Cancellation is checked between files only, so a file already begun is still read to its
        // end.
        for (int i = 0; i < _paths.size() && !_progress->isCanceled(); ++i) {
            auto *file = new AudioFile(new FileStream(_paths.at(i)), read);
            try {
                file->readTag_E(AudioTagType::All, false);
                // Reached only if reading did not throw, so a missing key is how the caller
                // recognises a failed file.
                _files.insert(i, file);
            } catch (const Exception &) {
                // Deleting a QObject also detaches it from its parent, so the holder keeps no
                // pointer to it.
                delete file;
            }
            _progress->increaseCurrentValue(1);
        }
        // Qt moves an object only from the thread it lives in and refuses a parent from another
        // thread, so the handover has to happen here, while run() is still executing. Files nobody
        // takes are then deleted along with the reader.
        ThreadUtil::setParent(read, this);
        // Nothing to read never reaches a target.
        if (_paths.isEmpty())
            progressObject()->finish();
    }

private:
    const QStringList _paths;
    LinearProgressObject *_progress;
    // Keyed by position in _paths, with gaps for files that failed. Written by run() and read only
    // after it has ended.
    QHash<int, AudioFile *> _files;
};

// The rows of the second tab, in order.
enum FileInfoDialogTagProperty {
    TagPropertyType,
    TagPropertyVersion,
    TagPropertySize,
    TagPropertyOffset,
    TagPropertyLocation,
    TagPropertyUnsynchronised,
    TagPropertyCompressed,
    TagPropertyExperimental,
    TagPropertyHeader,
    TagPropertyExtendedHeader,
    TagPropertyFooter,
    // Not a row but the number of rows, 11; it sizes the table below and bounds the loop in
    // onSelectedTagChanged().
    TagPropertyCount
};

// Ties the caption of a row to the key under which TagInfo holds its value.
struct FileInfoDialogTagRow
{
    quint32 nameId;
    TagInfo::Key key;
};

// Entry n describes enum value n, so both must be reordered together. An entry left out would not
// fail to compile: the rest of the array would be filled with zeros.
const FileInfoDialogTagRow fileInfoDialogTagRows[TagPropertyCount] = {
    {0x50060119_msg, TagInfo::TagTypeKey},        {0xfbe7721f_msg, TagInfo::VersionKey},
    {0xcef53e7f_msg, TagInfo::SizeKey},           {0xe920fe76_msg, TagInfo::OffsetKey},
    {0x81413546_msg, TagInfo::PrependedKey},      {0xbe44fbaf_msg, TagInfo::UnsynchronisedKey},
    {0x3a5b87ec_msg, TagInfo::CompressedKey},     {0x6ca7e561_msg, TagInfo::ExperimentalKey},
    {0xa148fdb6_msg, TagInfo::HasHeaderKey},      {0xca37a8d4_msg, TagInfo::HasExtendedHeaderKey},
    {0xdeb44acf_msg, TagInfo::HasFooterKey},
};

QString fileInfoDialogText(quint32 id)
{
    return UiString(id).toString(true);
}

QString fileInfoDialogYesNo(const QVariant &value)
{
    return fileInfoDialogText(value.toBool() ? 0x01db03bc_msg : 0xe825f8e8_msg);
}

// The text of one property of one tag kind's TagInfo.
QString fileInfoDialogPropertyText(int row, AudioTagType kind, const TagInfo *info)
{
    // The caller has checked that the key is present, so no case below deals with a missing value.
    const QVariant value = info->value(fileInfoDialogTagRows[row].key);
    switch (row) {
    case TagPropertyType:
        return toUiString(static_cast<AudioTagType>(value.toInt()));
    case TagPropertyVersion: {
        // For ID3 tags the stored version lacks the leading number: an ID3v2 tag with version 3
        // and revision 0 becomes "2.3.0", and without a revision "2.3". Other kinds show the
        // stored version as it is.
        QString text = kind == AudioTagType::Id3v1 ? QStringLiteral("1.")
                       : kind == AudioTagType::Id3v2 ? QStringLiteral("2.")
                                                     : QString();
        text += value.toString();
        if (info->contains(TagInfo::RevisionKey))
            text += QLatin1Char('.') + info->value(TagInfo::RevisionKey).toString();
        return text;
    }
    case TagPropertySize:
        return UiString::fromSize(value.toLongLong(), true).toString(false);
    case TagPropertyOffset:
        // Shown in hexadecimal: an offset of 4096 becomes "0x1000".
        return QStringLiteral("0x") + QString::number(value.toLongLong(), 16);
    case TagPropertyLocation:
        return fileInfoDialogText(value.toBool() ? 0x93302bb9_msg : 0x9b89d3ad_msg);
    // The rows from TagPropertyUnsynchronised to TagPropertyFooter are all flags and share the yes
    // or no text.
    default:
        return fileInfoDialogYesNo(value);
    }
}

// Shows the outcome of feeding values into one UniformData: the common value, "different"
// (greyed) or the text for no value.
void fileInfoDialogShow(QLabel *label, const VariantUtil::UniformData &data, quint32 noValueId, bool noValueEnabled)
{
    if (VariantUtil::isUnsetMarker(data.data)) {
        label->setText(fileInfoDialogText(noValueId));
        label->setEnabled(noValueEnabled);
    } else if (data.data.isValid()) {
        label->setText(data.data.toString());
        label->setEnabled(true);
    } else {
        label->setText(fileInfoDialogText(0x82ffd30f_msg));
        // The disabled state carries meaning beyond its look: on the first tab fillInformation()
        // takes it as the sign that the files differ and may put a total or mean there.
        label->setEnabled(false);
    }
}

} // namespace

// The order matters: the tags must be grouped and the labels and the tag list created before
// fillInformation() runs, as it uses them all. The constructor does not return before the reading
// has finished or was canceled.
FileInfoDialog::FileInfoDialog(const AudioFileSelection &selection, QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _selection(selection), _tabWidget(new QTabWidget(this))
{
    setWindowIcon(IconProvider::icon("list"));
    setWindowTitle(UiString(0x0a4e5ed7_msg).toString(true));
    setDialogWidget(_tabWidget);
    setHasFixedSize(true);

    // The tags of every kind but the combined one, as the file holds them now: those read at
    // loading miss what a save since has written (an ID3v1 tag beside the ID3v2 one) and have
    // moved. A file that cannot be read again shows what was read at loading.
    QList<const AudioFile *> loaded;
    // Runs parallel to loaded, so the position of a path is also the key under which the reader
    // returns its file.
    QStringList paths;
    AudioFileSelection::Iterator files(_selection);
    while (files.hasNextAudioFile()) {
        loaded.append(files.nextAudioFile());
        paths.append(loaded.last()->stream()->name());
    }
    QHash<int, AudioFile *> onDisk;
    {
        // Deletes the reader at the end of this block. The files taken from it have the dialog as
        // parent by then and stay.
        QObject owner;
        auto *reader = new FileInfoTagReader(paths, &owner);
        reader->progressObject()->setText(
            UiString(UiString::countedId(paths.size(), 0x3313fd0e_msg, 0x36f65a2f_msg)).arg(paths.size()).toString(true));
        // The reader may be used afterwards only if this returns true. After a cancel onDisk stays
        // empty, so every file falls back to the tags read at loading.
        _complete = ProgressDialog::executeProgressThread(reader, true, parentWidget());
        // A canceled reader has gone with what it read.
        if (_complete)
            onDisk = reader->takeAudioFiles(this);
    }
    for (int i = 0; i < loaded.size(); ++i) {
        const AudioFile *file = onDisk.contains(i) ? onDisk.value(i) : loaded.at(i);
        // Walks the enum by number, so a kind added after Matroska is found only if the upper
        // bound moves with it.
        for (int type = int(AudioTagType::Unknown); type <= int(AudioTagType::Matroska); ++type) {
            const AudioTag *tag = file->tag(static_cast<AudioTagType>(type));
            // Grouped under the kind the tag itself reports, not the one it was asked for; kinds
            // the file does not have give null and are skipped.
            if (tag && tag->tagType() != AudioTagType::All)
                _tagsByType[tag->tagType()].append(tag);
        }
    }

    auto *fileTab = new QWidget;
    auto *fileGrid = new QGridLayout(fileTab);
    QStringList names;
    for (const ModelDataType &type : fileInfoDataTypes())
        names.append(UiString::capitalized(toUiString(type)));
    // The names follow fileInfoDataTypes(), so the label at an index belongs to the type at the
    // same index.
    _fileInfoValueLabels = addRows(fileTab, fileGrid, names);
    _tabWidget->addTab(fileTab, UiString(0x1d25a32d_msg).toString(true));

    auto *tagTab = new QWidget;
    auto *tagLayout = new QHBoxLayout(tagTab);
    _tagListWidget = new QListWidget(tagTab);
    const int extent = IconProvider::defaultIconExtent();
    _tagListWidget->setIconSize(QSize(extent, extent));
    // Selecting the first row at the end of fillInformation() emits this signal and thereby fills
    // the property labels.
    connect(_tagListWidget, &QListWidget::itemSelectionChanged, this, &FileInfoDialog::onSelectedTagChanged);
    tagLayout->addWidget(_tagListWidget);
    auto *propertyBox = new QGroupBox(UiString(0x323dc28b_msg).toString(true), tagTab);
    propertyBox->setMinimumWidth(300);
    auto *propertyGrid = new QGridLayout(propertyBox);
    names.clear();
    for (const FileInfoDialogTagRow &row : fileInfoDialogTagRows)
        names.append(UiString(row.nameId).toString(true));
    _tagPropertyValueLabels = addRows(propertyBox, propertyGrid, names);
    tagLayout->addWidget(propertyBox);
    _tabWidget->addTab(tagTab, UiString(0x487ed49f_msg).toString(true));

    // The dialog only displays, so there is nothing to cancel.
    cancelButton()->hide();
    fillInformation();
}

FileInfoDialog::~FileInfoDialog() = default;

// The order here is the order of the rows on the first tab, and a new row needs just an entry.
// fillInformation() treats any category other than FileAttribute as an audio attribute, so only
// these two kinds belong in the list.
const QList<ModelDataType> &FileInfoDialog::fileInfoDataTypes()
{
    static const QList<ModelDataType> types = {
        ModelDataType(FileAttributeType::FileName),        ModelDataType(FileAttributeType::FolderPath),
        ModelDataType(FileAttributeType::FileSize),        ModelDataType(AudioAttributeType::PlayDuration),
        ModelDataType(AudioAttributeType::AudioSampleRate), ModelDataType(AudioAttributeType::AudioChannels),
        ModelDataType(AudioAttributeType::AudioBitrate),   ModelDataType(AudioAttributeType::AudioBitrateType),
        ModelDataType(AudioAttributeType::AudioSampleSize), ModelDataType(AudioAttributeType::AudioSize),
        ModelDataType(AudioAttributeType::AudioMetaDataSize), ModelDataType(AudioAttributeType::AudioContainer),
        ModelDataType(AudioAttributeType::AudioCodec),     ModelDataType(AudioAttributeType::AudioCodecFullName),
        ModelDataType(AudioAttributeType::AudioIsLossy),
    };
    return types;
}

// Puts a bold caption and an empty value label into each row and returns the value labels by row,
// for the caller to fill later. The labels belong to parent.
QList<QLabel *> FileInfoDialog::addRows(QWidget *parent, QGridLayout *grid, const QStringList &names)
{
    QList<QLabel *> values;
    for (int row = 0; row < names.size(); ++row) {
        auto *name = new QLabel(names.at(row), parent);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        grid->addWidget(name, row, 0);
        auto *value = new QLabel(parent);
        grid->addWidget(value, row, 1);
        values.append(value);
    }
    // Keeps both columns at their natural widths.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, grid->columnCount());
    return values;
}

// Meant to run once, from the constructor: it appends to the tag list without clearing it. The
// first tab is filled from the files of the selection, the second from the tags grouped before.
void FileInfoDialog::fillInformation()
{
    const QList<const AudioFile *> files = [this] {
        QList<const AudioFile *> list;
        AudioFileSelection::Iterator it(_selection);
        while (it.hasNextAudioFile())
            list.append(it.nextAudioFile());
        return list;
    }();
    // Each file's audio attributes read once; none for a file whose attributes cannot be read.
    QList<std::optional<AudioAttributes>> attributes;
    for (const AudioFile *file : files) {
        try {
            attributes.append(file->attributes_E());
        } catch (const Exception &) {
            // The placeholder keeps this list parallel to files, since both are read with the same
            // index below.
            attributes.append(std::nullopt);
        }
    }

    const QList<ModelDataType> &types = fileInfoDataTypes();
    for (int row = 0; row < types.size(); ++row) {
        const ModelDataType &type = types.at(row);
        VariantUtil::UniformData data;
        for (int i = 0; i < files.size(); ++i) {
            QVariant value;
            // File attributes are looked up by path and so appear even for a file whose audio
            // attributes could not be read.
            if (type.category() == ModelDataTypeCategory::FileAttribute)
                value = ModelDataProvider::data(files.at(i)->stream()->name(),
                                                static_cast<FileAttributeType>(type.type()), Qt::DisplayRole);
            else if (attributes.at(i))
                value = ModelDataProvider::data(*attributes.at(i), static_cast<AudioAttributeType>(type.type()),
                                                Qt::DisplayRole);
            // A true result means the outcome of the row is settled, so the remaining files need
            // not be asked.
            if (data.addData(value))
                break;
        }
        // A missing value stays enabled here, unlike differing values, so it is not replaced by a
        // total further down.
        fileInfoDialogShow(_fileInfoValueLabels.at(row), data, 0x162e5393_msg, true);
    }

    // A single file cannot differ from itself, so totals and means apply to several files only.
    if (files.size() > 1) {
        // The sums need 64 bits: ten files of 300,000,000 bytes make 3,000,000,000, more than an
        // int holds.
        qint64 sizes = 0;
        qint64 durations = 0;
        qint64 bitrates = 0;
        int bitrateCount = 0;
        for (const std::optional<AudioAttributes> &fileAttributes : qAsConst(attributes)) {
            if (!fileAttributes)
                continue;
            sizes += fileAttributes->streamSize;
            durations += fileAttributes->duration;
            // Bitrates of 320, 0 and 129 sum to 449 over two files, and the integer division gives
            // 224.
            if (fileAttributes->bitrate > 0) {
                bitrates += fileAttributes->bitrate;
                ++bitrateCount;
            }
        }
        // Overwrites a row only if its files differ; a value common to all files stays as it is.
        // The type must be in fileInfoDataTypes(), because indexOf() would otherwise give -1,
        // which is no valid position.
        const auto replace = [this, &types](const ModelDataType &type, const UiString &text) {
            QLabel *label = _fileInfoValueLabels.at(types.indexOf(type));
            if (label->isEnabled())
                return;
            label->setText(text.toString(true));
            label->setEnabled(true);
        };
        replace(ModelDataType(FileAttributeType::FileSize),
                UiString(0x06b3d152_msg).arg(UiString::fromSize(sizes, true)));
        replace(ModelDataType(AudioAttributeType::PlayDuration),
                UiString(0x06b3d152_msg).arg(UiString::fromDuration(durations, true)));
        // The mean of the files that have a bitrate; files without one would drag it down.
        if (bitrateCount > 0)
            replace(ModelDataType(AudioAttributeType::AudioBitrate),
                    UiString(0x18d04ac6_msg).arg(UiString::fromBitrate(int(bitrates / bitrateCount))));
    }

    // The rows take the order of the map, and onSelectedTagChanged() finds the kind of a row
    // through keys() in that same order. Sorting the list widget would break this.
    for (auto it = _tagsByType.cbegin(); it != _tagsByType.cend(); ++it) {
        const QString kind = toUiString(it.key());
        QString text = kind;
        // With five files of which three have the kind, the entry names the kind, 3 and 5. If all
        // have it, only the total is given, and for a single file just the kind.
        if (files.size() > 1 && it.value().size() < files.size())
            text = UiString(0x2f468a25_msg).arg(kind).arg(it.value().size()).arg(files.size()).toString(false);
        else if (files.size() > 1)
            text = UiString(0x01f4356c_msg).arg(kind).arg(files.size()).toString(false);
        _tagListWidget->addItem(new QListWidgetItem(IconProvider::icon("tag"), text));
    }
    // Measured after the entries were added, because the width follows from the widest of them.
    _tagListWidget->setFixedWidth(qMax(_tagListWidget->sizeHint().width(), _tagListWidget->sizeHintForColumn(0)) + 25);
    if (_tagsByType.isEmpty()) {
        // This entry stands for no kind of tag. It is not selected here, so the property labels
        // are filled by a direct call.
        _tagListWidget->addItem(fileInfoDialogText(0x25ffdee6_msg));
        _tagListWidget->setEnabled(false);
        onSelectedTagChanged();
    } else {
        _tagListWidget->setCurrentRow(0);
    }
}

void FileInfoDialog::onSelectedTagChanged()
{
    const int row = _tagListWidget->currentRow();
    // Covers both no current row and the placeholder entry: with an empty map even row 0 is out of
    // range.
    if (row < 0 || row >= _tagsByType.size()) {
        for (QLabel *label : qAsConst(_tagPropertyValueLabels)) {
            label->setText(fileInfoDialogText(0x2172094b_msg));
            label->setEnabled(false);
        }
        return;
    }
    const AudioTagType kind = _tagsByType.keys().at(row);
    // value() returns a temporary list; binding it to a const reference keeps it alive to the end
    // of the function.
    const QList<const AudioTag *> &tags = _tagsByType.value(kind);
    for (int property = 0; property < TagPropertyCount; ++property) {
        VariantUtil::UniformData data;
        for (const AudioTag *tag : tags) {
            const TagInfo *info = tag->info();
            // Tags without this property are left out rather than counted as different. If two of
            // three tags report the same size and the third none, the row shows that size; if none
            // reports it, the row shows the greyed text for no value.
            if (!info || !info->contains(fileInfoDialogTagRows[property].key))
                continue;
            // The formatted texts are compared, not the raw values, so two values that read the
            // same count as equal.
            if (data.addData(fileInfoDialogPropertyText(property, kind, info)))
                break;
        }
        fileInfoDialogShow(_tagPropertyValueLabels.at(property), data, 0x2172094b_msg, false);
    }
}
