/*
 * Asks how large the current cover should become and, when accepted, scales the images of the
 * editor's index state to it. The constructor measures the covers and builds the widgets;
 * afterwards resizeModeChanged reacts to the radio buttons and the aspect box, inputValueChanged
 * to the numbers, and _syncing keeps values set by the dialog itself from being coupled again.
 * inputStatus refuses a zero side, and accept asks newSize for the target of each image. The
 * editor's current index must be valid on construction and on accepting, as both fetch the state
 * by it.
 */
#include "app/widgets/ArtworkResizeDialog.h"

#include "app/widgets/ArtworkIndexState.h"
#include "app/widgets/ArtworkTagEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtSpinBox.h"
#include "guiutil/IconProvider.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

ArtworkResizeDialog::ArtworkResizeDialog(ArtworkTagEditorWidget *editor, Qt::WindowFlags flags)
    : CommonDialog(editor, flags), _editor(editor)
{
    const ArtworkIndexState &state = _editor->indexState(_editor->currentIndex());
    _sameSize = state.uniform(ArtworkProperty::Width) && state.uniform(ArtworkProperty::Height);
    int covers = 0;
    // The two maxima are independent and may come from different covers: 800 x 600 and 500 x 900
    // give 800 x 900. If no size is readable they stay negative and canCouple is false.
    for (const CodedImage &image : state.images) {
        if (image.isEmpty())
            continue;
        ++covers;
        const QSize size = image.size();
        _maximumWidth = qMax(_maximumWidth, size.width());
        _maximumHeight = qMax(_maximumHeight, size.height());
    }

    setWindowIcon(IconProvider::icon("resizeImage"));
    setWindowTitle(UiString(0x15242a51_msg).toString(true));
    setHasFixedSize(true);
    auto *page = new QVBoxLayout();

    auto *modeRow = new QHBoxLayout();
    _pixelsRadio = new QRadioButton(UiString(0x498c26e4_msg).toString(false), this);
    _pixelsRadio->setChecked(true);
    _percentRadio = new QRadioButton(UiString(0x86032cf7_msg).toString(false), this);
    // The translated sentence decides where the two radio buttons stand: both go in place of its
    // %1 mark, and the text around it becomes labels.
    for (const QString &piece : StringUtil::splitByPlaceMarks(UiString(0xa49f4157_msg).toString(true))) {
        if (piece == QLatin1String("%1")) {
            modeRow->addWidget(_pixelsRadio);
            modeRow->addWidget(_percentRadio);
        } else {
            modeRow->addWidget(new QLabel(piece, this));
        }
    }
    modeRow->addStretch();
    page->addLayout(modeRow);

    _onlyShrinkBox = new QCheckBox(UiString(0xc77c8698_msg).toString(true), this);
    _onlyShrinkBox->setChecked(true);
    page->addWidget(_onlyShrinkBox);
    _aspectBox = new QCheckBox(UiString(0xe99dac10_msg).toString(true), this);
    _aspectBox->setChecked(true);
    _aspectBox->setMinimumWidth(_onlyShrinkBox->sizeHint().width());
    page->addWidget(_aspectBox);

    auto *grid = new QGridLayout();
    _widthLabel = new QLabel(this);
    _heightLabel = new QLabel(this);
    _widthSpinBox = new ExtSpinBox(this);
    _heightSpinBox = new ExtSpinBox(this);
    for (ExtSpinBox *spinBox : {_widthSpinBox, _heightSpinBox}) {
        // Values set later are clamped to this range, so a cover 5000 pixels wide starts at 4096.
        // Zero can be entered but is refused by inputStatus.
        spinBox->setRange(0, 4096);
        spinBox->setFocusPolicy(Qt::StrongFocus);
    }
    grid->addWidget(_widthLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(_widthSpinBox, 0, 1);
    grid->addWidget(_heightLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(_heightSpinBox, 1, 1);
    page->addLayout(grid);
    setDialogLayout(page);

    if (covers < state.images.size())
        _note = UiString(UiString::countedId(covers, 0x3d7128e6_msg, 0x71180ba0_msg))
                    .arg(covers)
                    .arg(state.images.size())
                    .toString(true);

    // Connected after the widgets have their initial checks, so the slots first run through the
    // direct call below, which fills in the sizes.
    connect(_pixelsRadio, &QRadioButton::toggled, this, &ArtworkResizeDialog::resizeModeChanged);
    connect(_percentRadio, &QRadioButton::toggled, this, &ArtworkResizeDialog::resizeModeChanged);
    connect(_aspectBox, &QCheckBox::stateChanged, this, &ArtworkResizeDialog::resizeModeChanged);
    connect(_widthSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ArtworkResizeDialog::inputValueChanged);
    connect(_heightSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ArtworkResizeDialog::inputValueChanged);
    resizeModeChanged();
    updateDialogGui();
}

// Hidden boxes do not count: the height is unused for a percentage with kept aspect. isHidden,
// unlike isVisible, also gives the right answer before the dialog is on screen.
CommonDialogPage::InputStatus ArtworkResizeDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    // A side of no pixels would leave no picture: the cover would be lost.
    const bool zero = (!_widthSpinBox->isHidden() && _widthSpinBox->value() == 0)
                      || (!_heightSpinBox->isHidden() && _heightSpinBox->value() == 0);
    if (zero) {
        status.notifications.append(UserNotification(MessageType::Error, UiString(0xdcc32131_msg).toString(true)));
        status.valid = false;
    }
    if (!_note.isEmpty())
        status.notifications.append(UserNotification(MessageType::Info, _note));
    return status;
}

void ArtworkResizeDialog::resizeModeChanged()
{
    // A direct call has no sender and so counts as a change of mode, which resets the numbers; the
    // aspect box keeps what was typed.
    const bool fromAspectBox = sender() == _aspectBox;
    if (_pixelsRadio->isChecked()) {
        _onlyShrinkBox->setVisible(!_sameSize);
        // For covers of different sizes with kept aspect the numbers are limits that each cover is
        // fitted into, not its final size, so the labels change too.
        const bool bounds = _aspectBox->isChecked() && !_sameSize;
        _widthLabel->setText(UiString(bounds ? 0x86ba8897_msg : 0x94347cd9_msg).toString(true));
        _heightLabel->setText(UiString(bounds ? 0x541690ab_msg : 0xc8da6488_msg).toString(true));
        if (!fromAspectBox) {
            _syncing = true;
            _widthSpinBox->setValue(_maximumWidth);
            _heightSpinBox->setValue(_maximumHeight);
            _syncing = false;
        } else if (_aspectBox->isChecked() && _sameSize && canCouple()) {
            // Height follows width: with maxima 800 x 600, a width of 400 gives 400 * 600 / 800 =
            // 300.
            _syncing = true;
            _heightSpinBox->setValue(_widthSpinBox->value() * _maximumHeight / _maximumWidth);
            _syncing = false;
        }
        _heightLabel->show();
        _heightSpinBox->show();
    } else {
        _onlyShrinkBox->hide();
        if (_aspectBox->isChecked()) {
            _widthLabel->setText(UiString(0xc45a88be_msg).toString(true));
            _heightLabel->hide();
            _heightSpinBox->hide();
        } else {
            _widthLabel->setText(UiString(0x6cafee94_msg).toString(true));
            _heightLabel->setText(UiString(0xbfc84de7_msg).toString(true));
            _heightLabel->show();
            _heightSpinBox->show();
        }
        _syncing = true;
        // Unchecking the aspect box starts the height at the width's percentage, so the result
        // stays the same until one of them is edited.
        if (fromAspectBox) {
            if (!_aspectBox->isChecked())
                _heightSpinBox->setValue(_widthSpinBox->value());
        } else {
            _widthSpinBox->setValue(100);
            _heightSpinBox->setValue(100);
        }
        _syncing = false;
    }
    updateDialogGui();
}

void ArtworkResizeDialog::inputValueChanged()
{
    // Without the guard, rounding would alter the number being typed: for 300 x 200, width 100
    // gives height 66, which would set the width back to 99.
    if (!_syncing && _pixelsRadio->isChecked() && _aspectBox->isChecked() && _sameSize && canCouple()) {
        _syncing = true;
        if (sender() == _widthSpinBox)
            _heightSpinBox->setValue(_widthSpinBox->value() * _maximumHeight / _maximumWidth);
        else if (sender() == _heightSpinBox)
            _widthSpinBox->setValue(_heightSpinBox->value() * _maximumWidth / _maximumHeight);
        _syncing = false;
    }
    updateDialogGui();
}

QSize ArtworkResizeDialog::newSize(const QSize &size) const
{
    const int w = size.width();
    const int h = size.height();
    const int W = _widthSpinBox->value();
    const int H = _heightSpinBox->value();
    QSize result = size;
    if (_pixelsRadio->isChecked()) {
        // The cover is fitted into W x H: 1000 x 500 in 600 x 600 becomes 600 x 300. With only
        // shrinking, one that already fits, such as 300 x 200, is kept.
        if (_aspectBox->isChecked() && !_sameSize) {
            if (!_onlyShrinkBox->isChecked() || W < w || H < h)
                result = size.scaled(QSize(W, H), Qt::KeepAspectRatio);
        } else if (_aspectBox->isChecked()) {
            result = QSize(W, H);
        } else {
            // Each side is limited by itself here: 800 x 300 with 600 x 400 entered and only
            // shrinking gives 600 x 300.
            const bool keep = !_sameSize && _onlyShrinkBox->isChecked();
            result = QSize(keep && W >= w ? w : W, keep && H >= h ? h : H);
        }
    } else {
        // Computed in 64 bits before dividing; the division cuts off, so 50 percent of 333 is 166.
        result = QSize(int(qint64(w) * W / 100), int(qint64(h) * (_aspectBox->isChecked() ? W : H) / 100));
    }
    return result.expandedTo(QSize(1, 1));
}

void ArtworkResizeDialog::accept()
{
    ArtworkIndexState &state = _editor->indexState(_editor->currentIndex());
    // Files sharing one source and one target size are scaled and encoded once.
    // Equal covers share one byte buffer, so its address names the source.
    QHash<QString, CodedImage> done;
    // The target is based on the current size, the pixels come from the loaded image. Halving a
    // cover 1000 wide twice thus gives 250, scaled once from the full 1000.
    for (auto it = state.images.begin(); it != state.images.end(); ++it) {
        CodedImage &image = it.value();
        if (image.isEmpty())
            continue;
        const QSize current = image.size();
        if (!current.isValid())
            continue; // a size that cannot be read gives nothing to scale from
        const QSize size = newSize(current);
        const CodedImage source = state.loadedImages.value(it.key());
        // Format and quality belong to the key because the result is encoded with those of the
        // current image. loadedImages keeps the source buffers alive, so an address cannot be
        // reused during the loop.
        const QString key = QStringLiteral("%1/%2/%3/%4x%5")
                                .arg(quintptr(source.data().constData()))
                                .arg(image.format())
                                .arg(image.quality())
                                .arg(size.width())
                                .arg(size.height());
        const auto found = done.constFind(key);
        if (!source.isEmpty() && found != done.cend()) {
            image = found.value();
            continue;
        }
        const QImage pixels = source.image();
        // An undecodable or missing source keeps the cover as it is.
        if (pixels.isNull())
            continue;
        // newSize has already settled the proportions; fitting again could miss the wanted size by
        // a pixel.
        const QImage scaled = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.isNull())
            continue;
        // Works on a copy, which brings format and quality along, so that a failed encoding leaves
        // the cover as it was and is not stored for other files.
        CodedImage result = image;
        result.setImage(scaled);
        if (result.isEmpty())
            continue;
        image = result;
        done.insert(key, result);
    }
    QDialog::accept();
}
