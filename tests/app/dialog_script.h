// Modal dialogs driven by a script on the headless screen: each time the
// dialog's message loop goes idle the next step acts on the active window.
#pragma once

#include <gtest/gtest.h>

#include <win16/win16.h>

#include <functional>
#include <string>
#include <vector>

using DialogStep = std::function<void(HWND dialog)>;

struct DialogScript {
  std::vector<DialogStep> steps;
  size_t next = 0;
};
inline DialogScript& CurrentDialogScript() {
  static DialogScript script;
  return script;
}
inline void RunNextDialogStep() {
  DialogScript& s = CurrentDialogScript();
  HWND dialog = GetActiveWindow();
  if (!dialog || s.next >= s.steps.size()) return;
  s.steps[s.next++](dialog);
  PostMessage(dialog, WM_NULL, 0, 0);
}
// Runs the dialog (run) under the script; every step must have run.
template <typename Run>
int RunScripted(std::vector<DialogStep> steps, Run run) {
  CurrentDialogScript() = DialogScript{std::move(steps), 0};
  UserTestSetIdleHook(RunNextDialogStep);
  int result = run();
  UserTestSetIdleHook(nullptr);
  EXPECT_EQ(CurrentDialogScript().next, CurrentDialogScript().steps.size()) << "the dialog ended before its script";
  return result;
}

inline DialogStep Press(int id) {
  return [id](HWND d) { SendMessage(d, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED)); };
}
// Sets a check box and tells the dialog it was clicked.
inline DialogStep Tick(int id, bool on) {
  return [id, on](HWND d) {
    CheckDlgButton(d, id, on ? 1 : 0);
    SendMessage(d, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
  };
}
// Selects an entry of a drop-down list as the user would.
inline DialogStep Choose(int id, int index) {
  return [id, index](HWND d) {
    SendDlgItemMessage(d, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(d, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, CBN_SELCHANGE));
  };
}
// Puts the text in the field as if typed.
inline DialogStep TypeInto(int id, const char* text) {
  return [id, text](HWND d) { SetDlgItemText(d, id, text); };
}
inline DialogStep Do(std::function<void()> action) {
  return [action](HWND) { action(); };
}
inline std::string DialogItemText(HWND d, int id) {
  char text[256] = "";
  GetDlgItemText(d, id, text, sizeof text);
  return text;
}
