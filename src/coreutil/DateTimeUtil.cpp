#include "coreutil/DateTimeUtil.h"

#include <QDate>

int DateTimeUtil::maxDaysInMonth(int year, int month)
{
    if (month == -1)
        return 31;
    if (year == -1)
        year = 2000;
    return QDate(year, month, 1).daysInMonth();
}
