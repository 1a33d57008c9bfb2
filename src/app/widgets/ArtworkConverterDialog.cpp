/*
 * Offers a target format and quality for the covers at the editor's current position and
 * re-encodes them on acceptance. The constructor presets the choices from the common values of the
 * index state, and refresh() adapts the quality controls and notes after each click. accept()
 * writes the new images straight into the editor's index state, so the editor needs a valid
 * current position from construction until then.
 */
#include "app/widgets/ArtworkConverterDialog.h"

#include "app/widgets/ArtworkIndexState.h"
#include "app/widgets/ArtworkTagEditorWidget.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/ImageUtil.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/SliderSelector.h"

#include <QApplication>
#include <QGroupBox>
#include <QImageWriter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Asks Qt's image writer for the format whether it takes a quality. An empty name, as
// checkedFormat() returns when no format radio is checked, gives false without asking.
bool artworkFormatSupportsQuality(const QString &format)
{
    if (format.isEmpty())
        return false;
    QImageWriter writer;
    writer.setFormat(format.toLatin1());
    return writer.supportsOption(QImageIOHandler::Quality);
}

} // namespace

ArtworkConverterDialog::ArtworkConverterDialog(ArtworkTagEditorWidget *editor, Qt::WindowFlags flags)
    : CommonDialog(editor, flags), _editor(editor)
{
    const ArtworkIndexState &state = _editor->indexState(_editor->currentIndex());
    setWindowIcon(IconProvider::icon("convertImage"));
    setWindowTitle(UiString(0x2f52102c_msg).toString(true));
    setHasFixedSize(true);
    auto *page = new QVBoxLayout();

    auto *formatGroup = new QGroupBox(UiString(0x705a7c5b_msg).toString(true), this);
    auto *formatLayout = new QVBoxLayout(formatGroup);
    _keepFormatRadio = new QRadioButton(UiString(0x2afd9505_msg).toString(true), formatGroup);
    // Stays hidden while one of the offered formats matches the common one. It is shown and
    // checked below when the files differ in format or share one that is not offered, so that one
    // radio of the group starts checked.
    _keepFormatRadio->hide();
    formatLayout->addWidget(_keepFormatRadio);
    const QString commonFormat =
        state.uniform(ArtworkProperty::Format) ? state.value(ArtworkProperty::Format).toString() : QString();
    bool checked = false;
    for (const QString &format : ImageUtil::supportedCommonWriteFormats()) {
        // The button text doubles as the format name that checkedFormat() hands to the encoder, so
        // it must not be translated or decorated.
        auto *radio = new QRadioButton(format.toUpper(), formatGroup);
        if (!checked && !commonFormat.isEmpty() && format.compare(commonFormat, Qt::CaseInsensitive) == 0) {
            radio->setChecked(true);
            checked = true;
        }
        formatLayout->addWidget(radio);
        _formatRadios.append(radio);
    }
    if (!checked) {
        _keepFormatRadio->show();
        _keepFormatRadio->setChecked(true);
    }
    page->addWidget(formatGroup);

    _qualityGroup = new QGroupBox(UiString(0xcc6ddeca_msg).toString(true), this);
    auto *qualityLayout = new QVBoxLayout(_qualityGroup);
    _keepQualityRadio = new QRadioButton(UiString(0x196f96a6_msg).toString(true), _qualityGroup);
    _keepQualityRadio->hide();
    _defaultQualityRadio = new QRadioButton(UiString(0xdd9b363c_msg).toString(true), _qualityGroup);
    _defaultQualityRadio->setChecked(true);
    _userQualityRadio = new QRadioButton(UiString(0x6ae98875_msg).toString(true), _qualityGroup);
    _qualitySelector = new SliderSelector(_qualityGroup);
    _qualitySelector->setRange(0, 100);
    _qualitySelector->setDescription(UiString(0x315b82ac_msg).toString(true), UiString(0xe3525f3e_msg).toString(true));
    _qualitySelector->setContentsMargins(LayoutUtil::radioButtonMargins());
    qualityLayout->addWidget(_keepQualityRadio);
    qualityLayout->addWidget(_defaultQualityRadio);
    qualityLayout->addWidget(_userQualityRadio);
    qualityLayout->addWidget(_qualitySelector);
    page->addWidget(_qualityGroup);
    setDialogLayout(page);

    // _qualitySupported answers for the case that each image keeps its format. With mixed formats
    // one image that takes a quality is enough: PNG and JPG together give true because of the JPG.
    // A common format is asked just once, after the loop.
    int covers = 0;
    for (const CodedImage &image : state.images) {
        if (image.isEmpty())
            continue;
        ++covers;
        if (!state.uniform(ArtworkProperty::Format))
            _qualitySupported = _qualitySupported || artworkFormatSupportsQuality(image.format());
    }
    if (state.uniform(ArtworkProperty::Format))
        _qualitySupported = artworkFormatSupportsQuality(commonFormat);

    // The slider's starting value for a user who picks an own quality. A known common quality
    // replaces it and checks the user radio; a common -1 leaves the default radio checked.
    _qualitySelector->setValue(90);
    if (_qualitySupported) {
        if (state.uniform(ArtworkProperty::Quality)) {
            const QVariant quality = state.value(ArtworkProperty::Quality);
            if (quality.isValid() && quality.toInt() != -1) {
                _userQualityRadio->setChecked(true);
                _qualitySelector->setValue(quality.toInt());
            }
        } else {
            // Files of differing quality can each keep their own, which is then the preset choice.
            _keepQualityRadio->show();
            _keepQualityRadio->setChecked(true);
        }
    }
    // Tells the user that some files have no image here: with covers in 3 of 5 files the text
    // receives 3 and 5.
    if (covers < state.images.size())
        _note = UiString(UiString::countedId(covers, 0x3d7128e6_msg, 0x71180ba0_msg))
                    .arg(covers)
                    .arg(state.images.size())
                    .toString(true);

    // Measured before refresh() hides any quality controls, so the dialog keeps its width when
    // they disappear.
    formatGroup->setMinimumWidth(sizeHint().width());
    for (QAbstractButton *radio : _formatRadios)
        connect(radio, &QAbstractButton::clicked, this, &ArtworkConverterDialog::refresh);
    // clicked is not emitted by setChecked(), so the presets above cause no refresh and the call
    // below has to set the first state.
    for (QRadioButton *radio : {_keepFormatRadio, _keepQualityRadio, _defaultQualityRadio, _userQualityRadio})
        connect(radio, &QAbstractButton::clicked, this, &ArtworkConverterDialog::refresh);
    refresh();
}

// Returns the upper-case name of the checked format, or an empty string while "keep format" is
// checked. All format radios share one parent, which makes them exclusive.
QString ArtworkConverterDialog::checkedFormat() const
{
    for (const QAbstractButton *radio : _formatRadios) {
        if (radio->isChecked())
            return radio->text();
    }
    return QString();
}

// Combines the note on files without an image, fixed at construction, with the quality note that
// refresh() renews. Both are informational.
CommonDialogPage::InputStatus ArtworkConverterDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    if (!_note.isEmpty())
        status.notifications.append(UserNotification(MessageType::Info, _note));
    if (!_qualityNote.isEmpty())
        status.notifications.append(UserNotification(MessageType::Info, _qualityNote));
    return status;
}

// Decides whether a quality can be chosen: by _qualitySupported when formats are kept, otherwise
// by the chosen format alone. Hiding the group leaves its radios as they are, and accept() still
// reads them.
void ArtworkConverterDialog::refresh()
{
    _qualityNote.clear();
    if (_keepFormatRadio->isChecked()) {
        _qualityGroup->setVisible(_qualitySupported);
        if (!_qualitySupported)
            _qualityNote = UiString(0xad0f206f_msg).toString(true);
    } else {
        const bool supported = artworkFormatSupportsQuality(checkedFormat());
        _qualityGroup->setVisible(supported);
        if (!supported)
            _qualityNote = UiString(0x1b5e3c3e_msg).toString(true);
    }
    _qualitySelector->setVisible(_userQualityRadio->isChecked());
    // Comes last because inputStatus() builds its notifications from the notes set above.
    updateDialogGui();
}

// Encodes each cover from the pixels as loaded, not from the edited image, so that repeated
// conversions do not add up their losses. A cover that cannot be converted keeps its present
// image, and the dialog closes in either case.
void ArtworkConverterDialog::accept()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ArtworkIndexState &state = _editor->indexState(_editor->currentIndex());
    const bool keepFormat = _keepFormatRadio->isChecked();
    const QString chosen = checkedFormat();
    const QStringList writable = ImageUtil::supportedWriteFormats();
    // Files sharing a source, size, format and quality are encoded once.
    QHash<QString, CodedImage> done;
    bool converted = false;
    for (auto it = state.images.begin(); it != state.images.end(); ++it) {
        CodedImage &image = it.value();
        if (image.isEmpty())
            continue;
        const QString format = keepFormat ? image.format() : chosen;
        // A kept format may be one that can be read but not written; such a cover is left alone.
        // The comparison ignores case because format names come in both spellings.
        if (format.isEmpty() || !writable.contains(format, Qt::CaseInsensitive))
            continue;
        // The slider's value holds unless one of the other two radios is checked: then it is the
        // image's own quality, or -1 for the encoder's default.
        int quality = _qualitySelector->value();
        if (_keepQualityRadio->isChecked())
            quality = image.quality();
        else if (_defaultQualityRadio->isChecked())
            quality = -1;
        // The size comes from the edited image and the pixels from the loaded one, so an earlier
        // resize survives the conversion.
        const QSize size = image.size();
        const CodedImage source = state.loadedImages.value(it.key());
        // The key holds the address of the source bytes, not their content: equal covers in
        // separate buffers are encoded separately. loadedImages keeps the buffers alive during the
        // loop, so an address cannot be reused for other bytes.
        const QString key = QStringLiteral("%1/%2/%3/%4x%5")
                                .arg(quintptr(source.data().constData()))
                                .arg(format)
                                .arg(quality)
                                .arg(size.width())
                                .arg(size.height());
        const auto found = done.constFind(key);
        // Empty sources may share an address without sharing a picture, so they never take a
        // finished result.
        if (!source.isEmpty() && found != done.cend()) {
            image = found.value();
            converted = true;
            continue;
        }
        // A size that cannot be read, or a source that does not decode, keeps the cover as it is.
        const QImage pixels = source.image();
        if (pixels.isNull() || !size.isValid() || size.isEmpty())
            continue;
        // The aspect ratio is ignored to hit the present size exactly, even where an earlier
        // resize changed the proportions.
        const QImage scaled = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        CodedImage result;
        result.setImage(scaled, format, quality);
        // A failed encoding is not remembered, so the next file with the same key tries again.
        if (scaled.isNull() || result.isEmpty())
            continue;
        image = result;
        done.insert(key, result);
        converted = true;
    }
    // The link names the converted image's file: a link whose file is missing, which gives no image
    // to convert, keeps the name under which the user may put the file back.
    const QString link = state.value(ArtworkProperty::Link).toString();
    // With the format kept, the suffix still fits. A link without a suffix is not given one.
    if (converted && !keepFormat && state.uniform(ArtworkProperty::Link) && !link.isEmpty()
        && !FileSystem::fileSuffix(link).isEmpty())
        state.setValue(ArtworkProperty::Link,
                       QStringLiteral("%1.%2").arg(FileSystem::fileCompleteBasePath(link), CodedImage::fileExtension(chosen)));
    // Qt stacks override cursors, so this must match the call at the top; a return added in
    // between would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    QDialog::accept();
}
