#include "app/widgets/ReleaseTypeTagEditorWidget.h"

#include "guiutil/ExtComboBox.h"

ReleaseTypeTagEditorWidget::ReleaseTypeTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::ReleaseType, editorType, parent)
{
}

QWidget *ReleaseTypeTagEditorWidget::createEditorWidget(QWidget *parent)
{
    // The values the metadata service writes, stored as they are; the empty entry removes the item.
    static const QStringList types = {QString(), QStringLiteral("album"), QStringLiteral("single"),
                                      QStringLiteral("ep"), QStringLiteral("broadcast"), QStringLiteral("other")};
    auto *comboBox = static_cast<ExtComboBox *>(ComboBoxStringTagEditorWidget::createEditorWidget(parent));
    comboBox->setEditable(false);
    comboBox->addItems(types);
    comboBox->setCurrentIndex(0);
    return comboBox;
}
