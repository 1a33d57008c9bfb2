#include "app/serverapi/DbRecordEnums.h"

#include "coreutil/UiString.h"

#define QUAVERO_DB_RECORD_ENUM_CASE(value, name, id) \
    case value: return UiString(id);

UiString toUiString(DbAlbumStatus value)
{
    switch (static_cast<int>(value)) {
        QUAVERO_DB_ALBUM_STATUS(QUAVERO_DB_RECORD_ENUM_CASE)
    }
    return UiString();
}

UiString toUiString(DbAlbumGroupType value)
{
    switch (static_cast<int>(value)) {
        QUAVERO_DB_ALBUM_GROUP_TYPE(QUAVERO_DB_RECORD_ENUM_CASE)
    }
    return UiString();
}

UiString toUiString(DbAlbumGroupContentType value)
{
    switch (static_cast<int>(value)) {
        QUAVERO_DB_ALBUM_GROUP_CONTENT_TYPE(QUAVERO_DB_RECORD_ENUM_CASE)
    }
    return UiString();
}

UiString toUiString(DbMediumFormat value)
{
    switch (static_cast<int>(value)) {
        QUAVERO_DB_MEDIUM_FORMAT(QUAVERO_DB_RECORD_ENUM_CASE)
    }
    return UiString();
}

#undef QUAVERO_DB_RECORD_ENUM_CASE
