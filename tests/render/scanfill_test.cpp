#include "render/scanfill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/busy.h"

namespace {

std::vector<POINT> Pts(std::initializer_list<std::pair<int, int>> l) {
  std::vector<POINT> v;
  for (auto [x, y] : l) v.push_back(POINT{x, y});
  return v;
}

struct Clipped {
  std::vector<POINT> points;
  short last;
  short result;
};

Clipped Clip(const std::vector<POINT>& poly, int l, int t, int r, int b, int capacity = -1) {
  int cap = capacity < 0 ? ClipOutputCapacity(int(poly.size()) - 1) : capacity;
  std::vector<POINT> out(size_t(cap) + 1, POINT{-999, -999});
  Clipped c;
  c.result = ClipPolygonToRect(short(poly.size() - 1), poly.data(), out.data(), cap, short(l),
                               short(t), short(r), short(b), &c.last);
  EXPECT_EQ(out[size_t(cap)].x, -999) << "written past the output buffer";
  if (c.last > 0) c.points.assign(out.begin(), out.begin() + c.last + 1);
  return c;
}

// Even-odd inside test at a real point.
bool Inside(const std::vector<POINT>& p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    double xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

double DistanceToSegment(double px, double py, POINT a, POINT b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

double DistanceToOutline(const std::vector<POINT>& p, double x, double y) {
  double d = 1e9;
  for (size_t i = 0; i < p.size(); ++i) d = std::min(d, DistanceToSegment(x, y, p[i], p[(i + 1) % p.size()]));
  return d;
}

TEST(ClipPolygonToRect, KnownCases) {
  // A square round the rectangle becomes its four corners.
  Clipped c = Clip(Pts({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}}), 0, 0, 100, 100);
  ASSERT_EQ(c.last, 3);
  EXPECT_EQ(c.points.size(), 4u);
  std::vector<std::pair<int, int>> got;
  for (POINT p : c.points) got.push_back({p.x, p.y});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{100, 0}, {100, 100}, {0, 100}, {0, 0}}));

  // A triangle inside comes back whole, starting at its second point.
  c = Clip(Pts({{10, 10}, {50, 10}, {30, 40}}), 0, 0, 100, 100);
  ASSERT_EQ(c.last, 2);
  got.clear();
  for (POINT p : c.points) got.push_back({p.x, p.y});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{50, 10}, {30, 40}, {10, 10}}));

  // Wholly outside, beside the rectangle and round one corner without
  // entering it: no polygon.
  EXPECT_EQ(Clip(Pts({{200, 10}, {300, 10}, {250, 80}}), 0, 0, 100, 100).last, 0);
  EXPECT_EQ(Clip(Pts({{100, 100}, {150, 100}, {100, 150}}), 0, 0, 100, 100).last, 0);
  EXPECT_EQ(Clip(Pts({{120, -50}, {160, -50}, {160, 200}}), 0, 0, 100, 100).last, 0);
  // Too few points to be a polygon.
  EXPECT_EQ(Clip(Pts({{10, 10}, {50, 50}}), 0, 0, 100, 100).last, 0);
}

// Vertices beyond the 16-bit range keep their place: the edge from
// (-60000, 0) to (40000, 100) crosses x = 0 at y = 60, wherever its far end
// lies; so does the same edge run the other way.
TEST(ClipPolygonToRect, FarVerticesKeepTheirEdgesSlope) {
  struct Case {
    std::vector<POINT> poly;
    POINT crossing;
  } cases[] = {
      {Pts({{-60000, 0}, {40000, 100}, {40000, 200}, {-60000, 200}}), POINT{0, 60}},
      {Pts({{40000, 100}, {-60000, 0}, {-60000, 200}, {40000, 200}}), POINT{0, 60}},
      {Pts({{0, -70000}, {100, 30000}, {200, 30000}, {200, -70000}}), POINT{70, 0}},
  };
  for (const Case& c : cases) {
    Clipped r = Clip(c.poly, 0, 0, 1000, 1000);
    ASSERT_GE(r.last, 2);
    bool found = false;
    for (const POINT& p : r.points) found |= p.x == c.crossing.x && p.y == c.crossing.y;
    EXPECT_TRUE(found) << c.crossing.x << "," << c.crossing.y;
    for (const POINT& p : r.points) {
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, 1000);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 1000);
    }
  }
}

TEST(ClipPolygonToRect, DiamondThroughTheCornersGivesTheRectangle) {
  Clipped c = Clip(Pts({{50, -50}, {150, 50}, {50, 150}, {-50, 50}}), 0, 0, 100, 100);
  ASSERT_GE(c.last, 3);
  for (POINT p : c.points) {
    EXPECT_TRUE((p.x == 0 || p.x == 100) && (p.y == 0 || p.y == 100)) << p.x << "," << p.y;
  }
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 100; x += 7) EXPECT_TRUE(Inside(c.points, x + 0.5, y + 0.5));
}

TEST(ClipPolygonToRect, LeavesTheInputUntouchedAndRespectsTheOutputBuffer) {
  auto poly = Pts({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}});
  auto copy = poly;
  Clipped c = Clip(poly, 0, 0, 100, 100);
  EXPECT_EQ(c.last, 3);
  for (size_t i = 0; i < poly.size(); ++i) EXPECT_EQ(poly[i].x, copy[i].x);
  // An output buffer too small for the raw clip result gives no polygon and
  // is not written past.
  Clipped small = Clip(poly, 0, 0, 100, 100, 2);
  EXPECT_EQ(small.last, 0);
  EXPECT_EQ(small.result, 0);
}

// Polygons that weave in and out of the rectangle many times: the clipped
// polygon covers exactly the part of the original inside the rectangle,
// except within a pixel of an outline (where rounding of crossings shows).
TEST(ClipPolygonToRect, MatchesThePixelsOfTheOriginalInsideTheRectangle) {
  std::mt19937 rng(7);
  const int L = 20, T = 30, R = 120, B = 110;
  std::vector<std::vector<POINT>> polys;
  // A comb whose teeth cross the rectangle's top and bottom.
  std::vector<POINT> comb;
  for (int i = 0; i < 8; ++i) {
    comb.push_back(POINT{i * 20, -20});
    comb.push_back(POINT{i * 20 + 10, 150});
  }
  comb.push_back(POINT{160, 200});
  comb.push_back(POINT{-10, 200});
  polys.push_back(comb);
  // A star round the rectangle's centre whose points stick out of every side.
  std::vector<POINT> star;
  for (int i = 0; i < 18; ++i) {
    double a = i * M_PI / 9, r = (i % 2) ? 30 : 95;
    star.push_back(POINT{70 + int(std::lround(r * std::cos(a))), 70 + int(std::lround(r * std::sin(a)))});
  }
  polys.push_back(star);
  std::uniform_int_distribution<int> coord(-40, 180);
  for (int k = 0; k < 40; ++k) {
    std::vector<POINT> p(3 + k % 12);
    for (POINT& q : p) q = POINT{coord(rng), coord(rng)};
    polys.push_back(p);
  }
  for (size_t k = 0; k < polys.size(); ++k) {
    const auto& p = polys[k];
    Clipped c = Clip(p, L, T, R, B);
    for (int y = T; y < B; ++y) {
      for (int x = L; x < R; ++x) {
        double px = x + 0.5, py = y + 0.5;
        bool want = Inside(p, px, py);
        bool got = c.last > 0 && Inside(c.points, px, py);
        if (want != got) {
          ASSERT_LT(DistanceToOutline(p, px, py), 1.5) << "polygon " << k << " at " << x << "," << y;
        }
      }
    }
    for (POINT q : c.points) {
      EXPECT_TRUE(q.x >= L && q.x <= R && q.y >= T && q.y <= B) << "polygon " << k;
    }
  }
}

// ------------------------------------------------------------ scan filling

struct Span {
  short y, xl, xr;
};
std::vector<Span> spans;
void Collect(short y, short xl, short xr) { spans.push_back(Span{y, xl, xr}); }

std::vector<Span> Fill(const std::vector<POINT>& p, RECT clip) {
  spans.clear();
  EXPECT_EQ(ScanFillPolygon(short(p.size()), p.data(), &clip, Collect), 0);
  return spans;
}

TEST(ScanFillPolygon, RectangleIncludesItsLastRow) {
  auto s = Fill(Pts({{10, 10}, {20, 10}, {20, 20}, {10, 20}}), RECT{0, 0, 100, 100});
  ASSERT_EQ(s.size(), 11u);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(s[i].y, 10 + i);
    EXPECT_EQ(s[i].xl, 10);
    EXPECT_EQ(s[i].xr, 20);
  }
  // A clip rectangle given corner to corner the other way is normalised,
  // and cuts the spans.
  s = Fill(Pts({{10, 10}, {20, 10}, {20, 20}, {10, 20}}), RECT{15, 100, 0, 0});
  ASSERT_EQ(s.size(), 11u);
  for (const Span& sp : s) EXPECT_EQ(sp.xr, 15);
}

TEST(ScanFillPolygon, BowTieByTheEvenOddRule) {
  auto s = Fill(Pts({{0, 0}, {20, 20}, {20, 0}, {0, 20}}), RECT{-100, -100, 100, 100});
  std::vector<std::pair<int, int>> row5;
  for (const Span& sp : s)
    if (sp.y == 5) row5.push_back({sp.xl, sp.xr});
  EXPECT_EQ(row5, (std::vector<std::pair<int, int>>{{0, 5}, {15, 20}}));
}

// A triangle reaching far left of the 16-bit range: its upper edge runs
// from (-60000, 0) to (40000, 100), so it meets x = 0 at row 60 and x = 1000
// at row 61. The first span inside the clip is row 61, and from there every
// row is cut at the clip's right side.
TEST(ScanFillPolygon, FarVerticesKeepTheirEdgesSlope) {
  auto s = Fill(Pts({{-60000, 0}, {40000, 100}, {-60000, 100}}), RECT{0, 0, 1000, 200});
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.front().y, 61);
  for (const Span& sp : s) {
    EXPECT_EQ(sp.xl, 0) << sp.y;
    EXPECT_EQ(sp.xr, 1000) << sp.y;
  }
}

TEST(ScanFillPolygon, NothingForNoPointsOrNoMemory) {
  RECT clip{0, 0, 100, 100};
  auto p = Pts({{10, 10}, {20, 10}, {20, 20}});
  spans.clear();
  EXPECT_EQ(ScanFillPolygon(0, p.data(), &clip, Collect), 0);
  unsigned blocks = KernelTestLiveGlobalBlocks();
  KernelTestFailAllocation(2);
  EXPECT_EQ(ScanFillPolygon(3, p.data(), &clip, Collect), 0);
  KernelTestFailAllocation(0);
  EXPECT_TRUE(spans.empty());
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), blocks);
}

TEST(ScanFillPolygon, StopsWhenTheUserAsks) {
  BeginWaitCursor();
  SetUserAbort();
  spans.clear();
  auto p = Pts({{10, 10}, {20, 10}, {20, 60}, {10, 60}});
  RECT clip{0, 0, 100, 100};
  EXPECT_EQ(ScanFillPolygon(4, p.data(), &clip, Collect), 1);
  EndWaitCursor();
  EXPECT_LE(spans.size(), 2u);
  EXPECT_FALSE(spans.empty());
}

// Brute force: pixel x of row y is covered when the point (x + 1, y) lies
// inside by the even-odd rule, counting the edges whose y range holds y
// (half open, the bottom row closed). Mismatches may only lie next to an
// edge crossing, where the fixed-point stepping rounds differently.
TEST(ScanFillPolygon, MatchesABruteForceEvenOddTestOnRandomPolygons) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(-20, 140);
  const RECT clip{0, 5, 120, 115};
  for (int k = 0; k < 60; ++k) {
    std::vector<POINT> p(3 + k % 14);
    for (POINT& q : p) q = POINT{coord(rng), coord(rng)};
    auto s = Fill(p, clip);
    int ymin = 1 << 30, ymax = -(1 << 30);
    for (POINT q : p) ymin = std::min(ymin, q.y), ymax = std::max(ymax, q.y);
    int y0 = std::max<int>(clip.top, ymin), y1 = std::min<int>(clip.bottom, ymax);
    for (const Span& sp : s) {
      ASSERT_LT(sp.xl, sp.xr);
      ASSERT_GE(sp.xl, clip.left);
      ASSERT_LE(sp.xr, clip.right);
      ASSERT_GE(sp.y, y0);
      ASSERT_LE(sp.y, y1);
    }
    for (int y = y0; y <= y1; ++y) {
      std::vector<double> xs;
      for (size_t i = 0; i < p.size(); ++i) {
        POINT a = p[i], b = p[(i + 1) % p.size()];
        int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        bool active = y == y1 && y1 == ymax ? (lo < y && y <= hi) : (lo <= y && y < hi);
        if (lo == hi || !active) continue;
        xs.push_back(a.x + double(b.x - a.x) * (y - a.y) / (b.y - a.y));
      }
      for (int x = clip.left; x < clip.right; ++x) {
        int left = 0;
        bool near = false;
        for (double cx : xs) {
          if (cx < x + 1) ++left;
          if (std::abs(cx - (x + 1)) <= 1.0) near = true;
        }
        bool want = left % 2 == 1;
        bool got = false;
        for (const Span& sp : s)
          if (sp.y == y && sp.xl <= x && x < sp.xr) got = true;
        if (want != got) {
          ASSERT_TRUE(near) << "polygon " << k << " pixel " << x << "," << y;
        }
      }
    }
  }
}

// ------------------------------------------------------------- the sort

std::vector<std::pair<int, int>> comparisons;
short CompareInts(const void* a, const void* b) {
  int ia = *static_cast<const int*>(a), ib = *static_cast<const int*>(b);
  comparisons.push_back({ia, ib});
  return ia > ib ? 1 : (ia < ib ? -1 : 0);
}

TEST(ShellSort, SortsLikeTheStandardSort) {
  std::mt19937 rng(3);
  for (int count : {0, 1, 2, 8, 10, 13, 14, 40, 41, 200, 1000}) {
    std::vector<int> v(static_cast<size_t>(count));
    for (int& x : v) x = int(rng() % 50);
    auto want = v;
    std::sort(want.begin(), want.end());
    ShellSort(v.data(), short(count), short(sizeof(int)), CompareInts);
    EXPECT_EQ(v, want) << count;
  }
  // Large elements move whole.
  struct Big {
    int key;
    char pad[252];
  };
  std::vector<Big> big(30);
  for (int i = 0; i < 30; ++i) {
    big[i].key = 29 - i;
    big[i].pad[251] = char(i);
  }
  ShellSort(big.data(), 30, short(sizeof(Big)), CompareInts);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(big[i].key, i);
    EXPECT_EQ(big[i].pad[251], char(29 - i));
  }
}

TEST(ShellSort, GapSequence) {
  // Ten elements: the first pass has gap 4 (element 0 against element 4);
  // eight elements: gap 1 only (element 0 against element 1).
  std::vector<int> v{9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  comparisons.clear();
  ShellSort(v.data(), 10, short(sizeof(int)), CompareInts);
  ASSERT_FALSE(comparisons.empty());
  EXPECT_EQ(comparisons[0], std::make_pair(9, 5));
  std::vector<int> w{7, 6, 5, 4, 3, 2, 1, 0};
  comparisons.clear();
  ShellSort(w.data(), 8, short(sizeof(int)), CompareInts);
  EXPECT_EQ(comparisons[0], std::make_pair(7, 6));
}

TEST(CompareEdgeX, OrdersByX) {
  ActiveEdge a{5 << 15, 0, 0}, b{6 << 15, 0, 1};
  EXPECT_EQ(CompareEdgeX(&a, &b), -1);
  EXPECT_EQ(CompareEdgeX(&b, &a), 1);
  EXPECT_EQ(CompareEdgeX(&a, &a), -1);
}

}  // namespace
