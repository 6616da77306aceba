// A window that may hold work not yet saved (an edited text, an acquired picture, a changed
// script). A window that goes with the program, or with the main window that owns it, is
// asked first: each such window asks its own question, and a Cancel there stops the close
// with nothing lost.
#pragma once

class tUnsavedWork {
 public:
  // Something would be lost if the window went now.
  virtual bool HoldsUnsavedWork() const = 0;
  // The window's own question: true when the work was saved or may go, false to keep it.
  virtual bool AskToDropUnsavedWork() = 0;

 protected:
  ~tUnsavedWork() = default;
};
