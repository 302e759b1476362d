#include "model/drawfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <dirent.h>

#include "base/atombuffer.h"
#include "base/settings.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bitmaps.h"
#include "model/drawfileparts.h"
#include "model/guides.h"

namespace {

using Words = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

// ---- Building a drawing with the constructors ------------------------------------------

// A closed path: a square of side 'size' at (x, y), with line and fill.
Words Square(Coord x, Coord y, Coord size, uint16_t group = 0) {
  Words w(64);
  uint16_t *instLength, *subLength;
  uint16_t n = MakePathInstHeader(w.data(), &instLength, int16_t(group));
  uint16_t at = n;
  uint16_t sub = MakeSubpathAtom(w.data() + at, &subLength, 0, x, Coord(x + size), y, Coord(y + size));
  uint16_t* subpath = w.data() + at;
  at = uint16_t(at + sub);
  at = uint16_t(at + MakeLineStyleAtom(w.data() + at, 10));
  at = uint16_t(at + MakeFillAtom(w.data() + at, 10));
  at = uint16_t(at + MakeMoveToAtom(w.data() + at, PackPoint(x, y), 0));
  at = uint16_t(at + MakeLineToAtom(w.data() + at, PackPoint(Coord(x + size), y), 0));
  at = uint16_t(at + MakeLineToAtom(w.data() + at, PackPoint(Coord(x + size), Coord(y + size)), 0));
  SetAtomLength(subpath, uint16_t(at - n));
  SetAtomLength(w.data(), at);
  w.resize(at);
  return w;
}

// A path of four curve segments, as drawn curves are stored.
Words CurvedPath(Coord x, Coord y) {
  Words w(128);
  uint16_t *instLength, *subLength;
  uint16_t n = MakePathInstHeader(w.data(), &instLength, 0);
  uint16_t at = n;
  uint16_t* subpath = w.data() + at;
  at = uint16_t(at + MakeSubpathAtom(subpath, &subLength, 0, x, Coord(x + 40), y, Coord(y + 40)));
  at = uint16_t(at + MakeLineStyleAtom(w.data() + at, 10));
  at = uint16_t(at + MakeFillAtom(w.data() + at, 10));
  at = uint16_t(at + MakeMoveToAtom(w.data() + at, PackPoint(x, y), 0));
  for (int i = 1; i <= 4; ++i)
    at = uint16_t(at + MakeCurveToAtomXY(w.data() + at, Coord(x + 10 * i), Coord(y + (i & 1) * 40), Coord(x + 10 * i - 7),
                                         Coord(y + 5), Coord(x + 10 * i - 3), Coord(y + 35), 0));
  SetAtomLength(subpath, uint16_t(at - n));
  SetAtomLength(w.data(), at);
  w.resize(at);
  return w;
}

// A closed path of 'points' line segments starting at (x, 0).
Words LongPath(Coord x, uint16_t points) {
  Words w(size_t(64) + 4u * points);
  uint16_t *instLength, *subLength;
  uint16_t at = MakePathInstHeader(w.data(), &instLength, 0);
  uint16_t* subpath = w.data() + at;
  at = uint16_t(at + MakeSubpathAtom(subpath, &subLength, 0, x, Coord(x + points), 0, 10));
  at = uint16_t(at + MakeLineStyleAtom(w.data() + at, 10));
  at = uint16_t(at + MakeFillAtom(w.data() + at, 10));
  at = uint16_t(at + MakeMoveToAtom(w.data() + at, PackPoint(x, 0), 0));
  for (uint16_t i = 1; i <= points; ++i)
    at = uint16_t(at + MakeLineToAtom(w.data() + at, PackPoint(Coord(x + i), Coord(i % 10)), 0));
  SetAtomLength(subpath, uint16_t(at - kInstHeaderWords));
  SetAtomLength(w.data(), at);
  w.resize(at);
  return w;
}

// A header and bits block of a 1-bit 8 x 8 DIB whose rows are 'pattern'.
void SmallDib(uint8_t pattern, HGLOBAL* header, HGLOBAL* bits) {
  *header = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 48);
  auto* h = static_cast<uint8_t*>(GlobalLock(*header));
  h[0] = 40;
  h[4] = 8;
  h[8] = 8;
  h[12] = 1;
  h[14] = 1;
  h[44] = h[45] = h[46] = 0xFF;  // the second colour white
  GlobalUnlock(*header);
  *bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32);
  auto* b = static_cast<uint8_t*>(GlobalLock(*bits));
  for (int row = 0; row < 8; ++row) b[row * 4] = uint8_t(pattern + row);
  GlobalUnlock(*bits);
}

// A path holding a bitmap of the given table entry; with SF_COLOR_REFERENCE
// it is a colour reference.
Words BitmapObject(uint16_t entry, Coord x, uint16_t flags = SF_BITMAP) {
  Words w(40);
  uint16_t *instLength, *subLength;
  uint16_t at = MakePathInstHeader(w.data(), &instLength, 0);
  uint16_t* subpath = w.data() + at;
  at = uint16_t(at + MakeSubpathAtom(subpath, &subLength, flags, x, Coord(x + 100), 0, 100));
  uint8_t key[14] = {'p', 'i', 'c', '.', 'b', 'm', 'p'};
  int16_t placement[8] = {x, int16_t(x + 100), 0, 100, 0, 0, 100, 100};
  uint16_t* bitmap = w.data() + at;
  // The constructor registers an entry without blocks, which counts as
  // free; the atom is pointed at the shared entry instead.
  at = uint16_t(at + MakeBitmapAtom(bitmap, key, placement, HGLOBAL(0), HGLOBAL(0), 0));
  SetAtomWord(bitmap, kBitmapRef, entry);
  SetAtomLength(subpath, uint16_t(at - kInstHeaderWords));
  SetAtomLength(w.data(), at);
  w.resize(at);
  return w;
}

// The table entry the bitmap atom of a BitmapObject refers to.
uint16_t BitmapRefOf(const Words& object) {
  return AtomWord(object.data() + kInstHeaderWords + kSubpathHeaderWords, kBitmapRef);
}

class DrawFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    ListCurrentLayer = LIST_NEW_DRAWING_LAYER;
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    FreeBitmaps();
    VerticalGuides = HorizontalGuides = GuideList{};
    char dir[] = "/tmp/drawfileXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
    // The file writer on its own: no renderer draws a thumbnail or the
    // object handler's metafile.
    thumbnail_ = MakeThumbnailHook;
    metafile_ = MakeObjectHandlerMetafileHook;
    MakeThumbnailHook = nullptr;
    MakeObjectHandlerMetafileHook = nullptr;
    baseline_ = KernelTestLiveGlobalBlocks();
  }
  void TearDown() override {
    MakeThumbnailHook = thumbnail_;
    MakeObjectHandlerMetafileHook = metafile_;
    KernelTestFailWritesAfter(0xFFFFFFFF);
    KernelTestFailCommits(0);
    drawfile::ReleaseDocumentFile();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    FreeBitmaps();
    std::string cmd = "rm -rf " + dir_;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  static void FreeBitmaps() {
    for (uint16_t i = 1; BitmapEntry* e = GetBitmapEntry(i); ++i) {
      if (e->header) GlobalFree(e->header);
      if (e->bits) GlobalFree(e->bits);
    }
    ResetBitmapTable();
  }

  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // The names in the test's directory, sorted.
  std::vector<std::string> Listing(const std::string& dir = "") const {
    std::vector<std::string> names;
    if (DIR* d = opendir((dir.empty() ? dir_ : dir).c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static uint16_t Op(uint16_t op, ListRequest rq) {
    rq.owner = ListDocumentId;
    return ListMgr(op, &rq);
  }
  static void Create(int16_t list) {
    ListRequest rq{};
    rq.list = list;
    ASSERT_EQ(Op(LM_CREATE, rq), 0);
  }
  static void Append(int16_t list, const Words& w) {
    ListRequest rq{};
    rq.list = list;
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ASSERT_EQ(Op(LM_APPEND, rq), 0);
  }

  // Several layers (one hidden and locked, one named and coloured), a layer
  // long enough to span blocks, guides, a palette and settings record in
  // list 0, and one bitmap used by two objects.
  void BuildDrawing() {
    Create(0);
    Words palette(12);
    SetAtomHeader(palette.data(), 0, AT_PALETTE, 12);
    SetAtomHeader(palette.data() + kPaletteHeaderWords, 0, AT_ENTRY, 7);
    for (int i = kPaletteHeaderWords + kEntryHeaderWords; i < 12; ++i) palette[i] = uint16_t(i * 3);
    Append(0, palette);
    Create(10);
    Create(11);
    Create(12);
    Create(LIST_GLYPH_CACHE);
    for (int i = 0; i < 5; ++i) Append(10, Square(Coord(i * 200), 0, 100, uint16_t(i)));
    HGLOBAL header, bits;
    SmallDib(0x55, &header, &bits);
    uint16_t entry = AddBitmapEntry(header, bits);
    Append(10, BitmapObject(entry, 1000));
    Append(11, BitmapObject(entry, -500));
    Append(11, Square(-3000, -3000, 50));
    // About 700 squares of 35 words: more than one block's worth.
    for (int i = 0; i < 700; ++i) Append(12, Square(Coord(i * 10 - 5000), Coord(i), 30));
    ListDescriptor& d11 = *ListDescriptorOf(11);
    d11.hidden = d11.locked = 1;
    ListDescriptor& d12 = *ListDescriptorOf(12);
    std::strcpy(d12.name, "Background");
    d12.drawInLayerColour = 1;
    d12.layerColour = 0x00A0B0C0;
    ListCurrentLayer = 12;
    VerticalGuides.count = 2;
    VerticalGuides.positions[0] = 100;
    VerticalGuides.positions[1] = -200;
    HorizontalGuides.count = 1;
    HorizontalGuides.positions[0] = 4321;
  }

  // Every list in use with its descriptor fields and atoms, word for word.
  struct ListImage {
    std::string name;
    uint8_t hidden, locked, colourFlag;
    uint32_t colour;
    std::vector<Words> atoms;
    bool operator==(const ListImage&) const = default;
  };
  using StoreImage = std::map<int, ListImage>;
  static StoreImage Image() {
    StoreImage image;
    for (int16_t l = 0; l < LIST_COUNT; ++l) {
      const ListDescriptor& d = *ListDescriptorOf(l);
      if (!d.inUse) continue;
      ListImage& li = image[l];
      li = ListImage{d.name, d.hidden, d.locked, d.drawInLayerColour, d.layerColour, {}};
      ListRequest rq{};
      rq.owner = ListDocumentId;
      rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
      rq.firstList = rq.lastList = l;
      rq.filter = LF_ALL;
      // The settings record stays in list 0 after a save or a load, marked
      // deleted; deleted atoms are no part of the drawing.
      for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq))
        if (AtomTypeByte(rq.atom) != AT_DELETED) li.atoms.emplace_back(rq.atom, rq.atom + AtomLength(rq.atom));
      ListMgr(LM_CLOSE_CURSOR, &rq);
    }
    return image;
  }
  static void ClearDocument() {
    for (int16_t l = 0; l <= LIST_DOCUMENT_END; ++l) {
      ListRequest rq{};
      rq.list = l;
      if (ListDescriptorOf(l)->inUse) Op(LM_DELETE_LIST, rq);
    }
    FreeBitmaps();
    VerticalGuides = HorizontalGuides = GuideList{};
    ListCurrentLayer = LIST_NEW_DRAWING_LAYER;
  }

  static Bytes ReadFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  static void WriteFile(const std::string& name, const Bytes& b) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  static Bytes BlockBytes(HGLOBAL h) {
    auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    Bytes b(p, p + GlobalSize(h));
    GlobalUnlock(h);
    return b;
  }
  static HGLOBAL BlockOf(const Bytes& b) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(std::max<size_t>(b.size(), 1)));
    if (!b.empty()) std::memcpy(GlobalLock(h), b.data(), b.size());
    else GlobalLock(h);
    GlobalUnlock(h);
    return h;
  }

  // A request to save the whole document to memory.
  static ListRequest MemorySave(uint16_t filter = DF_DOCUMENT, uint16_t flags = DW_ALL_OBJECTS) {
    ListRequest rq{};
    rq.firstList = 0;
    rq.lastList = LIST_DOCUMENT_END;
    rq.filter = filter;
    rq.flags = flags;
    rq.owner = ListDocumentId;
    return rq;
  }
  Bytes SaveToMemory(uint16_t filter = DF_DOCUMENT, uint16_t flags = DW_ALL_OBJECTS) {
    ListRequest rq = MemorySave(filter, flags);
    EXPECT_EQ(ListMgr(LM_SAVE_MEMORY, &rq), 0);
    if (!rq.memory) return {};
    Bytes b = BlockBytes(rq.memory);
    GlobalFree(rq.memory);
    return b;
  }
  uint16_t LoadFromMemory(const Bytes& b) {
    HGLOBAL h = BlockOf(b);
    ListRequest rq{};
    rq.memory = h;
    uint16_t st = Op(LM_READ_MEMORY, rq);
    GlobalFree(h);
    return st;
  }
  uint16_t Save(uint16_t op, const std::string& name) {
    ListRequest rq{};
    rq.fileName = name.c_str();
    return Op(op, rq);
  }
  uint16_t Open(uint16_t op, const std::string& name) {
    ListRequest rq{};
    rq.fileName = name.c_str();
    return Op(op, rq);
  }

  std::string dir_;
  unsigned baseline_ = 0;
  ThumbnailMaker thumbnail_ = nullptr;
  ObjectHandlerMetafileMaker metafile_ = nullptr;
  ListImage Image0_;
};

// The chunk ids and offsets of a form's top-level chunks.
std::vector<std::pair<std::string, size_t>> Chunks(const Bytes& b) {
  std::vector<std::pair<std::string, size_t>> out;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t length = uint32_t(b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | b[at + 7] << 24);
    out.emplace_back(std::string(b.begin() + long(at), b.begin() + long(at) + 4), at);
    at += 8 + length + (length & 1);
  }
  return out;
}

uint32_t Le32At(const Bytes& b, size_t at) {
  return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

TEST_F(DrawFile, RoundTripThroughFileAndMemoryKeepsEveryList) {
  BuildDrawing();
  std::vector<uint16_t> used;
  ASSERT_TRUE(ListBlockUsage(12, &used));
  ASSERT_GT(used.size(), 1u) << "layer 12 should span blocks";
  StoreImage before = Image();
  Bytes dib = BlockBytes(GetBitmapEntry(1)->bits);
  GuideList vertical = VerticalGuides, horizontal = HorizontalGuides;

  NudgeDistance = 123;
  SetGridSpacing(0, 77.5);
  ASSERT_EQ(Save(LM_SAVE, Path("a.kwz")), 0);
  Bytes file = ReadFile(Path("a.kwz"));
  EXPECT_EQ(SaveToMemory(), file) << "the memory form is the file form";
  EXPECT_EQ(Image(), before) << "saving changes nothing";

  for (bool fromMemory : {false, true}) {
    SCOPED_TRACE(fromMemory ? "memory" : "file");
    ClearDocument();
    NudgeDistance = 1;
    SetGridSpacing(0, 1.0);
    ASSERT_EQ(fromMemory ? LoadFromMemory(file) : Open(LM_READ_FILE, Path("a.kwz")), 0);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(NudgeDistance, 123) << "the drawing's settings are applied";
    EXPECT_EQ(GridSpacing[0], 77.5);
    EXPECT_EQ(ListCurrentLayer, 12);
    EXPECT_EQ(VerticalGuides.count, vertical.count);
    EXPECT_EQ(std::memcmp(&VerticalGuides, &vertical, sizeof vertical), 0);
    EXPECT_EQ(std::memcmp(&HorizontalGuides, &horizontal, sizeof horizontal), 0);
    ASSERT_NE(GetBitmapEntry(1), nullptr);
    EXPECT_EQ(BlockBytes(GetBitmapEntry(1)->bits), dib);
    EXPECT_EQ(GetBitmapEntry(2), nullptr) << "one bitmap, one entry";
    EXPECT_TRUE(ListBlockUsage(12, &used));
  }
  // Both bitmap atoms carried file number 1, and one BTMP was written.
  int btmp = 0;
  for (auto& [id, at] : Chunks(file)) btmp += id == "BTMP";
  EXPECT_EQ(btmp, 1);
}

TEST_F(DrawFile, TinyDrawingChunkHeaders) {
  Create(0);
  Create(10);
  Bytes b = SaveToMemory();
  std::vector<std::pair<std::string, size_t>> expected = {
      {"DRHD", 12}, {"GUDU", 276}, {"GUDV", 336}, {"LAYR", 396},
      {"CHNK", 476}, {"LAYR", 1458}, {"CHNK", 1538}, {"AEND", 1560}};
  ASSERT_EQ(b.size(), 1572u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Le32At(b, 4), 1564u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "QWRW");
  EXPECT_EQ(Chunks(b), expected);
  // List 0: count, head, the settings record, end.
  uint32_t lengths[] = {256, 52, 52, 72, 2 * (1 + 3 + 480 + 3), 72, 14, 4};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Le32At(b, expected[i].second + 4), lengths[i]);
  EXPECT_EQ(Le32At(b, 1568), 1552u) << "AEND total";
  EXPECT_EQ(b[484 + 2 + 6 + 1], AT_SETTINGS);
  // DRHD: magic, version 2, the empty extent of the selection convention.
  Bytes drhd(b.begin() + 20, b.begin() + 34);
  Bytes want = {0x34, 0x12, 0xCD, 0xAB, 2, 0, 0x9E, 0x7F, 0x62, 0x80, 0x9E, 0x7F, 0x62, 0x80};
  EXPECT_EQ(drhd, want);
  // The first layer's chunk: count 7, its head and end atoms.
  EXPECT_EQ(b[1546] | b[1547] << 8, 7);
  EXPECT_EQ(b[1549], AT_HEAD);
  EXPECT_EQ(b[1555], AT_END);
  // After the save list 0 holds no live settings record.
  EXPECT_EQ(Image()[0].atoms.size(), 2u);
}

// A layer of objects of many lengths, some selected, open, locked or
// deleted, with bitmap objects among them and one object nearly a block long,
// saved whole and as the selection: its chunks hold exactly the records
// the save writes, in order, and each chunk is sent only when the next
// record would make it reach the limit.
TEST_F(DrawFile, ChunksHoldTheWrittenRecordsPackedInOrder) {
  Create(0);
  Create(10);
  HGLOBAL header, bits;
  SmallDib(0x33, &header, &bits);
  const uint16_t entry = AddBitmapEntry(header, bits);
  const Words nearlyABlock = LongPath(0, uint16_t((drawfile::kChunkLimit - LongPath(0, 0).size()) / kPointWords));
  ASSERT_GE(nearlyABlock.size(), size_t(drawfile::kChunkLimit - 3));
  for (int i = 0; i < 1500; ++i) {
    Words w = i % 97 == 5 ? BitmapObject(entry, Coord(i))
              : i == 700  ? nearlyABlock
                          : LongPath(Coord(i), uint16_t(1 + i * 37 % 61));
    uint8_t flags = 0;
    if (i % 3 == 0) flags |= AF_SELECTED;
    if (i % 13 == 0) flags |= AF_OPEN;
    if (i % 11 == 0) flags |= AF_LOCKED;
    SetAtomFlagByte(w.data(), flags);
    SetAtomWord(w.data(), kInstUndoMask, uint16_t(i));
    if (i % 29 == 0) SetAtomTypeByte(w.data(), AT_DELETED);
    Append(10, w);
  }

  for (bool all : {true, false}) {
    SCOPED_TRACE(all ? "whole drawing" : "selection");
    // What the save writes of the layer, as the store holds it.
    std::vector<Words> expected;
    StoreImage image = Image();
    for (const Words& r : image[10].atoms) {
      const uint8_t type = AtomTypeByte(r.data());
      const uint8_t flags = AtomFlagByte(r.data());
      const bool bitmapPath = type == AT_INST && RefersToBitmap(r.data());
      if (type == AT_INST && !all && !bitmapPath && !((flags & (AF_SELECTED | AF_OPEN)) && !(flags & AF_LOCKED)))
        continue;
      expected.push_back(r);
    }
    Bytes b = SaveToMemory(all ? DF_DOCUMENT : DF_GUIDES, all ? DW_ALL_OBJECTS : 0);
    auto chunks = Chunks(b);
    auto layer = std::find_if(chunks.begin(), chunks.end(), [&](const auto& c) {
      return c.first == "LAYR" && (b[c.second + 8] | b[c.second + 9] << 8) == 10;
    });
    ASSERT_NE(layer, chunks.end());
    std::vector<Words> written;
    std::vector<std::pair<uint16_t, uint16_t>> counts;  // each chunk's count and first record's length
    for (auto c = layer + 1; c != chunks.end() && c->first == "CHNK"; ++c) {
      const uint8_t* body = b.data() + c->second + 8;
      const uint16_t count = uint16_t(body[0] | body[1] << 8);
      ASSERT_EQ(Le32At(b, c->second + 4), 2u * count);
      const auto* words = reinterpret_cast<const uint16_t*>(body);
      for (uint16_t at = 1; at < count; at = uint16_t(at + AtomLength(words + at))) {
        ASSERT_LE(at + AtomLength(words + at), count);
        written.emplace_back(words + at, words + at + AtomLength(words + at));
      }
      counts.emplace_back(count, AtomLength(words + 1));
    }
    for (size_t i = 0; i + 1 < counts.size(); ++i)
      EXPECT_GE(counts[i].first + counts[i + 1].second, drawfile::kChunkLimit) << "chunk " << i << " was sent early";
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < written.size(); ++i) {
      Words want = expected[i];
      const uint8_t type = AtomTypeByte(want.data());
      if (type == AT_INST) {
        SetAtomWord(want.data(), kInstUndoMask, 0);
        SetAtomFlagByte(want.data(), uint8_t(AtomFlagByte(want.data()) & ~(AF_SELECTED | AF_OPEN)));
      }
      // The bitmap's atom carries its file number (1, the only bitmap) in
      // its reference word and last word.
      uint16_t* bitmap = want.data() + kInstHeaderWords + kSubpathHeaderWords;
      if (type == AT_INST && want.size() > kInstHeaderWords + kSubpathHeaderWords && AtomTypeByte(bitmap) == AT_BITMAP) {
        SetAtomWord(bitmap, kBitmapRef, 1);
        want.back() = 1;
      }
      EXPECT_EQ(written[i], want) << "record " << i;
    }
  }
}

TEST_F(DrawFile, ClipboardCopyLeavesOutHiddenLayersAndUnselectedObjects) {
  BuildDrawing();
  Image0_ = Image()[0];
  Bytes clip = SaveToMemory(0x05, 0x04);
  ClearDocument();
  ASSERT_EQ(LoadFromMemory(clip), 0);
  StoreImage image = Image();
  ASSERT_TRUE(image.count(11));
  EXPECT_EQ(image[11].atoms.size(), 2u) << "a hidden layer loads as an empty layer";
  EXPECT_EQ(image[10].atoms.size(), 2u) << "no object was selected";
  EXPECT_EQ(image[0], Image0_) << "list 0 is written whole";
}

// The thumbnail maker of the test notes the caller's request as the writer
// sees it while it writes.
const ListRequest* g_callerRequest = nullptr;
ListRequest g_callerSeen{};
HGLOBAL NoteCallersRequest() {
  if (g_callerRequest) g_callerSeen = *g_callerRequest;
  return HGLOBAL();
}

TEST_F(DrawFile, ASaveLeavesItsCallersRequestAsItWasGiven) {
  BuildDrawing();
  MakeThumbnailHook = NoteCallersRequest;
  const std::string name = Path("request.kwz");
  struct Case {
    uint16_t op;
    int16_t firstList, lastList;
    uint16_t filter;
  } cases[] = {{LM_SAVE, 1, 1, DF_THUMBNAIL}, {LM_SAVE_LISTS, 1, 2, DF_THUMBNAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.fileName = name.c_str();
    rq.firstList = c.firstList;
    rq.lastList = c.lastList;
    rq.filter = c.filter;
    rq.flags = 0;
    g_callerRequest = &rq;
    g_callerSeen = ListRequest{};
    ASSERT_EQ(ListMgr(c.op, &rq), 0);
    g_callerRequest = nullptr;
    EXPECT_EQ(g_callerSeen.fileName, name.c_str()) << "the writer made the thumbnail";
    EXPECT_EQ(g_callerSeen.firstList, c.firstList);
    EXPECT_EQ(g_callerSeen.lastList, c.lastList);
    EXPECT_EQ(g_callerSeen.filter, c.filter);
    EXPECT_EQ(g_callerSeen.flags, 0);
  }
}

TEST_F(DrawFile, FileStatusPaths) {
  BuildDrawing();
  ASSERT_EQ(Save(LM_SAVE_KEEP_OPEN, Path("a.kwz")), 0);
  ASSERT_NE(DocumentFile, HFILE_ERROR);
  // Writers are denied while it is the open drawing; readers are not.
  OFSTRUCT of{};
  EXPECT_EQ(OpenFile(Path("a.kwz").c_str(), &of, OF_READWRITE | OF_SHARE_DENY_NONE), HFILE_ERROR);
  HFILE reader = OpenFile(Path("a.kwz").c_str(), &of, OF_READ | OF_SHARE_DENY_NONE);
  EXPECT_NE(reader, HFILE_ERROR);
  _lclose(reader);
  // Saving over the open drawing again works and keeps it open.
  EXPECT_EQ(Save(LM_SAVE_KEEP_OPEN, Path("a.kwz")), 0);
  EXPECT_NE(DocumentFile, HFILE_ERROR);
  drawfile::ReleaseDocumentFile();

  ClearDocument();
  EXPECT_EQ(Open(LM_READ_FILE, Path("missing.kwz")), FS_INVALID);
  EXPECT_EQ(Open(LM_OPEN_KEEP_OPEN, Path("missing.kwz")), FS_INVALID);
  // Held by another handle that denies writers.
  HFILE other = OpenFile(Path("a.kwz").c_str(), &of, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(other, HFILE_ERROR);
  EXPECT_EQ(Open(LM_OPEN_KEEP_OPEN, Path("a.kwz")), FS_IN_USE);
  _lclose(other);
  // The read-only attribute.
  ASSERT_EQ(_dos_setfileattr(Path("a.kwz").c_str(), _A_RDONLY), 0u);
  EXPECT_EQ(Open(LM_OPEN_KEEP_OPEN, Path("a.kwz")), FS_READ_ONLY);
  EXPECT_TRUE(Image().empty()) << "refused opens load nothing";
  EXPECT_EQ(Open(LM_READ_FILE, Path("a.kwz")), 0) << "it reads without being kept open";
  ASSERT_EQ(_dos_setfileattr(Path("a.kwz").c_str(), _A_NORMAL), 0u);
  // Not a drawing.
  WriteFile(Path("text.kwz"), Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'});
  ClearDocument();
  EXPECT_EQ(Open(LM_READ_FILE, Path("text.kwz")), FS_NOT_RIFF);
  // Open keeps the file, and the next open closes it first.
  EXPECT_EQ(Open(LM_OPEN_KEEP_OPEN, Path("a.kwz")), 0);
  EXPECT_NE(DocumentFile, HFILE_ERROR);
  ClearDocument();
  EXPECT_EQ(Open(LM_READ_FILE, Path("a.kwz")), 0);
  EXPECT_EQ(DocumentFile, HFILE_ERROR);
}

// A file read whole and loaded from memory gives what the chunk-by-chunk
// read (the one files too large to hold twice take) gives: the same
// drawing for a sound file, the same status for broken ones.
TEST_F(DrawFile, AFileReadWholeLoadsAsTheChunkByChunkReadDoes) {
  BuildDrawing();
  ASSERT_EQ(Save(LM_SAVE, Path("a.kwz")), 0);
  const Bytes sound = ReadFile(Path("a.kwz"));
  ASSERT_GT(sound.size(), 64u);
  Bytes longFirstChunk = sound;
  longFirstChunk[16] = 0xFF, longFirstChunk[17] = 0xFF, longFirstChunk[18] = 0xFF;
  Bytes trailing = sound;
  trailing.insert(trailing.end(), {'J', 'U', 'N', 'K', 9, 0, 0, 0, 1});
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"sound", sound},
      {"cut in the header", Bytes(sound.begin(), sound.begin() + 10)},
      {"cut in the first chunk", Bytes(sound.begin(), sound.begin() + 40)},
      {"cut half way", Bytes(sound.begin(), sound.begin() + sound.size() / 2)},
      {"one byte short", Bytes(sound.begin(), sound.end() - 1)},
      {"a first chunk longer than the file", longFirstChunk},
      {"a broken chunk after the form", trailing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("case.kwz");
    WriteFile(path, c.bytes);
    ListRequest rq{};
    rq.fileName = path.c_str();
    ClearDocument();
    const uint16_t whole = drawfile::OpenDrawingFile(&rq, false);
    const StoreImage wholeImage = Image();
    ClearDocument();
    const uint16_t chunks = drawfile::OpenDrawingFile(&rq, false, 0);
    EXPECT_EQ(whole, chunks);
    EXPECT_EQ(Image(), wholeImage);
  }
  ClearDocument();
}

TEST_F(DrawFile, FailedSaveLeavesTheOldFileIntact) {
  BuildDrawing();
  ASSERT_EQ(Save(LM_SAVE, Path("a.kwz")), 0);
  Bytes old = ReadFile(Path("a.kwz"));
  Append(10, Square(5000, 5000, 10));  // the drawing changed since
  for (DWORD allowed : {0u, 100u, 300u, 5000u, 40000u}) {
    KernelTestFailWritesAfter(allowed);
    EXPECT_EQ(Save(LM_SAVE_KEEP_OPEN, Path("a.kwz")), FS_DISK_FULL) << allowed;
    KernelTestFailWritesAfter(0xFFFFFFFF);
    EXPECT_EQ(ReadFile(Path("a.kwz")), old) << allowed;
    EXPECT_EQ(DocumentFile, HFILE_ERROR);
    EXPECT_NE(access(Path("a.$$$").c_str(), F_OK), 0) << "the partial file is deleted";
  }
  // A target that cannot be replaced (read-only) stays as it was, is
  // reported as read-only, and nothing is left beside it.
  ASSERT_EQ(_dos_setfileattr(Path("a.kwz").c_str(), _A_RDONLY), 0u);
  for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(Save(LM_SAVE, Path("a.kwz")), FS_READ_ONLY);
  EXPECT_EQ(ReadFile(Path("a.kwz")), old);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.kwz"}));
  _dos_setfileattr(Path("a.kwz").c_str(), _A_NORMAL);
  EXPECT_EQ(Save(LM_SAVE, Path("nodir/a.kwz")), FS_OPEN_FAILED);
}

// A damaged drawing is refused and the store, the bitmap table and the
// guides stay exactly as they were.
TEST_F(DrawFile, DamagedDrawingsAreRefusedAndChangeNothing) {
  BuildDrawing();
  Bytes good = SaveToMemory();
  ClearDocument();
  // What is there before: a clipboard list and a bitmap of its own.
  Create(LIST_CLIPBOARD);
  Append(LIST_CLIPBOARD, Square(1, 2, 3));
  HGLOBAL header, bits;
  SmallDib(0x11, &header, &bits);
  AddBitmapEntry(header, bits);
  VerticalGuides.count = 1;
  VerticalGuides.positions[0] = 77;
  StoreImage before = Image();
  unsigned blocks = KernelTestLiveGlobalBlocks();
  auto unchanged = [&](const std::string& what) {
    EXPECT_EQ(Image(), before) << what;
    const BitmapEntry* e = GetBitmapEntry(2);
    EXPECT_TRUE(!e || (!e->header && !e->bits)) << what;
    EXPECT_EQ(VerticalGuides.positions[0], 77) << what;
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), blocks) << what;
  };

  // Cut at every chunk boundary, and inside the first few chunks.
  std::vector<size_t> cuts = {0, 4, 8, 12, 20, 100};
  for (auto& [id, at] : Chunks(good)) cuts.insert(cuts.end(), {at, at + 4, at + 10});
  for (size_t cut : cuts) {
    if (cut >= good.size()) continue;
    Bytes b(good.begin(), good.begin() + long(cut));
    EXPECT_GT(LoadFromMemory(b), 0x4000) << "cut at " << cut;
    unchanged("cut at " + std::to_string(cut));
  }

  auto chunkAt = [&](const char* id, int nth) {
    for (auto& [name, at] : Chunks(good))
      if (name == id && nth-- == 0) return at;
    return size_t(0);
  };
  auto put16 = [](Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  };
  size_t chnk = chunkAt("CHNK", 1);  // list 10: head, five squares, a bitmap path, end
  size_t layr = chunkAt("LAYR", 1);
  Case cases[] = {
      {"chunk length past the form", [&](Bytes& b) { put16(b, chnk + 6, 0x7FFF); }},
      {"chunk length off by two", [&](Bytes& b) { put16(b, chnk + 4, uint16_t(Le32At(b, chnk + 4) + 2)); }},
      {"count word", [&](Bytes& b) { put16(b, chnk + 8, uint16_t(b[chnk + 8] + 1)); }},
      {"atom length past the chunk", [&](Bytes& b) { put16(b, chnk + 8 + 2 + 6 + 2, 20000); }},
      {"atom length 0", [&](Bytes& b) { put16(b, chnk + 8 + 2 + 6 + 2, 0); }},
      {"subpath length past its object", [&](Bytes& b) { put16(b, chnk + 8 + 2 + 6 + 8 + 2, 60); }},
      {"line-to retyped as a curve-to", [&](Bytes& b) {
         // The first square's subpath: its children after the header.
         size_t sub = chnk + 8 + 2 + 6 + 2 * kInstHeaderWords;
         size_t end = sub + 2 * size_t(b[sub + 2] | b[sub + 3] << 8);
         for (size_t at = sub + 2 * kSubpathHeaderWords; at < end; at += 2 * size_t(b[at + 2] | b[at + 3] << 8))
           if (b[at + 1] == AT_LINE_TO) {
             b[at + 1] = AT_CURVE_TO;
             break;
           }
       }},
      {"no end atom", [&](Bytes& b) { b[chnk + 8 + Le32At(b, chnk + 4) - 6 + 1] = AT_INST; }},
      {"an end atom first", [&](Bytes& b) { b[chnk + 8 + 2 + 1] = AT_END; }},
      {"a head atom last", [&](Bytes& b) { b[chnk + 8 + Le32At(b, chnk + 4) - 6 + 1] = AT_HEAD; }},
      {"scratch list", [&](Bytes& b) { put16(b, layr + 8, LIST_SCRATCH); }},
      {"clipboard list", [&](Bytes& b) { put16(b, layr + 8, LIST_CLIPBOARD); }},
      {"a list twice", [&](Bytes& b) { put16(b, layr + 8, 0); }},
      {"chunk before any layer", [&](Bytes& b) { std::memcpy(&b[chunkAt("LAYR", 0)], "XXXX", 4); }},
      {"guide count", [&](Bytes& b) { put16(b, chunkAt("GUDU", 0) + 8, 26); }},
      {"bitmap bits too short", [&](Bytes& b) { b[chunkAt("BTMP", 0) + 8 + 48 + 8 + 8] = 64; }},
      {"no layer at all", [&](Bytes& b) {
         for (auto& [name, at] : Chunks(b))
           if (name == "LAYR" || name == "CHNK") std::memcpy(&b[at], "SKIP", 4);
       }},
  };
  for (Case& c : cases) {
    Bytes b = good;
    c.damage(b);
    EXPECT_GT(LoadFromMemory(b), 0x4000) << c.name;
    unchanged(c.name);
  }
  EXPECT_EQ(LoadFromMemory(good), 0) << "the undamaged drawing still loads";
}

// The load reads a chunk in slices as it checks it, takes runs of line
// points four at a time and compares an object built like the one before
// it with that one's atoms: a damaged atom anywhere in a long chunk, in any
// slice, across a slice's edge, inside such a run or in the second of two
// objects of one build, is still found.
TEST_F(DrawFile, EveryAtomOfALongChunkIsChecked) {
  Create(0);
  Create(10);
  // Long paths in runs of eight of one length, then squares (fewer than
  // four line points), some 4,500 words in one chunk.
  for (int i = 0; i < 80; ++i) Append(10, i < 40 ? LongPath(Coord(i * 20), uint16_t(9 + i / 8)) : Square(Coord(i), 0, 10));
  Bytes good = SaveToMemory();
  ClearDocument();
  StoreImage before = Image();
  unsigned blocks = KernelTestLiveGlobalBlocks();

  size_t chnk = 0;
  for (auto& [name, at] : Chunks(good))
    if (name == "CHNK") chnk = at;  // list 10's, the last
  ASSERT_GT(Le32At(good, chnk + 4), 2u * 4096) << "the chunk spans several slices";
  auto length = [&](size_t at) { return size_t(good[at + 2] | good[at + 3] << 8); };
  // Every atom of the chunk, the atoms inside objects and subpaths too.
  std::vector<size_t> atoms;
  const size_t end = chnk + 8 + Le32At(good, chnk + 4);
  for (size_t record = chnk + 10; record < end; record += 2 * length(record)) {
    atoms.push_back(record);
    if (good[record + 1] != AT_INST) continue;
    for (size_t a = record + 2 * kInstHeaderWords; a < record + 2 * length(record); a += 2 * length(a)) {
      atoms.push_back(a);
      if (good[a + 1] != AT_SUBPATH) continue;
      for (size_t c = a + 2 * kSubpathHeaderWords; c < a + 2 * length(a); c += 2 * length(c)) atoms.push_back(c);
    }
  }
  ASSERT_GT(atoms.size(), 800u);
  for (size_t at : atoms) {
    Bytes b = good;
    const uint8_t type = b[at + 1];
    if (type == AT_MOVE_TO || type == AT_LINE_TO) {
      b[at + 1] = AT_CURVE_TO;  // too short for a curve
    } else {
      b[at + 2] = 1;  // shorter than any atom
      b[at + 3] = 0;
    }
    ASSERT_GT(LoadFromMemory(b), 0x4000) << "atom of type " << int(type) << " at " << at - chnk - 10;
    ASSERT_TRUE(Image() == before) << at;
    ASSERT_EQ(KernelTestLiveGlobalBlocks(), blocks) << at;
  }
  EXPECT_EQ(LoadFromMemory(good), 0);
}

TEST_F(DrawFile, AppendListsFromMemory) {
  Create(LIST_COLOR_SET_258);
  Append(LIST_COLOR_SET_258, Square(0, 0, 5));
  Append(LIST_COLOR_SET_258, Square(10, 0, 5));
  ListRequest save{};
  save.firstList = save.lastList = LIST_COLOR_SET_258;
  save.flags = DW_ALL_OBJECTS;
  save.fileName = nullptr;
  save.owner = ListDocumentId;
  ASSERT_EQ(ListMgr(LM_SAVE_MEMORY, &save), 0);
  Bytes set = BlockBytes(save.memory);
  GlobalFree(save.memory);

  Create(LIST_COLOR_SET_259);
  Append(LIST_COLOR_SET_259, Square(-7, -7, 2));
  HGLOBAL h = BlockOf(set);
  ListRequest rq{};
  rq.memory = h;
  rq.list = LIST_COLOR_SET_259;
  rq.firstList = rq.lastList = LIST_COLOR_SET_259;  // 258 counts for 259
  ASSERT_EQ(Op(LM_READ_LISTS_MEMORY, rq), 0);
  StoreImage image = Image();
  const auto& atoms = image[LIST_COLOR_SET_259].atoms;
  // The old end atom became a deleted atom, which the image leaves out.
  ASSERT_EQ(atoms.size(), 5u);
  EXPECT_EQ(AtomTypeByte(atoms[0].data()), AT_HEAD);
  EXPECT_EQ(atoms[1], Square(-7, -7, 2));
  EXPECT_EQ(atoms[2], Square(0, 0, 5));
  EXPECT_EQ(atoms[3], Square(10, 0, 5));
  EXPECT_EQ(AtomTypeByte(atoms[4].data()), AT_END);
  EXPECT_EQ(AtomWord(atoms[4].data(), 2), LIST_COLOR_SET_259);
  std::vector<uint16_t> used;
  ASSERT_TRUE(ListBlockUsage(LIST_COLOR_SET_259, &used));

  // A damaged set changes nothing in the target.
  Bytes bad = set;
  for (auto& [id, at] : Chunks(bad))
    if (id == "CHNK") bad[at + 8] = uint8_t(bad[at + 8] + 1);  // the count word
  StoreImage before = Image();
  HGLOBAL hb = BlockOf(bad);
  rq.memory = hb;
  EXPECT_GT(Op(LM_READ_LISTS_MEMORY, rq), 0x4000);
  EXPECT_EQ(Image(), before);
  GlobalFree(hb);
  GlobalFree(h);
  rq.list = 5;  // not in use
  EXPECT_EQ(Op(LM_READ_LISTS_MEMORY, rq), LS_BAD_LIST);
}

TEST_F(DrawFile, ListsToFileAndBack) {
  Create(LIST_COLOR_SET_258);
  Append(LIST_COLOR_SET_258, Square(3, 4, 5));
  ListRequest save{};
  std::string name = Path("set.qwc");
  save.fileName = name.c_str();
  save.firstList = save.lastList = LIST_COLOR_SET_258;
  ASSERT_EQ(Op(LM_SAVE_LISTS, save), 0);
  EXPECT_EQ(DocumentFile, HFILE_ERROR);
  uint8_t header[256] = {};
  ASSERT_EQ(ReadDrawingHeader(name.c_str(), header), 1);
  EXPECT_EQ(header[4], kDrawingVersion);
  EXPECT_EQ(ReadThumbnail(name.c_str()), HGLOBAL(0)) << "no thumbnail without a renderer";
  Create(LIST_COLOR_SET_259);
  ListRequest read{};
  read.fileName = name.c_str();
  read.list = LIST_COLOR_SET_259;
  read.firstList = read.lastList = LIST_COLOR_SET_258;
  ASSERT_EQ(Op(LM_READ_LISTS_FILE, read), 0);
  StoreImage image = Image();
  ASSERT_EQ(image[LIST_COLOR_SET_259].atoms.size(), 3u);
  EXPECT_EQ(image[LIST_COLOR_SET_259].atoms[1], Square(3, 4, 5));
  read.fileName = "";
  EXPECT_EQ(Op(LM_READ_LISTS_FILE, read), FS_INVALID);
}

// ---- The open file and the file beside it ------------------------------------------------

// The kept handle is taken again after every save, whatever its outcome and
// whatever the name saved to, and another program reading the drawing does
// not make the save fail.
TEST_F(DrawFile, TheOpenDrawingStaysHeldAcrossSaves) {
  BuildDrawing();
  std::string a = Path("a.kwz");
  ASSERT_EQ(Save(LM_SAVE_KEEP_OPEN, a), 0);
  auto heldAgainstWriters = [&](const std::string& name) {
    OFSTRUCT of{};
    HFILE writer = OpenFile(name.c_str(), &of, OF_READWRITE | OF_SHARE_DENY_NONE);
    if (writer != HFILE_ERROR) _lclose(writer);
    return DocumentFile != HFILE_ERROR && writer == HFILE_ERROR;
  };
  OFSTRUCT of{};
  HFILE reader = OpenFile(a.c_str(), &of, OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(reader, HFILE_ERROR);
  Append(10, Square(5000, 5000, 10));
  EXPECT_EQ(Save(LM_SAVE_KEEP_OPEN, a), 0) << "a reader does not stop the save";
  EXPECT_TRUE(heldAgainstWriters(a));
  _lclose(reader);
  Bytes saved = ReadFile(a);
  EXPECT_EQ(Save(LM_SAVE, Path("copy.kwz")), 0);
  EXPECT_TRUE(heldAgainstWriters(a)) << "a copy under another name leaves the drawing held";
  EXPECT_EQ(ReadFile(Path("copy.kwz")), saved);
  KernelTestFailWritesAfter(1000);
  EXPECT_EQ(Save(LM_SAVE_KEEP_OPEN, a), FS_DISK_FULL);
  KernelTestFailWritesAfter(0xFFFFFFFF);
  EXPECT_TRUE(heldAgainstWriters(a)) << "a failed save leaves it held";
  // Another program that may write it keeps it from being replaced; the
  // save fails and the drawing is held again.
  ASSERT_EQ(Save(LM_SAVE, Path("b.kwz")), 0);
  HFILE other = OpenFile(Path("b.kwz").c_str(), &of, OF_READWRITE | OF_SHARE_DENY_NONE);
  ASSERT_NE(other, HFILE_ERROR);
  EXPECT_EQ(Save(LM_SAVE, Path("b.kwz")), FS_IN_USE);
  _lclose(other);
  EXPECT_TRUE(heldAgainstWriters(a));
  EXPECT_EQ(ReadFile(a), saved);
}

// A drawing at a path longer than a DOS record (117 characters and more,
// where the file beside it passes 128) opens, saves back and is kept open
// as the document under its whole name.
TEST_F(DrawFile, ADrawingAtALongPathSavesBack) {
  for (size_t length : {size_t(117), size_t(127), size_t(200)}) {
    BuildDrawing();
    std::string name = dir_ + "/" + std::string(length - dir_.size() - 5, 'p') + ".kwz";
    ASSERT_EQ(name.size(), length);
    ASSERT_EQ(Save(LM_SAVE, name), 0) << length;
    Bytes saved = ReadFile(name);
    ClearDocument();
    ASSERT_EQ(Open(LM_OPEN_KEEP_OPEN, name), 0) << length;
    Append(10, Square(5000, 5000, 10));
    EXPECT_EQ(Save(LM_SAVE_KEEP_OPEN, name), 0) << length;
    EXPECT_NE(ReadFile(name), saved) << length;
    EXPECT_NE(DocumentFile, HFILE_ERROR) << length;
    ClearDocument();
    std::remove(name.c_str());
  }
}

// The new file is created under a name of its own: a document named like
// the old scheme's new file, and any such file beside the document, are
// never overwritten or deleted; nothing is left behind.
TEST_F(DrawFile, SavingTouchesNoOtherFile) {
  BuildDrawing();
  Bytes other = {'k', 'e', 'e', 'p'};
  WriteFile(Path("a.$$$"), other);
  ASSERT_EQ(Save(LM_SAVE, Path("a.kwz")), 0);
  EXPECT_EQ(ReadFile(Path("a.$$$")), other);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.$$$", "a.kwz"}));

  // A document whose own name is "<name>.$$$".
  ASSERT_EQ(Save(LM_SAVE, Path("b.$$$")), 0);
  Bytes old = ReadFile(Path("b.$$$"));
  Append(10, Square(5000, 5000, 10));
  KernelTestFailWritesAfter(3000);
  EXPECT_EQ(Save(LM_SAVE, Path("b.$$$")), FS_DISK_FULL);
  KernelTestFailWritesAfter(0xFFFFFFFF);
  EXPECT_EQ(ReadFile(Path("b.$$$")), old) << "a failed save keeps the document";
  EXPECT_EQ(Save(LM_SAVE, Path("b.$$$")), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.$$$", "a.kwz", "b.$$$"}));
  EXPECT_EQ(ReadFile(Path("a.$$$")), other);
}

// The new file's data reaches the disk before it replaces the old file: a
// commit that fails fails the save, and one refused for want of room (on
// the disk or in the user's quota) says the disk is full.
TEST_F(DrawFile, ASaveThatCannotReachTheDiskFails) {
  BuildDrawing();
  ASSERT_EQ(Save(LM_SAVE, Path("a.kwz")), 0);
  Bytes old = ReadFile(Path("a.kwz"));
  Append(10, Square(5000, 5000, 10));
  const struct {
    int hostError;
    uint16_t status;
  } cases[] = {{EIO, FS_WRITE_ERROR}, {ENOSPC, FS_DISK_FULL}, {EDQUOT, FS_DISK_FULL}};
  for (const auto& c : cases) {
    KernelTestFailCommits(c.hostError);
    EXPECT_EQ(Save(LM_SAVE_KEEP_OPEN, Path("a.kwz")), c.status) << c.hostError;
    KernelTestFailCommits(0);
    EXPECT_EQ(ReadFile(Path("a.kwz")), old) << c.hostError;
    EXPECT_EQ(Listing(), std::vector<std::string>{"a.kwz"}) << c.hostError;
  }
}

// The saved file keeps the old one's permissions.
TEST_F(DrawFile, TheSavedFileKeepsItsMode) {
  BuildDrawing();
  for (mode_t mode : {0600, 0640, 0604, 0664}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(Save(LM_SAVE, Path("a.kwz")), 0);
    ASSERT_EQ(chmod(Path("a.kwz").c_str(), mode), 0);
    ASSERT_EQ(Save(LM_SAVE, Path("a.kwz")), 0);
    struct stat st;
    ASSERT_EQ(stat(Path("a.kwz").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

// Saving through a symbolic link replaces the file it names; the link stays.
TEST_F(DrawFile, SavingThroughALinkReplacesItsTarget) {
  BuildDrawing();
  ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
  ASSERT_EQ(Save(LM_SAVE, Path("real/a.kwz")), 0);
  ASSERT_EQ(symlink("real/a.kwz", Path("link.kwz").c_str()), 0);
  Append(10, Square(5000, 5000, 10));
  ASSERT_EQ(Save(LM_SAVE_KEEP_OPEN, Path("link.kwz")), 0);
  struct stat st;
  ASSERT_EQ(lstat(Path("link.kwz").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is still a link";
  EXPECT_EQ(ReadFile(Path("real/a.kwz")), SaveToMemory()) << "the file it names holds the new drawing";
  EXPECT_EQ(Listing(Path("real")), std::vector<std::string>{"a.kwz"});
  EXPECT_EQ(Listing(), (std::vector<std::string>{"link.kwz", "real"}));
}

// ---- What the store holds saves and loads ---------------------------------------------------

// With every memory block taken, a save needs none of its own (and a save
// to memory only its result).
TEST_F(DrawFile, SavingWorksWithTheBlockTableFull) {
  BuildDrawing();
  StoreImage before = Image();
  std::vector<HGLOBAL> filler;
  while (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1)) filler.push_back(h);
  ASSERT_GT(filler.size(), 1000u);
  EXPECT_EQ(Save(LM_SAVE_KEEP_OPEN, Path("a.kwz")), 0);
  GlobalFree(filler.back());
  filler.pop_back();
  Bytes memory = SaveToMemory();
  for (HGLOBAL h : filler) GlobalFree(h);
  EXPECT_EQ(ReadFile(Path("a.kwz")), memory);
  EXPECT_EQ(Image(), before);
  ClearDocument();
  ASSERT_EQ(LoadFromMemory(memory), 0);
  EXPECT_EQ(Image(), before);
}

// A memory form as large as a block may be: the block grows to what the
// data needs when half its size again would not fit.
TEST_F(DrawFile, LargeMemoryFormsUpToTheBlockLimit) {
  Create(0);
  Create(10);
  Words path = LongPath(0, 4000);  // one block each
  for (int i = 0; i < 420; ++i) Append(10, path);
  StoreImage before = Image();
  Bytes form = SaveToMemory();
  ASSERT_GT(form.size(), 12300000u);
  ASSERT_LT(form.size(), 16000000u);
  ClearDocument();
  ASSERT_EQ(LoadFromMemory(form), 0);
  EXPECT_EQ(Image(), before);
}

// A drawing of more than 8192 blocks in one layer saves and opens again.
TEST_F(DrawFile, ADrawingPastEightThousandBlocksSavesAndOpens) {
  Create(0);
  Create(10);
  Words path = LongPath(0, 2040);  // just over half a block: one per block
  constexpr int kObjects = 8200;
  for (int i = 0; i < kObjects; ++i) {
    SetAtomWord(path.data(), kInstGroupId, uint16_t(i));
    Append(10, path);
  }
  std::vector<uint16_t> used;
  ASSERT_TRUE(ListBlockUsage(10, &used));
  ASSERT_GT(used.size(), 8192u);
  size_t blocks = used.size();
  ASSERT_EQ(Save(LM_SAVE_KEEP_OPEN, Path("big.kwz")), 0);
  drawfile::ReleaseDocumentFile();
  ClearDocument();
  ASSERT_EQ(Open(LM_OPEN_KEEP_OPEN, Path("big.kwz")), 0);
  ASSERT_TRUE(ListBlockUsage(10, &used));
  EXPECT_EQ(used.size(), blocks);
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  rq.firstList = rq.lastList = 10;
  int objects = 0;
  for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq))
    if (AtomTypeByte(rq.atom) == AT_INST) {
      EXPECT_EQ(AtomWord(rq.atom, kInstGroupId), uint16_t(objects));
      ++objects;
    }
  ListMgr(LM_CLOSE_CURSOR, &rq);
  EXPECT_EQ(objects, kObjects);
}

// ---- The selection's copy --------------------------------------------------------------------

// A path that uses a bitmap as colour reference goes into a copy of the
// selection whether or not it is selected, where the copy's extent meets it.
TEST_F(DrawFile, ClipboardCopyKeepsUnselectedBitmapPaths) {
  Create(0);
  Create(10);
  Words selected = Square(0, 0, 2000);
  SetAtomFlagByte(selected.data(), uint8_t(AtomFlagByte(selected.data()) | AF_SELECTED));
  Append(10, selected);
  Append(10, Square(3000, 3000, 10));  // unselected, not copied
  HGLOBAL header, bits;
  SmallDib(0x21, &header, &bits);
  constexpr uint16_t kReference = SF_BITMAP | SF_COLOR_REFERENCE;
  Append(10, BitmapObject(AddBitmapEntry(header, bits), 1000, kReference));
  Append(10, BitmapObject(1, 20000, kReference));  // outside the copy's extent
  Bytes clip = SaveToMemory(0x05, 0x04);
  ClearDocument();
  ASSERT_EQ(LoadFromMemory(clip), 0);
  StoreImage image = Image();
  ASSERT_EQ(image[10].atoms.size(), 4u);
  EXPECT_EQ(image[10].atoms[1], Square(0, 0, 2000)) << "saved copies are not selected";
  ASSERT_TRUE(RefersToBitmap(image[10].atoms[2].data()));
  const BitmapEntry* e = GetBitmapEntry(BitmapRefOf(image[10].atoms[2]));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->header && e->bits);
}

// ---- Appending a drawing of the older version ------------------------------------------------

// Appending an older drawing rebuilds only what it brings; it succeeds with
// its bitmaps bound, or fails leaving the target exactly as it was.
TEST_F(DrawFile, AppendingAnOlderDrawingSucceedsOrChangesNothing) {
  Create(0);
  Create(10);
  Append(10, Square(0, 0, 5));
  Append(10, Square(10, 0, 5));
  HGLOBAL header, bits;
  SmallDib(0x44, &header, &bits);
  Append(10, BitmapObject(AddBitmapEntry(header, bits), 100));
  Bytes older = SaveToMemory();
  older[20 + 4] = 1;  // the header's version byte
  ClearDocument();

  // Damaged after the end marker (the bitmap's bits cut short), or with an
  // old record whose lengths do not add up.
  Bytes badBitmap = older, badRecord = older;
  int list = -1;
  for (auto& [id, at] : Chunks(older)) {
    if (id == "LAYR") list = older[at + 8];
    if (id == "BTMP") badBitmap[at + 8 + 48 + 8 + 8] = 64;
    if (id == "CHNK" && list == 10) {  // head, objects, end
      badRecord[at + 8 + 2 + 6 + 1] = 2;  // the first square retyped as an old path
      badRecord[at + 8 + 2 + 6 + 2] = 5;  // too short for one
      badRecord[at + 8 + 2 + 6 + 3] = 0;
    }
  }
  // Opened as a drawing, an old record that cannot be rebuilt fails the load.
  EXPECT_EQ(LoadFromMemory(older), 0);
  ClearDocument();
  EXPECT_GT(LoadFromMemory(badRecord), 0x4000);
  EXPECT_TRUE(Image().empty());

  Create(0);
  Create(10);
  Append(10, Square(-50, -50, 7));
  SmallDib(0x66, &header, &bits);
  uint16_t own = AddBitmapEntry(header, bits);
  Append(10, BitmapObject(own, -500));
  Bytes ownBits = BlockBytes(GetBitmapEntry(own)->bits);
  StoreImage before = Image();
  unsigned blocks = KernelTestLiveGlobalBlocks();
  auto append = [&](const Bytes& form, bool fromFile) {
    ListRequest rq{};
    rq.list = 10;
    rq.firstList = rq.lastList = 10;
    if (fromFile) {
      WriteFile(Path("older.kwz"), form);
      std::string name = Path("older.kwz");
      rq.fileName = name.c_str();
      return Op(LM_READ_LISTS_FILE, rq);
    }
    HGLOBAL h = BlockOf(form);
    rq.memory = h;
    uint16_t st = Op(LM_READ_LISTS_MEMORY, rq);
    GlobalFree(h);
    return st;
  };
  for (bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "file" : "memory");
    for (const Bytes* bad : {&badBitmap, &badRecord}) {
      EXPECT_GT(append(*bad, fromFile), 0x4000) << (bad == &badBitmap ? "bitmap" : "record");
      EXPECT_EQ(Image(), before);
      EXPECT_EQ(BlockBytes(GetBitmapEntry(own)->bits), ownBits);
      EXPECT_EQ(KernelTestLiveGlobalBlocks(), blocks);
    }
  }
  ASSERT_EQ(append(older, false), 0);
  StoreImage image = Image();
  const auto& atoms = image[10].atoms;
  ASSERT_EQ(atoms.size(), 7u);
  EXPECT_EQ(atoms[1], before[10].atoms[1]);
  EXPECT_EQ(atoms[2], before[10].atoms[2]);
  EXPECT_EQ(atoms[3], Square(0, 0, 5));
  EXPECT_EQ(atoms[4], Square(10, 0, 5));
  EXPECT_EQ(AtomTypeByte(atoms[6].data()), AT_END);
  for (int i : {2, 5}) {
    const BitmapEntry* e = GetBitmapEntry(BitmapRefOf(atoms[i]));
    ASSERT_NE(e, nullptr) << i;
    EXPECT_TRUE(e->header && e->bits) << i;
  }
  EXPECT_EQ(BitmapRefOf(atoms[2]), own);
  EXPECT_NE(BitmapRefOf(atoms[5]), own);
  std::vector<uint16_t> used;
  EXPECT_TRUE(ListBlockUsage(10, &used));
}

// With KWZ_WRITE_SEEDS set to a directory, writes small drawings there for
// the fuzzer's corpus; each seed is a drawing the reader takes.
TEST_F(DrawFile, WriteFuzzSeeds) {
  const char* dir = std::getenv("KWZ_WRITE_SEEDS");
  if (!dir) GTEST_SKIP();
  Create(0);
  Create(10);
  const Bytes empty = SaveToMemory();
  Append(10, Square(0, 0, 100));
  HGLOBAL header, bits;
  SmallDib(0x33, &header, &bits);
  Append(10, BitmapObject(AddBitmapEntry(header, bits), 0));
  Create(11);
  ListDescriptorOf(11)->hidden = 1;
  VerticalGuides.count = 1;
  const Bytes layers = SaveToMemory();
  for (const Bytes* seed : {&empty, &layers}) {
    ClearDocument();
    EXPECT_EQ(LoadFromMemory(*seed), 0);
  }
  WriteFile(std::string(dir) + "/empty.kwz", empty);
  WriteFile(std::string(dir) + "/layers.kwz", layers);
}

}  // namespace

// A drawing of 100,000 curved paths (a form of more than 12 MB) goes
// through memory as through a file; one past the largest block fails with
// a status and leaves the store as it was.
TEST_F(DrawFile, LargeDrawingsThroughMemory) {
  auto build = [&](int paths) {
    Create(0);
    Create(10);
    for (int i = 0; i < paths; ++i) Append(10, CurvedPath(Coord(i % 3000), Coord(i / 3000)));
  };
  build(100000);
  StoreImage before = Image();
  Bytes form = SaveToMemory();
  ASSERT_GT(form.size(), 12u << 20);
  ASSERT_EQ(Save(LM_SAVE, Path("large.kwz")), 0);
  EXPECT_EQ(ReadFile(Path("large.kwz")), form) << "the memory form is the file form";
  ClearDocument();
  ASSERT_EQ(LoadFromMemory(form), 0);
  EXPECT_TRUE(Image() == before) << "loaded from memory";
  ClearDocument();
  ASSERT_EQ(Open(LM_READ_FILE, Path("large.kwz")), 0);
  StoreImage opened = Image();
  opened.erase(LIST_GLYPH_CACHE);  // opening a document file starts its glyph cache
  EXPECT_TRUE(opened == before) << "opened from the file";

  ClearDocument();
  build(130000);
  before = Image();
  unsigned blocks = KernelTestLiveGlobalBlocks();
  ListRequest rq = MemorySave();
  EXPECT_NE(ListMgr(LM_SAVE_MEMORY, &rq), 0);
  EXPECT_FALSE(rq.memory);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), blocks) << "the block is freed";
  EXPECT_TRUE(Image() == before);
}
