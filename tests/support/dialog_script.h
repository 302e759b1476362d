// Modal dialogs driven by a script on the headless screen: each time the
// dialog's message loop goes idle the next step acts on the active window.
// A step that gives no input of its own is followed by an empty message, so
// that the loop goes on to the next one.
#pragma once

#include <gtest/gtest.h>

#include <win16/win16.h>

#include <functional>
#include <string>
#include <vector>

using DialogStep = std::function<void(HWND dialog)>;

// Whether the steps also act on a window opened over the dialog (a message
// box) or leave it alone, so that it takes its default button.
enum class ScriptedWindows { kActive, kFirstOnly };

struct DialogScript {
  std::vector<DialogStep> steps;
  size_t next = 0;
  ScriptedWindows windows = ScriptedWindows::kActive;
  HWND first;
};
inline DialogScript& CurrentDialogScript() {
  static DialogScript script;
  return script;
}
inline void RunNextDialogStep() {
  DialogScript& s = CurrentDialogScript();
  HWND dialog = GetActiveWindow();
  if (!dialog || s.next >= s.steps.size()) return;
  if (!s.first) s.first = dialog;
  if (s.windows == ScriptedWindows::kFirstOnly && dialog != s.first) return;
  s.steps[s.next++](dialog);
  PostMessage(dialog, WM_NULL, 0, 0);
}
// Runs the dialog (run) under the script; every step must have run.
template <typename Run>
int RunScripted(std::vector<DialogStep> steps, Run run, ScriptedWindows windows = ScriptedWindows::kActive) {
  CurrentDialogScript() = DialogScript{std::move(steps), 0, windows, HWND()};
  UserTestSetIdleHook(RunNextDialogStep);
  int result = run();
  UserTestSetIdleHook(nullptr);
  EXPECT_EQ(CurrentDialogScript().next, CurrentDialogScript().steps.size()) << "the dialog ended before its script";
  return result;
}

// A mouse click in the middle of the control.
inline DialogStep Click(int id) {
  return [id](HWND d) {
    RECT r;
    GetWindowRect(GetDlgItem(d, id), &r);
    UserTestMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    UserTestMouseButton(VK_LBUTTON, FALSE);
  };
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
