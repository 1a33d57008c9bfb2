#pragma once

#include <QString>

// Drives the automatic identification of a selection. The settings keys below hold the user's
// choices; they are read at each identification, never cached.
class IdMainHandler
{
public:
    // How the metadata service writes artist names: 0 as commonly written, 1 the same sortable,
    // 2 as on the covers, 3 the same sortable.
    static const QString artistNameFormatSetting;
    // Format of the sortable artist fields: 1 or 3, meanings as above.
    static const QString sortableArtistNameFormatSetting;
    // Artist names in the user's preferred language (bool).
    static const QString localizeArtistNamesSetting;
    // The same for special artist names such as the one for various artists (bool).
    static const QString localizeSpecialArtistNamesSetting;
    // An artist that changed its name gets the new name on older albums too (bool).
    static const QString standardizeArtistNameChangesSetting;
    // Keep the main artist only, drop contributing and featuring artists (bool).
    static const QString removeContributingArtistNamesSetting;
    // Assignment of tracks to albums: 0 best track list, 1 original release unless clearly a
    // compilation, 2 always the original release.
    static const QString preferOriginalReleasesSetting;
    // Re-releases get the original release dates (bool).
    static const QString originalReleaseDateSetting;
    // International releases: prefer albums of the user's country (bool).
    static const QString considerPreferredCountrySetting;
    // The capitalisation style applied to identified values; 1 leaves them as the service sent them.
    static const QString capitalizationStyleSetting;
    // The update set (type and data children) of the fields that are capitalised.
    static const QString capitalizationUpdateSetSetting;
    // The update set (type and data children) the finished identification is restricted to.
    static const QString updateSetSetting;
};
