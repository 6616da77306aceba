/*
 * Shows the system font dialog, starting from a viewer font, and copies the chosen face, point
 * size and style back into it once the user confirms.
 */
#include "viewers/ViewerFontDialog.h"

#include <commdlg.h>

#include "framework/Graphics.h"
#include "framework/LateLibraries.h"
#include "framework/Text.h"

bool ChooseViewerFont(HWND owner, TFont& font) {
  LOGFONTW lf{};
  GetObjectW(font.Handle(), sizeof lf, &lf);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner;
  cf.lpLogFont = &lf;
  // The dialog counts tenths of a point: size 10 gives 100.
  cf.iPointSize = font.Size() * 10;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  if (!late::ChooseFontW(&cf)) return false;
  font.SetName(WideToUtf8(lf.lfFaceName));
  // Integer division drops any half point: 105 becomes 10.
  font.SetSize(cf.iPointSize / 10);
  // Only weights of FW_BOLD or heavier count as bold.
  font.SetStyle((lf.lfWeight >= FW_BOLD ? fsBold : 0u) | (lf.lfItalic ? fsItalic : 0u) |
                (lf.lfUnderline ? fsUnderline : 0u) | (lf.lfStrikeOut ? fsStrikeOut : 0u));
  return true;
}
