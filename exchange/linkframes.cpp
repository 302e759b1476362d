#include "exchange/linkframes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/layers.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"

int16_t LinkFrameDisplay = 0;

namespace {

constexpr UINT kCapClipboard = IDS_CAP_CLIPBOARD;
constexpr int kLocInsertFrame = 10101;
constexpr uint16_t kNoAtomBuffer = uint16_t(-4);
constexpr uint8_t kOldVersionBit = 0x80;
// A name is at most 39 characters and its zero.
constexpr size_t kNameChars = kFrameNameBytes - 1;

struct PendingFrame {
  bool set = false;
  uint16_t record[kLinkFrameWords] = {};
};
PendingFrame g_pending;

void SetFrameName(uint16_t* frame, const std::string& name) {
  SetAtomString(frame, kFrameNameByte, kFrameNameBytes, name.substr(0, kNameChars).c_str());
}

bool SameName(const std::string& a, const std::string& b) { return lstrcmpi(a.c_str(), b.c_str()) == 0; }

std::string AutomaticPrefix() { return LoadStringStatic(IDS_LINK_NAME_PREFIX); }

bool HasPrefix(const std::string& name, const std::string& prefix) {
  return name.size() >= prefix.size() && SameName(name.substr(0, prefix.size()), prefix);
}

// The number a name ends in; 0 when it ends in no digit. Long runs of digits
// count as the largest number kept, which the search for a free name then
// steps past.
uint32_t TrailingNumber(const std::string& name) {
  constexpr uint32_t kLargest = 999999999;
  size_t start = name.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  if (start == name.size()) return 0;
  if (name.size() - start > 9) return kLargest;
  return uint32_t(std::stoul(name.substr(start)));
}

// Names every Copy offers fresh. The first automatic name is the prefix
// itself; after that the name is the prefix followed by one more than the
// greatest number any automatic name ends in ("KWZ_link", "KWZ_link1",
// "KWZ_link2", ...). The frames on list 251, their old versions kept for
// undo and the pending frame all count as taken, so that two Copies never
// offer one name, an undone delete never brings back a second frame of a
// name, and a client connecting to an earlier Copy's name is never given a
// later Copy's frame. A name taken anyway (a user's own "KWZ_link" name
// with the same number) is stepped past.
std::string FreshAutomaticName(const std::vector<std::string>& taken) {
  const std::string prefix = AutomaticPrefix();
  bool any = false;
  uint32_t greatest = 0;
  for (const std::string& name : taken) {
    if (!HasPrefix(name, prefix)) continue;
    any = true;
    greatest = std::max(greatest, TrailingNumber(name));
  }
  if (!any) return prefix;
  auto isTaken = [&](const std::string& candidate) {
    return std::any_of(taken.begin(), taken.end(), [&](const std::string& n) { return SameName(n, candidate); });
  };
  for (uint32_t number = greatest + 1;; ++number) {
    std::string candidate = prefix + std::to_string(number);
    if (candidate.size() <= kNameChars && !isTaken(candidate)) return candidate;
    // The prefix and a number always fit in 39 characters; a full set of
    // them cannot happen in a drawing.
    if (number == UINT32_MAX) return prefix;
  }
}

// The frame search of the selection manager: by name, or (option 4) the
// first selected frame. The found frame is copied into record.
bool SearchFrame(uint16_t* record, uint8_t options) {
  SelectionQuery q{};
  q.buffer = record;
  q.options = options;
  SelectObjects(SK_LINK_FRAME, &q);
  return q.count != 0;
}

}  // namespace

int16_t FindLinkFrame(const char* name, uint16_t* out, int16_t connect) {
  const std::string wanted = std::string(name ? name : "").substr(0, kNameChars);
  uint16_t search[kLinkFrameWords] = {};
  SetFrameName(search, wanted);
  bool found = SearchFrame(search, 0);
  if (g_pending.set && connect && SameName(wanted, LinkFrameName(g_pending.record))) {
    // Inserted once, whether or not the insertion succeeds; never beside a
    // frame that took its name meanwhile, so that names stay unique.
    g_pending.set = false;
    if (!found) {
      InsertLinkFrame(LinkFrameName(g_pending.record).c_str(), AtomBox(g_pending.record, kFrameBox));
      SetFrameName(search, wanted);
      found = SearchFrame(search, 0);
    }
  }
  if (!found) {
    const Box box = StrokedDrawingBox();
    InsertLinkFrame(wanted.c_str(), box);
    SetAtomBox(search, kFrameBox, box);
  }
  std::copy(search, search + kLinkFrameWords, out);
  return 1;
}

int16_t PrepareLinkFrame(uint16_t* out) {
  // The record (type, length, creation time) over the empty selection box,
  // which the selected frames' boxes grow.
  Box box = kEmptySelectionBox;
  const Coord empty[4] = {box.xmin, box.xmax, box.ymin, box.ymax};
  MakeLinkFrameAtom(out, "", empty, 0);
  std::vector<std::string> taken;
  if (g_pending.set) taken.push_back(LinkFrameName(g_pending.record));
  int16_t count = 0;
  // Every record of the list is read, hidden or not: a hidden layer holds
  // no selection, and its names are taken all the same.
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = lr.lastList = LIST_LINK_FRAMES;
  lr.filter = LF_ALL;
  for (uint16_t st = ListMgr(LM_FIRST, &lr); st == LS_OK; st = ListMgr(ListNext, &lr)) {
    const uint16_t* r = lr.atom;
    if ((AtomTypeByte(r) & ~kOldVersionBit) != AT_LINK_FRAME || AtomLength(r) < kLinkFrameWords) continue;
    taken.push_back(LinkFrameName(r));
    if (AtomTypeByte(r) != AT_LINK_FRAME || !(AtomFlagByte(r) & AF_SELECTED)) continue;
    ++count;
    const Box own = AtomBox(r, kFrameBox);
    UnionBox(&box, &own);
  }
  SetFrameName(out, FreshAutomaticName(taken));
  SetAtomBox(out, kFrameBox, box);
  return count;
}

std::string LinkFrameName(const uint16_t* frame) {
  std::string name;
  for (int i = 0; i < int(kNameChars); ++i) {
    const char c = char(AtomByte(frame, kFrameNameByte + i));
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

void SetPendingLinkFrame(const uint16_t* record) {
  std::copy(record, record + kLinkFrameWords, g_pending.record);
  g_pending.set = true;
}

void DropPendingLinkFrame() { g_pending = PendingFrame{}; }

const char* PendingLinkFrameName() {
  static std::string name;
  name = g_pending.set ? LinkFrameName(g_pending.record) : std::string();
  return name.c_str();
}

uint16_t InsertLinkFrame(const char* name, const Box& box) {
  uint16_t st = 0;
  {
    GlobalLockRef buffer(AtomBuffer);
    if (!buffer.data) {
      st = kNoAtomBuffer;
    } else if (!ListInUse(LIST_LINK_FRAMES)) {
      ListRequest rq = StoreRequest(LIST_LINK_FRAMES);
      if (uint16_t made = ListMgr(LM_CREATE, &rq); IsStatusError(made)) st = made;
    }
    if (!st) {
      uint16_t* words = buffer.As<uint16_t>();
      const Coord corners[4] = {box.xmin, box.xmax, box.ymin, box.ymax};
      words[0] = uint16_t(MakeLinkFrameAtom(words + 1, name, corners, 0) + 1);
      ModifyRequest rq{};
      st = Modify(MK_LINK_FRAME, &rq);
    }
  }
  if (st) ErrorBox(kCapClipboard, IDS_OUT_OF_MEMORY, nullptr, kLocInsertFrame, MB_ICONEXCLAMATION);
  return st;
}

uint16_t ShowLinkFrameLayer(int16_t show) {
  int16_t layers[1] = {LIST_LINK_FRAMES};
  LayerRequest rq{};
  rq.count = 1;
  rq.layers = layers;
  rq.state = show ? 0 : 1;
  return LayerCommand(LO_HIDE, &rq);
}

BOOL ConfirmDeleteLinkedPart() {
  if (!LinkFrameDisplay) return TRUE;
  uint16_t found[kLinkFrameWords] = {};
  if (!SearchFrame(found, SO_FIRST_SELECTED)) return TRUE;
  char caption[64];
  LoadStringInto(IDS_CAP_DRAWING_FILE, caption, sizeof caption);
  return MessageBoxPrintf(MB_OKCANCEL, caption, "%s", LoadStringStatic(IDS_LINKS_BROKEN)) == IDOK ? TRUE : FALSE;
}
