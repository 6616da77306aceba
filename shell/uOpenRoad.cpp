/*
 * Carries a chosen file to whatever shows it, with every window action asked of a tOpenRoadHost.
 * OpenFileByType picks the hex dump, a windowless WAV or the viewer chain by the modifiers and
 * settings; RunChain opens one stream and offers it to each viewer in turn, freeing it once no
 * stream viewer took it, and reports whether the file opened, was refused or could not be read. A
 * browser command is split into program and parameters, and event numbers map to the registered
 * sound names.
 */
#include "shell/uOpenRoad.h"

#include <cctype>

#include "foundation/uFiles.h"
#include "foundation/uUtil.h"

namespace {
// ExtractFileExt keeps the dot, and each character is lowered, so "Pic.HTM" gives ".htm".
std::string LowerExtension(const std::string& name) {
  std::string ext = ExtractFileExt(name);
  for (char& c : ext) c = LowerChar(c);
  return ext;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Opened: something took the file. Refused: the file is missing or empty, or nothing would take
// it. Unreadable: the stream could not be opened and the user has been told.
enum class tChain { Opened, Refused, Unreadable };

tChain RunChain(tOpenRoadHost& host, const tOpenRoadSettings& settings, const std::string& name) {
  // A size of zero or less ends the chain before any stream is opened.
  if (host.FileSize(name) <= 0) return tChain::Refused;
  if (!host.OpenStream(name)) {
    // A locked file or one without rights is no unknown type: say so once and go no further.
    host.Message("Cannot open " + name, "error");
    return tChain::Unreadable;
  }
  // A viewer that takes the stream owns it, so the chain returns without freeing it.
  if (host.OfferStream(tStreamViewer::Picture)) return tChain::Opened;
  if (OpenHtmlInBrowser(host, settings, name)) return tChain::Opened;
  if (host.OfferStream(tStreamViewer::Text) || host.OfferStream(tStreamViewer::Zip))
    return tChain::Opened;
  // No stream viewer took it, so the stream is freed before media and the shell open the file by
  // name.
  host.FreeStream();
  if (host.OpenMedia(name)) return tChain::Opened;
  // The shell is tried only at parental level 0 with the documents option on; a .lnk shortcut
  // needs no associated program, any other file needs one before the user is asked.
  if (settings.ParentalLevel == 0 && settings.OpenDocuments) {
    std::string program;
    const bool shortcut = LowerExtension(name) == ".lnk";
    if (!shortcut) program = host.AssociatedProgram(name);
    if ((shortcut || !program.empty()) && host.AskYesNo(kRunInWindowsQuestion, kRunInWindowsHelp)) {
      const std::string error = host.ShellOpen(name);
      if (!error.empty()) host.Message("error " + error + "\r(" + name + ")\r(" + program + ")", "error");
      // After Yes the file counts as opened even when the shell reported an error, so no hex dump
      // is offered after it.
      return tChain::Opened;
    }
  }
  return tChain::Refused;
}
}  // namespace

std::string GetHtmlFileName(const std::string& name) {
  const std::string ext = LowerExtension(name);
  return ext == ".htm" || ext == ".html" ? name : std::string();
}

bool OpenHtmlInBrowser(tOpenRoadHost& host, const tOpenRoadSettings& settings,
                       const std::string& name) {
  if (settings.OpenHtml == 0 || GetHtmlFileName(name).empty()) return false;
  host.FreeStream();
  host.ShellOpenDocument(name);
  return true;
}

bool TryKnownViewers(tOpenRoadHost& host, const tOpenRoadSettings& settings,
                     const std::string& name) {
  // Both a refused and an unreadable file give false here.
  return RunChain(host, settings, name) == tChain::Opened;
}

bool OpenFileByType(tOpenRoadHost& host, const tOpenRoadSettings& settings, unsigned shift,
                    const std::string& name) {
  // A missing or empty file does nothing, not even the hourglass.
  if (host.FileSize(name) <= 0) return false;
  host.Busy(true);
  bool result = false;
  // Alt forces the hex dump ahead of the WAV option and the chain.
  if (shift & kRoadAlt) {
    host.OpenHex(name);
    result = true;
  } else if (settings.WindowlessWavs && LowerExtension(name) == ".wav") {
    // Playing the sound leaves the result false.
    host.PlaySoundFile(name);
  } else {
    const tChain chain = RunChain(host, settings, name);
    result = chain == tChain::Opened;
    // Only a refused file gets the hex dump, at once with the hex option on, otherwise after Yes;
    // an unreadable one already had its message.
    if (chain == tChain::Refused &&
        (settings.HexWindow || host.AskYesNo(kUnknownTypeQuestion, kUnknownTypeHelp))) {
      host.OpenHex(name);
      result = true;
    }
  }
  host.Busy(false);
  return result;
}

tSelectionAction SelectionAction(bool hasTagged, unsigned shift) {
  if (!hasTagged) return tSelectionAction::OpenCurrent;
  // With a tagged item, Ctrl or Alt does nothing and plain or Shift starts the slide show.
  return shift & (kRoadCtrl | kRoadAlt) ? tSelectionAction::Nothing : tSelectionAction::SlideShow;
}

// Example: the command "C:\B\b.exe" -new "%1" with the document C:\My Doc.htm gives the program
// C:\B\b.exe and the parameters -new "C:\My Doc.htm".
tBrowserStart BrowserStart(std::string command, const std::string& document) {
  // The quoted form goes first, so its quotes do not stay behind when the bare "%1" is removed.
  RemoveAllText(command, "\"%1\"");
  RemoveAllText(command, "%1");
  command = Trimmed(command);
  tBrowserStart start;
  std::string rest;
  if (!command.empty() && command[0] == '"') {
    const size_t close = command.find('"', 1);
    // An unclosed quote makes the rest of the command the program, with no other words.
    start.Program = command.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close != std::string::npos) rest = command.substr(close + 1);
  } else {
    size_t end = 0;
    while (end < command.size() && !IsBlank(command[end])) ++end;
    start.Program = command.substr(0, end);
    rest = command.substr(end);
  }
  rest = Trimmed(rest);
  const bool blanks = document.find_first_of(" \t") != std::string::npos;
  const std::string quoted = blanks ? "\"" + document + "\"" : document;
  start.Parameters = rest.empty() ? quoted : rest + " " + quoted;
  return start;
}

namespace {
const char* const kEventNames[] = {"Tavishore 32 bad file", "Tavishore 32 update start",
                                   "Tavishore 32 update done", "Tavishore 32 end of slides"};
}

std::string EventSoundName(int event, const tSoundSettings& s) {
  // Numbers outside 0..3 are silent rather than indexing past the four names.
  if (event < 0 || event > 3) return {};
  const bool on[] = {s.PictureErrorSound, s.StartUpdateSound, s.EndUpdateSound, s.LastSlideSound};
  return on[event] ? kEventNames[event] : std::string();
}

std::string OperationSoundName(int event, const tSoundSettings& s) {
  // With MessageSounds off all four are silent, whatever the event options say.
  if (event < 0 || event > 3 || !s.MessageSounds) return {};
  return kEventNames[event];
}
