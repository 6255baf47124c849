/*
 * Converts between calendar dates and day numbers counted from 30 December 1899, and parses the
 * date text of older stages. Both directions use a March-based count of days in 400-year cycles.
 * DayNumber and CivilFromDayNumber subtract and add the same kEpoch, so each inverts the other.
 * ParseDateText checks the date against DaysInMonth before converting.
 */
#include "stageformat/day_numbers.h"

#include <ctime>
#include <string>
#include <vector>

#include "stageformat/ini_values.h"

namespace stage {
namespace {

// Days from 1970-01-01 of a civil date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, so a leap day is the last day of
  // that shifted year and the day-of-year formula below needs no leap case.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Day 0 of the stage files; DayNumber(1970, 1, 1) is 0 - kEpoch = 25569.
const long long kEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool AllDigits(const std::string& s) {
  if (s.empty() || s.size() > 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

int DayNumber(int year, int month, int day) {
  return static_cast<int>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch);
}

void CivilFromDayNumber(int dayNumber, int* year, int* month, int* day) {
  long long z = dayNumber + kEpoch + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // The computed year starts in March, so January and February (m <= 2) belong to the next
  // calendar year, which undoes the shift in DaysFromCivil.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
  *month = static_cast<int>(m);
  *day = static_cast<int>(d);
}

int TodayDayNumber() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool ParseDateText(std::string_view text, int* dayNumber) {
  std::string t(text);
  size_t start = t.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  t = t.substr(start);
  size_t blank = t.find(' ');
  if (blank != std::string::npos) t = t.substr(0, blank);  // a time of day follows
  std::vector<std::string> parts;
  std::string cur;
  char sep = 0;
  for (char c : t) {
    if (c == '/' || c == '-' || c == '.') {
      // Mixed separators such as "5/3-07" are refused; empty parts such as those in "5//07" fail
      // AllDigits below.
      if (sep && c != sep) return false;
      sep = c;
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  parts.push_back(cur);
  if (parts.size() != 3) return false;
  for (const std::string& p : parts)
    if (!AllDigits(p)) return false;
  int a, b, c;
  ParseInt(parts[0], &a);
  ParseInt(parts[1], &b);
  ParseInt(parts[2], &c);
  int y, m, d;
  if (parts[0].size() == 4) {
    y = a, m = b, d = c;
  } else {
    d = a, m = b, y = c;
    // Only one- or two-digit years are widened: "5-3-07 10:00" gives 5 March 2007, and 95 gives
    // 1995, while 0095 stays year 95.
    if (parts[2].size() <= 2) y += y < 50 ? 2000 : 1900;
  }
  // m is range-checked before DaysInMonth indexes its table with m - 1; "2024/02/30" is refused
  // because DaysInMonth gives 29.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  *dayNumber = DayNumber(y, m, d);
  return true;
}

}  // namespace stage
