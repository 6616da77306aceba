// Files marked read-only are never replaced by a save (Windows' own replace refuses them; Wine's
// lets them through and drops the flag): the comments file, a find-and-replace target, a text
// saved from its window and the thumbnail database keep their bytes and their flag, nothing is
// left beside them, and the user is told which file is read-only. (The picture save and the
// wallpaper are also tried through the picture window's own tests.)
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DialogDriver_test.h"
#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uReadOnly.h"
#include "framework/RichEdit.h"
#include "imaging/Palettes.h"
#include "imaging/uGraphic.h"
#include "shell/uFindReplace.h"
#include "tests/TestSupport.h"
#include "thumbnails/uThumbnails.h"
#include "viewers/picture/CommentWindow.h"
#include "viewers/picture/uSavePicture.h"
#include "viewers/text/TextWindow.h"

namespace fs = std::filesystem;

namespace {

void SetReadOnly(const fs::path& path, bool on) {
  const DWORD a = GetFileAttributesW(path.c_str());
  SetFileAttributesW(path.c_str(),
                     on ? (a | FILE_ATTRIBUTE_READONLY) : (a & ~FILE_ATTRIBUTE_READONLY));
}

bool IsReadOnly(const fs::path& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string Refusal(const fs::path& path) {
  return path.string() + " is read-only: it was not replaced";
}

BOOL CALLBACK AddChildText(HWND c, LPARAM p) {
  *reinterpret_cast<std::string*>(p) += dialogtest::WindowText(c) + "\n";
  return TRUE;
}

}  // namespace

// A picture saved under a name the user chose (as batch convert does).
TEST(ReadOnlyTargets, PictureSave) {
  const fs::path dir = testsupport::ScratchDir("readonly_picture");
  const fs::path target = dir / "out.bmp";
  testsupport::WriteFile(target, Bytes("old picture"));
  SetReadOnly(target, true);
  auto picture = std::make_unique<tMemBmp>();
  const tQuadPalette greys = RGBToQuads(GrayPalette(256));
  picture->Allocate(8, 8, true, greys.data(), 256, 8);
  tGraphicID id(nullptr);
  id.Width = id.DisplayWidth = 8;
  id.Height = id.DisplayHeight = 8;
  id.Bitmap = std::move(picture);
  id.FileName = (dir / "pic.gif").string();
  TSaveOptions o;
  o.Format = sfBMP;
  o.Colors = 256;
  o.Width = o.Height = 8;
  o.Transparent = -1;
  const tSaveResult r = SavePicture(id, target.string(), o, {}, scWhole, {});
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, Refusal(target));
  EXPECT_EQ(testsupport::ReadFile(target), Bytes("old picture"));
  EXPECT_TRUE(IsReadOnly(target));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.bmp"});
}

TEST(ReadOnlyTargets, CommentsFile) {
  const fs::path dir = testsupport::ScratchDir("readonly_comments");
  const fs::path file = dir / "Tavishore32.cmt";
  testsupport::WriteFile(file, Bytes("kept comments"));
  SetReadOnly(file, true);
  TCommentWindow w(nullptr, file.string());
  w.SetText("new comments");
  EXPECT_FALSE(w.SaveFile());
  EXPECT_EQ(w.StatusBar1->PanelText(0), "Not saved: " + Refusal(file));
  EXPECT_EQ(testsupport::ReadFile(file), Bytes("kept comments"));
  EXPECT_TRUE(IsReadOnly(file));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"Tavishore32.cmt"});
  // Writable, it is saved.
  SetReadOnly(file, false);
  EXPECT_TRUE(w.SaveFile());
  EXPECT_EQ(testsupport::ReadFile(file), Bytes("new comments"));
}

TEST(ReadOnlyTargets, FindAndReplaceStopsAtTheFile) {
  const fs::path dir = testsupport::ScratchDir("readonly_replace");
  testsupport::WriteFile(dir / "a.htm", Bytes("<img src=a>"));
  testsupport::WriteFile(dir / "b.htm", Bytes("<img src=b>"));
  SetReadOnly(dir / "a.htm", true);
  const tFindReplaceResult r =
      RunFindReplace(dir.string() + "\\", {"a.htm", "b.htm"}, "img", "picture");
  EXPECT_EQ(r.Error, Refusal(dir / "a.htm"));
  EXPECT_EQ(r.ChangedFiles, 0);
  EXPECT_EQ(testsupport::ReadFile(dir / "a.htm"), Bytes("<img src=a>"));
  EXPECT_TRUE(IsReadOnly(dir / "a.htm"));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.htm", "b.htm"}));
}

TEST(ReadOnlyTargets, TextSavedFromItsWindow) {
  const fs::path dir = testsupport::ScratchDir("readonly_text");
  const fs::path file = dir / "notes.txt";
  testsupport::WriteFile(file, Bytes("first line\r\n"));
  SetReadOnly(file, true);
  std::unique_ptr<tBuffStream> stream =
      std::make_unique<tBuffStream>(file.string(), OpenFileStream(file.string()), false);
  ASSERT_TRUE(OpenTextWindow(nullptr, stream));
  auto* w = dynamic_cast<TTextWindow*>(Screen.Forms.back());
  ASSERT_NE(w, nullptr);
  w->LoadText();
  w->SetEditing(true);
  w->Memo->SetSelection(0, 0);
  w->Memo->SetSelText(u"changed ");
  std::string told;
  dialogtest::TDriver ok;
  ok.Then([&] {
    HWND box = dialogtest::FindForm("Error");
    if (!box) return false;
    EnumChildWindows(box, &AddChildText, reinterpret_cast<LPARAM>(&told));
    return dialogtest::PressButton("Error", "OK");
  });
  ok.Start();
  EXPECT_FALSE(w->Save());
  ok.WaitFinished();
  EXPECT_FALSE(ok.TimedOut());
  EXPECT_NE(told.find(Refusal(file)), std::string::npos) << told;
  EXPECT_EQ(testsupport::ReadFile(file), Bytes("first line\r\n"));
  EXPECT_TRUE(IsReadOnly(file));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"notes.txt"});
  w->PresetAnswer = mrNo;
  w->Close();
  dialogtest::PumpUntil([&] { return Screen.Forms.empty() || Screen.Forms.back() != w; });
}

// Packing writes a new pair of files and renames both over the old pair: with either marked
// read-only neither is replaced, and the database stays open and whole.
TEST(ReadOnlyTargets, ThumbnailDatabasePack) {
  for (int marked : {0, 1}) {
    SCOPED_TRACE(marked);
    const fs::path dir = testsupport::ScratchDir("readonly_thumbs" + std::to_string(marked));
    tThumbnails db((dir / "Tavishore32.thm").string());
    db.SetRecordCount(3);
    for (uint32_t n = 1; n <= 3; ++n) {
      TThumbnailRecord r{};
      r.Status = n == 2 ? 'p' : 'A';  // one purged: packing has something to do
      db.WriteRecord(n, r);
    }
    db.SetActiveCount(2);
    const std::string name = db.FileName(marked);
    SetReadOnly(name, true);
    std::string error;
    try {
      db.Pack();
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, name + " is read-only: it was not replaced");
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(db.RecordCount(), 3u);
    TThumbnailRecord r{};
    db.ReadRecord(2, r);
    EXPECT_EQ(r.Status, 'p');
    EXPECT_TRUE(IsReadOnly(name));
    for (const std::string& n : Names(dir)) EXPECT_EQ(n.find(".part"), std::string::npos) << n;
    // Writable again, it packs.
    SetReadOnly(name, false);
    db.Pack();
    EXPECT_EQ(db.RecordCount(), 2u);
  }
}
