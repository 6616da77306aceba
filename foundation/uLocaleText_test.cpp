/*
 * Tests the date-time conversions, DOS packing, and date and time pictures on fixed fields with
 * default tFormatSettings, whose day, month and AM/PM names appear in the expected texts. Fields
 * builds a tDateTimeFields, and Text prints every field in one line, so one comparison checks them
 * all and a failure shows them all.
 */
#include "foundation/uLocaleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

tDateTimeFields Fields(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  tDateTimeFields f;
  f.Year = y;
  f.Month = mo;
  f.Day = d;
  f.Hour = h;
  f.Minute = mi;
  f.Second = s;
  f.Millisecond = ms;
  return f;
}

// Every field in one line: a test compares them all at once and a failure shows them all.
std::string Text(const tDateTimeFields& f) {
  return std::to_string(f.Year) + "-" + std::to_string(f.Month) + "-" + std::to_string(f.Day) +
         " " + std::to_string(f.Hour) + ":" + std::to_string(f.Minute) + ":" +
         std::to_string(f.Second) + "." + std::to_string(f.Millisecond);
}

}  // namespace

TEST(LocaleText, DateTimeValuesCountDaysFrom30December1899) {
  // 1899-12-30 is day 0, so 1900-1-1 is day 2 and 2000-1-1 is day 36526; 18:00 adds 0.75.
  EXPECT_EQ(EncodeDateTime(Fields(1899, 12, 30)), 0.0);
  EXPECT_EQ(EncodeDateTime(Fields(1900, 1, 1)), 2.0);
  EXPECT_EQ(EncodeDateTime(Fields(2000, 1, 1)), 36526.0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(Fields(2000, 1, 1, 18)), 36526.75);
  // A leap day and its last millisecond before 23:59:59 survive a round trip.
  const tDateTimeFields back = DecodeDateTime(EncodeDateTime(Fields(2024, 2, 29, 23, 59, 58, 999)));
  EXPECT_EQ(Text(back), "2024-2-29 23:59:58.999");
}

TEST(LocaleText, TimeOfDayDropsTheDays) {
  // 90.5 seconds as a fraction of a day gives 90500 ms.
  EXPECT_EQ(TimeOfDayMs(90.5 / 86400), 90500);
  // 25 hours is one day plus one hour; only the hour is kept.
  EXPECT_EQ(TimeOfDayMs(25.0 / 24), 3600000);
  EXPECT_EQ(TimeOfDayMs(-90.5 / 86400), 90500);
  EXPECT_EQ(TimeOfDayMs(0.99999999999), 0);  // rounds to the next midnight
}

TEST(LocaleText, DosDateTimePacking) {
  // 3 February 2001, 13:05:08: date (21 << 9 | 2 << 5 | 3), time (13 << 11 | 5 << 5 | 4).
  const uint32_t dos = (((21u << 9) | (2u << 5) | 3u) << 16) | ((13u << 11) | (5u << 5) | 4u);
  const tDateTimeFields f = DosDateTimeToFields(dos);
  EXPECT_EQ(Text(f), "2001-2-3 13:5:8.0");
  EXPECT_EQ(FieldsToDosDateTime(f), dos);
  EXPECT_EQ(FieldsToDosDateTime(Fields(2001, 2, 3, 13, 5, 9)), dos);  // two-second steps
  // A zero DOS value has year 1980, with month and day 0.
  const tDateTimeFields zero = DosDateTimeToFields(0);
  EXPECT_EQ(zero.Year, 1980);
  EXPECT_EQ(zero.Month, 0);
}

TEST(LocaleText, DatePictures) {
  const tFormatSettings s;
  const tDateTimeFields f = Fields(2001, 2, 3);
  const struct {
    const char* picture;
    const char* text;
  } cases[] = {
      {"M/d/yyyy", "2/3/2001"},       {"dd.MM.yy", "03.02.01"},
      {"yyyy-MM-dd", "2001-02-03"},   {"dddd, MMMM d, yyyy", "Saturday, February 3, 2001"},
      {"ddd d MMM y", "Sat 3 Feb 1"}, {"'Day' d 'o''clock'", "Day 3 o'clock"},
      {"d/M/yyyy g", "3/2/2001 "},
  };
  // g writes nothing, but the space before it stays.
  for (const auto& c : cases) EXPECT_EQ(FormatDatePicture(c.picture, f, s), c.text) << c.picture;
  // A DOS date of 0 has month 0: numbers, never a name out of range.
  EXPECT_EQ(FormatDatePicture("dd MMM yyyy", DosDateTimeToFields(0), s), "00 0 1980");
}

TEST(LocaleText, TimePictures) {
  tFormatSettings s;
  const struct {
    tDateTimeFields f;
    const char* picture;
    const char* text;
  } cases[] = {
      {Fields(2001, 2, 3, 13, 5, 9), "h:mm:ss tt", "1:05:09 PM"},
      {Fields(2001, 2, 3, 13, 5, 9), "h:mm:sstt", "1:05:09PM"},
      {Fields(2001, 2, 3, 0, 0, 0), "hh:mm t", "12:00 A"},
      {Fields(2001, 2, 3, 9, 5, 7), "HH:mm:ss", "09:05:07"},
      {Fields(2001, 2, 3, 9, 5, 7), "H.m.s", "9.5.7"},
      {Fields(2001, 2, 3, 12, 0, 0), "h 'h' tt", "12 h PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTimePicture(c.picture, c.f, s), c.text) << c.picture;
  // The PM marker comes from the settings given, not from a built-in text.
  s.TimePMString = "nachm.";
  EXPECT_EQ(FormatTimePicture("h tt", Fields(2001, 1, 1, 15), s), "3 nachm.");
}

TEST(LocaleText, ShortTimePictureDropsTheSeconds) {
  const std::pair<const char*, const char*> cases[] = {
      {"h:mm:ss tt", "h:mm tt"}, {"HH:mm:ss", "HH:mm"},    {"H.m.s", "H.m"},
      {"tt h:mm:ss", "tt h:mm"}, {"h:mm:sstt", "h:mmtt"}, {"HH:mm 'ss'", "HH:mm 'ss'"},
      {"HH:mm", "HH:mm"}};
  // "HH:mm 'ss'" keeps its quoted ss; "h:mm:sstt" drops ":ss" and keeps tt.
  for (const auto& [picture, shortPicture] : cases)
    EXPECT_EQ(ShortTimePicture(picture), shortPicture) << picture;
}
