/*
 * Converts between date-time values (a day count from a day 0 plus a fraction for the time), their
 * fields and DOS packed date-times, and formats fields through Windows-style pictures.
 * FormatPicture walks a picture, copies quoted text and hands each run of one repeated letter to a
 * field callback. The date and time formatters supply callbacks that write numbers or names from
 * the tFormatSettings given; a run the callback declines is copied as it stands. ShortTimePicture
 * makes a picture without seconds that can then be given to FormatTimePicture.
 */
#include "foundation/uLocaleText.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "foundation/uUtil.h"

namespace {

constexpr int64_t kMsPerDay = 86400000;

std::string Number(int value, int digits) {
  char buf[32];
  // %0* pads to at least `digits` places and never cuts a wider number, so Number(2001, 2) is
  // "2001".
  std::snprintf(buf, sizeof buf, "%0*d", digits, value);
  return buf;
}

// The first character (a whole UTF-8 sequence) of a text.
std::string FirstChar(const std::string& text) {
  if (text.empty()) return text;
  size_t n = 1;
  while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return text.substr(0, n);
}

template <typename Field>
std::string FormatPicture(const std::string& picture, Field field) {
  std::string out;
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\'') {
      // Quoted text; two quotes inside stand for one.
      ++i;
      while (i < picture.size()) {
        if (picture[i] == '\'') {
          if (i + 1 < picture.size() && picture[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += picture[i++];
      }
      continue;
    }
    // A run of the same letter is one field: "dddd" calls field('d', 4, out).
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    // When the callback declines, the run is copied as it was, so separators such as '/' and ':'
    // pass through.
    if (!field(c, static_cast<int>(run), out)) out.append(run, c);
    i += run;
  }
  return out;
}

// 0 Sunday .. 6 Saturday; -1 for a date that does not exist.
int DayOfWeek(const tDateTimeFields& f) {
  TDateTime date = 0;
  if (!TryEncodeDate(f.Year, f.Month, f.Day, date)) return -1;
  const int64_t days = static_cast<int64_t>(date);
  // Day 0 maps to 6; the "% 7 + 7) % 7" folds days before day 0 into 0..6: day -7 gives (-1 + 7) %
  // 7 = 6, a Saturday again.
  return static_cast<int>(((days + 6) % 7 + 7) % 7);  // day 0 was a Saturday
}

}  // namespace

TDateTime EncodeDateTime(const tDateTimeFields& f) {
  TDateTime date = 0;
  // An impossible date becomes day 0, and the time of day is still added to it.
  if (!TryEncodeDate(f.Year, f.Month, f.Day, date)) date = 0;
  // The fields are not range-checked, so 25 hours simply adds more than a day.
  const int64_t ms = ((f.Hour * 60LL + f.Minute) * 60 + f.Second) * 1000 + f.Millisecond;
  return date + static_cast<double>(ms) / kMsPerDay;
}

tDateTimeFields DecodeDateTime(TDateTime value) {
  tDateTimeFields f;
  // The bound also keeps value * kMsPerDay well within int64 for the llround below.
  if (!std::isfinite(value) || std::fabs(value) > 3e6) return f;  // beyond year 9999
  // Rounding the whole value to milliseconds first lets a time just short of midnight carry into
  // the next day, not show as 24:00.
  const int64_t total = std::llround(value * kMsPerDay);
  int64_t days = total / kMsPerDay;
  int64_t ms = total % kMsPerDay;
  // Division truncates toward zero: -0.25 gives days 0 and ms -21600000, and borrowing a day gives
  // day -1 at 18:00.
  if (ms < 0) {
    ms += kMsPerDay;
    --days;
  }
  if (!DecodeDate(static_cast<TDateTime>(days), f.Year, f.Month, f.Day)) return tDateTimeFields();
  f.Hour = static_cast<int>(ms / 3600000);
  f.Minute = static_cast<int>(ms / 60000 % 60);
  f.Second = static_cast<int>(ms / 1000 % 60);
  f.Millisecond = static_cast<int>(ms % 1000);
  return f;
}

int32_t TimeOfDayMs(TDateTime value) {
  if (!std::isfinite(value)) return 0;
  // Only the size of the fraction counts, not its sign, so -90.5 s reads like +90.5 s.
  const double fraction = std::fabs(value - std::trunc(value));
  // A fraction that rounds up to a full day becomes 0 through the % kMsPerDay.
  return static_cast<int32_t>(std::llround(fraction * kMsPerDay) % kMsPerDay);
}

tDateTimeFields DosDateTimeToFields(uint32_t dosTime) {
  tDateTimeFields f;
  // The date is in the high 16 bits and the time in the low 16; seconds are stored halved in 5
  // bits.
  const uint32_t date = dosTime >> 16, time = dosTime & 0xFFFF;
  f.Day = static_cast<int>(date & 31);
  f.Month = static_cast<int>((date >> 5) & 15);
  f.Year = static_cast<int>((date >> 9) + 1980);
  f.Second = static_cast<int>((time & 31) * 2);
  f.Minute = static_cast<int>((time >> 5) & 63);
  f.Hour = static_cast<int>(time >> 11);
  return f;
}

uint32_t FieldsToDosDateTime(const tDateTimeFields& f) {
  // Years outside the 7 bits of 1980..2107 are clamped to the nearer end.
  const uint32_t year = f.Year < 1980   ? 0
                        : f.Year > 2107 ? 127
                                        : static_cast<uint32_t>(f.Year - 1980);
  const uint32_t date = (year << 9) | ((static_cast<uint32_t>(f.Month) & 15) << 5) |
                        (static_cast<uint32_t>(f.Day) & 31);
  const uint32_t time = ((static_cast<uint32_t>(f.Hour) & 31) << 11) |
                        ((static_cast<uint32_t>(f.Minute) & 63) << 5) |
                        ((static_cast<uint32_t>(f.Second) / 2) & 31);
  return (date << 16) | time;
}

std::string FormatDatePicture(const std::string& picture, const tDateTimeFields& f,
                              const tFormatSettings& settings) {
  // Only months 1..12 may index the name arrays below.
  const bool monthKnown = f.Month >= 1 && f.Month <= 12;
  return FormatPicture(picture, [&](char c, int run, std::string& out) {
    switch (c) {
      case 'd':
        if (run <= 2) {
          // One or two d give the day number; three or more give the weekday name, which an
          // impossible date leaves out altogether.
          out += Number(f.Day, run);
        } else if (const int dow = DayOfWeek(f); dow >= 0) {
          out += run == 3 ? settings.ShortDayNames[dow] : settings.LongDayNames[dow];
        }
        return true;
      case 'M':
        // Three or more M of an unknown month fall back to the unpadded number, so no name is read
        // out of range.
        if (run <= 2 || !monthKnown)
          out += Number(f.Month, run <= 2 ? run : 1);
        else
          out += run == 3 ? settings.ShortMonthNames[f.Month - 1]
                          : settings.LongMonthNames[f.Month - 1];
        return true;
      case 'y':
        // y and yy give the last two digits (y of 2001 is "1"); three or more give four digits.
        if (run <= 2)
          out += Number(f.Year % 100, run);
        else
          out += Number(f.Year, 4);
        return true;
      case 'g':  // the era: the Gregorian calendar has no name worth showing in a list
        return true;
      default:
        return false;
    }
  });
}

std::string FormatTimePicture(const std::string& picture, const tDateTimeFields& f,
                              const tFormatSettings& settings) {
  return FormatPicture(picture, [&](char c, int run, std::string& out) {
    // A single letter gives at least one digit; two or more give two digits.
    const int digits = run < 2 ? 1 : 2;
    switch (c) {
      case 'h': {
        // Hours 0 and 12 both show as 12.
        const int h12 = f.Hour % 12 == 0 ? 12 : f.Hour % 12;
        out += Number(h12, digits);
        return true;
      }
      case 'H':
        out += Number(f.Hour, digits);
        return true;
      case 'm':
        out += Number(f.Minute, digits);
        return true;
      case 's':
        out += Number(f.Second, digits);
        return true;
      case 't': {
        const std::string& marker = f.Hour < 12 ? settings.TimeAMString : settings.TimePMString;
        // t gives the first character of the marker (a whole UTF-8 sequence), tt the whole marker.
        out += run < 2 ? FirstChar(marker) : marker;
        return true;
      }
      default:
        return false;
    }
  });
}

std::string ShortTimePicture(const std::string& longPicture) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < longPicture.size(); ++i) {
    const char c = longPicture[i];
    // A quote flips quoted and is copied itself, so any s between quotes is kept as text.
    if (c == '\'') quoted = !quoted;
    // Outside quotes, a run of s is dropped, and so is a separator right before it: "h:mm:ss tt"
    // loses ":ss" and keeps " tt", while a letter, space or quote before it stays.
    if (quoted || c != 's') {
      out += c;
      continue;
    }
    while (i + 1 < longPicture.size() && longPicture[i + 1] == 's') ++i;
    // The separator that led to the seconds goes with them.
    if (!out.empty() && !std::isalnum(static_cast<unsigned char>(out.back())) && out.back() != ' ' &&
        out.back() != '\'')
      out.pop_back();
  }
  return out;
}
