/*
 * Shows the properties of the editor's current cover in a grid of two editable and six read-only
 * rows. updateGui() carries values from the editor's index state to the widgets, and updateData()
 * carries the two editable ones back. The edit and undo buttons flip a property between common and
 * differing in the state and then call updateGui(). As updateGui() overwrites common fields from
 * the state, an edit has to pass through updateData() first to survive it.
 */
#include "app/widgets/ArtworkDetailsWidget.h"

#include "app/widgets/ArtworkIndexState.h"
#include "app/widgets/ArtworkTagEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtLineEdit.h"
#include "guiutil/IconProvider.h"
#include "tagutil/ArtworkTagItem.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QLabel *artworkDetailsTitle(unsigned int id, QWidget *parent)
{
    auto *label = new QLabel(UiString(id).toString(true), parent);
    label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    return label;
}

QToolButton *artworkDetailsButton(const char *icon, unsigned int tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(IconProvider::icon(icon));
    button->setToolTip(UiString(tip).toString(true));
    return button;
}

} // namespace

ArtworkDetailsWidget::ArtworkDetailsWidget(ArtworkTagEditorWidget *editor, QWidget *parent)
    : QWidget(parent), _editor(editor)
{
    createGui();
}

void ArtworkDetailsWidget::createGui()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    // Rows 0 and 1: the editable properties, each with its edit and undo buttons in column 2.
    const auto addEditableRow = [this, grid](int row, unsigned int title, QWidget *field, QToolButton *&edit,
                                             QToolButton *&undo) {
        grid->addWidget(artworkDetailsTitle(title, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, 1, Qt::AlignVCenter);
        auto *buttons = new QHBoxLayout();
        buttons->setSpacing(0);
        // The buttons are passed by reference, so these assignments fill the members that
        // updateGui() later shows and hides.
        edit = artworkDetailsButton("edit", 0x0559d66d_msg, this);
        undo = artworkDetailsButton("undo", 0x0458e600_msg, this);
        buttons->addWidget(edit);
        buttons->addWidget(undo);
        buttons->addWidget(new QLabel(this));
        grid->addLayout(buttons, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
        // Keeps the row's height when both buttons are hidden.
        grid->setRowMinimumHeight(row, qMax(edit->sizeHint().height(), undo->sizeHint().height()));
    };

    _typeComboBox = new ExtComboBox(this);
    _typeComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The type number goes into the item data, which updateGui() searches and updateData() reads;
    // the display order can therefore change freely.
    for (ArtworkTagType type : ArtworkTagItem::sortedArtworkTagTypes())
        _typeComboBox->addItem(UiString::capitalized(toUiString(type)), int(type));
    addEditableRow(0, 0x2f8177a1_msg, _typeComboBox, _typeEditButton, _typeUndoButton);

    _descriptionEdit = new ExtLineEdit(this);
    addEditableRow(1, 0xc97f526c_msg, _descriptionEdit, _descriptionEditButton, _descriptionUndoButton);

    const auto addValueRow = [this, grid](unsigned int title) {
        // An empty grid layout already reports one row, so the count alone would leave row 0
        // unused there. Here the two editable rows come first: width lands in row 2 and quality in
        // row 7.
        const int row = grid->rowCount() == 1 && grid->count() == 0 ? 0 : grid->rowCount();
        auto *value = new QLabel(this);
        grid->addWidget(artworkDetailsTitle(title, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        return value;
    };
    _widthLabel = addValueRow(0x94347cd9_msg);
    _heightLabel = addValueRow(0xc8da6488_msg);
    _sizeLabel = addValueRow(0xe3421cc9_msg);
    _storageLocationLabel = addValueRow(0xf43d0fa7_msg);
    _formatLabel = addValueRow(0x7409f991_msg);
    _qualityLabel = addValueRow(0xf8941bdc_msg);

    // At most one of the two buttons is visible in a row, so room for one button and the empty
    // label keeps the column from jumping when they change.
    grid->setColumnMinimumWidth(2, _typeEditButton->sizeHint().width() + QLabel().sizeHint().width());

    // Both buttons of a property share one slot, since the slot flips the present state and just
    // the button for the possible direction is visible.
    connect(_typeEditButton, &QToolButton::clicked, this, &ArtworkDetailsWidget::onTypeUniformStateChanged);
    connect(_typeUndoButton, &QToolButton::clicked, this, &ArtworkDetailsWidget::onTypeUniformStateChanged);
    connect(_descriptionEditButton, &QToolButton::clicked, this,
            &ArtworkDetailsWidget::onDescriptionUniformStateChanged);
    connect(_descriptionUndoButton, &QToolButton::clicked, this,
            &ArtworkDetailsWidget::onDescriptionUniformStateChanged);
}

QList<QLabel *> ArtworkDetailsWidget::valueLabels() const
{
    return {_widthLabel, _heightLabel, _sizeLabel, _storageLocationLabel, _formatLabel, _qualityLabel};
}

// Without a current position the widgets keep what they show. Otherwise each row takes its flag
// and value from the index state.
void ArtworkDetailsWidget::updateGui()
{
    const int index = _editor->currentIndex();
    if (index < 0)
        return;
    const ArtworkIndexState &state = _editor->indexState(index);

    const auto editableRow = [&state](ArtworkProperty property, QWidget *field, QToolButton *edit,
                                      QToolButton *undo) {
        // Three cases: a differing property offers edit; one made common by the user, with
        // wasUniform still false, offers undo; one that was common from the start offers neither.
        // The returned flag tells the caller whether there is a value to show.
        const bool uniform = state.uniform(property);
        TagEditorWidget::setWidgetUniformState(field, uniform);
        edit->setVisible(!uniform);
        undo->setVisible(uniform && !state.wasUniform.at(int(property)));
        return uniform;
    };
    // The stored number is looked up in the item data. A value that is not in the list gives index
    // -1, which clears the selection.
    if (editableRow(ArtworkProperty::Type, _typeComboBox, _typeEditButton, _typeUndoButton))
        _typeComboBox->setCurrentIndex(
            _typeComboBox->findData(state.value(ArtworkProperty::Type), Qt::UserRole, Qt::MatchExactly));
    if (editableRow(ArtworkProperty::Description, _descriptionEdit, _descriptionEditButton, _descriptionUndoButton))
        _descriptionEdit->setText(state.value(ArtworkProperty::Description).toString());

    // A property that no file has (a linked cover whose image file is missing has no pixel size,
    // byte size, format or quality) shows nothing, not a size of 0.
    const auto valueRow = [&state](ArtworkProperty property, QLabel *label, const auto &text) {
        // The text function runs for a valid common value alone, so it needs no check for a
        // missing one. For a differing property the label is left to setWidgetUniformState().
        const bool uniform = state.uniform(property);
        TagEditorWidget::setWidgetUniformState(label, uniform);
        if (uniform)
            label->setText(state.value(property).isValid() ? text(state.value(property)) : QString());
    };
    // Bytes that no reader knows have no pixel size (-1).
    const auto pixels = [](const QVariant &value) {
        if (value.toInt() < 0)
            return QString();
        return UiString(UiString::countedId(value.toInt(), 0xde446c91_msg, 0x82f00016_msg))
            .arg(value.toInt())
            .toString(true);
    };
    valueRow(ArtworkProperty::Width, _widthLabel, pixels);
    valueRow(ArtworkProperty::Height, _heightLabel, pixels);
    valueRow(ArtworkProperty::ByteSize, _sizeLabel,
             [](const QVariant &value) { return UiString::fromSize(value.toLongLong(), true).toString(false); });
    // An empty link means an embedded cover and shows a fixed text; a path is shown with the
    // platform's separators.
    valueRow(ArtworkProperty::Link, _storageLocationLabel, [](const QVariant &value) {
        const QString link = value.toString();
        return link.isEmpty() ? UiString(0x27ba3655_msg).toString(true) : QDir::toNativeSeparators(link);
    });
    valueRow(ArtworkProperty::Format, _formatLabel, [](const QVariant &value) { return value.toString(); });
    // A quality of 90 shows as "90 %", while -1 stands for the encoder's default and gets the same
    // text as in the converter dialog.
    valueRow(ArtworkProperty::Quality, _qualityLabel, [](const QVariant &value) {
        const int quality = value.toInt();
        return quality == -1 ? UiString(0xdd9b363c_msg).toString(true) : QString::number(quality) + QStringLiteral(" %");
    });
}

// Although const, this changes the editor's index state. A differing property is skipped, because
// the field then holds no value meant for all files, and writing it would break the rule that such
// a property has an invalid value.
void ArtworkDetailsWidget::updateData() const
{
    const int index = _editor->currentIndex();
    if (index < 0)
        return;
    ArtworkIndexState &state = _editor->indexState(index);
    if (state.uniform(ArtworkProperty::Type))
        state.setValue(ArtworkProperty::Type, _typeComboBox->currentData(Qt::UserRole));
    if (state.uniform(ArtworkProperty::Description))
        state.setValue(ArtworkProperty::Description, _descriptionEdit->text());
}

// The width is fixed so that long texts, such as a link's path, do not change the preferred width;
// the height still follows the rows.
QSize ArtworkDetailsWidget::sizeHint() const
{
    return QSize(350, QWidget::sizeHint().height());
}

// Flips the type between common and differing. Made common, it starts as front cover; taken back,
// its value becomes invalid again. Flag and value must both be set before updateGui(), which reads
// them.
void ArtworkDetailsWidget::onTypeUniformStateChanged()
{
    const int index = _editor->currentIndex();
    if (index < 0)
        return;
    ArtworkIndexState &state = _editor->indexState(index);
    const bool uniform = !state.uniform(ArtworkProperty::Type);
    state.setUniform(ArtworkProperty::Type, uniform);
    state.setValue(ArtworkProperty::Type, uniform ? QVariant(int(ArtworkTagType::FrontCover)) : QVariant());
    updateGui();
    // After "edit" the user can choose a type at once; "undo" leaves the focus alone.
    if (uniform)
        _typeComboBox->setFocus(Qt::OtherFocusReason);
}

// Works like the slot for the type, except that the invalid value serves both directions:
// updateGui() turns it into an empty text when the description is common.
void ArtworkDetailsWidget::onDescriptionUniformStateChanged()
{
    const int index = _editor->currentIndex();
    if (index < 0)
        return;
    ArtworkIndexState &state = _editor->indexState(index);
    const bool uniform = !state.uniform(ArtworkProperty::Description);
    state.setUniform(ArtworkProperty::Description, uniform);
    // A description made common starts empty.
    state.setValue(ArtworkProperty::Description, QVariant());
    updateGui();
    if (uniform)
        _descriptionEdit->setFocus(Qt::OtherFocusReason);
}
