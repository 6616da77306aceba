/*
 * Works out the about box's decisions without any window: the credits scroll position and left
 * edge, the speed-button interval, the build date and age texts, the guide page labels, the
 * progress bars after each guide state, the version-check message, and captions without
 * accelerator marks. Each function stands alone and returns its result, except tScrollSpeed and
 * ApplyGuideState. tScrollSpeed changes its own interval and button flags. ApplyGuideState updates
 * a tGuideProgress the caller keeps from one guide state to the next.
 */
#include "online/uAboutRules.h"

#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uUtil.h"

// The position wraps once it reaches range minus boxHeight. With range 500 and box 100, position
// 399 gives 400 and position 400 gives 0.
int NextCreditsPosition(int range, int boxHeight, int position, int step) {
  return range - boxHeight > position ? position + step : 0;
}

// From 70 a press gives 120 and disables Minus. From 20 it gives 70 and Minus stays enabled. Every
// accepted press enables Plus again.
void tScrollSpeed::Slower() {
  if (!MinusEnabled) return;
  Interval += 50;
  if (Interval > 70) MinusEnabled = false;
  PlusEnabled = true;
}

// From 70 a press gives 20 and disables Plus. From 120 it gives 70 and Plus stays enabled.
void tScrollSpeed::Faster() {
  if (!PlusEnabled) return;
  Interval -= 50;
  if (Interval < 70) PlusEnabled = false;
  MinusEnabled = true;
}

std::string BuildDateText(TDateTime buildDate) {
  int year = 0, month = 0, day = 0;
  // A date DecodeDate refuses gives an empty text. Month 3 picks ShortMonthNames[2].
  if (!DecodeDate(buildDate, year, month, day)) return "";
  return std::to_string(day) + "-" + Platform().FormatSettings().ShortMonthNames[month - 1] + "-" +
         std::to_string(year);
}

// The n conversion with no decimals groups thousands, so 1234 gives "1,234".
std::string BuildAgeText(double days) { return Format("\r(%.0n days ago)", {days}); }

tGuidePage GuidePageTexts(const std::string& localGuidePath, const std::string& localGuideDate,
                          const std::string& vsn) {
  tGuidePage page;
  // With no local guide, View stays empty and the view button disabled.
  if (!localGuidePath.empty()) {
    page.ViewEnabled = true;
    page.View = Format("User's Guide version %s", {localGuideDate});
    page.Update = vsn.empty() ? "Check for an update"
                              : Format("The current User's Guide version is %s", {vsn});
  } else {
    page.Update = "Retrieve the User's Guide";
  }
  return page;
}

void ApplyGuideState(tGuideProgress& p, const TGuide2& guide, uint8_t state) {
  // Pause is cleared on every state, so it stays true only after the guideBytes state that filled
  // the bar.
  p.Pause = false;
  switch (state) {
    case guideBatchBegin:
      p.FilesDone = 1;
      p.Visible = true;
      p.Percent1 = 0;
      p.SecondVisible = guide.FilesToGet > 1;
      p.Percent2 = 0;
      break;
    case guideTransferBegin:
      p.StatusFile = guide.CurrentName;
      p.StatusUpdate = Format("File %d of %d", {p.FilesDone, guide.FilesToGet});
      break;
    case guideBytes:
      // A length of -1 or 0 and a total of 0 give 0 %, not a division by zero.
      p.Percent1 = PercentOf(guide.Received, guide.ContentLength);
      p.Pause = p.Percent1 > 99;
      if (guide.FilesToGet > 1) p.Percent2 = PercentOf(guide.TotalReceived, guide.TotalToGet);
      break;
    case guideTransferEnd:
      // FilesDone starts at 1 on batch begin, so after a transfer ends it holds the number of the
      // next file.
      ++p.FilesDone;
      p.StatusFile.clear();
      p.Percent1 = 0;
      break;
    case guideBatchEnd:
      p.Visible = false;
      p.SecondVisible = false;
      p.StatusUpdate.clear();
      break;
  }
}

tVersionMessage VersionCheckMessage(const tVersionDocument& document, int runningNumber) {
  tVersionMessage m;
  if (!document.Valid) {
    m.Text =
        "Connection failed. If your system isn't set up to connect \"as needed\", you may need to "
        "connect to the Internet manually.";
    m.Kind = 0;
    m.HelpContext = 30;
  } else if (IsNewerVersion(document.VersionNumberW, runningNumber)) {
    m.Text =
        "A new version is available!\rPush the Web Site button to read about it (and download the "
        "latest ShareWare version.)";
    m.Kind = 1;
    m.HelpContext = 31;
  } else {
    m.Text = "You have the current version";
    m.Kind = 1;
    m.HelpContext = 32;
  }
  return m;
}

int CreditsTextLeft(int frameWidth, int widestLine) {
  // (424 - 200) / 2 gives 112, and a line exactly as wide as the frame gives 0.
  return widestLine < frameWidth ? (frameWidth - widestLine) / 2 : 0;
}

std::string StripAccelerator(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // An '&' is dropped and the character after it is kept as it is, so "&&" leaves one '&'. A
    // final '&' has nothing after it and is kept.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}
