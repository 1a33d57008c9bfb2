#pragma once

// Date helpers shared by the date values and editors.
class DateTimeUtil
{
public:
    DateTimeUtil() = delete;

    // The days of a month; an absent month (-1) has 31, an absent year (-1) counts as the leap
    // year 2000. 0 for a month or year that no calendar date has.
    static int maxDaysInMonth(int year, int month);
};
