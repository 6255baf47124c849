#pragma once
// Dates as the stage files keep them: whole day numbers counted from 30 December 1899 (day 0),
// and, in stages of format 11 and older, date text.
#include <string_view>

namespace stage {

int DayNumber(int year, int month, int day);  // no validation; proleptic Gregorian calendar
void CivilFromDayNumber(int dayNumber, int* year, int* month, int* day);
int TodayDayNumber();                          // the local date of this machine

// Date text of older stages: day/month/year with "/", "-" or "." between the parts (two-digit
// years 00-49 are 20xx, 50-99 19xx), or year-month-day with a four-digit year; a time of day
// after a blank is ignored. False when the text is no valid date.
bool ParseDateText(std::string_view text, int* dayNumber);

}  // namespace stage
