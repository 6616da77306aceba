/*
 * Loads and saves the viewer's settings from one table, kSettingKeys, walked in the same order
 * both ways so reading and writing agree on every section and key. A plain entry reaches a field
 * of tViewerSettings through a small function; load reads it with the same field of freshly built
 * defaults as fallback and clamps it when a range is given, save writes it back. A step entry runs
 * a function that moves window and control state through tSettingsControls, or several keys at
 * once. Interactive entries are skipped without a window, hidden ones are written only with
 * HiddenOptions, and some steps use fields loaded by earlier entries, so table order matters.
 */
#include "shell/uSettings.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "foundation/uFiles.h"
#include "foundation/uIniFile.h"
#include "foundation/uIniHistory.h"
#include "foundation/uRegistry.h"
#include "foundation/uUtil.h"
#include "imaging/uGraphic.h"
#include "resources/uResStrings.h"

namespace {

// One run of LoadSaveSettings.
struct tPass {
  TIniFile& Ini;
  // True to read the file into S and the controls, false to write them out.
  bool Load;
  bool Interactive;
  tViewerSettings& S;
  tViewerSettings& Defaults;  // only read
  tSettingsControls& Controls;
};

// Step marks an entry with no field of its own, handled by its Step function instead of LoadKey
// and SaveKey.
enum class tKind { Bool, Byte, Int, Word, Color, Text, Step };
enum : unsigned {
  kInteractive = 1,  // the whole entry is skipped unless the window is interactive
  kHidden = 2,       // always read, written only with HiddenOptions
};

// One key of the file, in file order, or a step that moves control state or several keys.
struct tSettingKey {
  const char* Section;
  const char* Key;
  tKind Kind;
  unsigned Flags;
  // Returns the address of the field in the settings it is given, so one entry reaches both the
  // live settings and the defaults; null for steps.
  void* (*Field)(tViewerSettings&);
  int32_t Min, Max;  // load clamps Int and Word values when Min < Max
  // Set only for Step entries.
  void (*Step)(tPass&);
};

// Chooses the kind from the field's declared type at compile time, so a field of any other type
// fails to build; every uint32_t field is taken as a colour.
template <class T>
constexpr tKind KindOf() {
  if constexpr (std::is_same_v<T, bool>)
    return tKind::Bool;
  else if constexpr (std::is_same_v<T, uint8_t>)
    return tKind::Byte;
  else if constexpr (std::is_same_v<T, int32_t>)
    return tKind::Int;
  else if constexpr (std::is_same_v<T, uint16_t>)
    return tKind::Word;
  else if constexpr (std::is_same_v<T, uint32_t>)
    return tKind::Color;
  else {
    static_assert(std::is_same_v<T, std::string>, "no INI kind for this field type");
    return tKind::Text;
  }
}

// A lambda without captures, which converts to the plain function pointer Field holds.
#define FIELD(f) [](tViewerSettings& s) -> void* { return &s.f; }
// decltype on the member access yields the field's declared type, which picks the kind; the Step
// pointer stays null.
#define KEY_R(sec, key, f, flags, lo, hi)                                                      \
  tSettingKey {                                                                                \
    sec, key, KindOf<decltype(std::declval<tViewerSettings&>().f)>(), flags, FIELD(f), lo, hi, \
        nullptr                                                                                \
  }
#define KEY(sec, key, f) KEY_R(sec, key, f, 0, 0, 0)
#define KEY_F(sec, key, f, flags) KEY_R(sec, key, f, flags, 0, 0)
// A step has no section, key or field; its flags still decide whether it runs.
#define STEP(fn, flags) \
  tSettingKey { nullptr, nullptr, tKind::Step, flags, nullptr, 0, 0, fn }

// The program's name from the resources, used as the INI section and as the name the installed
// version is looked up by.
std::string IdentitySection() { return LoadResString(sProgramName); }

// The version number is set on both load and save; on load VersionChanged is true whenever the
// stored text differs, including when the file has none and kRegNone comes back.
void VersionStep(tPass& p) {
  const std::string version = LoadResString(sVersionText);
  p.S.VersionNumber = static_cast<uint16_t>(VersionNumberOf(version));
  if (p.Load) {
    p.S.VersionChanged = p.Ini.ReadString(IdentitySection(), "Version", kRegNone) != version;
  } else if (ReadInstalledVersion(IdentitySection()) == version) {
    // Only the installed version marks the file as its own: a copy run from elsewhere leaves
    // the "new version" notice for the installed one.
    p.Ini.WriteString(IdentitySection(), "Version", version);
  }
}

// Moves an integer through a key: read with the default, store; or write the value.
void MoveInt(tPass& p, const char* section, const char* key, int32_t& value, int32_t def) {
  if (p.Load)
    value = p.Ini.ReadInteger(section, key, def);
  else
    p.Ini.WriteInteger(section, key, value);
}

// The window's current bounds are the defaults, so a missing key leaves that edge where the window
// already is.
void MainWindowStep(tPass& p) {
  const char* section = "Main Window";
  tFormBounds b = p.Controls.WindowBounds();
  const tFormBounds current = b;
  MoveInt(p, section, "Left", b.Left, current.Left);
  MoveInt(p, section, "Top", b.Top, current.Top);
  MoveInt(p, section, "Width", b.Width, current.Width);
  MoveInt(p, section, "Height", b.Height, current.Height);
  if (p.Load) {
    p.Controls.RestoreWindowBounds(b);
    // The list font is reset before reading so a missing font key falls back to the reset font,
    // not to whatever the window held.
    p.Controls.ResetListFont();
    std::string name = p.Ini.ReadString(section, "Font Name", p.Controls.ListFontName());
    int size = p.Ini.ReadInteger(section, "Font Size", p.Controls.ListFontSize());
    p.Controls.SetListFont(name, size);
  } else {
    p.Ini.WriteString(section, "Font Name", p.Controls.ListFontName());
    p.Ini.WriteInteger(section, "Font Size", p.Controls.ListFontSize());
  }
}

void ColumnWidthsStep(tPass& p) {
  if (p.Load) {
    std::string text = p.Ini.ReadString("Directory", "Column widths", "160,18,18,136,84,76,69");
    // A longer width list is cut to 255 characters before it reaches the header.
    if (text.size() > 255) text.resize(255);
    p.Controls.SetHeaderWidths(text);
  } else {
    p.Ini.WriteString("Directory", "Column widths", p.Controls.HeaderWidths());
  }
}

void LastFolderStep(tPass& p) {
  if (p.Load)
    p.Controls.ChangeFolder(p.Ini.ReadString("Directory", "Last", WindowsDrive()));
  else
    p.Ini.WriteString("Directory", "Last", p.Controls.CurrentFolder());
}

void ColumnsStep(tPass& p) {
  static const std::pair<const char*, unsigned> kColumns[] = {
      {"File size", 2}, {"File date", 4}, {"File time", 8}};
  if (p.Load) {
    // Bit 1 is always set and each column key, on by default, adds its bit, so a file without
    // these keys gives 1|2|4|8 = 15.
    unsigned columns = 1;
    for (auto& [key, bit] : kColumns)
      if (p.Ini.ReadBool("Directory", key, true)) columns |= bit;
    p.Controls.SetDetailColumns(columns);
  } else {
    unsigned columns = p.Controls.DetailColumns();
    for (auto& [key, bit] : kColumns) p.Ini.WriteBool("Directory", key, (columns & bit) != 0);
  }
}

void ThumbnailsAndButtonsStep(tPass& p) {
  if (p.Load) {
    p.S.StartWithThumbnails =
        p.Ini.ReadBool("Directory", "Thumbnails", p.Defaults.StartWithThumbnails);
    p.Controls.SetMasterDown(p.Ini.ReadBool("Directory", "Thumbnail master switch", true));
    // Letters are uppercased and clicked in file order; for "hfd", H and D are clicked and F is
    // passed over.
    for (char c : p.Ini.ReadString("Directory", "Buttons", "FN")) {
      c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      // F and N are the state after creation; anything else is no button.
      if (std::string_view("BUESDH").find(c) != std::string_view::npos) p.Controls.ClickButton(c);
    }
  } else {
    if (p.Controls.ThumbnailsPossible())
      p.Ini.WriteBool("Directory", "Thumbnails", p.Controls.ShowsThumbnails());
    p.Ini.WriteBool("Directory", "Thumbnail master switch", p.Controls.MasterDown());
    std::string buttons;
    if (p.Controls.ButtonDown('H')) buttons += 'H';
    // F or B is always written, then only the first sort button found down, so a saved string has
    // at most three letters, such as "HFN".
    buttons += p.Controls.ButtonDown('F') ? 'F' : 'B';
    for (char c : std::string_view("UNESD"))
      if (p.Controls.ButtonDown(c)) {
        buttons += c;
        break;
      }
    p.Ini.WriteString("Directory", "Buttons", buttons);
  }
}

void PictureOptionsStep(tPass& p) {
  // Each option is one bit of the global GraphicOptions with its own default; load rebuilds the
  // word from zero, so bits no key names are cleared.
  static const std::tuple<const char*, uint16_t, bool> kBits[] = {
      {"Display interlace", goDisplayInterlace, false},
      {"High quality", goHighQuality, true},
      {"Standard aspect", goStandardAspect, false}};
  const char* section = "Graphic display";
  if (p.Load) {
    uint16_t options = 0;
    for (auto& [key, bit, def] : kBits)
      if (p.Ini.ReadBool(section, key, def)) options |= bit;
    GraphicOptions = options;
  } else {
    for (auto& [key, bit, def] : kBits) p.Ini.WriteBool(section, key, (GraphicOptions & bit) != 0);
  }
}

void ToolTipStep(tPass& p) {
  if (p.Load)
    p.Controls.SetShowHint(p.Ini.ReadBool("Preferences", "Tool tip", true));
  else
    p.Ini.WriteBool("Preferences", "Tool tip", p.Controls.ShowHint());
}

void MoveList(tPass& p, const char* section, tSettingsControls::tList list) {
  if (p.Load) {
    std::vector<std::string> items;
    ReadIniHistory(p.Ini, section, "", items);
    p.Controls.SetListItems(list, items);
  } else {
    WriteIniHistory(p.Ini, section, "", p.Controls.ListItems(list));
  }
}

void HistoryStep(tPass& p) {
  MoveList(p, "History", tSettingsControls::lsFolderHistory);
  // So that after loading the current folder heads the list.
  std::vector<std::string> items = p.Controls.ListItems(tSettingsControls::lsFolderHistory);
  // On save the list has already been written before the current folder is put at its head; the
  // length limit is FolderHistory, which the table handles earlier.
  AddComboHistory(items, p.S.FolderHistory, p.Controls.CurrentFolder(), "");
  p.Controls.SetListItems(tSettingsControls::lsFolderHistory, items);
}

void BookmarksStep(tPass& p) { MoveList(p, "Bookmarks", tSettingsControls::lsBookmarks); }
void MasksStep(tPass& p) { MoveList(p, "Custom masks", tSettingsControls::lsMasks); }

// Placed after the Level key, so on load the controls get the level just read.
void ParentalStep(tPass& p) { p.Controls.ApplyParentalLevel(p.S.ParentalLevel); }

// On save the controls decide the value written, given the field as fallback.
void FileNameKeywordsStep(tPass& p) {
  if (p.Load)
    p.S.FileNameKeywords =
        p.Ini.ReadBool("Gallery", "File name keywords", p.Defaults.FileNameKeywords);
  else
    p.Ini.WriteBool("Gallery", "File name keywords",
                    p.Controls.DatabaseFileNameKeywords(p.S.FileNameKeywords));
}

// A colour dialog's "no colour" is stored as eight digits by some versions.
std::string CustomColorText(std::string value) { return value == "FFFFFFFF" ? "FFFFFF" : value; }

// Load always rebuilds sixteen lines ColorA to ColorP as "key=value"; save writes every stored
// line back, skipping those without '=' or with an empty key.
void CustomColorsStep(tPass& p) {
  const char* section = "Custom colors";
  if (p.Load) {
    p.S.CustomColors.clear();
    for (char c = 'A'; c <= 'P'; ++c) {
      std::string key = std::string("Color") + c;
      p.S.CustomColors.push_back(key + "=" +
                                 CustomColorText(p.Ini.ReadString(section, key, "FFFFFF")));
    }
  } else {
    for (const std::string& line : p.S.CustomColors) {
      size_t eq = line.find('=');
      if (eq == std::string::npos || eq == 0) continue;
      p.Ini.WriteString(section, line.substr(0, eq), CustomColorText(line.substr(eq + 1)));
    }
  }
}

// On load the whole save options start from the defaults before the Save As keys read theirs, so
// members no key names return to their defaults too; save does nothing here.
void SaveOptionsResetStep(tPass& p) {
  if (p.Load) p.S.SaveAsOptions = p.Defaults.SaveAsOptions;
}

// Ranges are those of the options and save dialogs: a value from an edited or damaged file
// must not reach code that divides by it or indexes with it.
const tSettingKey kSettingKeys[] = {
    STEP(VersionStep, 0),
    STEP(MainWindowStep, kInteractive),
    STEP(ColumnWidthsStep, kInteractive),
    STEP(LastFolderStep, kInteractive),
    KEY_F("Directory", "Last (2)", CloneFolder, kInteractive),
    STEP(ColumnsStep, kInteractive),
    STEP(ThumbnailsAndButtonsStep, kInteractive),
    KEY("Graphic display", "Warning 256 colors", Warning256Colors),
    STEP(PictureOptionsStep, 0),
    // The magnifier works in quarters of the zoom: 100 % is screen scale, below it nothing.
    KEY_R("Graphic display", "Zoom percent", ZoomPercent, 0, 100, 300),
    KEY_R("Graphic display", "Monitor gamma", MonitorGamma, 0, 20, 800),
    KEY_R("Movies", "Display size", MovieDisplaySize, 0, 0, 3),
    KEY("Preferences", "Picture error sound", PictureErrorSound),
    KEY("Preferences", "Message sounds", MessageSounds),
    KEY("Preferences", "Last slide sound", LastSlideSound),
    KEY("Preferences", "Hexidecimal Window", HexWindow),
    STEP(ToolTipStep, 0),
    KEY_R("Preferences", "UU/XX encoding", UuXxEncoding, 0, 0, 1),
    KEY("Preferences", "open HTML", OpenHtml),
    KEY("Preferences", "Open Documents", OpenDocuments),
    KEY_R("Preferences", "Folder History", FolderHistory, 0, 10, 100),
    KEY_R("Preferences", "Custom Mask History", MaskHistory, 0, 10, 100),
    KEY_R("Preferences", "Window placement", WindowPlacement, 0, 0, 1),
    KEY("Preferences", "Master switch toggle", MasterSwitchToggle),
    KEY_F("Preferences", "Windowless WAVs", WindowlessWavs, kHidden),
    KEY_F("Preferences", "Strip Textfile backspace", StripTextfileBackspace, kHidden),
    KEY_F("Preferences", "Batch Find and Replace", BatchFindReplace, kHidden),
    STEP(HistoryStep, kInteractive),
    STEP(BookmarksStep, kInteractive),
    STEP(MasksStep, kInteractive),
    KEY("Slide shows", "Original size", SlideOriginalSize),
    KEY_R("Slide shows", "Position", SlidePosition, 0, -1, 3),
    KEY_R("Slide shows", "Delay", SlideDelay, 0, 0, 60),
    KEY("Slide shows", "Color", SlideColor),
    KEY("Slide shows", "Wallpaper", SlideWallpaper),
    KEY("Slide shows", "Paper", SlidePaper),
    KEY_R("Parental controls", "Level", ParentalLevel, 0, 0, 4),
    KEY("Parental controls", "Password", ParentalPassword),
    STEP(ParentalStep, 0),
    KEY("Thumbnails", "Start update sound", StartUpdateSound),
    KEY("Thumbnails", "End update sound", EndUpdateSound),
    KEY_F("Thumbnails", "File name", ThumbnailFileName, kHidden),
    KEY("Gallery", "Left", GalleryBounds.Left),
    KEY("Gallery", "Top", GalleryBounds.Top),
    KEY("Gallery", "Width", GalleryBounds.Width),
    KEY("Gallery", "Height", GalleryBounds.Height),
    KEY_R("Gallery", "Per page", GalleryPerPage, 0, 10, 1000),
    STEP(FileNameKeywordsStep, 0),
    KEY("Gallery", "Thumbnail ICOs", ThumbnailIcos),
    KEY_R("Gallery", "Print size", GalleryPrintSize, 0, 0, 2),
    KEY("Gallery", "Orientation", GalleryOrientation),
    KEY("Gallery", "Center print", GalleryCenterPrint),
    STEP(CustomColorsStep, 0),
    STEP(SaveOptionsResetStep, 0),
    KEY_R("Save As", "Format", SaveAsOptions.Format, 0, sfGIF, sfPNG),
    KEY("Save As", "Compressed", SaveAsOptions.Compressed),
    KEY("Save As", "Interlaced", SaveAsOptions.Interlaced),
    KEY_R("Save As", "BMP style", SaveAsOptions.BmpStyle, 0, 0, 2),
    KEY_R("Save As", "JPEG quality", SaveAsOptions.JpegQuality, 0, 1, 100),
    KEY("Save As", "store PNG gamma", SaveAsOptions.StorePngGamma),
    KEY_R("Save As", "PNG gamma", SaveAsOptions.PngGamma, 0, 20, 800),
    KEY_F("Save As", "Loftwright", SaveAsOptions.ShowHidden, kHidden),
    KEY_R("Save As", "Batch size", SaveAsOptions.BatchSize, 0, bsOriginalSize, bsRescaleAll),
    // The batch size edits take four digits.
    KEY_R("Save As", "Batch width", SaveAsOptions.BatchWidth, 0, 1, 9999),
    KEY_R("Save As", "Batch height", SaveAsOptions.BatchHeight, 0, 1, 9999),
    KEY("Batch print", "Orientation", BatchPrintOrientation),
    KEY_R("Batch print", "Style", BatchPrintStyle, 0, 0, 1),
    KEY_R("Batch print", "Per page setting", BatchPrintPerPage, 0, 0, 3),
    KEY_R("Batch print", "Border", BatchPrintBorder, 0, 0, 5),
    KEY("Batch print", "Outline", BatchPrintOutline),
    KEY("Batch print", "File name", BatchPrintFileName),
};

// Min < Max turns clamping on, so 0, 0 means none; with Delay's 0..60 a stored 90 loads as 60.
int32_t Clamped(const tSettingKey& k, int32_t v) {
  return k.Min < k.Max ? std::clamp(v, k.Min, k.Max) : v;
}

// Casts the field address back to its type; T must be the type behind the entry's Kind, which
// KindOf sees to for the table's entries.
template <class T>
T& At(const tSettingKey& k, tViewerSettings& s) {
  return *static_cast<T*>(k.Field(s));
}

// Each read falls back to the same field in the defaults, so a missing key loads the default
// value.
void LoadKey(tPass& p, const tSettingKey& k) {
  tViewerSettings& d = p.Defaults;
  switch (k.Kind) {
    case tKind::Bool:
      At<bool>(k, p.S) = p.Ini.ReadBool(k.Section, k.Key, At<bool>(k, d));
      break;
    case tKind::Byte:
      // Byte fields are stored as booleans, so any nonzero byte loads back as 1.
      At<uint8_t>(k, p.S) = p.Ini.ReadBool(k.Section, k.Key, At<uint8_t>(k, d) != 0) ? 1 : 0;
      break;
    case tKind::Int:
      At<int32_t>(k, p.S) = Clamped(k, p.Ini.ReadInteger(k.Section, k.Key, At<int32_t>(k, d)));
      break;
    case tKind::Word:
      // The value is clamped as a 32-bit integer before it is narrowed to 16 bits.
      At<uint16_t>(k, p.S) = static_cast<uint16_t>(
          Clamped(k, p.Ini.ReadInteger(k.Section, k.Key, At<uint16_t>(k, d))));
      break;
    case tKind::Color: {
      // Six hexadecimal digits; anything else is black.
      int32_t v = 0;
      std::string text = p.Ini.ReadString(k.Section, k.Key, "000000");
      // The "$" prefix makes the text read as hexadecimal, so "00FF80" gives 0x00FF80; text that
      // fails to parse gives 0, and the default field is not consulted.
      if (!IniTextToInt("$" + text, v)) v = 0;
      At<uint32_t>(k, p.S) = static_cast<uint32_t>(v);
      break;
    }
    case tKind::Text:
      At<std::string>(k, p.S) = p.Ini.ReadString(k.Section, k.Key, At<std::string>(k, d));
      break;
    case tKind::Step:
      break;
  }
}

void SaveKey(tPass& p, const tSettingKey& k) {
  // A hidden entry is written only when HiddenOptions is on, though load always reads it.
  if ((k.Flags & kHidden) && !p.S.HiddenOptions) return;
  switch (k.Kind) {
    case tKind::Bool:
      p.Ini.WriteBool(k.Section, k.Key, At<bool>(k, p.S));
      break;
    case tKind::Byte:
      p.Ini.WriteBool(k.Section, k.Key, At<uint8_t>(k, p.S) != 0);
      break;
    case tKind::Int:
      p.Ini.WriteInteger(k.Section, k.Key, At<int32_t>(k, p.S));
      break;
    case tKind::Word:
      p.Ini.WriteInteger(k.Section, k.Key, At<uint16_t>(k, p.S));
      break;
    case tKind::Color: {
      char text[16];
      // The precision gives at least six lowercase digits, so 0xFF80 is written as "00ff80".
      std::snprintf(text, sizeof text, "%.6x", static_cast<unsigned>(At<uint32_t>(k, p.S)));
      p.Ini.WriteString(k.Section, k.Key, text);
      break;
    }
    case tKind::Text:
      p.Ini.WriteString(k.Section, k.Key, At<std::string>(k, p.S));
      break;
    case tKind::Step:
      break;
  }
}

}  // namespace

// Builds the defaults that depend on the program path: "C:\T\Tav.exe" gives the thumbnail file
// "C:\T\Tav.thm"; the sixteen custom colours are white, in the form CustomColorsStep loads.
tViewerSettings DefaultSettings(const std::string& programFile) {
  tViewerSettings s;
  s.VersionNumber = static_cast<uint16_t>(VersionNumberOf(LoadResString(sVersionText)));
  s.CloneFolder = WindowsDrive();
  std::string ext = ExtractFileExt(programFile);
  s.ThumbnailFileName = programFile.substr(0, programFile.size() - ext.size()) + ".thm";
  for (char c = 'A'; c <= 'P'; ++c) s.CustomColors.push_back(std::string("Color") + c + "=FFFFFF");
  return s;
}

// The program path with its extension replaced by ".ini", or ".ini" appended when it has none.
std::string SettingsFileName(const std::string& programFile) {
  std::string ext = ExtractFileExt(programFile);
  return programFile.substr(0, programFile.size() - ext.size()) + ".ini";
}

// The font the list starts with; MainWindowStep resets to it before reading so missing keys fall
// back to it.
void tPlainSettingsControls::ResetListFont() {
  FontName = "Courier New";
  FontSize = 9;
}

void tPlainSettingsControls::SetListFont(const std::string& name, int size) {
  FontName = name;
  FontSize = size;
}

namespace {
constexpr std::string_view kOrderButtons = "FB";
constexpr std::string_view kSortButtons = "NUESD";
}  // namespace

// Down holds the letters of the buttons that are down.
bool tPlainSettingsControls::ButtonDown(char button) {
  return Down.find(button) != std::string::npos;
}

// H toggles on its own; F and B form one group and N, U, E, S and D another, and a click clears
// the rest of its group before adding the letter, so each group has at most one down; a letter in
// neither group changes nothing.
void tPlainSettingsControls::ClickButton(char button) {
  if (button == 'H') {
    size_t at = Down.find('H');
    if (at == std::string::npos)
      Down += 'H';
    else
      Down.erase(at, 1);
    return;
  }
  for (std::string_view group : {kOrderButtons, kSortButtons}) {
    if (group.find(button) == std::string_view::npos) continue;
    std::erase_if(Down, [&](char c) { return group.find(c) != std::string_view::npos; });
    Down += button;
  }
}

void tPlainSettingsControls::SetListItems(tList list, const std::vector<std::string>& items) {
  Lists[list] = items;
}

// Without a database the field's own value comes back.
bool tPlainSettingsControls::DatabaseFileNameKeywords(bool field) {
  return HasDatabase ? DatabaseKeywords : field;
}

// Defaults are built fresh for each call and only read; one walk of the table runs steps in both
// directions and sends plain entries to LoadKey or SaveKey.
void LoadSaveSettings(TIniFile& ini, bool load, bool interactive, const std::string& programFile,
                      tViewerSettings& settings, tSettingsControls& controls) {
  tViewerSettings defaults = DefaultSettings(programFile);
  tPass p{ini, load, interactive, settings, defaults, controls};
  for (const tSettingKey& k : kSettingKeys) {
    // Interactive entries, steps included, are skipped when no window takes part.
    if ((k.Flags & kInteractive) && !interactive) continue;
    if (k.Kind == tKind::Step)
      k.Step(p);
    else if (load)
      LoadKey(p, k);
    else
      SaveKey(p, k);
  }
}

// Reads or writes the INI file named after the program; load always returns true, save returns
// whether UpdateFile succeeded.
bool LoadSaveSettings(bool load, bool interactive, const std::string& programFile,
                      tViewerSettings& settings, tSettingsControls& controls) {
  TIniFile ini(SettingsFileName(programFile));
  LoadSaveSettings(ini, load, interactive, programFile, settings, controls);
  // On load the file is never written back.
  return load || ini.UpdateFile();
}
