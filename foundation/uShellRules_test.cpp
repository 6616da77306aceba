#include "foundation/uShellRules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"
#include "tests/TestSupport.h"

TEST(ShellRules, ErrorTexts) {
  EXPECT_EQ(ShellErrorText(33), "");
  EXPECT_EQ(ShellErrorText(42), "");
  EXPECT_EQ(ShellErrorText(0), "Undefined error");
  EXPECT_EQ(ShellErrorText(31), "SE_ERR_NOASSOC");
  EXPECT_EQ(ShellErrorText(2), "ERROR_FILE_NOT_FOUND");
  EXPECT_EQ(ShellErrorText(32), "SE_ERR_DLLNOTFOUND");
  EXPECT_EQ(ShellErrorText(26), "SE_ERR_SHARE");
  EXPECT_EQ(ShellErrorText(-1), "Undefined error");
}

TEST(ShellRules, SoundsAndFlags) {
  EXPECT_EQ(DialogSoundName(0), "SystemExclamation");
  EXPECT_EQ(DialogSoundName(1), "SystemHand");
  EXPECT_EQ(DialogSoundName(2), "SystemAsterisk");
  EXPECT_EQ(DialogSoundName(3), "SystemQuestion");
  EXPECT_EQ(DialogSoundName(4), "");
  // Recycling on a fixed (3) or RAM (6) drive asks nothing; on every other drive type, where
  // the shell may delete for good, the shell asks: unknown (0), no root (1), removable (2),
  // remote (4), CD-ROM (5).
  for (int type : {3, 6}) EXPECT_EQ(DeleteFlags(true, type), 64u + 16u) << type;
  for (int type : {0, 1, 2, 4, 5, 7}) EXPECT_EQ(DeleteFlags(true, type), 64u) << type;
  EXPECT_EQ(DeleteFlags(false, 3), 0u);
  EXPECT_EQ(MoveFlags(true), 64u);
  EXPECT_EQ(MoveFlags(false), 0u);
  EXPECT_EQ(CopyFlags(true), 8u);
  EXPECT_EQ(CopyFlags(false), 0u);
  EXPECT_EQ(MoveRenamingFlags(true), 72u);
  EXPECT_EQ(MoveRenamingFlags(false), 8u);
}

TEST(ShellRules, VolumeRootOfAPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Pictures\\a.jpg", "C:\\"},
      {"d:", "d:\\"},
      {"E:/x/y.gif", "E:\\"},
      {"\\\\server\\share\\Pictures\\a.jpg", "\\\\server\\share\\"},
      {"\\\\server\\share", "\\\\server\\share\\"},
      {"//server/share/a.jpg", "\\\\server\\share\\"},
      {"\\\\?\\C:\\long\\a.jpg", "C:\\"},
      {"\\\\?\\UNC\\server\\share\\a.jpg", "\\\\server\\share\\"},
      {"\\\\server", ""},
      {"\\\\server\\", ""},
      {"\\\\\\share", ""},
      {"relative\\a.jpg", ""},
      {"\\rooted\\a.jpg", ""},
      {"", ""},
  };
  for (auto [path, root] : cases) EXPECT_EQ(PathVolumeRoot(path), root) << path;
}

TEST(ShellRules, CopiesBesideItemsOfTheSameNameGetNewNames) {
  const std::vector<std::string> there = {"C:\\To\\a.gif", "C:\\To\\Copy of a.gif",
                                          "C:\\To\\Pics"};
  auto upper = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
  };
  auto taken = [&](const std::string& path) {
    for (const std::string& t : there)
      if (upper(t) == upper(path)) return true;
    return false;
  };
  struct Row {
    std::vector<std::string> items, targets;
  } rows[] = {
      {{"C:\\From\\b.gif"}, {"C:\\To\\b.gif"}},
      {{"C:\\From\\A.GIF"}, {"C:\\To\\Copy (2) of A.GIF"}},
      {{"C:\\From\\pics\\"}, {"C:\\To\\Copy of pics"}},
      // Two items of one name in one operation, and one already renamed.
      {{"C:\\X\\c.txt", "C:\\Y\\C.txt", "C:\\Z\\c.txt"},
       {"C:\\To\\c.txt", "C:\\To\\Copy of C.txt", "C:\\To\\Copy (2) of c.txt"}},
  };
  for (const Row& r : rows) EXPECT_EQ(CollisionFreeTargets(r.items, "C:\\To", taken), r.targets);
  EXPECT_EQ(CollisionFreeTargets({"D:\\a.gif"}, "C:\\To\\", taken),
            std::vector<std::string>{"C:\\To\\Copy (2) of a.gif"});
}

namespace {
void Touch(const std::filesystem::path& p) { testsupport::WriteFile(p, {'x'}); }
}  // namespace

// A move asks about each file it would replace, also inside a folder that merges into one of
// its name; what the user keeps stays out of the move, and the folders it leaves are named.
TEST(ShellRules, AMoveAsksAboutEachFileItWouldReplace) {
  namespace fs = std::filesystem;
  const fs::path dir = testsupport::ScratchDir("plan_move");
  const std::string from = (dir / "from").string(), to = (dir / "to").string();
  for (const char* f : {"a.txt", "b.txt", "x", "pics/p1.gif", "pics/p2.gif", "pics/deep/d.gif",
                        "pics/only/o.gif"}) {
    fs::create_directories((dir / "from" / f).parent_path());
    Touch(dir / "from" / f);
  }
  for (const char* f : {"a.txt", "pics/p1.gif", "pics/deep/d.gif"}) {
    fs::create_directories((dir / "to" / f).parent_path());
    Touch(dir / "to" / f);
  }
  fs::create_directories(dir / "to" / "x");  // a folder where a file of its name comes
  const std::string fromPics = JoinPath(from, "pics"), toPics = JoinPath(to, "pics");
  auto in = [](const std::string& folder, const char* name) { return JoinPath(folder, name); };
  const std::vector<std::string> items = {in(from, "a.txt"), in(from, "b.txt"), in(from, "x"),
                                          fromPics};
  const std::string toA = in(to, "a.txt"), toP1 = in(toPics, "p1.gif"),
                    toD = in(in(toPics, "deep"), "d.gif");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, tReplaceAnswer>> answers;  // by target
    size_t asked;
    bool cancelled, asGiven;
    int kept;
    std::vector<std::string> unmoved;  // sources left out of the steps
  } cases[] = {
      {"all replaced",
       {{toA, raReplace}, {toP1, raReplace}, {toD, raReplace}},
       3,
       false,
       false,
       0,
       {}},
      {"replace all at the first question", {{toA, raReplaceAll}}, 1, false, false, 0, {}},
      {"cancel at the first question", {{toA, raCancel}}, 1, true, true, 0, {}},
      {"the top file kept",
       {{toA, raKeep}, {toP1, raReplace}, {toD, raReplace}},
       3,
       false,
       false,
       1,
       {in(from, "a.txt")}},
      {"a file deep in a merging folder kept",
       {{toA, raReplace}, {toP1, raReplace}, {toD, raKeep}},
       3,
       false,
       false,
       1,
       {in(in(fromPics, "deep"), "d.gif")}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    const tMovePlan plan = PlanMove(items, to, [&](const std::string& target) {
      asked.push_back(target);
      for (const auto& [t, a] : c.answers)
        if (t == target) return a;
      ADD_FAILURE() << c.what << ": asked about " << target;
      return raCancel;
    });
    EXPECT_EQ(asked.size(), c.asked) << c.what;
    EXPECT_EQ(asked.front(), toA) << c.what;
    EXPECT_EQ(plan.Cancelled, c.cancelled) << c.what;
    EXPECT_EQ(plan.AsGiven, c.asGiven) << c.what;
    EXPECT_EQ(plan.Kept, c.kept) << c.what;
    if (c.asGiven) {
      EXPECT_TRUE(plan.Steps.empty()) << c.what;
      continue;
    }
    // Every other file goes to its place; folders that merge are taken apart, also when all
    // is replaced, and a folder that does not (pics\only) goes whole. The file against a
    // folder of its name stays.
    ASSERT_EQ(plan.Refused.size(), 1u) << c.what;
    EXPECT_EQ(plan.Refused[0].Item, in(from, "x")) << c.what;
    std::vector<tMoveStep> expected = {
        {in(from, "a.txt"), toA},
        {in(from, "b.txt"), in(to, "b.txt")},
        {in(fromPics, "p1.gif"), toP1},
        {in(fromPics, "p2.gif"), in(toPics, "p2.gif")},
        {in(in(fromPics, "deep"), "d.gif"), toD},
        {in(fromPics, "only"), in(toPics, "only")},
    };
    std::erase_if(expected, [&](const tMoveStep& s) {
      return std::find(c.unmoved.begin(), c.unmoved.end(), s.From) != c.unmoved.end();
    });
    std::vector<std::pair<std::string, std::string>> got, want;
    for (const tMoveStep& s : plan.Steps) got.emplace_back(s.From, s.To);
    for (const tMoveStep& s : expected) want.emplace_back(s.From, s.To);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.what;
    EXPECT_EQ(plan.LeftFolders, (std::vector<std::string>{in(fromPics, "deep"), fromPics}))
        << c.what;
  }
  // Nothing asked where nothing is replaced: into an empty folder, onto the items' own folder.
  fs::create_directories(dir / "empty");
  for (const std::string& where : {(dir / "empty").string(), from}) {
    bool asked = false;
    const tMovePlan plan = PlanMove(items, where, [&](const std::string&) {
      asked = true;
      return raCancel;
    });
    EXPECT_FALSE(asked) << where;
    EXPECT_TRUE(plan.AsGiven && !plan.Cancelled && plan.Kept == 0) << where;
  }
  // A file replaced: each item goes to its own target; one already there stays.
  Touch(dir / "to" / "own.txt");
  const tMovePlan replaced = PlanMove({in(from, "a.txt"), in(to, "own.txt"), in(from, "b.txt")}, to,
                                      [](const std::string&) { return raReplace; });
  EXPECT_FALSE(replaced.AsGiven || replaced.Cancelled);
  ASSERT_EQ(replaced.Steps.size(), 2u);
  EXPECT_EQ(replaced.Steps[0].To, toA);
  EXPECT_EQ(replaced.Steps[1].To, in(to, "b.txt"));
  // One file moved to a new name that another file has.
  std::vector<std::string> asked;
  const tMovePlan plan = PlanMove({in(from, "b.txt")}, toA, [&](const std::string& target) {
    asked.push_back(target);
    return raKeep;
  });
  EXPECT_EQ(asked, std::vector<std::string>{toA});
  EXPECT_EQ(plan.Kept, 1);
  EXPECT_TRUE(plan.Steps.empty());
}

// Items of one move that meet each other, or that the shell would refuse: a target an earlier
// item takes is asked about as a file there; an item listed twice moves once; a file onto a
// folder of its name, a folder onto a file and a folder into itself are left out, named, while
// the rest moves.
TEST(ShellRules, AMoveMeetsItsOwnItemsAndLeavesOutWhatTheShellRefuses) {
  namespace fs = std::filesystem;
  const fs::path dir = testsupport::ScratchDir("plan_move_own");
  for (const char* f : {"a/rose.jpg", "b/rose.jpg", "a/x.jpg", "a/y.jpg", "a/note/n.txt",
                        "a/pics/sub/s.gif", "a/pics/p.gif", "b/pics/p.gif", "b/pics/q.gif"}) {
    fs::create_directories((dir / f).parent_path());
    Touch(dir / f);
  }
  fs::create_directories(dir / "to" / "x.jpg");  // a folder where a file of its name comes
  Touch(dir / "to" / "note");                    // a file where a folder of its name comes
  auto in = [&](const std::string& rel) {
    std::string p = rel;
    std::replace(p.begin(), p.end(), '/', '\\');
    return JoinPath(dir.string(), p);
  };
  struct Case {
    const char* what;
    std::vector<std::string> items;
    std::string destination;
    std::vector<std::pair<std::string, tReplaceAnswer>> answers;  // by target, in turn
    std::vector<std::pair<std::string, std::string>> steps;
    int kept;
    std::vector<std::pair<std::string, tMoveRefusalReason>> refused;
    std::vector<std::string> left;
  } cases[] = {
      {"two of one name: No keeps the later one",
       {in("a/rose.jpg"), in("b/rose.jpg")},
       in("to"),
       {{in("to/rose.jpg"), raKeep}},
       {{in("a/rose.jpg"), in("to/rose.jpg")}},
       1,
       {},
       {}},
      {"two of one name: Yes lets the later one replace the earlier",
       {in("a/rose.jpg"), in("b/rose.jpg")},
       in("to"),
       {{in("to/rose.jpg"), raReplace}},
       {{in("a/rose.jpg"), in("to/rose.jpg")}, {in("b/rose.jpg"), in("to/rose.jpg")}},
       0,
       {},
       {}},
      {"one item twice moves once, unasked",
       {in("a/rose.jpg"), in("a/y.jpg"), in("a/rose.jpg")},
       in("to"),
       {},
       {{in("a/rose.jpg"), in("to/rose.jpg")}, {in("a/y.jpg"), in("to/y.jpg")}},
       0,
       {},
       {}},
      {"two folders of one name: the later merges into the earlier",
       {in("a/pics"), in("b/pics")},
       in("to"),
       {{in("to/pics/p.gif"), raKeep}},
       {{in("a/pics"), in("to/pics")}, {in("b/pics/q.gif"), in("to/pics/q.gif")}},
       1,
       {},
       {in("b/pics")}},
      {"a file onto a folder of its name is left out, the other file moves",
       {in("a/x.jpg"), in("a/y.jpg")},
       in("to"),
       {},
       {{in("a/y.jpg"), in("to/y.jpg")}},
       0,
       {{in("a/x.jpg"), mrFolderThere}},
       {}},
      {"a folder onto a file of its name",
       {in("a/note"), in("a/rose.jpg")},
       in("to"),
       {},
       {{in("a/rose.jpg"), in("to/rose.jpg")}},
       0,
       {{in("a/note"), mrFileThere}},
       {}},
      {"a folder into its own subfolder",
       {in("a/pics"), in("a/y.jpg")},
       in("a/pics/sub"),
       {},
       {{in("a/y.jpg"), in("a/pics/sub/y.jpg")}},
       0,
       {{in("a/pics"), mrIntoItself}},
       {}},
      {"a folder onto itself",
       {in("a/pics")},
       in("a/pics"),
       {},
       {},
       0,
       {{in("a/pics"), mrIntoItself}},
       {}},
  };
  for (const Case& c : cases) {
    size_t asked = 0;
    const tMovePlan plan = PlanMove(c.items, c.destination, [&](const std::string& target) {
      if (asked < c.answers.size() && c.answers[asked].first == target)
        return c.answers[asked++].second;
      ADD_FAILURE() << c.what << ": asked about " << target;
      return raCancel;
    });
    EXPECT_EQ(asked, c.answers.size()) << c.what;
    EXPECT_FALSE(plan.AsGiven || plan.Cancelled) << c.what;
    std::vector<std::pair<std::string, std::string>> steps;
    for (const tMoveStep& s : plan.Steps) steps.emplace_back(s.From, s.To);
    EXPECT_EQ(steps, c.steps) << c.what;
    EXPECT_EQ(plan.Kept, c.kept) << c.what;
    std::vector<std::pair<std::string, tMoveRefusalReason>> refused;
    for (const tMoveRefusal& r : plan.Refused) refused.emplace_back(r.Item, r.Why);
    EXPECT_EQ(refused, c.refused) << c.what;
    EXPECT_EQ(plan.LeftFolders, c.left) << c.what;
  }
  // Each item left out is named with its reason, one line each.
  EXPECT_EQ(MoveRefusalText({{"C:\\a\\x.jpg", "C:\\to\\x.jpg", mrFolderThere},
                             {"C:\\a\\note\\", "C:\\to\\note", mrFileThere},
                             {"C:\\a\\pics", "C:\\a\\pics\\sub\\pics", mrIntoItself}}),
            "'x.jpg' was not moved: there is a folder of this name in C:\\to.\r"
            "'note' was not moved: there is a file of this name in C:\\to.\r"
            "'pics' was not moved: a folder cannot be moved into itself or into a folder "
            "inside it.");
  // A copy says so, and names what did not arrive whole and why.
  EXPECT_EQ(MoveRefusalText({{"C:\\a\\pics", "C:\\a\\pics\\sub\\pics", mrIntoItself},
                             {"C:\\a\\big.jpg", "R:\\big.jpg", mrDiskFull},
                             {"C:\\a\\y.jpg", "R:\\in\\y.jpg", mrNotWhole},
                             {"C:\\a\\z.jpg", "R:\\in\\z.jpg", mrNotPlaced}},
                            true),
            "'pics' was not copied: a folder cannot be copied into itself or into a folder "
            "inside it.\r"
            "'big.jpg' was not copied: the disk R:\\ is full.\r"
            "'y.jpg' was not copied: it did not arrive whole in R:\\in.\r"
            "'z.jpg' was not copied: it could not take the place of the item of its name in "
            "R:\\in.");
  // A copy asks and refuses as a move does, and leaves its sources' folders.
  size_t asked = 0;
  const tMovePlan copy = PlanCopy({in("b/pics"), in("a/x.jpg")}, in("a"), [&](const std::string&) {
    ++asked;
    return raReplace;
  });
  EXPECT_EQ(asked, 1u);  // a/pics/p.gif
  std::vector<std::pair<std::string, std::string>> steps;
  for (const tMoveStep& s : copy.Steps) steps.emplace_back(s.From, s.To);
  std::sort(steps.begin(), steps.end());
  EXPECT_EQ(steps, (std::vector<std::pair<std::string, std::string>>{
                       {in("b/pics/p.gif"), in("a/pics/p.gif")},
                       {in("b/pics/q.gif"), in("a/pics/q.gif")}}));
  EXPECT_TRUE(copy.LeftFolders.empty());
}

// A checked copy runs its steps through the shell in runs whose targets' folders are there
// (a step into what an earlier one brings waits for it), each into a free name beside its target.
TEST(ShellRules, ACheckedCopyGoesInRunsToFreeNamesBesideItsTargets) {
  const std::vector<tMoveStep> steps = {{"C:\\a\\pics", "D:\\pics"},
                                        {"C:\\a\\x.jpg", "D:\\x.jpg"},
                                        {"C:\\b\\pics\\q.gif", "D:\\pics\\q.gif"},
                                        {"C:\\b\\x.jpg", "D:\\x.jpg"},
                                        {"C:\\c\\y.jpg", "D:\\y.jpg"}};
  EXPECT_EQ(TransferRuns(steps), (std::vector<size_t>{2, 3}));
  EXPECT_EQ(TransferRuns({{"C:\\a\\x.jpg", "D:\\x.jpg"}, {"C:\\b\\x.jpg", "D:\\x.jpg"}}),
            (std::vector<size_t>{1, 1}));
  EXPECT_EQ(TransferRuns({}), std::vector<size_t>{});
  const std::set<std::string> onDisk = {"D:\\x.jpg.part", "D:\\x.jpg (2).part"};
  auto taken = [&](const std::string& p) { return onDisk.count(p) > 0; };
  EXPECT_EQ(PartNameFor("D:\\big.jpg", {}, taken), "D:\\big.jpg.part");
  EXPECT_EQ(PartNameFor("D:\\x.jpg", {}, taken), "D:\\x.jpg (3).part");
  EXPECT_EQ(PartNameFor("D:\\x.jpg", {"D:\\X.JPG (3).part"}, taken), "D:\\x.jpg (4).part");
  EXPECT_EQ(PartNameFor("D:\\pics\\", {}, taken), "D:\\pics.part");
}

// What a delete tries again once the shell stopped: each item left, a read-only file (also one
// inside a folder) only when the user lets it go; a folder with a kept file still goes in part.
TEST(ShellRules, ADeleteTheShellStoppedIsTriedAgainItemByItem) {
  namespace fs = std::filesystem;
  const fs::path dir = testsupport::ScratchDir("plan_delete");
  for (const char* f :
       {"busy.txt", "memo.txt", "note.txt", "pic1.jpg", "album/ro.gif", "album/p.gif"})
    fs::create_directories((dir / f).parent_path()), Touch(dir / f);
  auto in = [&](std::string rel) {
    std::replace(rel.begin(), rel.end(), '/', '\\');
    return JoinPath(dir.string(), rel);
  };
  for (const char* f : {"memo.txt", "note.txt", "album/ro.gif"})
    ASSERT_TRUE(Platform().SetItemAttributes(in(f), 1)) << f;
  ASSERT_TRUE(Platform().ItemAttributes(in("note.txt")) & 1);
  const std::vector<std::string> left = {in("busy.txt"), in("memo.txt"), in("note.txt"),
                                         in("album"), in("pic1.jpg")};
  using Strings = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, tReplaceAnswer>> answers;  // in turn
    bool cancelled;
    Strings items, unlock, kept;
  } cases[] = {
      {"each let go",
       {{in("memo.txt"), raReplace}, {in("note.txt"), raReplace}, {in("album/ro.gif"), raReplace}},
       false,
       left,
       {in("memo.txt"), in("note.txt"), in("album/ro.gif")},
       {}},
      {"Yes to all at the first",
       {{in("memo.txt"), raReplaceAll}},
       false,
       left,
       {in("memo.txt"), in("note.txt"), in("album/ro.gif")},
       {}},
      {"one kept, and the one in the folder",
       {{in("memo.txt"), raReplace}, {in("note.txt"), raKeep}, {in("album/ro.gif"), raKeep}},
       false,
       {in("busy.txt"), in("memo.txt"), in("album"), in("pic1.jpg")},
       {in("memo.txt")},
       {in("note.txt"), in("album/ro.gif"), in("album")}},
      {"Cancel tries nothing again",
       {{in("memo.txt"), raReplace}, {in("note.txt"), raCancel}},
       true,
       {},
       {},
       {}},
  };
  for (const Case& c : cases) {
    size_t asked = 0;
    const tDeleteRetry retry = PlanDeleteRetry(left, [&](const std::string& file) {
      if (asked < c.answers.size() && c.answers[asked].first == file)
        return c.answers[asked++].second;
      ADD_FAILURE() << c.what << ": asked about " << file;
      return raCancel;
    });
    EXPECT_EQ(asked, c.answers.size()) << c.what;
    EXPECT_EQ(retry.Cancelled, c.cancelled) << c.what;
    EXPECT_EQ(retry.Items, c.items) << c.what;
    EXPECT_EQ(retry.Unlock, c.unlock) << c.what;
    EXPECT_EQ(retry.Kept, c.kept) << c.what;
  }
  // Each item that stays is named with the reason its error code gives.
  EXPECT_EQ(DeleteRefusalText({{"C:\\a\\busy.txt", 32},
                               {"C:\\a\\album\\", 145},
                               {"C:\\a\\x.txt", 5},
                               {"A:\\y.txt", 19},
                               {"C:\\a\\z.txt", 1117}}),
            "'busy.txt' was not deleted: it is in use by another program.\r"
            "'album' was not deleted: something in it could not be deleted.\r"
            "'x.txt' was not deleted: access is denied.\r"
            "'y.txt' was not deleted: the disk is write-protected.\r"
            "'z.txt' was not deleted: error 1117.");
}
