/*
 * Decisions for the picture window that touch no window: which buttons are enabled, the status and
 * hint texts, frame delay deadlines, the window's size, where the picture sits and how the scroll
 * bars step, and the picture prepared for the screen. Callers pass measurements in and apply the
 * results. BuildDisplayPicture chains imaging operations, each working on the latest result, and
 * ends with the reduction that ScreenReductionFor picks.
 */
#include "viewers/picture/uPictureView.h"

#include <algorithm>

#include "imaging/uGraphic.h"
#include "imaging/uImageOps.h"

// The first switch decides by mode alone, and the second can only turn a button off, so a
// refinement never enables what the mode disabled. Stop is on while decoding, delaying or held.
// Next is on while paused or held, Delay only in psDelay and Loop only when done. Every other tag,
// About included, is on when paused or done.
bool PictureButtonEnabled(int tag, const tStatusInput& s) {
  const bool commands = s.Mode == psPaused || s.Mode == psDone;
  bool on;
  switch (tag) {
    case pbQuit:
      return true;
    case pbStop:
      on = !commands;
      break;
    case pbNext:
      on = s.Mode == psPaused || s.Mode == psHeld;
      break;
    case pbDelay:
      on = s.Mode == psDelay;
      break;
    case pbLoop:
      on = s.Mode == psDone;
      break;
    default:
      on = commands;
  }
  if (!on) return false;
  switch (tag) {
    case pbFullScreen:
    case pbPrint:
    case pbSave:
    case pbCopy:
      return !s.NoPicture;
    case pbZoom:
      return s.CanZoom && !s.NoPicture;
    case pbEncode:
      return !s.NoFile;
    case pbLoop:
      return s.FrameCount >= 2 && !s.NoPicture;
    case pbDoc:
      return s.HasDecoder;
    case pbTweak:
      return s.HasDecoder && !s.NoPicture;
  }
  return true;
}

bool StatusShowsHeadline(int mode) { return mode >= psDecoding && mode <= psDone; }

std::string PictureStatusText(const std::string& headline, const std::string& error) {
  if (error.empty()) return headline;
  return error + " - " + headline;
}

std::string DocHintWithComments(const std::string& hint) {
  // Any hint holding " a" is returned unchanged, which is how "Details and comments" is not
  // extended twice.
  if (hint.find(" a") != std::string::npos) return hint;
  return hint + " and comments";
}

// Delay is in hundredths of a second and the deadline is in days. A delay of 0 that does not wait
// for input counts as 10, giving now + 10 / 100 / 86400, about 1.16e-6 days.
tDelayStep FrameDelayStep(bool waitForInput, uint32_t delay, double now) {
  tDelayStep step;
  if (waitForInput && delay == 0) {
    step.WaitForNext = true;
    return step;
  }
  const double hundredths = delay == 0 ? 10.0 : static_cast<double>(delay);
  step.Deadline = now + hundredths / 100.0 / 86400.0;
  return step;
}

bool DelayOver(double now, double deadline, bool skip) { return skip || now >= deadline; }

tFitResult FitToScreen(const tFitMetrics& m) {
  const int border = m.ScrollBoxBorder ? 2 : 0;
  // Example: a 50 x 40 picture with a 600 x 44 panel and a status bar of 19 wants max(40, 130) +
  // 44 + 19 + 2 = 195 high and 600 + 2 = 602 wide.
  int wantH =
      std::max(m.DisplayHeight, kMinPictureHeight) + m.PanelHeight + m.StatusHeight + 2 + border;
  // The frame's height already holds the caption: the window stays within the work area.
  const int availH = m.WorkHeight - m.FrameHeight;
  int wantW = std::max(m.DisplayWidth, m.PanelWidth) + 2 + border;
  const int availW = m.WorkWidth - m.FrameWidth;
  // A scroll bar takes room from the other direction.
  if (wantH > availH) wantW += m.VScrollWidth;
  if (wantW > availW) wantH += m.HScrollHeight;
  tFitResult r;
  r.ClientHeight = std::min(availH, wantH);
  r.ClientWidth = std::min(availW, wantW);
  // Both client sides are clamped to the available room, so the centred form fits the work area.
  if (m.WindowPlacement >= 1) {
    r.Centred = true;
    const int formH = r.ClientHeight + m.FrameHeight;
    const int formW = r.ClientWidth + m.FrameWidth;
    r.Top = (m.WorkHeight - formH) / 2;
    r.Left = (m.WorkWidth - formW) / 2;
  }
  return r;
}

int ScrollIncrement(int range, int extent) {
  const int outside = range - extent;
  // For range 4100 and extent 100, 4000 pixels lie outside: (4000 + 31) / 32 = 125. With 32
  // outside the step is 1.
  return outside >= 33 ? (outside + 31) / 32 : 1;
}

tViewLayout LayoutPicture(const tLayoutMetrics& m) {
  tViewLayout v;
  v.PaintWidth = std::max(m.DisplayWidth, m.ClientWidth);
  v.PaintHeight = std::max(m.DisplayHeight, m.ClientHeight);
  const int spareX = m.ClientWidth - m.DisplayWidth;
  // Centred only when the spare room is more than a scroll bar's width plus 2; otherwise the
  // picture is drawn at the corner.
  if (spareX > m.VScrollWidth + 2) v.OriginX = spareX / 2;
  // The vertical spare leaves out the panel, the status bar and a 2-pixel margin: 195 - 44 - 19 -
  // 2 - 100 = 30, so the origin is 15.
  const int spareY = (m.ClientHeight - m.PanelHeight - m.StatusHeight - 2) - m.DisplayHeight;
  if (spareY > m.HScrollHeight + 2) v.OriginY = spareY / 2;
  v.RangeX = m.DisplayWidth;
  v.RangeY = m.DisplayHeight;
  v.IncrementX = ScrollIncrement(v.RangeX, m.BoxClientWidth);
  v.IncrementY = ScrollIncrement(v.RangeY, m.BoxClientHeight);
  return v;
}

tScreenReduction ScreenReductionFor(int screenBits, int pictureBits, uint16_t options) {
  // Only 4-bit and 8-bit screens shallower than the picture are reduced, so a 1-bit screen gets
  // srNone.
  if (screenBits >= 9 || screenBits >= pictureBits) return srNone;
  if (screenBits == 4) return srDither16;
  if (screenBits == 8) return (options & goHighQuality) ? srOptimal256 : srOnePass256;
  return srNone;
}

tMemBmpPtr BuildDisplayPicture(tMemBmp& picture, const tDisplayRequest& r) {
  tMemBmpPtr work;
  auto current = [&]() -> tMemBmp& { return work ? *work : picture; };
  // Rotation first, so that the aspect correction below works on the turned picture.
  const int turns = ((r.Rotation % 4) + 4) % 4;
  if (turns != 0) work = RotateImage(current(), turns);
  // With positive aspects the sum is above 2 only when they are not both 1. Odd turns swap the
  // wanted size, and the resize is skipped when the picture already has that size.
  if (r.AspectX + r.AspectY > 2) {
    int w = r.DisplayWidth, h = r.DisplayHeight;
    if (turns == 1 || turns == 3) std::swap(w, h);
    if (w > 0 && h > 0 && (w != current().Width() || h != current().Height()))
      work = ResizeImage(current(), w, h, 0);
  }
  switch (ScreenReductionFor(r.ScreenBits, r.PictureBits, r.Options)) {
    case srDither16:
      work = DitherTo16(current());
      break;
    case srOptimal256:
      work = ReduceOptimalDithered(current(), 256);
      break;
    case srOnePass256:
      work = ReduceOnePass(current(), 256);
      break;
    case srNone:
      break;
  }
  // Null when rotation, resize and reduction were all skipped.
  return work;
}
