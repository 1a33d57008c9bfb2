#pragma once

#include "MetadataService.h"

namespace metadataservice {

// The stand-in's answers that search and look up its catalogue for the database tagger.
namespace CatalogueLookups {

QString manualSearchApiId();
QString coverSearchApiId();
QString releaseGroupLookupApiId();
QString trackLookupApiId();

// Artists and release groups matching the sent artist ("a"), release ("r") and title ("t").
MetadataService::CallResult manualSearch(const ServiceCall &call, const MetadataService &service);
// The covers of the releases of the matching groups.
MetadataService::CallResult coverSearch(const ServiceCall &call, const MetadataService &service);
// Every release of the group "i", with credits, events, mediums, tracks and covers.
MetadataService::CallResult releaseGroupLookup(const ServiceCall &call, const MetadataService &service);

// The values of the sent track ids ("g/t/@i"): album, album artist and the release's and group's
// metadata once in the group, per track its title, number and own metadata, "x" for the shared.
MetadataService::CallResult trackLookup(const ServiceCall &call, const MetadataService &service);

// Lower-case letters and digits, words separated by one space: what searches compare.
QString indexText(const QString &text);

} // namespace CatalogueLookups

} // namespace metadataservice
