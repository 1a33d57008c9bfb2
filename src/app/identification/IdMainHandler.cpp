#include "app/identification/IdMainHandler.h"

const QString IdMainHandler::artistNameFormatSetting = QStringLiteral("identification/artistNameFormat");
const QString IdMainHandler::sortableArtistNameFormatSetting =
    QStringLiteral("identification/sortableArtistNameFormat");
const QString IdMainHandler::localizeArtistNamesSetting = QStringLiteral("identification/localizeArtistNames");
const QString IdMainHandler::localizeSpecialArtistNamesSetting =
    QStringLiteral("identification/localizeSpecialArtistNames");
const QString IdMainHandler::standardizeArtistNameChangesSetting =
    QStringLiteral("identification/standardizeArtistNameChanges");
const QString IdMainHandler::removeContributingArtistNamesSetting =
    QStringLiteral("identification/removeContributingArtistNames");
const QString IdMainHandler::preferOriginalReleasesSetting =
    QStringLiteral("identification/preferOriginalReleases");
const QString IdMainHandler::originalReleaseDateSetting = QStringLiteral("identification/originalReleaseDate");
const QString IdMainHandler::considerPreferredCountrySetting =
    QStringLiteral("identification/considerPreferredCountry");
const QString IdMainHandler::capitalizationStyleSetting = QStringLiteral("identification/capitalization/style");
const QString IdMainHandler::capitalizationUpdateSetSetting =
    QStringLiteral("identification/capitalization/updateSet");
const QString IdMainHandler::updateSetSetting = QStringLiteral("identification/updateSet");
