// The shell wrappers' decisions that need no shell: the names of the shell's error codes, the
// system sound of each message type, and the flags each file operation passes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// '' for a code above 32 (success); else the name of the code, or "Undefined error".
std::string ShellErrorText(intptr_t code);

// The system sound of a message type: 0 warning "SystemExclamation", 1 error "SystemHand",
// 2 information "SystemAsterisk", 3 confirmation "SystemQuestion"; '' for any other type.
std::string DialogSoundName(int messageType);

// Shell file operations and flags, as the shell numbers them.
enum : unsigned {
  kFoMove = 1,
  kFoCopy = 2,
  kFoDelete = 3,
  kFofRenameOnCollision = 8,
  kFofNoConfirmation = 16,
  kFofAllowUndo = 64,
};
// Recycling asks no question on fixed (3) and RAM (6) drives (the program has asked). On every
// other drive type, unknown (0) and no root (1) included, the shell may delete for good (network
// shares, removable disks), so the shell's question stays.
unsigned NoConfirmFlagFor(int driveType);
unsigned DeleteFlags(bool recycle, int driveType);
// The root of the volume a full path lies on, as the shell's drive test takes it: "X:\" for a
// drive path, "\\server\share\" for a network path (also in the "\\?\" forms); '' when
// the path names no volume (a relative path, a bare server).
std::string PathVolumeRoot(const std::string& path);
unsigned MoveFlags(bool allowUndo);
unsigned CopyFlags(bool renameOnCollision);
unsigned MoveRenamingFlags(bool allowUndo);

// Copying or moving with renaming on a collision: the target of each item in the destination
// folder. An item whose name is in use there (taken, or given to an earlier item of the same
// operation; any case) becomes "Copy of NAME", then "Copy (2) of NAME" and so on. The shell of
// some systems asks to replace the item instead, which copies a file onto itself: the program
// names the targets itself everywhere.
std::vector<std::string> CollisionFreeTargets(const std::vector<std::string>& items,
                                              const std::string& destination,
                                              const std::function<bool(const std::string&)>& taken);
// Operation flag: the targets are given one for each item.
enum : unsigned { kFofMultiDestFiles = 1 };

// A move replaces no file unasked (the shell of some systems never asks before a move). The
// user's answer about one file that a move would replace.
enum tReplaceAnswer { raReplace, raReplaceAll, raKeep, raCancel };
// One item of a move and its own target.
struct tMoveStep {
  std::string From, To;
};
// Why an item of a copy or move stays where it is: the shell would refuse it (and with it every
// other item of the list), or it did not arrive whole.
enum tMoveRefusalReason {
  mrFolderThere,  // a file onto a folder of its name
  mrFileThere,    // a folder onto a file of its name
  mrIntoItself,   // a folder into itself or into a folder inside it
  mrDiskFull,     // it did not arrive whole, and it needs more than the target's disk has free
  mrNotWhole,     // it did not arrive whole for another reason
  mrNotPlaced,    // it arrived whole but could not take its target's place
};
struct tMoveRefusal {
  std::string Item, Target;
  tMoveRefusalReason Why;
};
// A move once every file it would replace has been asked about.
struct tMovePlan {
  bool Cancelled = false;
  // Nothing met an item of its name. The steps (each target free, or a file the user let go;
  // none when cancelled), then the folders left behind, deepest first, each to be removed when
  // nothing is left in it.
  bool AsGiven = true;
  std::vector<tMoveStep> Steps;
  std::vector<std::string> LeftFolders;
  int Kept = 0;  // files left where they were
  std::vector<tMoveRefusal> Refused;  // items left out, to be named to the user
};
// The move of the items into the destination folder (or, for one item, to the destination as
// its new name when that is no folder). Each file that exists at its target is asked about in
// turn, also those in a folder that merges into one of its name, and those whose target an
// earlier item of the list takes; a file that is its own target replaces nothing, and an item
// listed twice moves once. Keep leaves the file where it is, Cancel stops. A file against a
// folder (either way) and a folder into itself are refused, and the rest moves.
tMovePlan PlanMove(const std::vector<std::string>& items, const std::string& destination,
                   const std::function<tReplaceAnswer(const std::string& target)>& ask);
// The same for a copy: the same questions and refusals, and no folders left behind.
tMovePlan PlanCopy(const std::vector<std::string>& items, const std::string& destination,
                   const std::function<tReplaceAnswer(const std::string& target)>& ask);
// What the user is told of the items a move (or copy) left out: one line for each, naming it
// and why.
std::string MoveRefusalText(const std::vector<tMoveRefusal>& refused, bool copy = false);
// The steps in runs that one shell call can take, as the count of steps of each run: a step
// whose target an earlier step of the run brings, or lies inside one, begins a new run (its
// target's folder must be there, and what is there must be placed, before it goes).
std::vector<size_t> TransferRuns(const std::vector<tMoveStep>& steps);
// The items of a folder, full names ("." and ".." left out).
std::vector<std::string> ItemsInFolder(const std::string& folder);
// Deeper than any path the shell takes: only a folder that links back into itself goes on.
constexpr int kMaxFolderDepth = 128;
// A free name beside a target for what the shell brings before it is checked: the target's name
// with ".part", numbered when that is taken on the disk or given to another of the same run.
std::string PartNameFor(const std::string& target, const std::vector<std::string>& given,
                        const std::function<bool(const std::string&)>& taken);

// A delete the shell stopped at an item it could not remove (it leaves that item and those
// after it, and says nothing): what to try again, item by item. A read-only file (also one
// inside a folder) is asked about first (Yes deletes it once its flag is cleared, Yes to all,
// No keeps it, Cancel stops).
struct tDeleteRetry {
  bool Cancelled = false;
  std::vector<std::string> Items;   // to be deleted again, each on its own
  std::vector<std::string> Unlock;  // read-only files let go: their flag is cleared first
  std::vector<std::string> Kept;    // read-only files kept, and the folders that hold one
};
tDeleteRetry PlanDeleteRetry(const std::vector<std::string>& left,
                             const std::function<tReplaceAnswer(const std::string& file)>& ask);
// What the user is told of the items a delete left where they were, with the system's error
// code of each: one line for each, naming it and why.
std::string DeleteRefusalText(const std::vector<std::pair<std::string, int>>& stayed);
