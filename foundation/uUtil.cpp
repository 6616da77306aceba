/*
 * Implements the helpers declared in uUtil.h as free functions that keep no state between calls.
 * Screen, code-page, version and command-line facts come from Platform(), and the descriptive
 * texts are rendered by Format. The geometry helpers build on MulDivRound, IsTextData builds on
 * Utf8CharLength and the platform's ANSI mapping, the word functions on IsDelimiter, and the date
 * functions on a day-count conversion shifted by kDelphiEpoch. Case-insensitive search lowers
 * ASCII letters only, so a lowered copy keeps every byte position of the original.
 */
#include "foundation/uUtil.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"

// --- Geometry and integers ---

void FitRect(int boxWidth, int boxHeight, int width, int height, int& outWidth, int& outHeight) {
  // Pictures one pixel wide or less (0 and negative sizes included) keep one column and take the
  // box's full height, and the next branch does the same for rows. There is no aspect ratio to
  // scale by, and MulDivRound would get a zero or negative divisor.
  if (width < 2) {
    outWidth = 1;
    outHeight = boxHeight;
  } else if (height < 2) {
    outWidth = boxWidth;
    outHeight = 1;
  } else {
    // Fits the full width first, scaling pixel spans (size - 1) so both end pixels land on the box
    // edges. Box 200x200 with picture 1000x500 gives 199 * 499 / 999 = 99.4, rounded to 99, plus 1
    // = 100 rows. When that is taller than the box, the height is fixed instead and the width is
    // scaled the same way.
    outWidth = boxWidth;
    outHeight = MulDivRound(boxWidth - 1, height - 1, width - 1) + 1;
    if (outHeight > boxHeight) {
      outHeight = boxHeight;
      outWidth = MulDivRound(boxHeight - 1, width - 1, height - 1) + 1;
    }
  }
}

void CenterOffset(int boxWidth, int boxHeight, int width, int height, int& x, int& y) {
  // Integer division puts an odd leftover pixel on the right or bottom: 200 - 51 = 149 gives x =
  // 74. A side that does not fit gets 0, never a negative offset.
  x = width <= boxWidth ? (boxWidth - width) / 2 : 0;
  y = height <= boxHeight ? (boxHeight - height) / 2 : 0;
}

void FitCenterRect(int boxWidth, int boxHeight, int width, int height, TRect& rect) {
  int w, h, x, y;
  FitRect(boxWidth, boxHeight, width, height, w, h);
  CenterOffset(boxWidth, boxHeight, w, h, x, y);
  // The rectangle is inclusive, so Right and Bottom are one less than the offset plus the size.
  rect = TRect{x, y, w - 1 + x, h - 1 + y};
}

void NormalizeRect(TRect& rect) {
  if (rect.Right < rect.Left) std::swap(rect.Left, rect.Right);
  if (rect.Bottom < rect.Top) std::swap(rect.Top, rect.Bottom);
}

bool PointInRect(const TPoint& point, const TRect& rect) {
  // Half-open on both axes, so Left == Right is empty. The rectangle is taken as it is, so one
  // with Left > Right contains no point.
  return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top &&
         point.Y < rect.Bottom;
}

int ClampRange(int limit, int value) { return value < 0 ? 0 : std::min(limit, value); }
int IntMax(int a, int b) { return a > b ? a : b; }
int IntMin(int a, int b) { return a < b ? a : b; }
int CompareInt(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }
uint32_t MulWords(uint16_t a, uint16_t b) { return static_cast<uint32_t>(a) * b; }

int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  // A zero divisor returns -1 at once, before any division.
  if (c == 0) return -1;
  int64_t product = static_cast<int64_t>(a) * b;
  int64_t divisor = c;
  // Moving the divisor's sign onto the product leaves a single sign to handle. The rounding then
  // works on the magnitude and restores the sign, so halves go away from zero: 5 * 3 / 2 = 7.5
  // gives 8, and -5 * 3 / 2 gives -8.
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  // |product| <= 2^62 and divisor <= 2^31: adding half the divisor cannot overflow.
  int64_t q =
      product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
  // The 64-bit quotient is range-checked before narrowing: INT32_MAX * 2 / 1 exceeds INT32_MAX and
  // gives -1.
  return q > INT32_MAX || q < INT32_MIN ? -1 : static_cast<int32_t>(q);
}

int DropDownRowCount(int space, int rowHeight, int items) {
  // A row height of 0 or less fits no rows instead of dividing by zero. The outer max still gives
  // one row, as it does for an empty list or negative space.
  const int fit = rowHeight > 0 ? space / rowHeight : 0;
  return std::max(1, std::min(fit, items));
}

namespace {
// Saturating conversion: NaN gives 0, and values at or above 2^63 or below -2^63 clamp to the
// int64_t ends, since casting a double outside the range is undefined behaviour.
int64_t ToInt64(double whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= 9223372036854775808.0) return INT64_MAX;
  if (whole < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(whole);
}
}  // namespace

int64_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  double floor = std::floor(value);
  double fraction = value - floor;  // exact for every double
  // Exact halves go to the even neighbour. For 2.5 the floor 2 is even and is kept; for -2.5 the
  // floor -3 has fmod -1, so the result is -2. fmod keeps the sign of its first argument, which is
  // why the test is against 0 rather than 1.
  double whole = fraction > 0.5               ? floor + 1
                 : fraction < 0.5             ? floor
                 : std::fmod(floor, 2.0) == 0 ? floor
                                              : floor + 1;
  return ToInt64(whole);
}

// trunc runs first, so ToInt64 only casts whole values: -2.9 gives -2.
int64_t TruncInt(double value) { return ToInt64(std::trunc(value)); }

// The screen facts come straight from Platform() on every call; nothing is cached here.
void FullScreenSize(int& width, int& height) { Platform().FullScreenSize(width, height); }
int ScreenColorBits() { return Platform().ScreenColorBits(); }

// --- Packing and text classification ---

int PackRuns(const uint8_t* source, uint8_t* dest, int count, int mode) {
  // Unknown modes, empty rows and null buffers write nothing and report 0 bytes.
  if (count <= 0 || mode < 0 || mode > 3 || !source || !dest) return 0;
  // In mode 3 a pixel is three bytes, compared and copied as a whole; the other modes work on
  // single bytes.
  const int size = mode == 3 ? 3 : 1;
  const int last = count - 1;
  auto same = [&](int a, int b) {
    return std::memcmp(source + a * size, source + b * size, size) == 0;
  };
  // Three equal elements start a run; two are cheaper as literals.
  auto runAt = [&](int k) { return k < last - 1 && same(k, k + 1) && same(k + 1, k + 2); };
  // PCX run counts sit in the six bits below the two flag bits, so runs stop at 63. The other
  // formats take up to 128 elements per header.
  const int limit = mode == 2 ? 63 : 128;
  uint8_t* out = dest;
  int i = 0;
  // Each pass classifies the elements from i as a run or as a literal stretch, then emits i..j in
  // chunks of at most limit. A run's j extends while the next element equals the previous; a
  // literal's j extends until a run of three starts at j + 1. Example, mode 0 on AAAAB: the run
  // covers 0..3 and writes header 1 - 4 = -3 (0xFD) and one A. The final B becomes a literal with
  // header 0 and the byte, 4 bytes in all.
  while (i <= last) {
    const bool run = runAt(i);
    int j;
    if (run) {
      j = i + 2;
      while (j < last && same(j + 1, j)) ++j;
    } else {
      j = i;
      while (j < last - 2 && !runAt(j + 1)) ++j;
      if (j > last - 3) j = last;  // the last two elements never start a run
    }
    int n = j - i + 1;
    while (n > 0) {
      int chunk = std::min(n, limit);
      n -= chunk;
      if (run) {
        // Run headers: PackBits stores 1 - chunk as a signed byte (a run of 128 gives -127), PCX
        // sets both top bits over the count, and Targa sets the top bit over chunk - 1.
        if (mode == 0) {
          if (n == 1) {  // PackBits has no run of one: leave two for the next chunk
            --chunk;
            n = 2;
          }
          *out++ = static_cast<uint8_t>(1 - chunk);
        } else if (mode == 2) {
          *out++ = static_cast<uint8_t>(0xC0 | chunk);
        } else {
          *out++ = static_cast<uint8_t>(0x80 | (chunk - 1));
        }
        // A run stores its element once, whatever its length.
        std::memcpy(out, source + i * size, size);
        out += size;
      } else if (mode == 2) {
        // PCX literals carry no header, since each byte stands for itself; the chunk size only
        // bounds the loop.
        for (int k = i; k < i + chunk; ++k) {
          // A byte with both top bits set would read as a count: send it as a run of one.
          if (source[k] >= 0xC0) *out++ = 0xC1;
          *out++ = source[k];
        }
      } else {
        *out++ = static_cast<uint8_t>(chunk - 1);
        // PackBits and Targa literals put chunk - 1 (0..127) in the header, then copy the elements
        // as they are.
        std::memcpy(out, source + i * size, static_cast<size_t>(chunk) * size);
        out += chunk * size;
      }
      i += chunk;
    }
  }
  return static_cast<int>(out - dest);
}

// Worst cases: PackBits and 1-byte Targa pay one header byte per 128 literals, rounded up by the +
// 1. PCX can double every byte by escaping it. 3-byte Targa adds the same headers to three bytes
// per pixel.
size_t PackRunsBound(int count, int mode) {
  size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  switch (mode) {
    case 0:
    case 1:
      return n + n / 128 + 1;
    case 2:
      return 2 * n;
    case 3:
      return 3 * n + n / 128 + 1;
    default:
      return 0;
  }
}

// Only the lead byte chooses the length: C2..DF two bytes, E0..EF three, F0..F4 four. C0, C1, F5
// and above, and continuation bytes 80..BF start nothing and give 0.
size_t Utf8CharLength(const uint8_t* data, size_t length, bool* cut) {
  if (cut) *cut = false;
  if (!data || length < 1) return 0;
  const uint8_t c = data[0];
  size_t size = 0;
  // The second byte's range rules out overlong forms, surrogates and what lies past U+10FFFF.
  uint8_t low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    size = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    size = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    size = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k < size; ++k) {
    // When the bytes run out before the character is complete, there is no character (0) without
    // cut. With cut, the bytes seen so far are returned, so "\xE2\x82" at the end of the data
    // gives 2.
    if (k == length) {
      if (!cut) return 0;
      *cut = true;
      return k;
    }
    if (data[k] < low || data[k] > high) return 0;
    // Only the first continuation byte has a narrowed range; later ones take the plain 80..BF.
    low = 0x80;
    high = 0xBF;
  }
  return size;
}

uint32_t Cp1252CharCode(uint8_t byte) {
  static constexpr uint16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // Only 0x80..0x9F go through the table; every other byte is its own code point.
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

namespace {
// Backspace, tab, line feed, form feed and carriage return count as text controls; vertical tab
// and the other controls do not.
bool IsControlText(uint8_t b) { return b == 8 || b == 9 || b == 10 || b == 12 || b == 13; }
}  // namespace

bool IsTextData(const uint8_t* data, size_t length) {
  if (!data || length < 1) return false;
  // ansi is held apart until the end, because those bytes count as text or as binary depending on
  // what the whole block holds.
  size_t printable = 0, control = 0, box = 0, binary = 0, ansi = 0;
  size_t k = 0;
  // k outlives the loop: the end-of-file break leaves it at the mark, where the control-byte scan
  // below picks up.
  for (bool cut = false; k < length; ++k) {
    uint8_t b = data[k];
    if (b == 26) break;                    // end-of-file mark: the rest is not looked at
    if (b == 0 && k == length - 1) break;  // a closing NUL is not held against a text
    if (b >= 32 && b <= 126) {
      ++printable;
    } else if (IsControlText(b)) {
      ++control;
    } else if (b < 128) {
      ++binary;
    } else if (size_t n = Utf8CharLength(data + k, length - k, &cut)) {
      // A character of UTF-8 counts with all its bytes, also one that the block's end cuts.
      printable += n;
      // Skips the character's remaining bytes; the loop's ++k supplies the last step.
      k += n - 1;
    } else if (b >= 179 && b <= 218) {  // line drawing of the PC code page
      ++box;
    } else if (Platform().AnsiCharCode(b) >= 0xA0) {  // below lie the C1 controls
      ++ansi;
    } else {
      ++binary;
    }
  }
  // A letter of the ANSI code page is any byte above 127 but a few: it tells of a text only
  // where no control byte or NUL stands anywhere in the block, not even past its end-of-file
  // mark (a picture's or an archive's header has them).
  bool controls = binary > 0;
  // Scans what the first loop did not reach, from the end-of-file mark on. DEL counts here, as
  // does a NUL that is not the block's last byte; the mark itself and a final NUL do not. A binary
  // byte already found skips the scan. Example: 300 bytes of page letters ending in ESC give
  // binary 1 + 150 letters = 151, far over the allowance of 2.
  for (; k < length && !controls; ++k)
    controls = (data[k] < 32 && !IsControlText(data[k]) && data[k] != 26 &&
                !(data[k] == 0 && k == length - 1)) ||
               data[k] == 127;
  (controls ? binary : printable) += ansi;
  // Long blocks tolerate length / 128 binary bytes (2 in 300, 3 in 400), and the bytes counted as
  // text must cover all but that many. Bytes past an end-of-file mark count in length but in no
  // class, so a long tail there makes the block fail.
  if (length >= 256) {
    size_t allowed = length / 128;
    if (binary > allowed) return false;
    return printable + control + box >= length - allowed;
  }
  // Short blocks allow no binary byte and need at least two text bytes, so a single letter is not
  // enough.
  return binary == 0 && printable >= 2;
}

std::vector<char> StringsToNulList(const std::string& text, const std::vector<std::string>* lines) {
  std::vector<char> out;
  auto add = [&](const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back('\0');
  };
  // A given list wins over text, even when it is empty; the output is then just the closing NUL.
  if (lines) {
    for (const std::string& line : *lines) add(line);
  } else {
    add(text);
  }
  // The extra NUL ends the list: text "C:\one" gives 6 + 1 + 1 = 8 bytes.
  out.push_back('\0');
  return out;
}

char CaptionAccelerator(const std::string& caption) {
  // Stops one short of the end, so a trailing "&" has no following character and is ignored.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&')
      return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    // "&&" is skipped as a pair, so its second ampersand never starts an accelerator.
    ++i;
  }
  return 0;
}

// --- Descriptive texts ---

std::string ColorCountText(uint16_t colorCode) {
  static const char* const kDirect[] = {"", "8", "64", "512", "4096", "32k", "256k", "2m", "16m"};
  int code = colorCode == 288 ? 280 : colorCode;  // 32 bits show as 24
  // Palette codes up to 256 are the colour count itself.
  if (code <= 256) return std::to_string(code);
  if (code == 272) return "64k";
  int k = code - 256;
  if (k % 3 == 0) return k / 3 <= 8 ? kDirect[k / 3] : "";
  return "???k";
}

std::string ImageSizeText(int width, int height, uint16_t colorCode) {
  // The casts wrap sizes into 0..65535: 70000 shows as 4464 and -1 as 65535.
  return Format("%dx%dx%s", {static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                             ColorCountText(colorCode)});
}

std::string SizeText(int64_t bytes) {
  const double b = static_cast<double>(bytes);
  // Thresholds are 1 MiB and 1 GiB, and each unit gets two decimals, so 1048575 bytes prints as
  // 1,024.00KB rather than switching to MB (as the tests show).
  if (bytes < 1048576) return Format("%.2nKB", {b / 1024});
  if (bytes < 1073741824) return Format("%.2nMB", {b / 1048576});
  return Format("%.2nGB", {b / 1073741824});
}

std::string WindowsVersionText() {
  tWindowsVersion v = Platform().WindowsVersion();
  // PlatformId 0, 1 and 2 get names; any other id, negative ones included, is "unknown".
  const char* name = v.PlatformId == 0   ? "Windows 3.1 + Win32s"
                     : v.PlatformId == 1 ? "32 bit Windows"
                     : v.PlatformId == 2 ? "Windows NT"
                                         : "unknown";
  std::string detail;
  if (v.PlatformId == 1 && v.Major == 4) {
    // Only 4.0 and 4.10 on PlatformId 1 get a marker; with no detail the text ends in the space
    // from "%s %s".
    detail = v.Minor == 0 ? "(95)" : v.Minor == 10 ? "(98)" : "";
  } else if (v.PlatformId == 2) {
    detail = Format("%d.%d", {v.Major, v.Minor});
  }
  return Format("%s %s", {name, detail});
}

std::string WindowsBuildText() {
  uint32_t build = Platform().WindowsVersion().Build;
  // Build packs two 16-bit halves, shown low half first and high half in parentheses, so
  // 0x040003B6 + 200 gives "1150 (1024)".
  return Format("%d (%d)", {build & 0xFFFF, build >> 16});
}

bool IsWin95OSR2() {
  tWindowsVersion v = Platform().WindowsVersion();
  // Only the low 16 bits of the build are compared, so the high half plays no part.
  return v.PlatformId == 1 && (v.Build & 0xFFFF) > 1000;
}

bool IsWin95First() {
  tWindowsVersion v = Platform().WindowsVersion();
  return v.PlatformId == 1 && v.Major == 4 && v.Minor == 0 && (v.Build & 0xFFFF) < 1000;
}

bool IsWinNT() { return Platform().WindowsVersion().PlatformId == 2; }

bool IsWinNT4() {
  tWindowsVersion v = Platform().WindowsVersion();
  return v.PlatformId == 2 && v.Major == 4;
}

// Proleptic Gregorian day numbers (after H. Hinnant), counted from 1970-01-01.
namespace {
constexpr int64_t kDelphiEpoch = -25569;  // 1899-12-30
constexpr int64_t kFirstDay = -693593;    // 0001-01-01 as TDateTime
constexpr int64_t kLastDay = 2958465;     // 9999-12-31

// Counts days with March as the first month, so a leap day falls at the end of the year: January
// and February belong to the previous year (y -= m <= 2). era counts 400-year cycles of 146097
// days (400 * 365 + 97 leap days), rounding down also for negative years.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March: (153 * mp + 2) / 5 sums the month lengths, so April (mp = 1) starts after
  // 155 / 5 = 31 days.
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  // Day within the era: one extra day every 4 years, one fewer every 100; the 400th year is
  // covered by the era itself.
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil with the same March-based years and 400-year eras; the month <= 2 term
// moves January and February back into their calendar year.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // The bool from IsLeap adds 1 to February's 28, so 29 February exists only in leap years: 2024
  // yes, 2023 no.
  if (day > kDays[month - 1] + (month == 2 && IsLeap(year))) return false;
  // 2000-01-01 is 10957 days after the count's zero, and subtracting kDelphiEpoch (-25569) gives
  // 36526.
  date = static_cast<double>(DaysFromCivil(year, month, day) - kDelphiEpoch);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date))
    throw EConvertError("Invalid argument to date encode");
  return date;
}

bool DecodeDate(TDateTime date, int& year, int& month, int& day) {
  year = month = day = 0;
  // The day is the whole part, towards zero: -1.25 is 1899-12-29, 06:00.
  if (!(date > kFirstDay - 1 && date < kLastDay + 1)) return false;
  CivilFromDays(static_cast<int64_t>(date) + kDelphiEpoch, year, month, day);
  return true;
}

TDateTime DosDateToDateTime(uint16_t dosDate) {
  // A file's stored date may name no day (month 0, 31 February): that gives 0, not an error.
  TDateTime date = 0;
  // Year 1980 + 0..127, month 0..15 and day 0..31 come straight from the bit fields, and
  // TryEncodeDate rejects month 0, months 13..15, day 0 and days a month lacks. 0x21 is day 1,
  // month 1, 1980.
  if (!TryEncodeDate((dosDate >> 9) + 1980, (dosDate >> 5) & 15, dosDate & 31, date)) return 0;
  return date;
}

std::string DateToMDYText(TDateTime date) {
  int y, m, d;
  if (!DecodeDate(date, y, m, d)) return {};
  // The fields are zero-padded to two and four digits, so year 5 prints as 0005 (as the tests
  // show).
  return Format("%.2d/%.2d/%.4d", {m, d, y});
}

std::string EncodeSpaces(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ')
      out += "%20";
    else
      out += c;
  }
  return out;
}

// --- Version numbers ---

int VersionNumberOf(const std::string& text) {
  // "5.10a" loses its dots to "510a" and its first 'a' becomes '1', giving 5101. Each letter is
  // replaced once, so "5.10ab" gives 51012.
  std::string word = GetWord(text, 3);
  std::erase(word, '.');
  if (size_t a = word.find('a'); a != std::string::npos) word[a] = '1';
  if (size_t b = word.find('b'); b != std::string::npos) word[b] = '2';
  std::string_view digits = word;
  // from_chars accepts no leading '+', so one is stripped here: "+12" gives 12.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A leftover character, an empty word or a value outside int gives 0: "5.10c" stops at 'c', and
  // "99999999999" overflows.
  return ec == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

std::string VersionDigitsText(int number) {
  std::string digits = std::to_string(number & 0xFFFF);
  if (digits.size() <= 3) return digits;
  // All digits but the last three stay together, and each of the last three gets a dot in front:
  // 5101 gives "5" then ".1.0.1".
  std::string out = digits.substr(0, digits.size() - 3);
  for (size_t k = digits.size() - 3; k < digits.size(); ++k) {
    out += '.';
    out += digits[k];
  }
  return out;
}

std::string VersionNumberText(const std::string& text) {
  return VersionDigitsText(VersionNumberOf(text));
}

// --- Words and searching ---

namespace {
// TAB, LF, FF, CR and space; vertical tab is no delimiter, and NUL ends the text instead.
bool IsDelimiter(char c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

std::string Lower(std::string s) {
  // Lowering ASCII only keeps the length and every byte position, which lets ReplaceAllText use
  // positions found in the lowered copy on the original.
  for (char& c : s) c = LowerChar(c);
  return s;
}

// Delphi's Trim: blanks and control characters off both ends.
void Trim(std::string& s) {
  // The unsigned comparison makes every byte from 0 to 32 blank, while UTF-8 bytes (128 and above)
  // stay.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t first = 0;
  while (first < s.size() && blank(s[first])) ++first;
  size_t end = s.size();
  while (end > first && blank(s[end - 1])) --end;
  s = s.substr(first, end - first);
}
}  // namespace

std::string GetWordZ(const char* text, int n) {
  if (!text || n < 1) return {};
  const char* p = text;
  // Each pass skips delimiters and then one word; the n-th word is returned as soon as it ends,
  // and reaching NUL first gives an empty string.
  for (int k = 1;; ++k) {
    while (*p && IsDelimiter(*p)) ++p;
    if (!*p) return {};
    const char* start = p;
    while (*p && !IsDelimiter(*p)) ++p;
    if (k == n) return std::string(start, p);
  }
}

int WordCountZ(const char* text) {
  if (!text) return 0;
  int count = 0;
  // Same scan as GetWordZ, counting words instead of stopping at one.
  for (const char* p = text; *p;) {
    while (*p && IsDelimiter(*p)) ++p;
    if (!*p) break;
    ++count;
    while (*p && !IsDelimiter(*p)) ++p;
  }
  return count;
}

// c_str() ends at the text's first NUL, so bytes after an embedded NUL are never seen.
std::string GetWord(const std::string& text, int n) { return GetWordZ(text.c_str(), n); }
int WordCount(const std::string& text) { return WordCountZ(text.c_str()); }

std::string GetQuotedWord(const char* text, int n) {
  if (!text || n < 1) return {};
  const char* p = text;
  std::string word;
  // Each pass reads one word and replaces the previous one, so asking past the last word returns
  // the empty word read at the text's end.
  for (int k = 0; k < n; ++k) {
    bool quoted = false;
    while (*p && (IsDelimiter(*p) || *p == '"')) quoted |= *p++ == '"';
    // A quoted word keeps its spaces and ends at the closing quote (or a line break or tab).
    auto ends = [quoted](char c) {
      return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == (quoted ? '"' : ' ');
    };
    const char* start = p;
    while (!ends(*p)) ++p;
    word.assign(start, p);
    // Only a closing quote is consumed; a tab or line break that ended a quoted word stays, to be
    // skipped as a delimiter on the next pass.
    if (*p == '"') ++p;
  }
  return word;
}

std::string CommandLineWord(int n) {
  // n + 1 would overflow at INT_MAX. The program is word 0 here but word 1 for GetQuotedWord.
  if (n < 0 || n == INT_MAX) return {};
  return GetQuotedWord(Platform().CommandLine(), n + 1);
}

bool FindChar(char c, const std::string& text, int& position) {
  size_t p = text.find(c);
  // The position is 1-based, and 0 means not found.
  position = p == std::string::npos ? 0 : static_cast<int>(p + 1);
  return p != std::string::npos;
}

void RemoveAllText(std::string& text, const std::string& what) {
  if (what.empty()) return;
  const std::string low = Lower(what);
  // The whole text is lowered again on every pass, because each removal and trim shifts positions.
  // An occurrence that a removal joins up ("aabb" minus "ab" gives "ab") is found on the next
  // pass.
  for (size_t p; (p = Lower(text).find(low)) != std::string::npos;) {
    text.erase(p, what.size());
    // Trimming after each removal drops blanks and control characters from both ends, not only the
    // spaces the removal left.
    Trim(text);
  }
}

int ReplaceAllText(std::string& text, const std::string& oldText, const std::string& newText) {
  if (oldText.empty()) return 0;
  // Searching resumes after each inserted text, so only the original text is ever searched:
  // one pass over it gives the same result.
  const std::string low = Lower(text), lowOld = Lower(oldText);
  std::string out;
  int count = 0;
  size_t from = 0;
  // Matches are found in the lowered copy but copied from text, so the unchanged parts keep their
  // case. from jumps past the whole match, so "abab" with "aba" matches once.
  for (size_t p; (p = low.find(lowOld, from)) != std::string::npos; from = p + oldText.size()) {
    out.append(text, from, p - from);
    out += newText;
    ++count;
  }
  // With no match, text is left as it was, not rebuilt.
  if (count == 0) return 0;
  out.append(text, from, std::string::npos);
  text = std::move(out);
  return count;
}

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// --- Short texts of fixed form ---

std::string CharString(int count, char c) {
  // Counts above 255 are cut to 255.
  return count < 1 ? std::string() : std::string(std::min(count, 255), c);
}

std::string SpaceString(int count) { return CharString(count, ' '); }

std::string ZeroPad(const std::string& text, int length) {
  // length is clamped to 0..255 before padding, and a text already that long is returned
  // unchanged.
  size_t want = static_cast<size_t>(std::clamp(length, 0, 255));
  return text.size() < want ? std::string(want - text.size(), '0') + text : text;
}

void TrimTrailingSpaces(std::string& text) {
  // Only spaces are trimmed, so tabs stay. An all-space text gives npos, and erasing from 0
  // empties it.
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

void AppendChar(std::string& text, char c) { text += c; }

// --- Byte order ---

void SwapBytes(uint16_t& value) { value = static_cast<uint16_t>(value << 8 | value >> 8); }

void SwapBytes(uint32_t& value) {
  // The four bytes change ends: 0x12345678 becomes 0x78563412.
  value = (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

void SwapBytes(void* value, int size) {
  auto* b = static_cast<uint8_t*>(value);
  // A null pointer is ignored.
  if (!b) return;
  if (size == 2) {
    std::swap(b[0], b[1]);
  } else if (size >= 4) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
}
