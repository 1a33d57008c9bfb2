/*
 * Builds the page for how the automatic tagger writes artist names: two format choices, one for
 * plain and one for sortable names, followed by four switches. A change to either format runs
 * updateGui, which decides from both selections whether the first three switches can be used. The
 * last switch, for removing contributing artists, stays available whatever the formats are.
 */
#include "app/settings/AutoTaggerArtistNameSettingsPage.h"

#include "app/identification/IdMainHandler.h"
#include "app/settings/AutoTaggerLocalizationSettingsPage.h"
#include "app/settings/SettingRangeTable.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "tagutil/TagItemType.h"

const QString AutoTaggerArtistNameSettingsPage::id = QStringLiteral("autoTaggerArtistName");

namespace {

// Fills one shared description with the names of the two tag fields that a format applies to, so
// both format rows read alike.
QString autoTaggerFormatDescription(TagItemType first, TagItemType second)
{
    return UiString(0xb6009d85_msg).arg(toUiString(first)).arg(toUiString(second)).toString(true);
}

// Returns 0 when nothing is selected. In updateGui that counts as format 0 for the plain names,
// which keeps the switches on, while for the sortable names 0 enables nothing.
int autoTaggerFirstValue(const EnumSettingEditorWidget *editor)
{
    const QList<QVariant> values = editor->selectedValues();
    return values.isEmpty() ? 0 : values.first().toInt();
}

} // namespace

AutoTaggerArtistNameSettingsPage::AutoTaggerArtistNameSettingsPage(QWidget *parent)
    : CommonDialogSettingsPage(QString(), parent)
{
    setTitle(UiString(0x15788c78_msg).toString(true));
    setIcon(IconProvider::icon("user"));
    setIdentifier(id);
}

void AutoTaggerArtistNameSettingsPage::createSettingWidgets()
{
    // Indexed by the stored format value, 0 to 3, and shared by both format rows. Changing the
    // order here would put the wrong label on a stored value.
    const unsigned int formatTexts[] = {0xa9c81355_msg, 0x95002b07_msg, 0x31417f64_msg, 0x90e9b5a1_msg};
    _artistNameFormatEditor =
        new EnumSettingEditorWidget(IdMainHandler::artistNameFormatSetting, EnumSettingEditorWidget::RadioButtons);
    // The offered values come from the range table. Its row has to stay within 0 to 3, as a larger
    // maximum would read past the end of formatTexts; a new format needs a new text too.
    const SettingRangeTable::Row formats = SettingRangeTable::row(IdMainHandler::artistNameFormatSetting);
    for (int value = formats.minimum; value <= formats.maximum; ++value)
        _artistNameFormatEditor->addValue(UiString(formatTexts[value]).toString(true), value);
    connect(_artistNameFormatEditor, &SettingEditorWidget::valueChanged, this,
            &AutoTaggerArtistNameSettingsPage::updateGui);
    addSettingWidget(_artistNameFormatEditor, UiString(0xa3041021_msg).toString(true),
                     autoTaggerFormatDescription(TagItemType::Artist, TagItemType::AlbumArtist));

    _sortableArtistNameFormatEditor = new EnumSettingEditorWidget(IdMainHandler::sortableArtistNameFormatSetting,
                                                                  EnumSettingEditorWidget::RadioButtons);
    // Sortable names get just two of the four formats. The values keep their numbers from the
    // shared list, so the second button stores 3, not 2.
    for (int value : {1, 3})
        _sortableArtistNameFormatEditor->addValue(UiString(formatTexts[value]).toString(true), value);
    connect(_sortableArtistNameFormatEditor, &SettingEditorWidget::valueChanged, this,
            &AutoTaggerArtistNameSettingsPage::updateGui);
    addSettingWidget(_sortableArtistNameFormatEditor, UiString(0xde1200f3_msg).toString(true),
                     autoTaggerFormatDescription(TagItemType::ArtistSortName, TagItemType::AlbumArtistSortName));

    // Both localization switches refer to the page with this id.
    const QString localization = AutoTaggerLocalizationSettingsPage::id;
    const QString localizeText = UiString(0x92f8f496_msg).toString(true);
    _localizeArtistNamesEditor = new BooleanSettingEditorWidget(IdMainHandler::localizeArtistNamesSetting, localizeText);
    addSettingWidget(_localizeArtistNamesEditor, localizeText, UiString(0xcda88ade_msg).arg(localization).toString(true));

    const QString specialText = UiString(0xf4b94a3d_msg).toString(true);
    _localizeSpecialArtistNamesEditor =
        new BooleanSettingEditorWidget(IdMainHandler::localizeSpecialArtistNamesSetting, specialText);
    addSettingWidget(_localizeSpecialArtistNamesEditor, specialText, UiString(0x44342025_msg).arg(localization).toString(true));

    const QString standardizeText = UiString(0xbef9c904_msg).toString(true);
    _standardizeArtistNameChangesEditor =
        new BooleanSettingEditorWidget(IdMainHandler::standardizeArtistNameChangesSetting, standardizeText);
    addSettingWidget(_standardizeArtistNameChangesEditor, standardizeText, UiString(0x43617078_msg).toString(true));

    const QString removeText = UiString(0x1d406075_msg).toString(true);
    _removeContributingArtistNamesEditor =
        new BooleanSettingEditorWidget(IdMainHandler::removeContributingArtistNamesSetting, removeText);
    addSettingWidget(_removeContributingArtistNamesEditor, removeText, UiString(0x213cdc04_msg).toString(true));
    // Needed after the last editor exists: earlier calls, if a signal caused them, couldn't reach
    // the rows not yet built.
    updateGui();
}

void AutoTaggerArtistNameSettingsPage::updateGui()
{
    // Both formats are needed for the decision, so a signal that comes before the second editor is
    // created does nothing.
    if (!_artistNameFormatEditor || !_sortableArtistNameFormatEditor)
        return;
    // Either format can keep the switches on. Plain format 2 with sortable format 3 turns them
    // off; plain 2 with sortable 1 leaves them on, and so does plain 0 with sortable 3.
    const int format = autoTaggerFirstValue(_artistNameFormatEditor);
    const int sortableFormat = autoTaggerFirstValue(_sortableArtistNameFormatEditor);
    // These rows act only on names as commonly written.
    const bool enabled = format == 0 || format == 1 || sortableFormat == 1;
    for (QWidget *editor : {static_cast<QWidget *>(_localizeArtistNamesEditor),
                            static_cast<QWidget *>(_localizeSpecialArtistNamesEditor),
                            static_cast<QWidget *>(_standardizeArtistNameChangesEditor)}) {
        // The three switches are created after the format editors are connected, so each may still
        // be null here.
        if (editor)
            LayoutUtil::setWidgetsEnabled(LayoutUtil::parentLayout(editor), enabled);
    }
}
