// Metafiles: the bytes of recorded calls, playback against drawing
// directly, the handle calls, files read by other programs, enumeration,
// escapes, and damaged metafiles.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

std::vector<uint8_t> Bits(HMETAFILE mf) {
  HGLOBAL g = GetMetaFileBits(mf);
  std::vector<uint8_t> out(GlobalSize(g));
  const void* p = GlobalLock(g);
  std::memcpy(out.data(), p, out.size());
  GlobalUnlock(g);
  SetMetaFileBits(g);
  return out;
}

// A memory metafile of exactly these bytes.
HMETAFILE FromBytes(const std::vector<uint8_t>& b) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(b.size()));
  std::memcpy(GlobalLock(g), b.data(), b.size());
  GlobalUnlock(g);
  return SetMetaFileBits(g);
}

std::vector<uint8_t> W(std::initializer_list<int> words) {
  std::vector<uint8_t> b;
  for (int w : words) {
    b.push_back(static_cast<uint8_t>(w));
    b.push_back(static_cast<uint8_t>(w >> 8));
  }
  return b;
}
void Append(std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { a.insert(a.end(), b.begin(), b.end()); }
// A record with its size worked out.
std::vector<uint8_t> R(int function, std::initializer_list<int> params) {
  std::vector<uint8_t> b = W({static_cast<int>(3 + params.size()), 0, function});
  Append(b, W(params));
  return b;
}

TEST(Metafile, BytesOfASmallMetafile) {
  HDC mdc = CreateMetaFile(nullptr);
  ASSERT_TRUE(mdc);
  EXPECT_EQ(GetObjectType(HGDIOBJ(mdc.value)), OBJ_METADC);
  HPEN pen = CreatePen(PS_DASH, 3, RGB(0x11, 0x22, 0x33));
  SetWindowOrg(mdc, -5, 7);
  SetWindowExt(mdc, 100, -200);
  HGDIOBJ old = SelectObject(mdc, pen);
  MoveTo(mdc, 1, 2);
  LineTo(mdc, 300, -4);
  SelectObject(mdc, pen);  // already in the table: a select only
  Rectangle(mdc, 0, 0, 10, 20);
  Escape(mdc, MFCOMMENT, 3, "abc", nullptr);
  SelectObject(mdc, old);
  DeleteObject(pen);
  TextOut(mdc, 4, 5, "Hey", 3);
  HMETAFILE mf = CloseMetaFile(mdc);
  ASSERT_TRUE(mf);
  std::vector<uint8_t> want;
  // Header: memory, 9 words, version 3.0, size in words, 2 objects, max record, 0.
  std::vector<uint8_t> body;
  Append(body, W({5, 0, 0x020B, 7, -5}));                               // SETWINDOWORG y, x
  Append(body, W({5, 0, 0x020C, -200, 100}));                           // SETWINDOWEXT y, x
  Append(body, W({8, 0, 0x02FA, PS_DASH, 3, 0, 0x2211, 0x0033}));      // CREATEPENINDIRECT
  Append(body, W({4, 0, 0x012D, 0}));                                   // SELECTOBJECT 0
  Append(body, W({5, 0, 0x0214, 2, 1}));                                // MOVETO
  Append(body, W({5, 0, 0x0213, -4, 300}));                             // LINETO
  Append(body, W({4, 0, 0x012D, 0}));                                   // SELECTOBJECT 0
  Append(body, W({7, 0, 0x041B, 20, 10, 0, 0}));                        // RECTANGLE b, r, t, l
  Append(body, W({7, 0, 0x0626, MFCOMMENT, 3, 'a' | ('b' << 8), 'c'})); // ESCAPE, padded
  Append(body, W({8, 0, 0x02FA, PS_SOLID, 0, 0, 0, 0}));                // the stock black pen
  Append(body, W({4, 0, 0x012D, 1}));                                   // SELECTOBJECT 1
  Append(body, W({4, 0, 0x01F0, 0}));                                   // DELETEOBJECT 0
  Append(body, W({8, 0, 0x0521, 3, 'H' | ('e' << 8), 'y', 5, 4}));      // TEXTOUT count, text, y, x
  Append(body, W({3, 0, 0}));                                           // end
  uint32_t words = static_cast<uint32_t>((18 + body.size()) / 2);
  want = W({1, 9, 0x0300, static_cast<int>(words & 0xFFFF), static_cast<int>(words >> 16), 2, 8, 0, 0});
  Append(want, body);
  std::vector<uint8_t> got = Bits(mf);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "byte " << i;
  // The handle is the global block of the bits: no copy either way.
  HGLOBAL g = GetMetaFileBits(mf);
  EXPECT_EQ(g.value, mf.value);
  EXPECT_EQ(GlobalSize(g), want.size());
  EXPECT_EQ(SetMetaFileBits(g).value, g.value);
  EXPECT_TRUE(DeleteMetaFile(mf));
}

TEST(Metafile, DeletedSlotsAreReusedLowestFirst) {
  HDC mdc = CreateMetaFile(nullptr);
  HBRUSH a = CreateSolidBrush(RGB(1, 2, 3)), b = CreateSolidBrush(RGB(4, 5, 6)), c = CreateHatchBrush(HS_CROSS, 0);
  SelectObject(mdc, a);
  SelectObject(mdc, b);
  SelectObject(mdc, GetStockObject(WHITE_BRUSH));
  DeleteObject(a);
  SelectObject(mdc, c);  // into slot 0 again
  HMETAFILE mf = CloseMetaFile(mdc);
  std::vector<uint8_t> bits = Bits(mf);
  EXPECT_EQ(bits[10], 3);  // three slots in use at most
  std::vector<uint8_t> tail(bits.end() - 14 - 8 - 6, bits.end() - 6);
  std::vector<uint8_t> want = W({7, 0, 0x02FC, BS_HATCHED, 0, 0, HS_CROSS});
  Append(want, W({4, 0, 0x012D, 0}));
  EXPECT_EQ(tail, want);
  DeleteObject(b);
  DeleteObject(c);
  DeleteMetaFile(mf);
}

using Calls = std::function<void(HDC)>;

// Draws the calls directly and through a recorded metafile on two equal
// canvases of the given depth; the pixels must be the same.
void ExpectSamePixels(const Calls& calls, int bpp = 24) {
  Canvas direct(96, 96, bpp), played(96, 96, bpp);
  PatBlt(direct.dc, 0, 0, 96, 96, BLACKNESS);
  PatBlt(played.dc, 0, 0, 96, 96, BLACKNESS);
  calls(direct.dc);
  HDC mdc = CreateMetaFile(nullptr);
  calls(mdc);
  HMETAFILE mf = CloseMetaFile(mdc);
  ASSERT_TRUE(mf);
  EXPECT_TRUE(PlayMetaFile(played.dc, mf));
  EXPECT_EQ(direct.Snapshot(), played.Snapshot());
  EXPECT_GT(direct.Count([](COLORREF c) { return c != 0; }), 0);
  DeleteMetaFile(mf);
}

TEST(Metafile, PlaybackMatchesDrawingDirectly) {
  const BYTE dibBits[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  const std::vector<std::pair<const char*, Calls>> table = {
      {"lines and shapes", [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
         HBRUSH br = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 255, 0));
         HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, br);
         MoveTo(dc, 2, 2);
         LineTo(dc, 90, 40);
         Rectangle(dc, 10, 10, 50, 40);
         Ellipse(dc, 40, 40, 90, 80);
         RoundRect(dc, 5, 50, 40, 90, 10, 10);
         Pie(dc, 50, 5, 90, 45, 90, 25, 50, 5);
         Arc(dc, 0, 0, 96, 96, 96, 48, 0, 48);
         Chord(dc, 20, 60, 60, 95, 20, 80, 60, 80);
         POINT tri[3] = {{60, 60}, {90, 90}, {60, 90}};
         Polygon(dc, tri, 3);
         POINT pl[4] = {{0, 95}, {30, 70}, {60, 95}, {95, 60}};
         Polyline(dc, pl, 4);
         POINT pp[7] = {{5, 5}, {25, 5}, {25, 25}, {5, 25}, {10, 10}, {20, 10}, {15, 20}};
         int counts[2] = {4, 3};
         SetPolyFillMode(dc, WINDING);
         PolyPolygon(dc, pp, counts, 2);
         SetPixel(dc, 93, 3, RGB(1, 2, 3));
         SelectObject(dc, op);
         SelectObject(dc, ob);
         DeleteObject(pen);
         DeleteObject(br);
       }},
      {"every ROP2 mode", [](HDC dc) {
         PatBlt(dc, 0, 0, 96, 48, WHITENESS);
         HBRUSH br = CreateSolidBrush(RGB(200, 100, 50));
         HGDIOBJ ob = SelectObject(dc, br);
         HPEN pen = CreatePen(PS_SOLID, 1, RGB(90, 180, 30));
         HGDIOBJ op = SelectObject(dc, pen);
         for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
           SetROP2(dc, mode);
           int x = (mode - 1) % 8 * 12, y = (mode - 1) / 8 * 48;
           Rectangle(dc, x, y, x + 12, y + 40);
           MoveTo(dc, x, y + 44);
           LineTo(dc, x + 12, y + 44);
         }
         SetROP2(dc, R2_COPYPEN);
         SelectObject(dc, ob);
         SelectObject(dc, op);
         DeleteObject(br);
         DeleteObject(pen);
       }},
      {"mapping, save and restore, clipping", [](HDC dc) {
         SaveDC(dc);
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowOrg(dc, -100, 100);
         SetWindowExt(dc, 400, -400);
         SetViewportExt(dc, 96, 96);
         IntersectClipRect(dc, -80, 80, 60, -60);
         SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
         Ellipse(dc, -100, 100, 200, -200);
         RestoreDC(dc, -1);
         ExcludeClipRect(dc, 40, 40, 60, 60);
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         Rectangle(dc, 30, 30, 70, 70);
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
       }},
      {"blits and DIBs", [&dibBits](HDC dc) {
         PatBlt(dc, 0, 0, 50, 50, WHITENESS);
         PatBlt(dc, 10, 10, 30, 30, DSTINVERT);
         HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
         HGDIOBJ ob = SelectObject(dc, br);
         PatBlt(dc, 20, 60, 40, 20, PATINVERT);
         SelectObject(dc, ob);
         DeleteObject(br);
         struct {
           BITMAPINFOHEADER h;
           RGBQUAD c[2];
         } info{{40, 8, 8, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 255, 0}, {255, 255, 0, 0}}};
         BYTE rows[32];
         for (int i = 0; i < 32; ++i) rows[i] = (i % 4 == 0) ? dibBits[i / 4] : 0;
         StretchDIBits(dc, 50, 0, 40, 40, 0, 0, 8, 8, rows, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                       SRCCOPY);
         SetDIBitsToDevice(dc, 60, 60, 8, 8, 0, 0, 0, 8, rows, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
         RECT r{70, 45, 90, 55};
         FillRect(dc, &r, HBRUSH(GetStockObject(GRAY_BRUSH)));
         InvertRect(dc, &r);
       }},
      {"blit from a memory DC", [](HDC dc) {
         HDC src = CreateCompatibleDC(HDC());
         HBITMAP bm = CreateBitmap(16, 16, 1, 24, nullptr);
         HGDIOBJ old = SelectObject(src, bm);
         PatBlt(src, 0, 0, 16, 16, WHITENESS);
         Ellipse(src, 0, 0, 16, 16);
         BitBlt(dc, 5, 5, 16, 16, src, 0, 0, SRCCOPY);
         StretchBlt(dc, 30, 30, 48, 32, src, 0, 0, 16, 16, SRCINVERT);
         SelectObject(src, old);
         DeleteObject(bm);
         DeleteDC(src);
       }},
      {"regions", [](HDC dc) {
         HRGN a = CreateEllipticRgn(10, 10, 80, 60);
         HRGN b = CreateRectRgn(30, 40, 90, 90);
         CombineRgn(a, a, b, RGN_XOR);
         FillRgn(dc, a, HBRUSH(GetStockObject(WHITE_BRUSH)));
         FrameRgn(dc, b, HBRUSH(GetStockObject(GRAY_BRUSH)), 2, 3);
         InvertRgn(dc, b);
         SelectClipRgn(dc, a);
         PatBlt(dc, 0, 0, 96, 96, DSTINVERT);
         SelectClipRgn(dc, HRGN());
         DeleteObject(a);
         DeleteObject(b);
       }},
  };
  for (const auto& [name, calls] : table) {
    SCOPED_TRACE(name);
    ExpectSamePixels(calls);
    ExpectSamePixels(calls, 8);
  }
}

TEST(Metafile, TextPlaysBackTheSame) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf")) GTEST_SKIP();
  ExpectSamePixels([](HDC dc) {
    HFONT f = CreateFont(-18, 0, 300, 300, FW_BOLD, 1, 1, 0, 0, 0, 0, 0, 0, "Times New Roman");
    HGDIOBJ old = SelectObject(dc, f);
    SetTextColor(dc, RGB(255, 255, 0));
    SetBkColor(dc, RGB(0, 0, 128));
    TextOut(dc, 5, 60, "Rotated", 7);
    SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    int dx[4] = {9, 12, 15, 18};
    RECT r{10, 70, 80, 90};
    ExtTextOut(dc, 48, 85, ETO_OPAQUE | ETO_CLIPPED, &r, "Wide", 4, dx);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_UPDATECP);
    MoveTo(dc, 2, 2);
    TextOut(dc, 0, 0, "ab", 2);
    TextOut(dc, 0, 0, "cd", 2);
    SelectObject(dc, old);
    DeleteObject(f);
  });
}

TEST(Metafile, FilesAndCopies) {
  auto dir = std::filesystem::temp_directory_path() / "kwz_mf_test";
  std::filesystem::create_directories(dir);
  std::string path = (dir / "pic.wmf").string();
  HDC mdc = CreateMetaFile(path.c_str());
  ASSERT_TRUE(mdc);
  SetWindowOrg(mdc, 0, 0);
  SetWindowExt(mdc, 200, 100);
  HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(mdc, br);
  Rectangle(mdc, 10, 10, 190, 90);
  SelectObject(mdc, GetStockObject(WHITE_BRUSH));
  DeleteObject(br);
  HMETAFILE mf = CloseMetaFile(mdc);
  ASSERT_TRUE(mf);
  HMETAFILE loaded = GetMetaFile(path.c_str());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Bits(loaded), Bits(mf));
  EXPECT_EQ(Bits(loaded)[0], 2);  // a disk metafile
  HMETAFILE mem = CopyMetaFile(loaded, nullptr);
  std::vector<uint8_t> m = Bits(mem);
  EXPECT_EQ(m[0], 1);
  m[0] = 2;
  EXPECT_EQ(m, Bits(mf));
  std::string copy = (dir / "copy.wmf").string();
  HMETAFILE disk = CopyMetaFile(mem, copy.c_str());
  EXPECT_TRUE(disk);
  EXPECT_EQ(std::filesystem::file_size(copy), m.size());
  Canvas a(200, 100), b(200, 100);
  EXPECT_TRUE(PlayMetaFile(a.dc, mf));
  EXPECT_TRUE(PlayMetaFile(b.dc, disk));
  EXPECT_EQ(a.Snapshot(), b.Snapshot());
  EXPECT_EQ(a.At(100, 50), RGB(255, 0, 0));
  for (HMETAFILE h : {mf, loaded, mem, disk}) EXPECT_TRUE(DeleteMetaFile(h));
  EXPECT_FALSE(GetMetaFile((dir / "missing.wmf").string().c_str()));
  // Another program reads the file: ImageMagick's WMF reader, when there.
  if (std::system("convert -list format 2>/dev/null | grep -q ' WMF'") == 0) {
    std::string png = (dir / "pic.png").string();
    std::string cmd = "convert '" + path + "' '" + png + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(png));
  }
  std::filesystem::remove_all(dir);
}

struct Seen {
  std::vector<uint16_t> functions;
  HDC target;
  int stopAfter = -1;
};
int Enumerate(HDC dc, HANDLETABLE* table, METARECORD* rec, int objects, void* data) {
  auto* s = static_cast<Seen*>(data);
  s->functions.push_back(rec->rdFunction);
  PlayMetaFileRecord(s->target ? s->target : dc, table, rec, static_cast<UINT>(objects));
  return s->stopAfter < 0 || static_cast<int>(s->functions.size()) < s->stopAfter;
}

TEST(Metafile, EnumerationWithPlayMetaFileRecord) {
  HDC mdc = CreateMetaFile(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 255, 0));
  SelectObject(mdc, pen);
  SelectObject(mdc, GetStockObject(NULL_BRUSH));
  Ellipse(mdc, 5, 5, 60, 60);
  DeleteObject(pen);
  HMETAFILE mf = CloseMetaFile(mdc);
  Canvas a, b;
  Seen seen;
  seen.target = b.dc;
  EXPECT_TRUE(EnumMetaFile(a.dc, mf, Enumerate, &seen));
  EXPECT_EQ(seen.functions, (std::vector<uint16_t>{META_CREATEPENINDIRECT, META_SELECTOBJECT,
                                                   META_CREATEBRUSHINDIRECT, META_SELECTOBJECT, META_ELLIPSE,
                                                   META_DELETEOBJECT}));
  Canvas c;
  PlayMetaFile(c.dc, mf);
  EXPECT_EQ(b.Snapshot(), c.Snapshot());
  EXPECT_GT(c.CountInk(), 50);
  Seen stop;
  stop.target = a.dc;
  stop.stopAfter = 2;
  EXPECT_FALSE(EnumMetaFile(a.dc, mf, Enumerate, &stop));
  EXPECT_EQ(stop.functions.size(), 2u);
  DeleteMetaFile(mf);
}

TEST(Metafile, QueryEscSupport) {
  Canvas c;
  HDC mdc = CreateMetaFile(nullptr);
  auto query = [](HDC dc, WORD esc) { return Escape(dc, QUERYESCSUPPORT, 2, &esc, nullptr); };
  EXPECT_EQ(query(mdc, MFCOMMENT), 1);
  EXPECT_EQ(query(mdc, SETCOPYCOUNT), 0);
  EXPECT_EQ(query(c.dc, QUERYESCSUPPORT), 1);
  EXPECT_EQ(query(c.dc, MFCOMMENT), 0);
  EXPECT_EQ(query(c.dc, GETSCALINGFACTOR), 0);
  HMETAFILE mf = CloseMetaFile(mdc);
  EXPECT_EQ(Bits(mf).size(), 18u + 6u);  // queries are not recorded
  DeleteMetaFile(mf);
}

// A metafile with a red rectangle, then whatever the case appends, then
// a green rectangle and the end.
std::vector<uint8_t> Damaged(const std::vector<uint8_t>& middle, int objects = 1, bool end = true) {
  std::vector<uint8_t> body;
  Append(body, W({7, 0, 0x02FC, BS_SOLID, 0x00FF, 0, 0}));  // red brush into slot 0
  Append(body, W({4, 0, 0x012D, 0}));
  Append(body, W({7, 0, 0x041B, 20, 20, 0, 0}));
  Append(body, middle);
  Append(body, W({7, 0, 0x041B, 40, 40, 20, 20}));
  if (end) Append(body, W({3, 0, 0}));
  uint32_t words = static_cast<uint32_t>((18 + body.size()) / 2);
  std::vector<uint8_t> b = W({1, 9, 0x300, static_cast<int>(words & 0xFFFF), static_cast<int>(words >> 16), objects,
                              8, 0, 0});
  Append(b, body);
  return b;
}

TEST(Metafile, DamagedMetafilesPlayWhatTheyCanAndFail) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    bool secondDrawn;  // the rectangle after the damage
    bool walks;        // EnumMetaFile reaches the end (damage inside a record is the callback's)
  };
  std::vector<uint8_t> sound = Damaged({});
  std::vector<uint8_t> cut(sound.begin(), sound.end() - 10);  // mid-record
  std::vector<uint8_t> bigHeader = sound;
  bigHeader[6] = 0xFF;  // mtSize past the block
  std::vector<uint8_t> smallHeader = sound;
  smallHeader[6] = 12;  // mtSize short of the records
  smallHeader[7] = 0;
  std::vector<Case> cases = {
      {"sound", sound, true, true, true},
      {"truncated mid-record", cut, false, false, false},
      // The header's size is not trusted; the records end at the end record.
      {"header size past the block", bigHeader, true, true, true},
      {"header size short of the records", smallHeader, true, true, true},
      {"record length past the end", Damaged(W({0x7FFF, 0, 0x041B, 1, 2})), false, false, false},
      {"record shorter than its fields", Damaged(W({2, 0})), false, false, false},
      {"object index out of range", Damaged(R(0x012D, {5})), false, true, true},
      {"delete of an empty slot", Damaged(R(0x01F0, {3})), false, true, true},
      {"too few parameters", Damaged(R(0x041B, {1})), false, true, true},
      {"polygon count past the record", Damaged(R(0x0324, {100, 1, 2})), false, true, true},
      {"text count past the record", Damaged(R(0x0521, {50, 0x4141, 1})), false, true, true},
      {"DIB larger than its record",
       Damaged(R(0x0F43, {0x20, 0xCC, 0, 8, 8, 0, 0, 8, 8, 0, 0,  // 8x8 at 24 bits, no bits follow
                          40, 0, 8, 0, 8, 0, 1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
       false, true, true},
      {"creation beyond the table", Damaged(R(0x02FC, {BS_SOLID, 0, 0, 0})), false, true, true},
      {"no end record", Damaged({}, 1, false), false, true, false},
      {"unknown record", Damaged(R(0x7777, {})), false, true, true},
      // A device escape the target does not support (SETMITERLIMIT, 23, as
      // other programs write before wide outlines) plays as done.
      {"unsupported escape", Damaged(R(0x0626, {23, 4, 10, 0})), true, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HMETAFILE mf = FromBytes(k.bytes);
    Canvas c;
    EXPECT_EQ(PlayMetaFile(c.dc, mf), k.ok ? TRUE : FALSE);
    EXPECT_EQ(c.At(10, 10), RGB(255, 0, 0));  // what came before the damage
    EXPECT_EQ(c.At(30, 30) == RGB(255, 0, 0), k.secondDrawn);
    Seen seen{};
    EXPECT_EQ(EnumMetaFile(c.dc, mf, Enumerate, &seen), k.walks ? TRUE : FALSE);
    DeleteMetaFile(mf);
  }
  // Headers that are no metafile at all play nothing.
  for (std::vector<uint8_t> bad : {std::vector<uint8_t>(10, 0), W({3, 9, 0x300, 12, 0, 0, 3, 0, 0, 3, 0, 0}),
                                   W({1, 10, 0x300, 12, 0, 0, 3, 0, 0, 3, 0, 0})}) {
    HMETAFILE mf = FromBytes(bad);
    Canvas c;
    EXPECT_FALSE(PlayMetaFile(c.dc, mf));
    EXPECT_EQ(c.CountInk(), 0);
    DeleteMetaFile(mf);
  }
}

}  // namespace
