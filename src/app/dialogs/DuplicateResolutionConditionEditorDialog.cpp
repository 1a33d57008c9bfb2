/*
 * Lets the user compose one condition from a data type and a preference for the smaller, the
 * larger or the closest value. Two constant tables drive it: one gives the kind of preferred value
 * for each offered type, the other a unit text for some of them. updateGui() derives the button
 * texts, the visible parts and the current editor page from the chosen type; it ends the
 * constructor and runs again after the user picks a type or clicks a radio button. accept() relies
 * on the state updateGui() left behind, since the current page of the stack tells it which editor
 * holds the preferred value.
 */
#include "app/dialogs/DuplicateResolutionConditionEditorDialog.h"

#include "app/widgets/ModelDataTypeComboBox.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Static.h"
#include "coreutil/UiString.h"
#include "guiutil/ByteSizeEditor.h"
#include "guiutil/DateTimeEditor.h"
#include "guiutil/DateTimeValidator.h"
#include "guiutil/ExtSpinBox.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "app/model/ModelAttributeTable.h"
#include "tagutil/TagItemType.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Byte sizes share the kind QMetaType::Int with plain numbers in preferredValueTypes(), so the
// table alone cannot tell which editor fits; updateGui() asks here to choose between the byte size
// editor and the spin box.
bool conditionUsesByteSize(const ModelDataType &type)
{
    return type == ModelDataType(FileAttributeType::FileSize) || type == ModelDataType(AudioAttributeType::AudioSize)
           || type == ModelDataType(AudioAttributeType::AudioMetaDataSize);
}

} // namespace

// The keys also fill the combo box, so an entry here is what makes a type selectable. A type with
// 0 is still offered, but without the closer button and without an editor. A further kind of value
// would need its own branch in updateGui() and in accept().
const QMap<ModelDataType, int> &DuplicateResolutionConditionEditorDialog::preferredValueTypes()
{
    return Static::constant([] {
        const int date = qMetaTypeId<PartialDateTime>();
        const int number = QMetaType::Int;
        return QMap<ModelDataType, int>{
            {ModelDataType(TagItemType(16)), 0},     {ModelDataType(TagItemType(37)), date},
            {ModelDataType(TagItemType(71)), date},  {ModelDataType(TagItemType(87)), 0},
            {ModelDataType(TagItemType(88)), date},  {ModelDataType(TagItemType(94)), date},
            {ModelDataType(TagItemType(103)), date}, {ModelDataType(FileAttributeType(8)), number},
            {ModelDataType(FileAttributeType(9)), date}, {ModelDataType(FileAttributeType(10)), date},
            {ModelDataType(AudioAttributeType(0)), number}, {ModelDataType(AudioAttributeType(1)), number},
            {ModelDataType(AudioAttributeType(3)), number}, {ModelDataType(AudioAttributeType(4)), number},
            {ModelDataType(AudioAttributeType(5)), number}, {ModelDataType(AudioAttributeType(6)), number},
            {ModelDataType(AudioAttributeType(7)), number},
        };
    });
}

// Types without an entry give 0 in updateGui(), which hides the unit label. The unit is shown only
// together with an editor, so an entry has an effect only for a type whose preferred value type is
// not 0.
const QMap<ModelDataType, unsigned int> &DuplicateResolutionConditionEditorDialog::valueUnitTexts()
{
    return Static::constant([] {
        return QMap<ModelDataType, unsigned int>{
            {ModelDataType(AudioAttributeType(1)), 0x7c2a17c1_msg},
            {ModelDataType(AudioAttributeType(3)), 0x89bab9c4_msg},
            {ModelDataType(AudioAttributeType(4)), 0xede0a3fa_msg},
            {ModelDataType(AudioAttributeType(5)), 0x7ab0d12c_msg},
        };
    });
}

DuplicateResolutionConditionEditorDialog::DuplicateResolutionConditionEditorDialog(QWidget *parent,
                                                                                   Qt::WindowFlags flags)
    : CommonDialog(parent, flags),
      _dataTypeComboBox(new ModelDataTypeComboBox(preferredValueTypes().keys(),
                                                  DataTypeModelFlag::EmptyItem | DataTypeModelFlag::TagItemsWithoutText)),
      _smallerButton(new QRadioButton()),
      _largerButton(new QRadioButton()),
      _closerButton(new QRadioButton()),
      _valueStack(new QStackedWidget()),
      _spinBox(new ExtSpinBox()),
      _byteSizeEditor(new ByteSizeEditor()),
      _dateEditor(new DateTimeEditor()),
      _unitLabel(new QLabel())
{
    setWindowIcon(IconProvider::icon("add"));
    setWindowTitle(UiString(0x2f857681_msg).toString(true));
    setHasFixedSize(true);

    auto *layout = new QVBoxLayout();
    layout->setAlignment(Qt::AlignTop);
    auto *typeRow = new QHBoxLayout();
    typeRow->addWidget(new QLabel(UiString(0x7699ef7a_msg).toString(true)));
    _dataTypeComboBox->setMinimumWidth(300);
    _dataTypeComboBox->setCurrentDataType(ModelDataType());
    typeRow->addWidget(_dataTypeComboBox, 1);
    layout->addLayout(typeRow);
    layout->addSpacing(20);
    // One button is checked from the start, so accept() finds a preference even if the user
    // touches none of them.
    _smallerButton->setChecked(true);
    for (QRadioButton *button : {_smallerButton, _largerButton, _closerButton}) {
        layout->addWidget(button);
        // clicked comes from the user and not from setChecked(), so updateGui() can check a button
        // itself without being called again.
        connect(button, &QRadioButton::clicked, this, &DuplicateResolutionConditionEditorDialog::updateGui);
    }

    // Covers all non-negative int values; a plain QSpinBox would stop at 99.
    _spinBox->setRange(0, 2147483647);
    // The order of the pages is free, because updateGui() and accept() identify them by widget and
    // not by index.
    _valueStack->addWidget(_spinBox);
    _valueStack->addWidget(_byteSizeEditor);
    _valueStack->addWidget(_dateEditor);
    _valueStack->setFixedWidth(200);
    auto *valueRow = new QHBoxLayout();
    valueRow->setAlignment(Qt::AlignLeft);
    valueRow->setContentsMargins(LayoutUtil::radioButtonMargins());
    valueRow->addWidget(_valueStack);
    valueRow->addWidget(_unitLabel);
    layout->addLayout(valueRow);
    setDialogLayout(layout);

    // activated is emitted for a choice by the user only; setting the type from code does not
    // refresh the dialog.
    connect(_dataTypeComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &DuplicateResolutionConditionEditorDialog::updateGui);
    // The radio buttons were created without text and the parts that depend on the type are still
    // visible, so the first state has to be set here.
    updateGui();
}

void DuplicateResolutionConditionEditorDialog::updateGui()
{
    const ModelDataType type = _dataTypeComboBox->currentDataType();
    const int valueType = preferredValueTypes().value(type, 0);
    const QString name = toUiString(type);
    const QList<QPair<QRadioButton *, unsigned int>> buttons = {
        {_smallerButton, 0x5bc9010d_msg}, {_largerButton, 0x45fe2f02_msg}, {_closerButton, 0xf38be7cf_msg}};
    for (const auto &button : buttons)
        button.first->setText(UiString(0x69d72d20_msg).arg(name).arg(UiString(button.second)).toString(true));

    const bool hasType = type.category() != ModelDataTypeCategory::None;
    // Closeness needs a value to measure against, so types with value type 0 leave only smaller
    // and larger.
    const bool closerOffered = hasType && valueType != 0;
    _smallerButton->setVisible(hasType);
    _largerButton->setVisible(hasType);
    _closerButton->setVisible(closerOffered);
    // A hidden button can stay checked. Going from a date type with closer checked to
    // TagItemType(16), whose entry is 0, would otherwise let accept() store KeepClosest for a type
    // without an editor. This has to precede the isChecked() test for the stack below.
    if (!closerOffered && _closerButton->isChecked())
        _smallerButton->setChecked(true);

    _valueStack->setVisible(closerOffered);
    // The editor is visible as soon as closer is offered, but takes input only while that button
    // is checked.
    _valueStack->setEnabled(_closerButton->isChecked());
    if (valueType == QMetaType::Int)
        _valueStack->setCurrentWidget(conditionUsesByteSize(type) ? static_cast<QWidget *>(_byteSizeEditor) : _spinBox);
    else if (valueType == qMetaTypeId<PartialDateTime>())
        _valueStack->setCurrentWidget(_dateEditor);
    else
        _valueStack->setEnabled(false);

    const unsigned int unit = valueUnitTexts().value(type, 0);
    _unitLabel->setText(unit ? UiString(unit).toString(false) : QString());
    _unitLabel->setVisible(closerOffered && unit != 0);
    updateDialogGui();
}

CommonDialogPage::InputStatus DuplicateResolutionConditionEditorDialog::inputStatus() const
{
    CommonDialogPage::InputStatus status;
    if (_dataTypeComboBox->currentDataType().category() == ModelDataTypeCategory::None)
        status.notifications.append({MessageType::Info, UiString(0x34952bf6_msg).toString(true)});
    // A missing data type is the one thing that makes the input invalid.
    status.valid = status.notifications.isEmpty();
    return status;
}

void DuplicateResolutionConditionEditorDialog::accept()
{
    // Starting from a fresh condition drops the result of an earlier accept. The smaller button
    // has no branch below: it keeps the type a default-constructed condition has.
    _condition = DuplicateResolutionCondition();
    _condition.dataType = _dataTypeComboBox->currentDataType();
    if (_largerButton->isChecked())
        _condition.type = DuplicateResolutionCondition::KeepHigher;
    else if (_closerButton->isChecked())
        _condition.type = DuplicateResolutionCondition::KeepClosest;
    // For the other two preferences preferredValue stays as default-constructed, whatever the
    // hidden or disabled editors contain.
    if (_condition.type == DuplicateResolutionCondition::KeepClosest) {
        // updateGui() has already matched the page to the data type, so the last branch can only
        // be the date editor.
        QWidget *page = _valueStack->currentWidget();
        if (page == _spinBox)
            _condition.preferredValue = QVariant(_spinBox->value());
        else if (page == _byteSizeEditor)
            _condition.preferredValue = QVariant(_byteSizeEditor->value());
        else
            _condition.preferredValue = QVariant::fromValue(DateTimeValidator::dateOf(_dateEditor->text()));
    }
    // Comes last because it ends the dialog as accepted, after which the caller reads condition().
    QDialog::accept();
}
