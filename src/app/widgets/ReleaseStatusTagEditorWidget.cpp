#include "app/widgets/ReleaseStatusTagEditorWidget.h"

#include "app/serverapi/DbRecordEnums.h"
#include "guiutil/ExtComboBox.h"

#include <QList>
#include <QPair>

ReleaseStatusTagEditorWidget::ReleaseStatusTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::ReleaseStatus, editorType, parent)
{
}

QWidget *ReleaseStatusTagEditorWidget::createEditorWidget(QWidget *parent)
{
    // The words the metadata service writes, stored as they are and shown by their names; the
    // empty entry removes the item.
    auto *comboBox = static_cast<ExtComboBox *>(ComboBoxStringTagEditorWidget::createEditorWidget(parent));
    comboBox->setEditable(false);
    addValueEntries(comboBox, QList<QPair<QString, QString>>{{QString(), QString()}} + releaseStatusTagWords());
    comboBox->setCurrentIndex(0);
    return comboBox;
}
