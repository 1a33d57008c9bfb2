/*
 * Builds the combo box for the release type from a fixed list of pairs, display name first and
 * stored word second, so that the entry named after DbAlbumGroupType::Ep carries "ep".
 */
#include "app/widgets/ReleaseTypeTagEditorWidget.h"

#include "app/serverapi/DbRecordEnums.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtComboBox.h"

#include <QList>
#include <QPair>

ReleaseTypeTagEditorWidget::ReleaseTypeTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::ReleaseType, editorType, parent)
{
}

QWidget *ReleaseTypeTagEditorWidget::createEditorWidget(QWidget *parent)
{
    // The values the metadata service writes, stored as they are and shown by their names; the
    // empty entry removes the item.
    const QList<QPair<QString, QString>> types = {
        {QString(), QString()},
        {toUiString(DbAlbumGroupType::Album).toString(false), QStringLiteral("album")},
        {toUiString(DbAlbumGroupType::Single).toString(false), QStringLiteral("single")},
        {toUiString(DbAlbumGroupType::Ep).toString(false), QStringLiteral("ep")},
        {toUiString(DbAlbumGroupType::Broadcast).toString(false), QStringLiteral("broadcast")},
        {toUiString(DbAlbumGroupType::Other).toString(false), QStringLiteral("other")},
    };
    // The base method returns a plain QWidget pointer, and the cast relies on the widget behind it
    // being an ExtComboBox.
    auto *comboBox = static_cast<ExtComboBox *>(ComboBoxStringTagEditorWidget::createEditorWidget(parent));
    // Values can only be picked from the entries, not typed.
    comboBox->setEditable(false);
    addValueEntries(comboBox, types);
    // Index 0 is the empty pair that heads the list.
    comboBox->setCurrentIndex(0);
    return comboBox;
}
