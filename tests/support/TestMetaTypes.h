#pragma once

// The metatypes of library types that several tests use in their data tables. The tests of a
// module are compiled several sources to a unit, where a metatype declared twice is an error: one
// that more than one test needs is declared here, once.
#include "coreutil/TextCodec.h"
#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemTable.h"

#include <QList>
#include <QMetaType>

#include <functional>

class CommonDialogSettingsPage;

namespace TestSupport {
// Makes one settings page: a row of a data table of pages.
using SettingsPageFactory = std::function<CommonDialogSettingsPage *()>;
} // namespace TestSupport

Q_DECLARE_METATYPE(const TextCodec *)
Q_DECLARE_METATYPE(AudioCodecType)
Q_DECLARE_METATYPE(BitrateType)
Q_DECLARE_METATYPE(QList<AudioTagType>)
Q_DECLARE_METATYPE(Qt::CaseSensitivity)
Q_DECLARE_METATYPE(TagItemType)
Q_DECLARE_METATYPE(TestSupport::SettingsPageFactory)
