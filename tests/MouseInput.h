// Real input for window tests, as a hand gives it: through the system's input queue to whatever
// window is under the pointer or has the focus, never sent to a chosen window.
#pragma once
#include <windows.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Each event carries the pointer's place: a button event without one would take whatever place
// the system holds at that moment, which under Wine may still be an earlier one.
inline POINT& LastMousePlace() {
  static POINT place{};
  return place;
}

inline void MouseEvent(DWORD flags, POINT screen) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
  LastMousePlace() = screen;
}
inline void MouseTo(POINT screen) { MouseEvent(0, screen); }
// A click where the pointer is now.
inline void MouseClick() {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof in[0]);
}

// A double click where the pointer is now: both presses and releases given at once, so the
// system stamps them together, well inside the double-click time however loaded the machine is.
inline void MouseDoubleClick() {
  INPUT in[4] = {};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_MOUSE;
    in[i].mi.dwFlags = i % 2 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
  }
  SendInput(4, in, sizeof in[0]);
}

inline void KeyStroke(WORD key) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = key;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof in[0]);
}

// A key pressed with a modifier held (Ctrl, Alt, Shift), all given at once so they stay in order.
inline void KeyStrokeWith(WORD modifier, WORD key) {
  INPUT in[4] = {};
  const WORD keys[4] = {modifier, key, key, modifier};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = keys[i];
    in[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(4, in, sizeof in[0]);
}

// A key pressed with any modifiers held, all given at once; an extended key (the keypad's
// Enter) marked as the keyboard marks it.
inline void KeyChord(const std::vector<WORD>& modifiers, WORD key, bool extended = false) {
  std::vector<INPUT> in;
  auto add = [&](WORD vk, DWORD flags) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = flags;
    in.push_back(i);
  };
  for (WORD m : modifiers) add(m, 0);
  const DWORD ext = extended ? KEYEVENTF_EXTENDEDKEY : 0;
  add(key, ext);
  add(key, ext | KEYEVENTF_KEYUP);
  for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) add(*m, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// Characters typed as a keyboard gives them, whatever its layout.
inline void TypeText(const std::wstring& text) {
  std::vector<INPUT> in;
  for (const wchar_t c : text)
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT i{};
      i.type = INPUT_KEYBOARD;
      i.ki.wScan = c;
      i.ki.dwFlags = KEYEVENTF_UNICODE | up;
      in.push_back(i);
    }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// The centre of a window, on the screen.
inline POINT CentreOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The pointer's place now equals the point (input is taken in its own time).
inline bool MouseAt(POINT screen) {
  POINT p{};
  GetCursorPos(&p);
  return p.x == screen.x && p.y == screen.y;
}

// Steps for a driver that tries each every few milliseconds until it says it is done: the input
// is given once, and the step is done when the system has taken it and the pointer has stayed
// put for a few tries. The hand holds the mouse still: under Wine the X server's late report of
// an earlier move can put the pointer back there, and the move is then given again.
inline bool HoldMouseStill() {
  if (MouseAt(LastMousePlace())) return true;
  MouseTo(LastMousePlace());
  return false;
}
inline std::function<bool()> MoveStep(std::function<POINT()> where) {
  auto tries = std::make_shared<int>(-1);
  return [=] {
    if (*tries < 0) {
      MouseTo(where());
      *tries = 0;
    }
    *tries = HoldMouseStill() ? *tries + 1 : 0;
    return *tries >= 3;
  };
}
inline std::function<bool()> MoveStep(POINT screen) {
  return MoveStep([screen] { return screen; });
}
inline std::function<bool()> LeftStep(bool down) {
  auto tries = std::make_shared<int>(-1);
  return [=] {
    if (*tries < 0) MouseEvent(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP, LastMousePlace());
    *tries = (GetAsyncKeyState(VK_LBUTTON) < 0) == down ? *tries + 1 : 0;
    return *tries >= 2;
  };
}
// A step that waits for a state: done when it holds or when the time is spent, so the test then
// sees the state as it is. The time is generous where the state must come (a loaded machine is
// slow); a short one suits a state that must not come.
inline std::function<bool()> WaitStep(std::function<bool()> holds, int milliseconds = 30000) {
  auto end = std::make_shared<DWORD>(0);
  return [=] {
    if (!*end) *end = (GetTickCount() + static_cast<DWORD>(milliseconds)) | 1;
    return (HoldMouseStill() && holds()) || static_cast<int>(GetTickCount() - *end) > 0;
  };
}

}  // namespace testsupport
