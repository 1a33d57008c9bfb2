#include "app/identification/IdGroupingSplitEntry.h"
