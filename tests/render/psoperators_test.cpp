// The PostScript operator layer: the lines each operation sends, read back
// from the PASSTHROUGH escapes a metafile DC records, and the caches that
// keep unchanged state from being sent again.
#include "render/psoperators.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "model/atoms.h"
#include "object_fixture.h"

namespace {

// 300 pixels per inch at scale 1.
constexpr double kScale300 = 300.0 / 1152;

std::string Sent(const std::function<void()>& write) {
  HDC mdc = CreateMetaFile(nullptr);
  PSBeginPage(mdc, 0, 0, kScale300, kScale300);
  write();
  HMETAFILE mf = CloseMetaFile(mdc);
  std::string text;
  auto collect = [](HDC, HANDLETABLE*, METARECORD* r, int, void* data) -> int {
    if (r->rdFunction == META_ESCAPE && r->rdParm[0] == PASSTHROUGH) {
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r->rdParm[2]);
      static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(bytes + 2),
                                              size_t(bytes[0] | bytes[1] << 8));
    }
    return 1;
  };
  EnumMetaFile(mdc, mf, collect, &text);
  DeleteMetaFile(mf);
  return text;
}

struct Case {
  const char* name;
  std::function<void()> write;
  const char* lines;
};

TEST(PSOperators, LinesSent) {
  const uint8_t dashed[8] = {32, 16, 0};
  const uint8_t solid[8] = {};
  const Case cases[] = {
      {"join clamped, then cached", [] { PSSetLineJoin(5), PSSetLineJoin(5); }, "2 @LJ\r\n"},
      {"join -1 empties the cache", [] { PSSetLineJoin(1), PSSetLineJoin(-1), PSSetLineJoin(1); },
       "1 @LJ\r\n1 @LJ\r\n"},
      {"cap below 0 is 0", [] { PSSetLineCap(-3); }, "0 @LC\r\n"},
      {"width at 300 dpi", [] { PSSetLineWidth(16), PSSetLineWidth(16); }, "4.167 @LW\r\n"},
      {"dash", [&] { PSSetDash(dashed); }, "[ 33.333 16.667  ] 0 @DS\r\n"},
      {"solid once after a dash", [&] { PSSetDash(solid), PSSetDash(dashed), PSSetDash(solid), PSSetDash(solid); },
       "[ 33.333 16.667  ] 0 @DS\r\n[] 0 @DS\r\n"},
      {"composite colour",
       [] {
         PSSetColor(ColorValue{200, 0, 0, 200, 100, 128});
       },
       "0.000 0.500 0.500 0.000 @CMYK\r\n"},
      {"same colour again",
       [] {
         PSSetColor(ColorValue{0, 200, 0, 0, 200, 128}), PSSetColor(ColorValue{0, 200, 0, 0, 200, 128});
       },
       "1.000 0.000 0.000 0.000 @CMYK\r\n"},
      {"grestore empties the colour cache",
       [] {
         PSSetColor(ColorValue{0, 200, 0, 0, 200, 128}), PSGRestore(), PSSetColor(ColorValue{0, 200, 0, 0, 200, 128});
       },
       "1.000 0.000 0.000 0.000 @CMYK\r\ngrestore\r\n0.000 0.000 0.000 0.000 @CMYK\r\n1.000 0.000 0.000 0.000 "
       "@CMYK\r\n"},
      {"points mapped, y downward", [] { PSMoveTo(1152, -1152), PSLineTo(0, 0); },
       "300.000 300.000 @MT\r\n0.000 0.000 @LT\r\n"},
      {"clip then new path", [] { PSClip(); }, "@CL\r\n@N\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sent(c.write), c.lines) << c.name;
}

TEST(PSOperators, SeparatedColoursAndOutputOff) {
  PrintSettings print = CurrentPrintSettings;
  print.separations = 1;
  SetPrintSettings(print);
  // Ink in the black byte: a grey; no ink with the last byte 128 knocks
  // out; no ink with the last byte 0 stops the output until ink comes.
  std::string s = Sent([] {
    PSSetColor(ColorValue{0, 0, 200, 0, 200, 128});
    PSSetColor(ColorValue{0, 0, 0, 0, 200, 128});
    PSSetColor(ColorValue{0, 0, 0, 0, 200, 0});
    PSNewPath();
    PSSetColor(ColorValue{0, 0, 100, 0, 200, 0});
    PSNewPath();
  });
  EXPECT_EQ(s, "0.000 @SG\r\n1.000 @SG\r\n0.500 @SG\r\n@N\r\n");
  // With the output off only paths and painting are dropped: the state,
  // the clips and the caches still go out, and a clip's own path too.
  s = Sent([] {
    PSSetColor(ColorValue{0, 0, 0, 0, 200, 0});
    PSGSave();
    {
      PSClipPathScope clip;
      PSMoveTo(0, 0);
      PSClip();
    }
    PSSetLineWidth(3);
    PSMoveTo(0, 0);
    PSFill();
    PSStroke();
    PSInitClip();
    PSGRestore();
  });
  print = CurrentPrintSettings;
  print.separations = 0;
  SetPrintSettings(print);
  EXPECT_EQ(s, "gsave\r\n0.000 0.000 @MT\r\n@CL\r\n@N\r\n0.781 @LW\r\n@IC\r\ngrestore\r\n1.000 @SG\r\n");
}

// A closed subpath whose last point is its first gets a closepath before
// the stroke, an open one its two line ends.
TEST(PSOperators, StrokeClosesOnlyReturningSubpaths) {
  static int lineEnds;
  lineEnds = 0;
  RenderServices.drawLineEnd = [](HDC, short, short, short, short, int32_t, double, short, short mode) {
    if (mode == 2) ++lineEnds;
  };
  Object o;
  o.Subpath(0, 1152, 0, 1152).Add(LineStyle(FK_COLOR, RGB(0, 0, 0), 16)).Rect(0, 0, 1152, 1152);
  o.Add(PointAtom(AT_START_POINT, 0, 0)).Add(PointAtom(AT_LINE_TO, 1152, 0));
  std::vector<uint16_t> w = o.Words();
  uint16_t* sub = w.data() + kInstHeaderWords;
  // Triangle ends at both ends of the open subpath.
  SetAtomByte(sub + kSubpathHeaderWords, kLineStartEndByte, 1);
  SetAtomByte(sub + kSubpathHeaderWords, kLineEndEndByte, 1);
  std::string s = Sent([sub] {
    PSStrokeSubpath(HDC(), sub, sub + kSubpathHeaderWords + kLineStyleWords, 0, 16, sub + kSubpathHeaderWords,
                    kScale300, 0, 0, 0);
  });
  ResetRenderHooks();
  EXPECT_NE(s.find("@LT\r\n@CP\r\n@S\r\n@N\r\n0.000 0.000 @MT\r\n300.000 0.000 @LT\r\n@S\r\n"), std::string::npos) << s;
  EXPECT_EQ(lineEnds, 2);
}

}  // namespace
