/*
 * Decides, without touching any window, what the file manager offers and does. This covers the
 * parental-control levels, the popup menus, the delete keys, drag and drop, folder moves and
 * renames, the timer's boxes and the age of the build. Paths are compared with the platform's
 * locale text comparison after trailing backslashes are stripped. ChooseTimerJob is the only
 * function that changes its argument: it clears the flag of the job it picks.
 */
#include "shell/uCommandRules.h"

#include <sstream>

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "shell/uBatchRename.h"

namespace {
// Compared by the platform's locale comparison, so both sides pass through the same rule.
bool SameName(const std::string& a, const std::string& b) {
  return Platform().CompareTextLocale(a, b) == 0;
}
// Without trailing backslashes, so "C:\a\" and "C:\a" are one folder.
std::string Bare(std::string folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  // The loop stops at three characters, so a root such as "C:\" keeps its backslash.
  return folder;
}
char DriveLetter(const std::string& path) {
  // The letter is uppercased so that "c:" and "C:" match. A path with no colon as its second
  // character gives 0.
  if (path.size() >= 2 && path[1] == ':') return static_cast<char>(std::toupper(
      static_cast<unsigned char>(path[0])));
  return 0;
}
}  // namespace

// The levels build on each other: each level keeps every restriction of the levels below it. Level
// 1 only stops dragging files.
tParentalControls ParentalControls(int level, bool hiddenShown) {
  tParentalControls c;
  if (level >= 1) c.DragFiles = false;
  if (level >= 2) {
    c.HiddenButton = false;
    // Hidden files are switched off only when they are shown now.
    c.SwitchOffHidden = hiddenShown;
    c.SectionZeroClickable = false;
    c.SectionZeroText = "Folders";
    c.NotebookToFirstPage = true;
    c.SetCloneFolder = true;
    c.GalleryButton = false;
  }
  if (level >= 3) c.DriveCombo = c.CloneButton = false;
  if (level >= 4) c.FolderList = false;
  return c;
}

// Cycles through the pages 0, 1, 2 and back to 0.
int NextLeftPage(int page) { return (page + 1) % 3; }

const char* LeftPageText(int page) {
  static const char* const texts[] = {"DRIVES / history / bookmarks", "drives / HISTORY / bookmarks",
                                      "drives / history / BOOKMARKS"};
  // An out-of-range page shows the first page's text.
  return texts[page >= 0 && page < 3 ? page : 0];
}

// The comma-separated widths are added to 30. For example, "100,200" gives 330. Items that are not
// numbers add 0 through atoi.
int WindowWidthForSections(const std::string& widths) {
  int sum = 30;
  std::stringstream in(widths);
  std::string item;
  while (std::getline(in, item, ',')) sum += std::atoi(item.c_str());
  return sum;
}

bool MayRecycleFolder(const std::string& folder, bool removableDrive, bool remoteDrive) {
  // Bare runs first, so "D:\recycled\" yields "recycled" as its name and may not be recycled.
  return !SameName(ExtractFileName(Bare(folder)), "recycled") && !removableDrive && !remoteDrive;
}

TDeleteCommand FileDeleteKey(int level, bool hasItem, bool shift, bool mayRecycle) {
  if (!FileCommandsAllowed(level) || !hasItem) return dcNone;
  // Shift always means a real delete; recycling needs both no Shift and mayRecycle.
  return !shift && mayRecycle ? dcRecycle : dcDelete;
}

TDeleteCommand FolderDeleteKey(int level, bool itemBelowCurrent, bool shift, bool mayRecycle) {
  // The same rule as for files, with an item below the current folder in the role of the item.
  return FileDeleteKey(level, itemBelowCurrent, shift, mayRecycle);
}

tFolderPopup FolderPopup(const tFolderPopupState& s) {
  tFolderPopup p;
  p.Show = FileCommandsAllowed(s.Level) && s.HasItem;
  if (!p.Show) return p;
  p.New = s.IsCurrentFolder;
  // Only folders below the current one can be recycled, deleted or renamed.
  p.Recycle = p.Delete = p.Rename = s.BelowCurrent;
  p.MarkChecked = s.IsBookmark;
  p.ThumbChecked = s.IsOmitted;
  p.ThumbEnabled = s.BelowCurrent && s.MayAutoThumbnail;
  p.Properties = true;
  return p;
}

bool AllTaggedChecked(const tFilePopupState& s) {
  if (!s.HasItem || s.TaggedCount <= 1 || !s.CurrentTagged) return false;
  // Checked whenever it is offered, except where the user last toggled it.
  return s.CurrentIndex == s.PopupIndex ? s.AllTaggedChecked : true;
}

tFilePopup FilePopup(const tFilePopupState& s) {
  tFilePopup p;
  if (!FileCommandsAllowed(s.Level)) return p;
  p.AtItem = s.HasItem;
  if (s.HasItem) {
    p.AllTaggedEnabled = s.TaggedCount > 1 && s.CurrentTagged;
    p.AllTaggedChecked = AllTaggedChecked(s);
    p.Recycle = s.MayRecycle;
    p.Delete = p.Rename = p.CopyName = true;
    // Properties is withheld while the command applies to all tagged files.
    p.Properties = !p.AllTaggedChecked;
    p.FindReplaceVisible = s.BatchFindReplace;
    p.FindReplaceEnabled = p.AllTaggedChecked;
  } else {
    p.FindReplaceVisible = s.BatchFindReplace;
  }
  // Batch and print need ThumbState 0 and at least one thumbnail.
  p.Batch = p.Print = s.ThumbState == 0 && s.ThumbCount > 0;
  p.ShowChecked = s.KnownVolume;
  p.ShowEnabled = !s.KnownVolume;
  p.CatalogChecked = s.StoredPermanently;
  // The catalog entry can be picked only for a known volume with thumbnails that are not yet
  // stored permanently.
  p.CatalogEnabled = p.ShowChecked && s.ThumbCount > 0 && !p.CatalogChecked;
  const bool itemGroup =
      p.AllTaggedEnabled || p.Recycle || p.Delete || p.Rename || p.CopyName || p.Properties;
  // When nothing is enabled, Show stays false and the popup is not shown.
  p.Show = itemGroup || p.Batch || p.ShowEnabled || p.CatalogEnabled || p.Print;
  return p;
}

bool MoveHereEnabled(const std::string& sourceFolder, const std::string& targetFolder) {
  return !SameName(Bare(sourceFolder), Bare(targetFolder));
}

bool RenameOnCollision(const std::string& sourceFolder, const std::string& targetFolder) {
  // A copy into its own folder must rename, since the names already exist there.
  return SameName(Bare(sourceFolder), Bare(targetFolder));
}

bool MoveAllowsUndo(const std::string& source, const std::string& target) {
  // Undo is allowed only across drives. Two paths with no drive letter both give 0, so they count
  // as the same drive.
  return DriveLetter(source) != DriveLetter(target);
}

tDropRefresh DropRefresh(bool move) { return {move, true}; }

tDropRefresh FolderDropRefresh(bool move, const std::string& sourceFolder,
                               const std::string& destination) {
  // The source rescans after a move, or after a copy into its own folder (renamed copies).
  return {move || RenameOnCollision(sourceFolder, destination), false};
}

bool DropTaken(TDropPlace place, TDragKind dragged, int level) {
  if (!FileCommandsAllowed(level)) return false;
  // The folder list takes drags from both lists; every other place takes only file-list drags.
  if (place == dpFolderList) return dragged == dkFileList || dragged == dkFolderList;
  return dragged == dkFileList;
}

std::string FolderDropText(TDragKind dragged, int taggedCount, const std::string& name) {
  if (dragged == dkFolderList) return "Folder " + name;
  // With tagged files, the text counts them instead of naming the item.
  if (taggedCount > 0) return Format("%d files", {taggedCount});
  return name;
}

namespace {
// The path is the folder or lies inside it.
bool InsideOrSame(const std::string& path, const std::string& folder) {
  const std::string f = AddBackslash(Bare(folder)), p = AddBackslash(Bare(path));
  // A backslash is added to both paths, so "C:\ab" is not taken as inside "C:\a".
  return p.size() >= f.size() && SameName(p.substr(0, f.size()), f);
}
}  // namespace

bool FolderDropAllowed(const std::string& folder, const std::string& destination, bool move) {
  const std::string bare = Bare(folder);
  // Roots, which are three characters or fewer after Bare, are never dropped.
  if (bare.empty() || bare.size() <= 3 || destination.empty()) return false;
  if (FolderIntoItself(bare, destination)) return false;
  // Moving a folder into its own parent is refused; copying there is allowed.
  return !move || !SameName(Bare(ExtractFilePath(bare)), Bare(destination));
}

bool FolderIntoItself(const std::string& folder, const std::string& destination) {
  return Bare(folder).size() > 3 && !destination.empty() && InsideOrSame(destination, folder);
}

bool ShowsMovedFolder(const std::string& shown, const std::string& moved) {
  return InsideOrSame(shown, moved);
}

bool FolderRenameAllowed(const std::string& folder) { return Bare(folder).size() > 3; }

std::string ShownAfterFolderRename(const std::string& shown, const std::string& folder,
                                   const std::string& newName) {
  const std::string bare = Bare(folder);
  // Empty when the shown path lies outside the renamed folder. Otherwise the folder's own part is
  // replaced by newName and the rest of the shown path is kept.
  if (!InsideOrSame(shown, bare)) return std::string();
  return ExtractFilePath(bare) + newName + Bare(shown).substr(bare.size());
}

std::string RefusedNameMessage(const std::string& name) {
  // An empty result means the name is accepted.
  if (IsPlainFileName(name)) return std::string();
  return Format("\"%s\" is not a valid name.\rA name may not hold \\ / : * ? \" < > | or "
                "control characters,\rnor end in a blank or a dot.",
                {name});
}

tTimerChoice ChooseTimerJob(tTimerState& s) {
  tTimerChoice c;
  // While dragging, minimised or inactive, no flag is cleared, so a pending job waits for a later
  // call.
  if (s.Dragging || s.Minimised || !s.Active) return c;
  // One job per call, in this priority order; the chosen job's flag is cleared.
  if (s.ThumbnailsInUse) {
    s.ThumbnailsInUse = false;
    c.Job = tjThumbnailsInUse;
    c.ShowBox = true;
  } else if (s.Warning256Pending) {
    s.Warning256Pending = false;
    c.Job = tjWarning256;
    // The box appears at most five times, counted in Warning256Colors. Later calls still clear the
    // flag and return the job, but without a box.
    if (s.Warning256Colors < 5) {
      ++s.Warning256Colors;
      c.ShowBox = true;
    }
  } else if (s.VersionChanged) {
    s.VersionChanged = false;
    c.Job = tjWelcome;
    c.ShowBox = true;
  } else if (s.OldBuildReminderDue) {
    s.OldBuildReminderDue = false;
    c.Job = tjOldBuild;
    c.ShowBox = true;
  }
  return c;
}

namespace {
// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, so that a leap day falls last in
  // the shifted year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void SplitDosDate(uint16_t date, int& y, unsigned& m, unsigned& d) {
  // The packed date holds the year since 1980 in bits 9 to 15, the month in bits 5 to 8 and the
  // day in bits 0 to 4.
  y = 1980 + (date >> 9);
  m = (date >> 5) & 15;
  d = date & 31;
  // An out-of-range month becomes 1, and so does a day of 0. A value of 0 thus yields month 1, day
  // 1 of 1980.
  if (m < 1 || m > 12) m = 1;
  if (d < 1) d = 1;
}
}  // namespace

int64_t DaysSinceBuild(uint16_t buildDate, int64_t today) {
  int y;
  unsigned m, d;
  SplitDosDate(buildDate, y, m, d);
  // today must be a day count from the same origin as DaysFromCivil.
  return today - DaysFromCivil(y, m, d);
}

bool OldBuildReminder(uint16_t buildDate, int64_t today) {
  // The reminder is due only after more than 180 days.
  return DaysSinceBuild(buildDate, today) > 180;
}

std::string BuildDateText(uint16_t buildDate) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int y;
  unsigned m, d;
  SplitDosDate(buildDate, y, m, d);
  // The day has no leading zero, and the month is clamped to 1..12 so the index is always within
  // the table.
  return std::to_string(d) + "-" + months[m - 1] + "-" + std::to_string(y);
}
