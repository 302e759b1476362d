// Drives a modal dialog on the headless screen: each step runs on the
// dialog once the message loop is idle, one step per idle turn.
#pragma once

#include <gtest/gtest.h>
#include <win16/win16.h>

#include <functional>
#include <utility>
#include <vector>

using DialogStep = std::function<void(HWND dlg)>;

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
  HWND dlg = GetActiveWindow();
  if (!dlg || s.next >= s.steps.size()) return;
  s.steps[s.next++](dlg);
  PostMessage(dlg, WM_NULL, 0, 0);
}

// Runs the dialog (run returns its result) through the steps and checks
// that the dialog did not end before they all ran.
template <typename RunDialog>
int RunDialogScript(std::vector<DialogStep> steps, RunDialog run) {
  DialogScript& s = CurrentDialogScript();
  s.steps = std::move(steps);
  s.next = 0;
  UserTestSetIdleHook(RunNextDialogStep);
  int r = run();
  UserTestSetIdleHook(nullptr);
  EXPECT_EQ(s.next, s.steps.size()) << "the dialog ended before its script did";
  return r;
}

inline DialogStep TypeInto(int id, const char* text) {
  return [id, text](HWND dlg) { SetDlgItemText(dlg, id, text); };
}
// The command a click on the button sends.
inline DialogStep PressButton(int id) {
  return [id](HWND dlg) { SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED)); };
}
