// The separation plates of a drawing and their halftone settings.
#include "render/plates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/busy.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "color/namedcolors.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/liststore.h"

// Works out which printing plates a drawing needs, keeps them in one global list and moves their
// halftone settings to and from the settings file. BuildPlateList resets the list, walks the
// drawing's atoms for colours, then links the plates in ascending bit order and reads their
// settings. CommitPlateSelection drops the plates not to be printed, BeginPlateOrder and
// NextPlateInOrder step through the rest, and FreePlateList optionally saves and then empties the
// list. Links are array indices with -1 as the end, so the chain, not the array order, is the
// printing order.
PlateListRecord PlateList{};
bool PlateListBuilt = false;
HalftoneRecord CompositeHalftone{};
// FreePlateList leaves this table alone, so the spot colours chosen in one build are preselected
// in the next. An entry with list 0 ends it early.
SpotColorEntry SpotColorTable[kSpotColorEntries]{};

namespace {

constexpr char kDefaultTransfer[] = "10 20 30 40 50 60 70 80 90";
constexpr char kCompositeSection[] = "Halftone - Composite";
constexpr char kSectionPrefix[] = "Halftone - ";
constexpr int16_t kCompositeAngle = 50;
constexpr uint8_t kDefaultFrequency = 50;
constexpr uint8_t kFullInk = 200;
constexpr int kMaxPercent = 100;
constexpr int kMaxAngle = 360;
// Also the upper bound for the dot function; both values are stored in one byte.
constexpr int kMaxFrequency = 255;
constexpr int kTransferChars = 79;
constexpr int kNumberChars = 16;
// ColorValue bytes.
constexpr int kMagenta = 0, kCyan = 1, kBlack = 2, kYellow = 3, kTint = 4, kFormat = 5;
constexpr uint8_t kColorFormat = 128;

// Ties a plate's bit to the index of its ink in the colour bytes. The name is shown in the list
// box and also forms the settings section.
struct ProcessPlate {
  int16_t bit;
  int ink;
  const char* name;
};
constexpr ProcessPlate kProcess[] = {
    {kPlateCyan, kCyan, "CYAN"}, {kPlateMagenta, kMagenta, "MAGENTA"},
    {kPlateYellow, kYellow, "YELLOW"}, {kPlateBlack, kBlack, "BLACK"}};

int ReadInt(const char* section, const char* key, int fallback) {
  return int(GetPrivateProfileInt(section, key, fallback, kSettingsFile));
}

void ParseTransfer(const char* text, HalftoneRecord* r) {
  int v[kTransferSteps];
  // Parsing stops at the first thing that is no number: "10 20 x" gives n = 2 and leaves steps 3
  // to 9 alone. An empty text gives a negative n, so the loop does not run.
  int n = std::sscanf(text, "%d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                      &v[8]);
  // Missing or out-of-range numbers keep the values the record had.
  for (int i = 0; i < n && i < kTransferSteps; ++i)
    if (v[i] >= 0 && v[i] <= kMaxPercent) r->transfer[i] = uint8_t(v[i]);
}

// Declared ahead because the collectors call each other in a ring: an object leads to its atoms, a
// pattern fill to its tile, and the tile to objects again.
void CollectObject(const uint16_t* object);
void CollectTileObjects(const uint16_t* pattern);

// The colours of a container's fills and lines. The colour atoms of a
// gradient, radial or textured fill follow it in the container; a line
// effect holds its colour as a plain line does; the objects of a pattern's
// tile are collected as objects of the drawing.
void CollectFromAtoms(const uint16_t* container, const uint16_t* first) {
  const uint16_t* end = container + AtomLength(container);
  for (const uint16_t* c : AtomsBetween(first, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    uint8_t kind = AtomFlagByte(c);
    bool plain = kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258;
    if (plain && type == AT_FILL && length >= kSolidFillWords)
      AddPlatesForColor(kind, reinterpret_cast<const uint8_t*>(c) + kColorValueByte);
    else if ((plain || kind == FK_TEXTURE) && type == AT_LINE_STYLE && length >= kLineStyleWords)
      AddPlatesForColor(plain ? kind : uint8_t(FK_COLOR), reinterpret_cast<const uint8_t*>(c) + kLineColorValueByte);
    else if (kind == FK_PATTERN && type == AT_FILL && length > kPatternHeaderWords)
      CollectTileObjects(c);
  }
}

void CollectTileObjects(const uint16_t* pattern) {
  const uint16_t* end = pattern + AtomLength(pattern);
  for (const uint16_t* c : AtomsBetween(pattern + kPatternHeaderWords, end)) {
    uint8_t type = AtomTypeByte(c);
    if (type == AT_INST || type == AT_INSTTEXT) CollectObject(c);
  }
}

void CollectObject(const uint16_t* object) {
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* c : AtomsBetween(object + kInstHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if (type == AT_SUBPATH && length >= kSubpathHeaderWords) {
      // The bitmap flag decides before the child atoms are looked at, so a bitmap subpath's own
      // fills and lines add no spot plates.
      if (AtomWord(c, kSubpathFlags) & SF_BITMAP) {
        // A bitmap prints on every process plate.
        for (const ProcessPlate& p : kProcess) AddProcessPlate(p.bit);
      } else {
        CollectFromAtoms(c, c + kSubpathHeaderWords);
      }
    } else if (type == AT_TEXT_LINE && length >= kTextLineHeaderWords) {
      CollectFromAtoms(c, c + kTextLineHeaderWords);
    }
  }
}

int ProcessIndexOfBit(int16_t bit) {
  for (int i = 0; i < 4; ++i)
    if (kProcess[i].bit == bit) return i;
  return -1;
}

}  // namespace

// Callers size the buffer as kPlateNameBytes plus the size of the prefix, so a full-length plate
// name fits uncut. CYAN gives "Halftone - CYAN".
void HalftoneSection(const char* plateName, char* out, int size) {
  std::snprintf(out, size_t(size), "%s%s", kSectionPrefix, plateName);
}

int16_t DefaultScreenAngle(int16_t bit) {
  switch (bit) {
    case kPlateCyan: return 105;
    case kPlateMagenta: return 75;
    case kPlateYellow: return 90;
    case kPlateBlack: return 45;
  }
  return 60;
}

void DefaultHalftone(HalftoneRecord* r, const char* transferText, int16_t angle) {
  *r = HalftoneRecord{};
  r->angle = angle;
  r->frequency = kDefaultFrequency;
  // The ramp 10, 20 to 90 is set first, so a short or partly invalid text still leaves nine usable
  // steps.
  for (int i = 0; i < kTransferSteps; ++i) r->transfer[i] = uint8_t((i + 1) * 10);
  ParseTransfer(transferText ? transferText : kDefaultTransfer, r);
}

// A value outside its range is ignored and the default kept, setting by setting, so one bad entry
// does not spoil the others.
void ReadHalftone(const char* section, const HalftoneRecord& defaults, HalftoneRecord* r) {
  *r = defaults;
  int angle = ReadInt(section, "Screen angle", defaults.angle);
  if (angle >= 0 && angle <= kMaxAngle) r->angle = int16_t(angle);
  // A frequency of 0 would make no screen: the default stays.
  int frequency = ReadInt(section, "Screen frequency", defaults.frequency);
  if (frequency > 0 && frequency <= kMaxFrequency) r->frequency = uint8_t(frequency);
  int dot = ReadInt(section, "Dot function", defaults.dotFunction);
  if (dot >= 0 && dot <= kMaxFrequency) r->dotFunction = uint8_t(dot);
  int gain = ReadInt(section, "Dot gain", defaults.dotGain);
  if (gain >= 0 && gain <= kMaxPercent) r->dotGain = uint8_t(gain);
  char text[kTransferChars + 1] = "";
  // A missing key yields the standard ramp text, which then replaces the transfer steps copied
  // from the defaults.
  GetPrivateProfileString(section, "Transfer function", kDefaultTransfer, text, sizeof text, kSettingsFile);
  ParseTransfer(text, r);
}

void WriteHalftone(const char* section, const HalftoneRecord& r) {
  char text[kNumberChars];
  auto put = [&](const char* key, int v) {
    std::snprintf(text, sizeof text, "%d", v);
    WritePrivateProfileString(section, key, text, kSettingsFile);
  };
  put("Screen angle", r.angle);
  put("Screen frequency", r.frequency);
  put("Dot function", r.dotFunction);
  char transfer[kTransferChars + 1];
  const uint8_t* t = r.transfer;
  // Nine numbers of at most three digits and eight spaces make 35 characters, well within the
  // buffer. ParseTransfer reads this same form back.
  std::snprintf(transfer, sizeof transfer, "%d %d %d %d %d %d %d %d %d", t[0], t[1], t[2], t[3], t[4], t[5], t[6],
                t[7], t[8]);
  WritePrivateProfileString(section, "Transfer function", transfer, kSettingsFile);
  put("Dot gain", r.dotGain);
}

void LoadCompositeHalftone() {
  HalftoneRecord defaults;
  DefaultHalftone(&defaults, kDefaultTransfer, kCompositeAngle);
  ReadHalftone(kCompositeSection, defaults, &CompositeHalftone);
}

// The result points into global storage. BuildPlateList and FreePlateList overwrite the plate
// records, so fetch it again after either. Without separations, or with no plate selected, the
// composite settings are the ones handed out.
HalftoneRecord* SelectedHalftoneRecord() {
  if (PlateListBuilt && PlateList.separations && PlateList.count > 0 && PlateList.current >= 0 &&
      PlateList.current < kMaxPlates)
    return &PlateList.plates[PlateList.current].halftone;
  return &CompositeHalftone;
}

int AddPlate(int16_t bit, const uint8_t colour[6], int16_t list, const char* name) {
  if (PlateList.count >= kMaxPlates) {
    // The flag stays set until the list is reset, and it makes AddSpotPlate return at once.
    PlateList.overflow = 1;
    return -1;
  }
  int index = PlateList.count++;
  PlateRecord& p = PlateList.plates[index];
  p = PlateRecord{};
  p.next = -1;
  p.bit = bit;
  p.list = list;
  std::memcpy(p.colour, colour, sizeof p.colour);
  std::snprintf(p.name, sizeof p.name, "%s", name);
  bool spot = bit == kPlateSpot;
  // Process plates start out switched on; a spot plate does so only if its colour is in
  // SpotColorTable from an earlier commit.
  p.print = p.active = !spot || IsSpotColor(list, colour) ? 1 : 0;
  return index;
}

void AddProcessPlate(int16_t bit) {
  // The bit mask keeps a process plate from being added twice. The bit is set only after AddPlate
  // succeeds.
  if (PlateList.plateBits & bit) return;
  int i = ProcessIndexOfBit(bit);
  if (i < 0) return;
  uint8_t colour[6] = {0, 0, 0, 0, 0, kColorFormat};
  // The plate's own colour is its single ink at full strength: cyan becomes 0, 200, 0, 0, 0, 128.
  colour[kProcess[i].ink] = kFullInk;
  if (AddPlate(bit, colour, 0, kProcess[i].name) >= 0) PlateList.plateBits = int16_t(PlateList.plateBits | bit);
}

// A spot plate takes the name of its colour in the named colour set; a
// colour the set no longer holds is named by its place among the spot
// plates.
std::string SpotPlateName(int16_t list, const uint8_t colour[6]) {
  ColorSetRequest rq{};
  rq.list = list;
  std::memcpy(&rq.color, colour, sizeof rq.color);
  if (NamedColorSetCommand(CSO_FIND_VALUE, &rq) == 1 && rq.name[0])
    return std::string(rq.name, strnlen(rq.name, sizeof rq.name)).substr(0, kPlateNameBytes - 1);
  // Counted before the new plate is added: with two spot plates present the next is "SPOT 3".
  int spots = 0;
  for (int i = 0; i < PlateList.count; ++i) spots += PlateList.plates[i].bit == kPlateSpot;
  return "SPOT " + std::to_string(spots + 1);
}

void AddSpotPlate(int16_t list, const uint8_t colour[6]) {
  if (PlateList.overflow) return;
  for (int i = 0; i < PlateList.count; ++i) {
    const PlateRecord& p = PlateList.plates[i];
    // Only the four ink bytes are compared, not the tint or format, so tints of one named colour
    // share a plate.
    if (p.bit == kPlateSpot && p.list == list && std::memcmp(p.colour, colour, 4) == 0) return;
  }
  AddPlate(kPlateSpot, colour, list, SpotPlateName(list, colour).c_str());
}

// A named colour gets one spot plate and no process plates. Otherwise an ink that is not zero asks
// for its plate: 0, 200, 0, 60 adds cyan and yellow.
void AddPlatesForColor(uint8_t kind, const uint8_t colour[6]) {
  if (kind == FK_NAMED_259 || kind == FK_NAMED_258) {
    AddSpotPlate(kind == FK_NAMED_259 ? int16_t(LIST_COLOR_SET_259) : int16_t(LIST_COLOR_SET_258), colour);
    return;
  }
  if (colour[kMagenta]) AddProcessPlate(kPlateMagenta);
  if (colour[kCyan]) AddProcessPlate(kPlateCyan);
  if (colour[kYellow]) AddProcessPlate(kPlateYellow);
  if (colour[kBlack]) AddProcessPlate(kPlateBlack);
  (void)kTint;
  (void)kFormat;
}

void CollectPlates() {
  WaitCursor busy;
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  // Without a cursor nothing is collected, and BuildPlateList carries on with an empty chain.
  if (lr.cursor) {
    lr.firstList = LIST_FIRST_LAYER;
    lr.lastList = LIST_LINK_FRAMES;
    lr.filter = LF_SKIP_HIDDEN_LOCKED;
    for (uint16_t st = ListMgr(LM_FIRST, &lr); st == LS_OK; st = ListMgr(LM_NEXT, &lr)) {
      uint8_t type = AtomTypeByte(lr.atom);
      if (type == AT_INST || type == AT_INSTTEXT) CollectObject(lr.atom);
    }
  }
}

void InsertPlateInOrder(int index) {
  PlateRecord& p = PlateList.plates[index];
  // Walking a pointer to the link itself makes insertion at the head the same as in the middle.
  // The comparison is strict, so a plate goes in front of those with an equal bit: spot plates
  // found as 2 and then 4 are linked 4, 2.
  int16_t* link = &PlateList.first;
  while (*link >= 0 && PlateList.plates[*link].bit < p.bit) link = &PlateList.plates[*link].next;
  p.next = *link;
  *link = int16_t(index);
}

void BuildPlateList(HWND dialog, int listId) {
  PlateList = PlateListRecord{};
  PlateList.separations = CurrentPrintSettings.separations;
  // Must precede the insertions: a zeroed record has first at 0, which would read as a link to
  // plate 0.
  PlateList.first = -1;
  PlateListBuilt = true;
  CollectPlates();
  for (int i = 0; i < PlateList.count; ++i) {
    InsertPlateInOrder(i);
    PlateRecord& p = PlateList.plates[i];
    HalftoneRecord defaults;
    DefaultHalftone(&defaults, kDefaultTransfer, DefaultScreenAngle(p.bit));
    char section[kPlateNameBytes + sizeof kSectionPrefix];
    HalftoneSection(p.name, section, sizeof section);
    ReadHalftone(section, defaults, &p.halftone);
  }
  PlateList.current = PlateList.first >= 0 ? PlateList.first : 0;
  if (!dialog) return;
  SendDlgItemMessage(dialog, listId, LB_RESETCONTENT, 0, 0);
  for (int i = PlateList.first; i >= 0; i = PlateList.plates[i].next) {
    LRESULT item = SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PlateList.plates[i].name));
    // The item carries the plate's index, because a sorted list box may place it elsewhere than in
    // chain order.
    SendDlgItemMessage(dialog, listId, LB_SETITEMDATA, WPARAM(item), LPARAM(i));
  }
}

// Rebuilds the spot table from the active spot plates and unlinks those not marked for printing. A
// plate enters the table before its print mark is tested, so an active spot is remembered even
// when it is dropped here.
void CommitPlateSelection() {
  int spots = 0;
  int16_t* link = &PlateList.first;
  while (*link >= 0) {
    PlateRecord& p = PlateList.plates[*link];
    if (p.bit == kPlateSpot && p.active && spots < kSpotColorEntries) {
      SpotColorTable[spots].list = p.list;
      std::memcpy(SpotColorTable[spots].inks, p.colour, 4);
      ++spots;
    }
    if (!p.print) {
      *link = p.next;
      // The record stays in its slot, so the other indices remain valid; count now follows the
      // chain's length. The link already names the next plate and must not be advanced.
      --PlateList.count;
      continue;
    }
    link = &p.next;
  }
  // Ends the table, so entries left from a longer earlier selection are not matched.
  if (spots < kSpotColorEntries) SpotColorTable[spots].list = 0;
}

// Saves only plates still linked and active, so those dropped by CommitPlateSelection keep their
// old settings in the file. The composite record is not written here.
void FreePlateList(bool save) {
  if (PlateListBuilt && save) {
    for (int i = PlateList.first; i >= 0; i = PlateList.plates[i].next) {
      const PlateRecord& p = PlateList.plates[i];
      if (!p.active) continue;
      char section[kPlateNameBytes + sizeof kSectionPrefix];
      HalftoneSection(p.name, section, sizeof section);
      WriteHalftone(section, p.halftone);
    }
  }
  PlateList = PlateListRecord{};
  PlateList.first = -1;
  PlateListBuilt = false;
}

bool IsSpotColor(int16_t list, const uint8_t colour[6]) {
  for (const SpotColorEntry& e : SpotColorTable) {
    if (e.list == 0) break;
    if (e.list == list && std::memcmp(e.inks, colour, 4) == 0) return true;
  }
  return false;
}

int PlatesToPrint() {
  // With no list built the drawing prints in a single pass.
  if (!PlateListBuilt) return 1;
  int n = 0;
  // The bound on n ends the count even if the links formed a loop.
  for (int i = PlateList.first; i >= 0 && n <= kMaxPlates; i = PlateList.plates[i].next) ++n;
  return n;
}

// Call this before stepping: for an empty chain it sets current to -1, where BuildPlateList leaves
// 0.
void BeginPlateOrder() {
  if (PlateListBuilt) PlateList.current = PlateList.first;
}

void NextPlateInOrder() {
  // After the last plate current becomes -1, for which CurrentPlate returns null; further calls
  // change nothing.
  if (PlateListBuilt && PlateList.current >= 0) PlateList.current = PlateList.plates[PlateList.current].next;
}

const PlateRecord* CurrentPlate() {
  if (!PlateListBuilt || !PlateList.separations || PlateList.current < 0 || PlateList.current >= kMaxPlates)
    return nullptr;
  return &PlateList.plates[PlateList.current];
}

// Positions count from 0 along the chain. One past the end gives -1; a negative one gives the
// first plate.
int PlateAtPosition(int position) {
  int i = PlateList.first;
  while (i >= 0 && position-- > 0) i = PlateList.plates[i].next;
  return i;
}
