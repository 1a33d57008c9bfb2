#include "app/identification/IdGroupingTrackEntry.h"
