#include "app/widgets/ReleaseStatusTagEditorWidget.h"

#include "app/serverapi/DbRecordEnums.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtComboBox.h"

#include <QList>
#include <QPair>

ReleaseStatusTagEditorWidget::ReleaseStatusTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::ReleaseStatus, editorType, parent)
{
}

QWidget *ReleaseStatusTagEditorWidget::createEditorWidget(QWidget *parent)
{
    // The values the metadata service writes, stored as they are and shown by their names; the
    // empty entry removes the item.
    const QList<QPair<QString, QString>> statuses = {
        {QString(), QString()},
        {toUiString(DbAlbumStatus::Official).toString(false), QStringLiteral("official")},
        {toUiString(DbAlbumStatus::Promotion).toString(false), QStringLiteral("promotion")},
        {toUiString(DbAlbumStatus::Bootleg).toString(false), QStringLiteral("bootleg")},
        {toUiString(DbAlbumStatus::PseudoRelease).toString(false), QStringLiteral("pseudo-release")},
    };
    auto *comboBox = static_cast<ExtComboBox *>(ComboBoxStringTagEditorWidget::createEditorWidget(parent));
    comboBox->setEditable(false);
    addValueEntries(comboBox, statuses);
    comboBox->setCurrentIndex(0);
    return comboBox;
}
