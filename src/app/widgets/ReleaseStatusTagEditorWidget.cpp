#include "app/widgets/ReleaseStatusTagEditorWidget.h"

#include "guiutil/ExtComboBox.h"

ReleaseStatusTagEditorWidget::ReleaseStatusTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::ReleaseStatus, editorType, parent)
{
}

QWidget *ReleaseStatusTagEditorWidget::createEditorWidget(QWidget *parent)
{
    // The values the metadata service writes, stored as they are; the empty entry removes the item.
    static const QStringList statuses = {QString(), QStringLiteral("official"), QStringLiteral("promotion"),
                                         QStringLiteral("bootleg"), QStringLiteral("pseudo-release")};
    auto *comboBox = static_cast<ExtComboBox *>(ComboBoxStringTagEditorWidget::createEditorWidget(parent));
    comboBox->setEditable(false);
    comboBox->addItems(statuses);
    comboBox->setCurrentIndex(0);
    return comboBox;
}
