#pragma once

// Date helpers shared by the date values and editors.
class DateTimeUtil
{
public:
    DateTimeUtil() = delete;

    // The days of a month; an absent month (-1) has 31, an absent year (-1) counts as the leap
    // year 2000. 0 for a month or year that no calendar date has.
    static int maxDaysInMonth(int year, int month);

    // The local date and time now, to the millisecond, as QDateTime::currentDateTime() gives it,
    // but without reading the zone settings again: every save stamps its tagging date, and Qt
    // checks the zone file three times for each stamp. A zone change shows from the next start.
    static void currentLocalDateTime(int *year, int *month, int *day, int *hour, int *minute, int *second,
                                     int *millisecond);
};
