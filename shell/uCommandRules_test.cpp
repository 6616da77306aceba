/*
 * Checks the window-free command rules through tables: each test lists inputs and expected
 * decisions row by row and loops over them, so a changed rule shows up as a failing row. The
 * tables cover parental levels, header pages and widths, the delete keys, the folder and file
 * popups, drop and rename decisions, names typed in place, the timer's job order and the build's
 * age. The tests do not depend on one another; only the timer test carries one state through
 * successive calls.
 */
#include "shell/uCommandRules.h"

#include <gtest/gtest.h>

// Each row gives a level, whether hidden files show, and the expected controls; level 2 appears
// twice so SwitchOffHidden is seen to follow hiddenShown there, while level 1 with hidden files
// showing keeps it off.
TEST(CommandRules, ParentalLevels) {
  struct Row {
    int level;
    bool hiddenShown;
    bool drag, hiddenButton, switchOff, section0, gallery, drives, clone, folders;
    const char* text;
  } rows[] = {
      {0, true, true, true, false, true, true, true, true, true, "DRIVES / history / bookmarks"},
      {1, true, false, true, false, true, true, true, true, true, "DRIVES / history / bookmarks"},
      {2, true, false, false, true, false, false, true, true, true, "Folders"},
      {2, false, false, false, false, false, false, true, true, true, "Folders"},
      {3, false, false, false, false, false, false, false, false, true, "Folders"},
      {4, true, false, false, true, false, false, false, false, false, "Folders"},
  };
  for (const Row& r : rows) {
    tParentalControls c = ParentalControls(r.level, r.hiddenShown);
    SCOPED_TRACE(r.level);
    EXPECT_EQ(c.DragFiles, r.drag);
    EXPECT_EQ(c.HiddenButton, r.hiddenButton);
    EXPECT_EQ(c.SwitchOffHidden, r.switchOff);
    EXPECT_EQ(c.SectionZeroClickable, r.section0);
    EXPECT_EQ(c.GalleryButton, r.gallery);
    EXPECT_EQ(c.DriveCombo, r.drives);
    EXPECT_EQ(c.CloneButton, r.clone);
    EXPECT_EQ(c.FolderList, r.folders);
    EXPECT_STREQ(c.SectionZeroText, r.text);
    // NotebookToFirstPage is expected from level 2 up and file commands only at level 0, so
    // neither needs a column.
    EXPECT_EQ(c.NotebookToFirstPage, r.level >= 2);
    EXPECT_EQ(FileCommandsAllowed(r.level), r.level == 0);
  }
}

TEST(CommandRules, HeaderAndWidths) {
  EXPECT_EQ(NextLeftPage(0), 1);
  EXPECT_EQ(NextLeftPage(1), 2);
  // The third page wraps back to the first.
  EXPECT_EQ(NextLeftPage(2), 0);
  EXPECT_STREQ(LeftPageText(1), "drives / HISTORY / bookmarks");
  EXPECT_STREQ(LeftPageText(2), "drives / history / BOOKMARKS");
  // The seven default widths add up to 561 (160+18+18+136+84+76+69), and the window width is
  // expected to be that sum plus 30.
  EXPECT_EQ(WindowWidthForSections(kDefaultHeaderWidths), 30 + 561);
}

TEST(CommandRules, RecycleAndDeleteKeys) {
  struct Row {
    const char* folder;
    bool removable, remote, mayRecycle;
  } folders[] = {
      {"C:\\Pictures", false, false, true},     {"C:\\RECYCLED", false, false, false},
      {"C:\\Recycled\\", false, false, false},  {"C:\\recycled\\sub", false, false, true},
      {"A:\\", true, false, false},             {"\\\\server\\share\\x", false, true, false},
  };
  // Only the folder's own name counts: "C:\Recycled\" with its trailing backslash is refused,
  // while "C:\recycled\sub" below it may be recycled; a removable or remote drive refuses whatever
  // the name.
  for (const Row& r : folders)
    EXPECT_EQ(MayRecycleFolder(r.folder, r.removable, r.remote), r.mayRecycle) << r.folder;

  // One table serves both keys, its item column standing for hasItem in the file list and
  // itemBelowCurrent in the folder list; above level 0 nothing happens even with Shift, and Shift
  // or a folder that may not be recycled turns recycling into deletion.
  struct Key {
    int level;
    bool item, shift, mayRecycle;
    TDeleteCommand want;
  } keys[] = {
      {0, true, false, true, dcRecycle}, {0, true, true, true, dcDelete},
      {0, true, false, false, dcDelete}, {0, false, false, true, dcNone},
      {1, true, false, true, dcNone},    {4, true, true, false, dcNone},
  };
  for (const Key& k : keys) {
    EXPECT_EQ(FileDeleteKey(k.level, k.item, k.shift, k.mayRecycle), k.want);
    EXPECT_EQ(FolderDeleteKey(k.level, k.item, k.shift, k.mayRecycle), k.want);
  }
}

TEST(CommandRules, FolderPopup) {
  struct Row {
    // The states are initialised in field order: Level, HasItem, IsCurrentFolder, BelowCurrent,
    // IsBookmark, IsOmitted, MayAutoThumbnail.
    tFolderPopupState s;
    bool show, fresh, remove, thumbOn, thumbChecked, mark;
  } rows[] = {
      {{0, true, true, false, false, false, false}, true, true, false, false, false, false},
      {{0, true, false, true, true, true, true}, true, false, true, true, true, true},
      {{0, true, false, true, false, false, false}, true, false, true, false, false, false},
      {{0, true, false, false, false, false, false}, true, false, false, false, false, false},
      {{0, false, true, false, false, false, false}, false, false, false, false, false, false},
      {{1, true, true, true, false, true, true}, false, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    tFolderPopup p = FolderPopup(r.s);
    EXPECT_EQ(p.Show, r.show);
    EXPECT_EQ(p.New, r.fresh);
    // Recycle, Delete and Rename share one expected column: in these rows they come only with an
    // item below the current folder, while New comes only with the current folder's own item.
    EXPECT_EQ(p.Recycle, r.remove);
    EXPECT_EQ(p.Delete, r.remove);
    EXPECT_EQ(p.Rename, r.remove);
    EXPECT_EQ(p.ThumbEnabled, r.thumbOn);
    EXPECT_EQ(p.ThumbChecked, r.thumbChecked);
    EXPECT_EQ(p.MarkChecked, r.mark);
    // Properties is expected exactly where the popup shows; at level 1 nothing shows at all.
    EXPECT_EQ(p.Properties, r.show);
  }
}

TEST(CommandRules, FilePopupAllTagged) {
  // "All tagged" only with more than one tagged item and the current one among them; checked
  // then, except at the index where the user toggled it last.
  struct Row {
    int tagged;
    bool currentTagged;
    int index, popupIndex;
    bool lastChecked;
    bool enabled, checked;
  } rows[] = {
      {0, false, 3, -1, false, false, false}, {1, true, 3, -1, false, false, false},
      {2, false, 3, -1, false, false, false}, {2, true, 3, -1, false, true, true},
      {5, true, 3, 3, false, true, false},    {5, true, 3, 3, true, true, true},
      {5, true, 4, 3, false, true, true},     {1, true, 3, 3, true, false, false},
      {0, false, 3, 3, true, false, false},
  };
  // With 5 tagged, the current index 3 and the last toggle at 3, the user's state is kept whether
  // off or on; at index 4 the default (checked) returns; with only one tagged the user's earlier
  // check is ignored.
  for (const Row& r : rows) {
    tFilePopupState s;
    s.HasItem = true;
    s.TaggedCount = r.tagged;
    s.CurrentTagged = r.currentTagged;
    s.CurrentIndex = r.index;
    s.PopupIndex = r.popupIndex;
    s.AllTaggedChecked = r.lastChecked;
    s.BatchFindReplace = true;
    tFilePopup p = FilePopup(s);
    // Names the row in failure messages: 5 tagged, index 4 and popup index 3 give 543.
    SCOPED_TRACE(r.tagged * 100 + r.index * 10 + r.popupIndex);
    EXPECT_EQ(p.AllTaggedEnabled, r.enabled);
    EXPECT_EQ(p.AllTaggedChecked, r.checked);
    // F2 and Delete decide it as the popup does.
    EXPECT_EQ(AllTaggedChecked(s), r.checked);
    // Find/Replace, kept visible by BatchFindReplace, is enabled only while "All tagged" is
    // checked, and Properties only while it is not.
    EXPECT_EQ(p.Properties, !r.checked);
    EXPECT_EQ(p.FindReplaceEnabled, r.checked);
    EXPECT_TRUE(p.FindReplaceVisible);
    EXPECT_TRUE(p.Show);
    EXPECT_TRUE(p.AtItem);
  }
}

TEST(CommandRules, FilePopupThumbnailItemsAndShowing) {
  struct Row {
    int level;
    bool item, mayRecycle;
    int thumbState, thumbs;
    bool known, stored;
    bool show, recycle, batch, showChecked, showEnabled, catalogChecked, catalogEnabled;
  } rows[] = {
      {0, true, true, 0, 3, true, false, true, true, true, true, false, false, true},
      {0, true, false, 1, 3, true, true, true, false, false, true, false, true, false},
      {0, false, true, 0, 0, true, false, false, false, false, true, false, false, false},
      {0, false, true, 0, 0, false, false, true, false, false, false, true, false, false},
      {0, false, true, 0, 2, true, false, true, false, true, true, false, false, true},
      {1, true, true, 0, 3, false, false, false, false, false, false, false, false, false},
  };
  // In these rows an empty list with a known volume and no thumbnails gets no popup, while an
  // empty list without a known volume, or with thumbnails, still gets one; level 1 gets none.
  for (const Row& r : rows) {
    tFilePopupState s;
    s.Level = r.level;
    s.HasItem = r.item;
    s.MayRecycle = r.mayRecycle;
    s.ThumbState = r.thumbState;
    s.ThumbCount = r.thumbs;
    s.KnownVolume = r.known;
    s.StoredPermanently = r.stored;
    tFilePopup p = FilePopup(s);
    SCOPED_TRACE(&r - rows);
    EXPECT_EQ(p.Show, r.show);
    EXPECT_EQ(p.Recycle, r.recycle);
    EXPECT_EQ(p.Batch, r.batch);
    // Batch and Print share one expected column.
    EXPECT_EQ(p.Print, r.batch);
    EXPECT_EQ(p.ShowChecked, r.showChecked);
    EXPECT_EQ(p.ShowEnabled, r.showEnabled);
    // Catalog is checked only in the row that stores records permanently, and enabled only in rows
    // that do not and whose view holds thumbnails of a known volume.
    EXPECT_EQ(p.CatalogChecked, r.catalogChecked);
    EXPECT_EQ(p.CatalogEnabled, r.catalogEnabled);
    // Without an item every item-bound entry is off and the popup opens at 10,10 of the list
    // rather than at an item.
    if (!r.item) {
      EXPECT_FALSE(p.Delete || p.Rename || p.CopyName || p.Properties || p.AllTaggedEnabled);
      EXPECT_FALSE(p.AtItem);
    }
  }
}

TEST(CommandRules, Drops) {
  struct Row {
    const char *from, *to;
    bool move, rename, undo;
  } rows[] = {
      {"C:\\Pics\\", "C:\\Pics", false, true, false},
      {"C:\\pics", "C:\\PICS\\", false, true, false},
      {"C:\\Pics", "C:\\Other", true, false, false},
      {"C:\\Pics", "D:\\Pics", true, false, true},
      {"c:\\Pics", "C:\\Other", true, false, false},
  };
  // The rows show case and a trailing backslash ignored: one folder spelled two ways gives no
  // "Move here" but renames on collision; undo needs two drive letters, and "c:" against "C:" is
  // one drive.
  for (const Row& r : rows) {
    EXPECT_EQ(MoveHereEnabled(r.from, r.to), r.move) << r.from << " " << r.to;
    EXPECT_EQ(RenameOnCollision(r.from, r.to), r.rename) << r.from << " " << r.to;
    EXPECT_EQ(MoveAllowsUndo(r.from, r.to), r.undo) << r.from << " " << r.to;
  }
  EXPECT_TRUE(ShellDropTaken(0, true));
  EXPECT_FALSE(ShellDropTaken(1, true));
  EXPECT_FALSE(ShellDropTaken(0, false));
  EXPECT_TRUE(DropRefresh(false).Target);
  EXPECT_FALSE(DropRefresh(false).Source);
  EXPECT_TRUE(DropRefresh(true).Source);
  // A copy into the source's own folder, spelled differently, rescans the source too; a copy
  // elsewhere leaves it, and a move always rescans it.
  EXPECT_TRUE(FolderDropRefresh(false, "C:\\A", "c:\\a\\").Source);
  EXPECT_FALSE(FolderDropRefresh(false, "C:\\A", "C:\\B").Source);
  EXPECT_TRUE(FolderDropRefresh(true, "C:\\A", "C:\\B").Source);
}

TEST(CommandRules, WhatTakesADrop) {
  struct Row {
    TDropPlace place;
    TDragKind dragged;
    bool level0;
  } rows[] = {
      {dpFileList, dkFileList, true},    {dpFileList, dkFolderList, false},
      {dpFileList, dkNone, false},       {dpFolderList, dkFileList, true},
      {dpFolderList, dkFolderList, true}, {dpFolderList, dkNone, false},
      {dpScripts, dkFileList, true},     {dpScripts, dkFolderList, false},
  };
  // At level 0 a folder list may land only on a folder list, and a dkNone drag is refused
  // everywhere; levels 1 to 4 refuse every drop.
  for (const Row& r : rows) {
    EXPECT_EQ(DropTaken(r.place, r.dragged, 0), r.level0) << r.place << " " << r.dragged;
    for (int level = 1; level <= 4; ++level) EXPECT_FALSE(DropTaken(r.place, r.dragged, level));
  }
  EXPECT_EQ(FolderDropText(dkFileList, 3, "C:\\P\\a.gif"), "3 files");
  // With no tagged count the file's name itself is the text.
  EXPECT_EQ(FolderDropText(dkFileList, 0, "C:\\P\\a.gif"), "C:\\P\\a.gif");
  EXPECT_EQ(FolderDropText(dkFolderList, 0, "C:\\P\\Sub"), "Folder C:\\P\\Sub");
}

TEST(CommandRules, WhereAFolderMayGo) {
  struct Row {
    const char *folder, *destination;
    bool copy, move, intoItself;
  } rows[] = {
      {"C:\\P\\Sub", "C:\\Other", true, true, false},
      {"C:\\P\\Sub\\", "D:\\", true, true, false},
      {"C:\\P\\Sub", "C:\\P", true, false, false},  // a move there leaves it where it is
      {"C:\\P\\Sub", "c:\\p\\", true, false, false},
      {"C:\\P\\Sub", "C:\\P\\Sub", false, false, true},  // into itself
      {"C:\\P\\Sub", "C:\\P\\sub\\Deeper", false, false, true},
      {"C:\\P\\Sub", "C:\\P\\Subway", true, true, false},  // a neighbour whose name starts alike
      {"C:\\", "D:\\Copy", false, false, false},           // a whole drive
      {"C:\\", "C:\\Copy", false, false, false},
      {"C:", "D:\\Copy", false, false, false},
      {"", "D:\\Copy", false, false, false},
      {"C:\\P\\Sub", "", false, false, false},
  };
  // The move column differs from copy only where the destination is the folder's parent ("C:\P" or
  // "c:\p\"), where a move would leave it in place; "Subway" shows containment is tested at a
  // separator, not as a text prefix; a drive root, with or without its backslash, and an empty
  // folder or destination are refused without counting as into itself.
  for (const Row& r : rows) {
    EXPECT_EQ(FolderDropAllowed(r.folder, r.destination, false), r.copy)
        << r.folder << " -> " << r.destination;
    EXPECT_EQ(FolderDropAllowed(r.folder, r.destination, true), r.move)
        << r.folder << " -> " << r.destination;
    EXPECT_EQ(FolderIntoItself(r.folder, r.destination), r.intoItself)
        << r.folder << " -> " << r.destination;
  }
  EXPECT_TRUE(ShowsMovedFolder("C:\\P\\Sub", "C:\\P\\Sub\\"));
  EXPECT_TRUE(ShowsMovedFolder("C:\\P\\SUB\\In", "C:\\P\\Sub"));
  EXPECT_FALSE(ShowsMovedFolder("C:\\P", "C:\\P\\Sub"));
  // "C:\P\Subway" begins with "C:\P\Sub" as text but is a neighbour, not inside it.
  EXPECT_FALSE(ShowsMovedFolder("C:\\P\\Subway", "C:\\P\\Sub"));
}

TEST(CommandRules, FolderRenameBelowTheDriveRootAndWhereTheListGoes) {
  // A drive root cannot be renamed, with or without its backslash.
  EXPECT_FALSE(FolderRenameAllowed("C:\\"));
  EXPECT_FALSE(FolderRenameAllowed("C:"));
  EXPECT_TRUE(FolderRenameAllowed("C:\\P"));
  EXPECT_TRUE(FolderRenameAllowed("C:\\P\\Sub\\"));
  struct Row {
    const char *shown, *folder, *newName, *after;
  } rows[] = {
      {"C:\\P\\Sub", "C:\\P\\Sub\\", "New", "C:\\P\\New"},          // the shown folder itself
      {"C:\\P\\SUB\\In\\Deep", "C:\\P\\Sub", "New", "C:\\P\\New\\In\\Deep"},  // an ancestor
      {"C:\\P", "C:\\P\\Sub", "New", ""},                       // a sub-folder: the list stays
      {"C:\\P\\Subway", "C:\\P\\Sub", "New", ""},
  };
  // The shown folder and a deeper one map to the parent plus the new name, the remainder
  // "\In\Deep" kept as written; the renamed folder's parent and a neighbour with a similar name
  // get "" and stay.
  for (const Row& r : rows) EXPECT_EQ(ShownAfterFolderRename(r.shown, r.folder, r.newName), r.after) << r.shown;
}

// A name typed in place names something in the same folder or is refused with a message that
// shows it; the separators, the drive colon and the other characters Windows forbids in a name
// would move the file elsewhere or fail.
TEST(CommandRules, NamesTypedInPlace) {
  // Refused names cover parent-folder escapes, both separators, a drive colon, network paths, each
  // forbidden character alone and together, control characters, and a trailing dot or space.
  for (const char* bad : {"..\\escaped.jpg", "..\\x.jpg", "a/b", "..", ".", "c:x", "C:\\x.jpg",
                          "\\\\server\\share\\x", "<", ">", "|", "?", "*", "\"", "a<>|?*\"b",
                          "tab\there", "line\nbreak", "bell\a", "unit\x1f", "trailing.",
                          "trailing "}) {
    const std::string message = RefusedNameMessage(bad);
    // Every refusal must quote the name and list the forbidden characters.
    EXPECT_NE(message.find("\"" + std::string(bad) + "\" is not a valid name."), std::string::npos)
        << bad;
    EXPECT_NE(message.find("\\ / : * ? \" < > |"), std::string::npos) << bad;
  }
  // A leading dot, several dots, non-ASCII letters and punctuation outside the forbidden set all
  // pass, and a name that passes gives an empty string.
  for (const char* fine : {"photo2.jpg", "new name.txt", ".hidden", "x", "a.b.c", "ünï.png",
                           "100% [draft] (2) #1 & co, ok; {x} ~'.gif"})
    EXPECT_EQ(RefusedNameMessage(fine), "") << fine;
}

TEST(CommandRules, TimerTakesOneJobPerTickInOrder) {
  tTimerState s;
  s.ThumbnailsInUse = true;
  s.Warning256Pending = true;
  s.VersionChanged = true;
  s.OldBuildReminderDue = true;
  s.Warning256Colors = 4;
  const TTimerJob order[] = {tjThumbnailsInUse, tjWarning256, tjWelcome, tjOldBuild, tjNone};
  // The state carries through the calls: each takes the first pending job in priority order and
  // clears it, so four flags yield four jobs in order and then tjNone.
  for (TTimerJob want : order) EXPECT_EQ(ChooseTimerJob(s).Job, want);
  // The count started at 4 and the one showing raised it to 5.
  EXPECT_EQ(s.Warning256Colors, 5);

  // The fifth showing was the last one.
  s.Warning256Pending = true;
  // At 5 the due warning is still chosen and its pending flag cleared, but no box shows and the
  // count stays.
  tTimerChoice c = ChooseTimerJob(s);
  EXPECT_EQ(c.Job, tjWarning256);
  EXPECT_FALSE(c.ShowBox);
  EXPECT_EQ(s.Warning256Colors, 5);
  EXPECT_FALSE(s.Warning256Pending);

  struct Quiet {
    bool dragging, minimised, active;
  } quiet[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  // Dragging, a minimised window or an inactive one each block every job, and the pending welcome
  // flag survives for a later tick.
  for (const Quiet& q : quiet) {
    tTimerState t;
    t.VersionChanged = true;
    t.Dragging = q.dragging;
    t.Minimised = q.minimised;
    t.Active = q.active;
    EXPECT_EQ(ChooseTimerJob(t).Job, tjNone);
    EXPECT_TRUE(t.VersionChanged);
  }
}

TEST(CommandRules, BuildAge) {
  const uint16_t built = 0x2B41;  // 1 October 2001
  EXPECT_EQ(BuildDateText(built), "1-Oct-2001");
  const int64_t oct1 = 11596;     // days from 1970 to 1 October 2001
  EXPECT_EQ(DaysSinceBuild(built, oct1), 0);
  // 180 days after the build is not yet old; the reminder comes from 181 days on.
  EXPECT_FALSE(OldBuildReminder(built, oct1 + 180));
  EXPECT_TRUE(OldBuildReminder(built, oct1 + 181));
}
