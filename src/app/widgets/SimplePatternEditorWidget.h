#pragma once

#include "app/widgets/PatternEditorWidget.h"

class ModelDataTypeComboBox;

// Builds each level from data-type combo boxes, one per part. Every row ends in one box without a
// choice; choosing a data type there puts the hyphen separator and a new box after it.
class SimplePatternEditorWidget : public PatternEditorWidget
{
    Q_OBJECT

public:
    explicit SimplePatternEditorWidget(bool multiRow, QWidget *parent = nullptr);

    BasicNamingPattern pattern() const override;
    void setPattern(const BasicNamingPattern &pattern) override;

    // The boxes of each editor row, in order.
    const QList<QList<ModelDataTypeComboBox *>> &comboBoxes() const { return _comboBoxes; }
    QLabel *hintIconLabel() const { return _hintIconLabel; }
    QLabel *hintTextLabel() const { return _hintTextLabel; }

protected:
    bool canAddRow() const override;
    QWidget *onRowAdded(QHBoxLayout *contentLayout, QHBoxLayout *buttonLayout) override;
    void onRowRemoved(int editorRowIndex) override;

private slots:
    void onComboBoxItemActivated();
    void onComboBoxPopupHidden();

private:
    ModelDataTypeComboBox *createComboBox();
    // Every row in its normal form: trailing empty boxes dropped down to one, boxes sized to their
    // choices, the hint shown while the pattern is empty.
    void updateComboBoxGui();
    // Appends " - " after a data type chosen in a row's last box; the row, or -1.
    int addHyphenSeparatorComboBox();
    int rowOfLastComboBox(const QObject *box) const;
    static void dropComboBox(ModelDataTypeComboBox *box);

    QLabel *_hintIconLabel = nullptr;
    QLabel *_hintTextLabel = nullptr;
    QList<QList<ModelDataTypeComboBox *>> _comboBoxes;
    QList<QHBoxLayout *> _comboLayouts;
};
