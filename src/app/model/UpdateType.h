#pragma once

#include <QtGlobal>

// The rule by which an automatic change of one data type replaces the old value.
enum UpdateType : qint32 {
    NoUpdateRule = 0,       // names a data type without a rule
    UpdateAlways = 1,
    UpdateIfBetter = 2,     // album covers only: the larger image wins
    UpdateIfEmpty = 3,
    KeepExistingAddNew = 4, // album covers only: new covers after the old ones
};
