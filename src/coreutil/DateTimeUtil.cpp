#include "coreutil/DateTimeUtil.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/time.h>
#include <time.h>
#endif

int DateTimeUtil::maxDaysInMonth(int year, int month)
{
    if (month == -1)
        return 31;
    if (year == -1)
        year = 2000;
    return QDate(year, month, 1).daysInMonth();
}

void DateTimeUtil::currentLocalDateTime(int *year, int *month, int *day, int *hour, int *minute, int *second,
                                        int *millisecond)
{
#ifdef Q_OS_UNIX
    timespec clock{};
    tm local{};
    // localtime_r, unlike localtime and Qt, reads the zone settings only the first time.
    if (clock_gettime(CLOCK_REALTIME, &clock) == 0 && localtime_r(&clock.tv_sec, &local)) {
        *year = local.tm_year + 1900;
        *month = local.tm_mon + 1;
        *day = local.tm_mday;
        *hour = local.tm_hour;
        *minute = local.tm_min;
        // A leap second counts as the last second of its minute, as QTime takes no 60.
        *second = std::min(local.tm_sec, 59);
        *millisecond = int(clock.tv_nsec / 1000000);
        return;
    }
#endif
    const QDateTime now = QDateTime::currentDateTime();
    *year = now.date().year();
    *month = now.date().month();
    *day = now.date().day();
    *hour = now.time().hour();
    *minute = now.time().minute();
    *second = now.time().second();
    *millisecond = now.time().msec();
}
