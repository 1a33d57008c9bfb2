#pragma once

#include "app/library/DuplicateResolutionCondition.h"
#include "app/model/ModelDataType.h"
#include "guiutil/CommonDialog.h"

#include <QMap>

class ByteSizeEditor;
class DateTimeEditor;
class ExtSpinBox;
class ModelDataTypeComboBox;
class QLabel;
class QRadioButton;
class QStackedWidget;

// Builds one duplicate resolution condition: a comparable data type, and whether the file with
// the smaller or larger value stays, or the one closer to a value entered for its kind.
class DuplicateResolutionConditionEditorDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit DuplicateResolutionConditionEditorDialog(QWidget *parent = nullptr,
                                                      Qt::WindowFlags flags = Qt::WindowFlags());

    // The offered data types and the QVariant type of their preferred value: 0 (none: no
    // "closer"), QMetaType::Int, or the meta type of PartialDateTime.
    static const QMap<ModelDataType, int> &preferredValueTypes();
    // The message id of the unit shown right of a data type's value editor.
    static const QMap<ModelDataType, unsigned int> &valueUnitTexts();

    // Valid after the dialog was accepted.
    const DuplicateResolutionCondition &condition() const { return _condition; }
    CommonDialogPage::InputStatus inputStatus() const override;

    ModelDataTypeComboBox *dataTypeComboBox() const { return _dataTypeComboBox; }
    QRadioButton *smallerButton() const { return _smallerButton; }
    QRadioButton *largerButton() const { return _largerButton; }
    QRadioButton *closerButton() const { return _closerButton; }
    QStackedWidget *valueStack() const { return _valueStack; }
    ExtSpinBox *spinBox() const { return _spinBox; }
    ByteSizeEditor *byteSizeEditor() const { return _byteSizeEditor; }
    DateTimeEditor *dateEditor() const { return _dateEditor; }
    QLabel *unitLabel() const { return _unitLabel; }

public slots:
    void accept() override;

private slots:
    void updateGui();

private:
    DuplicateResolutionCondition _condition;
    ModelDataTypeComboBox *_dataTypeComboBox;
    QRadioButton *_smallerButton;
    QRadioButton *_largerButton;
    QRadioButton *_closerButton;
    QStackedWidget *_valueStack;
    ExtSpinBox *_spinBox;
    ByteSizeEditor *_byteSizeEditor;
    DateTimeEditor *_dateEditor;
    QLabel *_unitLabel;
};
