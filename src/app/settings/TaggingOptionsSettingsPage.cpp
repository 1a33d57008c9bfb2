/*
 * Builds the option pages of all tag formats and containers from tables. A page's Format selects
 * its title, the word filled into descriptions and a list of rows; each row joins a RowKind to the
 * name of the key it edits. createSettingWidgets() walks that list, takes the texts from the table
 * of kinds and chooses the editor type by kind. Limits and enumeration values come from
 * SettingRangeTable under the full key. A new kind therefore needs an entry in the kinds table, a
 * fitting editor case and, for an enumeration, a case in taggingOptionsChoiceText().
 */
#include "app/settings/TaggingOptionsSettingsPage.h"

#include "app/settings/SettingRangeTable.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/ByteSizeSettingEditorWidget.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioStreamType.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/streamio/AiffStreamIo.h"
#include "tagutil/streamio/AsfStreamIo.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/streamio/Mp4StreamIo.h"
#include "tagutil/streamio/RiffStreamIo.h"
#include "tagutil/streamio/SpeexStreamIo.h"
#include "tagutil/streamio/VorbisStreamIo.h"
#include "tagutil/tagio/Id3v1TagIo.h"
#include "tagutil/tagio/Id3v2TagIoOptions.h"
#include "tagutil/tagio/TagFormatOptionTypes.h"

namespace {

// The texts shared by all rows of one kind, whichever page they stand on. Entries must keep the
// order of RowKind, as the enumerator's number is the index: CoverArtType is 8 and so reads the
// ninth entry. An enumerator inserted in the middle without its entry would shift the texts of all
// later kinds.
struct TaggingOptionsRowKind
{
    unsigned int titleId;
    unsigned int descriptionId;
};

// Indexed by RowKind.
const TaggingOptionsRowKind taggingOptionsRowKinds[] = {
    {0xa713f461_msg, 0x9c63c6a6_msg}, // preferred padding size
    {0xf6a4fdbb_msg, 0x10b5a03e_msg}, // maximum padding size
    {0x6d86a2ac_msg, 0xf21cf5c1_msg}, // ID3 version
    {0x015aedce_msg, 0xa49db087_msg}, // ID3v2 text encoding
    {0x015aedce_msg, 0xa49db087_msg}, // ID3v1 text encoding
    {0x40ffa139_msg, 0xc9a7255b_msg}, // unsynchronisation
    {0x81e563b0_msg, 0x3663bd0b_msg}, // iTunes format
    {0x053678c3_msg, 0x38f2653e_msg}, // write counts separately
    {0xb85484aa_msg, 0x0d13ee35_msg}, // album cover storage format
};

using TaggingOptionsKind = TaggingOptionsSettingsPage::RowKind;

// The text of a value of an enumeration row.
QString taggingOptionsChoiceText(TaggingOptionsKind kind, int value)
{
    // The same number means different things per kind, so the kind picks the enumeration it is
    // cast to. Kinds edited as sizes or switches have no value texts and give an empty string.
    switch (kind) {
    case TaggingOptionsKind::Id3Version:
        return toUiString(Id3v2Version(value));
    case TaggingOptionsKind::Id3v2TextEncoding:
        return toUiString(Id3v2TextEncoding(value));
    case TaggingOptionsKind::Id3v1TextEncoding:
        return toUiString(Id3v1TextEncoding(value));
    case TaggingOptionsKind::CoverArtType:
        return toUiString(VorbisCommentCoverArtType(value));
    default:
        return QString();
    }
}

} // namespace

// Rows hold the addresses of the static key names, so the returned list stays usable after the
// call. List order is display order.
QList<TaggingOptionsSettingsPage::Row> TaggingOptionsSettingsPage::rows(Format format)
{
    switch (format) {
    case Format::Id3v1:
        return {{RowKind::Id3v1TextEncoding, &Id3v1TagIo::textEncodingSetting}};
    case Format::Id3v2:
        return {{RowKind::Id3Version, &Id3v2TagIoOptions::versionSetting},
                {RowKind::Id3v2TextEncoding, &Id3v2TagIoOptions::textEncodingSetting},
                {RowKind::Unsynchronization, &Id3v2TagIoOptions::useUnsynchronizationSetting},
                {RowKind::ItunesFormat, &Id3v2TagIoOptions::useIncompatibleItunesTagsSetting},
                {RowKind::PreferredPaddingSize, &Id3v2TagIoOptions::preferredPaddingSizeSetting},
                {RowKind::MaximumPaddingSize, &Id3v2TagIoOptions::maximumPaddingSizeSetting}};
    case Format::Vorbis:
        return {{RowKind::CoverArtType, &VorbisStreamIo::coverArtTypeSetting}};
    case Format::Flac:
        return {{RowKind::PreferredPaddingSize, &FlacStreamIo::preferredPaddingSizeSetting},
                {RowKind::MaximumPaddingSize, &FlacStreamIo::maximumPaddingSizeSetting}};
    case Format::Speex:
        return {{RowKind::CoverArtType, &SpeexStreamIo::coverArtTypeSetting}};
    case Format::Asf:
        return {{RowKind::PreferredPaddingSize, &AsfStreamIo::preferredPaddingSizeSetting},
                {RowKind::MaximumPaddingSize, &AsfStreamIo::maximumPaddingSizeSetting},
                {RowKind::CountsSeparately, &AsfStreamIo::writeTrackAndDiscCountSeparatelySetting}};
    case Format::Mp4:
        return {{RowKind::PreferredPaddingSize, &Mp4StreamIo::preferredPaddingSizeSetting},
                {RowKind::MaximumPaddingSize, &Mp4StreamIo::maximumPaddingSizeSetting}};
    // RIFF and AIFF have their own keys for ID3 version and text encoding, so changing them here
    // leaves the ID3v2 page's settings alone. They share the row kinds, and thus the texts, with
    // that page.
    case Format::Riff:
        return {{RowKind::MaximumPaddingSize, &RiffStreamIo::maximumPaddingSizeSetting},
                {RowKind::Id3Version, &RiffStreamIo::id3VersionSetting},
                {RowKind::Id3v2TextEncoding, &RiffStreamIo::id3TextEncodingSetting}};
    case Format::Aiff:
        return {{RowKind::MaximumPaddingSize, &AiffStreamIo::maximumPaddingSizeSetting},
                {RowKind::Id3Version, &AiffStreamIo::id3VersionSetting},
                {RowKind::Id3v2TextEncoding, &AiffStreamIo::id3TextEncodingSetting}};
    }
    // Each enumerator returns above; any other value would give a page without rows.
    return {};
}

// May start with a small letter, since some texts are fetched uncapitalized; the constructor
// capitalizes the result.
QString TaggingOptionsSettingsPage::title(Format format)
{
    switch (format) {
    case Format::Id3v1:
        return toUiString(AudioTagType::Id3v1);
    case Format::Id3v2:
        return toUiString(AudioTagType::Id3v2);
    case Format::Vorbis:
        return UiString(0x0dc09393_msg).toString(false);
    case Format::Flac:
        return toUiString(AudioStreamType::Flac);
    case Format::Speex:
        return toUiString(AudioStreamType::Speex);
    case Format::Asf:
        return toUiString(AudioStreamType::Asf);
    case Format::Mp4:
        return toUiString(AudioStreamType::Mp4);
    case Format::Riff:
        return toUiString(AudioStreamType::Riff);
    case Format::Aiff:
        return toUiString(AudioStreamType::Aiff);
    }
    return QString();
}

// Differs from title() for RIFF and AIFF, which use messages of their own here instead of the
// stream type's name. FLAC, ASF and MP4 fall to the default and get an empty text, so a row kind
// with "%1" in its description must not be added to them without a case here.
QString TaggingOptionsSettingsPage::descriptionFill(Format format)
{
    switch (format) {
    case Format::Id3v1:
        return toUiString(AudioTagType::Id3v1);
    case Format::Id3v2:
        return toUiString(AudioTagType::Id3v2);
    case Format::Riff:
        return UiString(0x2e0fbc0c_msg).toString(false);
    case Format::Aiff:
        return UiString(0xec2d43ac_msg).toString(false);
    case Format::Speex:
        return toUiString(AudioStreamType::Speex);
    case Format::Vorbis:
        return UiString(0x0dc09393_msg).toString(false);
    default:
        return QString();
    }
}

TaggingOptionsSettingsPage::TaggingOptionsSettingsPage(Format format, const QString &settingsKeyPrefix,
                                                       QWidget *parent)
    : CommonDialogSettingsPage(settingsKeyPrefix, parent), _format(format)
{
    // title() is static and works from the argument alone, so it can be called during
    // construction.
    setTitle(UiString::capitalized(title(format)));
    setIcon(IconProvider::icon("tag"));
}

void TaggingOptionsSettingsPage::createSettingWidgets()
{
    const QString fill = descriptionFill(_format);
    for (const Row &row : rows(_format)) {
        // The prefix and the row's name are joined with a slash: prefix "a" and name "b" give
        // "a/b". The same full key serves the editor and the range lookup below.
        const QString key = settingsKeyPrefix() + QLatin1Char('/') + *row.keyName;
        const TaggingOptionsRowKind &kind = taggingOptionsRowKinds[int(row.kind)];
        const QString title = UiString(kind.titleId).toString(true);
        QString description = UiString(kind.descriptionId).toString(false);
        // Only some descriptions have a placeholder, and QString::arg() logs a warning when there
        // is none to replace.
        if (description.contains(QLatin1String("%1")))
            description = description.arg(fill);
        // Capitalizing comes after the filling, because the filled word may be the first of the
        // text.
        description = UiString::capitalized(description);
        switch (row.kind) {
        case RowKind::PreferredPaddingSize:
        case RowKind::MaximumPaddingSize: {
            auto *editor = new ByteSizeSettingEditorWidget(key);
            addSettingWidget(editor, title, description);
            // The limits are looked up rather than written here, so each format's padding key can
            // have its own.
            const SettingRangeTable::Row range = SettingRangeTable::row(key);
            editor->setRange(range.minimum, range.maximum);
            break;
        }
        case RowKind::Unsynchronization:
        case RowKind::ItunesFormat:
        case RowKind::CountsSeparately:
            addSettingWidget(new BooleanSettingEditorWidget(key, title), title, description);
            break;
        // The remaining kinds are enumerations: ID3 version, both text encodings and cover
        // storage. A new kind without a case of its own lands here too, and its buttons would have
        // empty labels until taggingOptionsChoiceText() knows it.
        default: {
            auto *editor = new EnumSettingEditorWidget(key, EnumSettingEditorWidget::RadioButtons);
            const SettingRangeTable::Row range = SettingRangeTable::row(key);
            // Both ends are included, so a range of 1 to 3 gives three buttons with the values 1,
            // 2 and 3. This requires the enumeration to have no gaps within the range.
            for (int value = range.minimum; value <= range.maximum; ++value)
                editor->addValue(UiString::capitalized(taggingOptionsChoiceText(row.kind, value)), value);
            addSettingWidget(editor, title, description);
            break;
        }
        }
    }
}
