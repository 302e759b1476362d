// Message boxes. Until the window manager draws them, each call is written
// to a journal that tests read, and answered from a script of answers or
// with the first button of its type.
#include <win16/user.h>

#include <deque>

namespace {

std::vector<MessageBoxRecord> g_journal;
std::deque<int> g_answers;
std::vector<UINT> g_beeps;

int FirstButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  g_journal.push_back({owner, text ? text : "", caption ? caption : "Error", type});
  if (!g_answers.empty()) {
    int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
  }
  return FirstButton(type);
}

void MessageBeep(UINT type) { g_beeps.push_back(type); }

const std::vector<MessageBoxRecord>& MessageBoxJournal() { return g_journal; }
void MessageBoxJournalClear() {
  g_journal.clear();
  g_beeps.clear();
}
void MessageBoxScriptAnswers(const std::vector<int>& answers) { g_answers.assign(answers.begin(), answers.end()); }
const std::vector<UINT>& MessageBeepJournal() { return g_beeps; }
