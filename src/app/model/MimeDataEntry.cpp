/*
 * Turns a tree of copied cells into formats for other programs, into tag items of one type, and
 * covers into temporary files. A block answers for its formats and data by asking its children one
 * level deeper, and the depth decides whether it speaks as a table or as a single value.
 * Conversion to tag items starts again at depth 0 on each entry: it tries the entry's own value
 * first, then its children, and reports failures only after the whole subtree was walked. The
 * cover files share one folder and one record of written bytes, both kept for the whole run.
 */
#include "app/model/MimeDataEntry.h"

#include "app/model/ExtMimeData.h"
#include "app/model/ImageHandler.h"
#include "app/model/ModelDataProvider.h"
#include "app/model/ModelDataType.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// The folder of this process's temporary cover files: made on first use with the owner's rights
// only (a fresh name, so nobody can have planted anything in it), removed when the program ends.
// Null when it could not be made.
const QTemporaryDir *mimeDataEntryImageFolder()
{
    // Runs once per process, and its outcome is kept: when the folder cannot be made, null is the
    // answer for the rest of the run. The static pointer is destroyed at program end, and the
    // folder goes with it.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        QString name = QCoreApplication::applicationName();
        name = FileSystem::validateName(name);
        if (name.isEmpty())
            name = QStringLiteral("covers");
        auto dir = std::make_unique<QTemporaryDir>(
            FileSystem::joinPath(QDir::tempPath(), name + QStringLiteral("-XXXXXX")));
        if (!dir->isValid())
            return std::unique_ptr<QTemporaryDir>();
        // On a folder the execute right is the right to enter it; without it the owner could not
        // open the files inside.
        QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir;
    }();
    return folder.get();
}

// What was written to each temporary path in this run.
QHash<QString, QByteArray> &mimeDataEntryWrittenImages()
{
    static QHash<QString, QByteArray> written;
    return written;
}

bool mimeDataEntryIsCover(const TagItem *item)
{
    return item && item->type() == TagItemType::Artwork;
}

} // namespace

// Slots exist only when both dimensions are positive: 2 x 3 gives 6 empty slots, 0 x 5 gives none
// although columns() still says 5.
MimeDataEntry::MimeDataEntry(int rows, int columns, QObject *parent)
    : QObject(parent)
    , _rows(rows)
    , _columns(columns)
    , _children(rows > 0 && columns > 0 ? rows * columns : 0)
{
}

// The slots are QPointers, so an entry deleted elsewhere reads as null here and not as a dangling
// pointer.
MimeDataEntry *MimeDataEntry::child(int index) const
{
    if (index < 0 || index >= _children.size())
        return nullptr;
    return _children.at(index).data();
}

void MimeDataEntry::setChild(int index, MimeDataEntry *entry)
{
    if (index < 0 || index >= _children.size())
        return;
    MimeDataEntry *previous = _children.at(index).data();
    // Must come before the delete: setting the entry a slot already holds would otherwise destroy
    // it and then store it.
    if (previous == entry)
        return;
    delete previous;
    if (entry)
        entry->setParent(this);
    _children[index] = entry;
}

// Collects what the children offer. A 1 x 3 row with one cover gives no image at depth 0, but does
// at depth 1, where the row stands for a single value. The list built here never names the tag
// item or data format, so an entry that carries a value of its own has to override this.
QStringList MimeDataEntry::formatsHelper(int depth) const
{
    bool childOffersImage = false;
    bool childOffersText = false;
    for (const auto &entry : _children) {
        if (!entry)
            continue;
        const QStringList formats = entry->formatsHelper(depth + 1);
        childOffersImage = childOffersImage || formats.contains(ExtMimeData::imageMimeType);
        childOffersText = childOffersText || formats.contains(ExtMimeData::textMimeType);
    }
    QStringList result{ExtMimeData::extendedMimeType};
    // At the top an image stands for the whole block only when the block is that one image.
    if (childOffersImage && (depth > 0 || _children.size() == 1))
        result << ExtMimeData::imageMimeType << ExtMimeData::urlListMimeType;
    if (childOffersText)
        result << ExtMimeData::textMimeType;
    return result;
}

QVariant MimeDataEntry::dataHelper(const QString &format, int depth) const
{
    if (format == ExtMimeData::imageMimeType || format == ExtMimeData::urlListMimeType) {
        // The first child in slot order with a valid value wins; later images are not looked at.
        for (const auto &entry : _children) {
            if (!entry)
                continue;
            const QVariant value = entry->dataHelper(format, depth + 1);
            if (value.isValid())
                return value;
        }
        return QVariant();
    }
    if (format == ExtMimeData::textMimeType) {
        const QString text = tableText(depth);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return QVariant();
}

// Tabs part the columns and line feeds the rows: a 2 x 2 block of a, b, c, d gives "a\tb\nc\td" at
// depth 0, but just "a" at depth 1.
QString MimeDataEntry::tableText(int depth) const
{
    QString text;
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            if (const MimeDataEntry *entry = child(row * _columns + column)) {
                QString cell = entry->dataHelper(ExtMimeData::textMimeType, depth + 1).toString();
                // A tab or line feed inside a value would read as a new column or row, so each
                // becomes a space.
                cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
                cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
                text += cell;
                // Below the top a block stands for one value: its first text that is not blank.
                if (depth > 0) {
                    const QString trimmed = text.trimmed();
                    if (!trimmed.isEmpty())
                        return trimmed;
                }
            }
            // Separators are written for empty slots too: a row of a, nothing, c gives "a\t\tc",
            // which keeps c in the third column.
            if (column + 1 < _columns)
                text += QLatin1Char('\t');
        }
        text += QLatin1Char('\n');
    }
    return text.trimmed();
}

QList<TagItem *> MimeDataEntry::toTagItems_E(TagItemType type, QObject *parent) const
{
    // The list is local, so after a throw the items already made can be reached only through the
    // parent.
    QList<TagItem *> items;
    toTagItemsHelper_E(items, type, parent);
    return items;
}

// One value that fails does not stop the others: failures are noted in failed and thrown at the
// end, when all that could be converted is in the list.
void MimeDataEntry::toTagItemsHelper_E(QList<TagItem *> &items, TagItemType type, QObject *parent) const
{
    // A single row or column reads as a list of values for one field; a wider block does not. The
    // test comes before any item is made, so a refused block adds nothing.
    if (_rows >= 2 && _columns >= 2)
        throw Exception(0, {}, false);

    bool failed = false;
    // Why a value was refused, when it says more than that it does not fit: thrown in place of the
    // plain failure.
    std::optional<Exception> reason;
    const QStringList formats = formatsHelper(0);
    bool done = false;
    if (formats.contains(ExtMimeData::tagItemMimeType)) {
        const QVariant pointer = dataHelper(ExtMimeData::tagItemMimeType, 0);
        // The item travels as a bare pointer and is cloned, which leaves the source item with its
        // owner. An item of another type is not taken here; its value can still be converted
        // through the data format below.
        const auto item = pointer.canConvert<void *>() ? static_cast<const TagItem *>(pointer.value<void *>())
                                                       : nullptr;
        if (item && item->type() == type) {
            items.append(item->clone(parent));
            done = true;
        }
    }
    if (!done && formats.contains(ExtMimeData::dataMimeType)) {
        // Has no parent while it is being tried, so an item that no candidate fits is deleted with
        // the pointer. Text fields try text before data; other fields try data first and keep text
        // as the fallback.
        std::unique_ptr<TagItem> item(TagItem::create(type, nullptr));
        QStringList candidates{ExtMimeData::dataMimeType};
        if (formats.contains(ExtMimeData::textMimeType)) {
            if (item && item->dataType() == TagItemDataType::String)
                candidates.prepend(ExtMimeData::textMimeType);
            else
                candidates.append(ExtMimeData::textMimeType);
        }
        bool accepted = false;
        for (const QString &candidate : qAsConst(candidates)) {
            QVariant value = dataHelper(candidate, 0);
            // A text of another program that names values of a field shown by its names (a
            // release type, a country) stands for their codes, as the field's cell takes them,
            // one item each; a text that names none of them and is none of their codes would be
            // stored as it is written (a word of the interface's language where a code belongs),
            // so it is refused, for the reason a replace gives.
            if (item && ModelDataProvider::showsNames(type) && value.type() == QVariant::String) {
                const QString text = value.toString();
                const QStringList unknown = ModelDataProvider::unknownValueTexts(type, text);
                if (!unknown.isEmpty()) {
                    if (!reason)
                        reason = Exception(0xaf6d14fd_msg,
                                           {unknown.join(ModelDataProvider::valueSeparator),
                                            toUiString(ModelDataType(type))},
                                           false);
                    continue;
                }
                const QList<QVariant> values = ModelDataProvider::valuesOfText(type, text, true);
                if (values.size() > 1) {
                    // All or nothing: the parts join the list only when each was accepted.
                    // Otherwise they are deleted, so that none stays behind as a child of the
                    // parent, and the next candidate is tried.
                    QList<TagItem *> named;
                    bool taken = true;
                    for (const QVariant &part : values) {
                        TagItem *namedItem = TagItem::create(type, parent);
                        if (namedItem)
                            named.append(namedItem);
                        if (!namedItem || !namedItem->setValue(part)) {
                            taken = false;
                            break;
                        }
                    }
                    if (taken) {
                        items.append(named);
                        // Leaves accepted false, since the single item was not used; done keeps
                        // this from counting as a failure below.
                        done = true;
                        break;
                    }
                    qDeleteAll(named);
                    continue;
                }
                if (values.size() == 1)
                    value = values.first();
            }
            if (!item || !item->setValue(value))
                continue;
            if (mimeDataEntryIsCover(item.get())) {
                auto cover = static_cast<ArtworkTagItem *>(item.get());
                // An image that does not decode is no cover; it must not replace one with nothing.
                if (cover->image().image().isNull())
                    continue;
                if (Settings::boolValue(ImageHandler::reprocessFileArtworkSetting)) {
                    const CodedImage processed = ImageHandler::processArtworkImage(cover->image());
                    // A cover that cannot be processed is refused like one that does not decode,
                    // and the next candidate gets its turn.
                    if (processed.isEmpty())
                        continue;
                    cover->setValue(processed);
                }
            }
            accepted = true;
            break;
        }
        if (accepted) {
            // The parent takes ownership before release() gives it up.
            item->setParent(parent);
            items.append(item.release());
        } else if (!done) {
            failed = true;
        }
    }

    for (const auto &entry : _children) {
        if (!entry)
            continue;
        // Caught per child so that its siblings are still converted. Id 0 carries no explanation;
        // the first exception with another id is kept as the reason.
        try {
            entry->toTagItemsHelper_E(items, type, parent);
        } catch (const Exception &exception) {
            failed = true;
            if (!reason && exception.id() != 0)
                reason = exception;
        }
    }
    if (failed && reason)
        throw *reason;
    if (failed)
        throw Exception(0, {}, false);
}

QUrl MimeDataEntry::imageToUrl(const CodedImage &image)
{
    const QTemporaryDir *folder = mimeDataEntryImageFolder();
    // The first 32 hex digits, 128 bits of the hash, name a subfolder. Each file can thus be
    // called "folder" plus its extension, while images with different bytes get different paths.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(image.data(), QCryptographicHash::Sha256).toHex().left(32));
    // Without a folder this base serves only to name a path in the warning; nothing is written
    // there.
    const QString base = folder ? folder->path() : FileSystem::joinPath(QDir::tempPath(), QCoreApplication::applicationName());
    const QString path = FileSystem::joinPath(
        {base, hash, QStringLiteral("folder.%1").arg(image.fileExtension())});
    try {
        if (!folder)
            throw Exception(0, {}, false);
        QHash<QString, QByteArray> &written = mimeDataEntryWrittenImages();
        const auto known = written.constFind(path);
        // Recorded only after the write succeeded, so a failed write is tried again at the next
        // call.
        if (known == written.constEnd() || *known != image.data()) {
            FileSystem::createDir_E(FileSystem::parentPath(path));
            FileSystem::writeFile_E(path, image.data());
            written.insert(path, image.data());
        }
    } catch (const Exception &) {
        Logger::warning(0x9fece0e1_msg, {path});
        return QUrl();
    }
    return QUrl::fromLocalFile(path);
}
