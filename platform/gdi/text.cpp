// Text output: TextOut and ExtTextOut (alignment, background, the width
// array, opaque and clipped rectangles, rotation by the escapement),
// extents, the character spacing, and DrawText.
//
// Glyphs are FreeType's monochrome images, placed at integer advance
// widths along the baseline; the baseline runs at the escapement's angle,
// counter-clockwise on the device. Text ignores the ROP2 mode, as in
// Windows: glyphs and cells are copied in the text and background colours.
#include "gdi/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace gdi {
namespace {

// Maps text coordinates to device pixels: u runs along the baseline, w runs up from it. Both
// directions are unit vectors, so u and w are device pixel distances whatever the angle.
struct Frame {
  double ox, oy;  // the reference point (device)
  double dx, dy;  // baseline direction
  double ux, uy;  // up direction
  POINT At(double u, double w) const {
    return POINT{static_cast<int>(std::lround(ox + u * dx + w * ux)), static_cast<int>(std::lround(oy + u * dy + w * uy))};
  }
};

Frame MakeFrame(double ox, double oy, int escapement) {
  // The escapement is in tenths of a degree. Device y grows downwards, hence the negated sines and
  // cosines: at 900 the baseline is (0, -1), running up the device, and the up direction is (-1,
  // 0), pointing left.
  double a = escapement * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
  // cos and sin of a right angle come out slightly off zero in floating point, which could tip a
  // half-pixel position the wrong way when At rounds it.
  if (escapement % 900 == 0) {  // exact axes for the right angles
    int q = escapement / 900;
    c = q == 0 ? 1 : q == 2 ? -1 : 0;
    s = q == 1 ? 1 : q == 3 ? -1 : 0;
  }
  return Frame{ox, oy, c, -s, -s, -c};
}

// Paints spans in one device value with the copy mode, inside an optional
// device rectangle.
void PaintSpansIn(const Painter& p, const SpanSet& spans, uint32_t px, const RECT* clip) {
  for (size_t i = 0; i < spans.rows.size(); ++i) {
    int y = spans.y0 + static_cast<int>(i);
    // The clip is in the same device coordinates as the spans, with its right and bottom edges
    // excluded. A null clip leaves only whatever limits the painter applies.
    if (clip && (y < clip->top || y >= clip->bottom)) continue;
    for (const Span& s : spans.rows[i]) {
      int x0 = s.x0, x1 = s.x1;
      if (clip) {
        x0 = std::max(x0, clip->left);
        x1 = std::min(x1, clip->right);
      }
      if (x0 < x1) PaintSpanSolid(p, y, x0, x1, px);
    }
  }
}

// A rectangle of the text frame (u along the baseline, w upwards) as a
// filled polygon.
void FillFrameRect(const Painter& p, const Frame& fr, double u0, double u1, double w0, double w1, uint32_t px,
                   const RECT* clip) {
  // The corners go round the outline in order, so that the polygon doesn't cross itself. Each is
  // rounded on its own, and a slanted rectangle stays a four-sided polygon.
  POINT q[4] = {fr.At(u0, w1), fr.At(u1, w1), fr.At(u1, w0), fr.At(u0, w0)};
  int n = 4;
  SpanSet spans;
  PolygonSpans(q, &n, 1, ALTERNATE, spans);
  spans.Normalize();
  PaintSpansIn(p, spans, px, clip);
}

// Whether the rectangle (right and bottom exclusive) lies inside r.
bool Within(const RECT& r, int left, int top, int right, int bottom) {
  return left >= r.left && top >= r.top && right <= r.right && bottom <= r.bottom;
}

// A glyph's runs with the image's top-left at device (gx, gy), in the copy
// mode. A glyph wholly inside the surface, a one-rectangle clip and the
// text's own clip is written straight into the rows.
void PaintGlyph(const Painter& p, const GlyphImage& g, int gx, int gy, const RECT* clip, uint32_t ink) {
  // The painter's clip rectangles and the surface rows are in surface coordinates, which are
  // device coordinates plus the painter's origin. The text's own clip is in device coordinates, so
  // it is compared with gx and gy instead.
  int sx = gx + p.ox, sy = gy + p.oy;
  bool inside = p.clip->rects.size() == 1 && Within(p.clip->rects[0], sx, sy, sx + g.w, sy + g.h) &&
                Within(RECT{0, 0, p.s->width, p.s->height}, sx, sy, sx + g.w, sy + g.h) &&
                (!clip || Within(*clip, gx, gy, gx + g.w, gy + g.h));
  if (inside) {
    // This path bypasses PaintSpanSolid, so the ink must be masked to the pixel's bits here.
    uint32_t px = ink & p.mask;
    for (int r = 0; r < g.h; ++r) {
      uint32_t* row = p.s->Row(sy + r) + sx;
      // Row r owns the runs from rowStart[r] up to rowStart[r + 1], so rowStart needs one entry
      // more than the image has rows.
      for (uint32_t k = g.rowStart[r]; k < g.rowStart[r + 1]; ++k) std::fill(row + g.runs[k].x0, row + g.runs[k].x1, px);
    }
    return;
  }
  for (int r = 0; r < g.h; ++r) {
    int yy = gy + r;
    if (clip && (yy < clip->top || yy >= clip->bottom)) continue;
    for (uint32_t k = g.rowStart[r]; k < g.rowStart[r + 1]; ++k) {
      int x0 = gx + g.runs[k].x0, x1 = gx + g.runs[k].x1;
      if (clip) {
        x0 = std::max(x0, clip->left);
        x1 = std::min(x1, clip->right);
      }
      if (x0 < x1) PaintSpanSolid(p, yy, x0, x1, ink);
    }
  }
}

// The common path of TextOut and ExtTextOut. The order of painting matters: opaque rectangle,
// character background, glyphs, then underline and strikeout, each over the one before. x, y, rect
// and dx are logical; everything is painted in device pixels.
BOOL DrawTextRun(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, int count, const int* dx) {
  Dc* dc = DrawDc(h);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  RECT drect{};
  bool haveRect = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
  if (haveRect) drect = RectToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom);
  Painter p = MakePainter(*dc);
  p.rop2 = R2_COPYPEN;
  // This comes before the font is realized, so a call with no characters can still fill a
  // rectangle, and succeeds even if no font can be had.
  if (haveRect && (options & ETO_OPAQUE)) {
    SpanSet spans;
    for (int yy = drect.top; yy < drect.bottom; ++yy) spans.Add(yy, drect.left, drect.right);
    spans.Normalize();
    PaintSpansIn(p, spans, ColorToPixel(*dc, dc->st.bkColor), nullptr);
  }
  RealFont f;
  if (!RealizeFont(*dc, f)) return count == 0;
  UINT align = dc->st.textAlign;
  // With TA_UPDATECP the x and y arguments are ignored and the text starts at the current
  // position.
  POINT o = (align & TA_UPDATECP) ? ToDevice(*dc, dc->st.cur.x, dc->st.cur.y) : ToDevice(*dc, x, y);
  // Pen positions along the baseline, in device pixels. A width array is
  // in logical units; its running sums are converted so that rounding does
  // not drift along the string.
  std::vector<int> pos(static_cast<size_t>(count) + 1, 0);
  int extra = static_cast<int>(std::lround(dc->st.charExtra / f.logPerDevX));
  GlyphSet& glyphs = GlyphSetOf(f);
  long long logSum = 0;
  for (int i = 0; i < count; ++i) {
    if (dx) {
      // Example with 2 logical units per pixel and widths 3, 3, 3: the sums 3, 6, 9 give positions
      // 2, 3, 5, while rounding each width by itself would give 2, 4, 6. The character extra is
      // not added to a width array.
      logSum += dx[i];
      pos[i + 1] = static_cast<int>(std::lround(logSum / f.logPerDevX));
    } else {
      pos[i + 1] = pos[i] + AdvanceOf(f, glyphs, static_cast<unsigned char>(text[i])) + extra;
    }
  }
  int width = pos[count];
  double u0 = 0;
  // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider value
  // must be compared in full and first.
  if ((align & TA_CENTER) == TA_CENTER) u0 = -width / 2.0;
  else if (align & TA_RIGHT) u0 = -width;
  // base is the baseline's height above the reference point. Bottom alignment raises it by the
  // descent and top alignment lowers it by the ascent, which puts that edge of the cell on the
  // point.
  double base = 0;
  if ((align & TA_BASELINE) == TA_BASELINE) base = 0;
  else if (align & TA_BOTTOM) base = f.descent;
  else base = -f.ascent;
  // Centring an odd width gives a half pixel: width 5 starts at -2.5, moved to -3, so that glyphs
  // and background share a whole-pixel start.
  if (u0 != std::floor(u0)) u0 = std::floor(u0);
  Frame fr = MakeFrame(o.x, o.y, f.escapement);
  const RECT* clip = haveRect && (options & ETO_CLIPPED) ? &drect : nullptr;
  if (dc->st.bkMode == OPAQUE && count > 0)
    FillFrameRect(p, fr, u0, u0 + width, base - f.descent, base + f.ascent, ColorToPixel(*dc, dc->st.bkColor), clip);
  uint32_t ink = ColorToPixel(*dc, dc->st.textColor);
  bool big = f.ppemX > kMaxCachedPpem || f.ppemY > kMaxCachedPpem;
  // The clip box is taken back from surface to device coordinates. The callback for large glyphs
  // doesn't test the ETO_CLIPPED rectangle, so that rectangle has to be part of visible.
  RECT visible{p.clip->box.left - p.ox, p.clip->box.top - p.oy, p.clip->box.right - p.ox, p.clip->box.bottom - p.oy};
  if (clip) {
    visible.left = std::max(visible.left, clip->left);
    visible.top = std::max(visible.top, clip->top);
    visible.right = std::min(visible.right, clip->right);
    visible.bottom = std::min(visible.bottom, clip->bottom);
  }
  for (int i = 0; i < count; ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    // Each pen position is computed afresh from the reference point and rounded only when used, so
    // errors don't build up along slanted text.
    double px = fr.ox + (u0 + pos[i]) * fr.dx + base * fr.ux;
    double py = fr.oy + (u0 + pos[i]) * fr.dy + base * fr.uy;
    const GlyphImage* g = big ? nullptr : &GlyphOf(f, glyphs, ch);
    if (!g || g->tooLarge) {
      RasterizeGlyph(f, ch, std::round(px), std::round(py), visible,
                     [&](int yy, int x0, int x1) { PaintSpanSolid(p, yy, x0, x1, ink); });
      continue;
    }
    // An image without pixels, such as a blank's, needs no painting; its advance is already in
    // pos.
    if (g->w == 0) continue;
    PaintGlyph(p, *g, static_cast<int>(std::lround(px)) + g->left, static_cast<int>(std::lround(py)) - g->top, clip,
               ink);
  }
  if (f.lf.lfUnderline && count > 0) {
    // underlinePos is the middle of the line, so half the thickness is added to find its top.
    // strikePos below is already the top edge.
    double top = base + f.underlinePos + f.underlineThick / 2.0;
    FillFrameRect(p, fr, u0, u0 + width, top - f.underlineThick, top, ink, clip);
  }
  if (f.lf.lfStrikeOut && count > 0)
    FillFrameRect(p, fr, u0, u0 + width, base + f.strikePos - f.strikeThick, base + f.strikePos, ink, clip);
  if (align & TA_UPDATECP) {
    // Left-aligned text moves the current position forward by its width, right-aligned text moves
    // it back, and centred text leaves it at the reference point. The baseline shift is left out,
    // so the next run starts on the same reference line.
    double along = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -width : width;
    POINT end = ToLogical(*dc, static_cast<int>(std::lround(o.x + along * fr.dx)),
                          static_cast<int>(std::lround(o.y + along * fr.dy)));
    dc->st.cur = end;
  }
  return TRUE;
}

// Widths of the text in device pixels (advances and the character extra).
int RunWidth(RealFont& f, const Dc& dc, LPCSTR text, int count) {
  // These sums must stay the same as those in DrawTextRun without a width array, or measured and
  // drawn text would differ.
  int extra = static_cast<int>(std::lround(dc.st.charExtra / f.logPerDevX));
  GlyphSet& glyphs = GlyphSetOf(f);
  int w = 0;
  for (int i = 0; i < count; ++i) w += AdvanceOf(f, glyphs, static_cast<unsigned char>(text[i])) + extra;
  return w;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

BOOL TextOut(HDC h, int x, int y, LPCSTR text, int count) {
  if (MetaTextOut(h, x, y, text, count)) return TRUE;
  return DrawTextRun(h, x, y, 0, nullptr, text, count, nullptr);
}

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
  // When the metafile call returns true, nothing is drawn here.
  if (MetaExtTextOut(h, x, y, options, rect, text, count, dx)) return TRUE;
  // A count too large for int turns negative in the cast and is refused by DrawTextRun.
  return DrawTextRun(h, x, y, options, rect, text, static_cast<int>(count), dx);
}

BOOL GetTextExtentPoint(HDC h, LPCSTR text, int count, SIZE* size) {
  Dc* dc = GetDcPtr(h);
  RealFont f;
  if (!dc || !size || count < 0 || (count > 0 && !text) || !RealizeFont(*dc, f)) return FALSE;
  // The whole width is converted once, not character by character, which keeps rounding to one
  // step. Empty text gets no width but the full height.
  size->cx = ToLogX(f, RunWidth(f, *dc, text, count));
  size->cy = ToLogY(f, f.ascent) + ToLogY(f, f.descent);
  return TRUE;
}

DWORD GetTextExtent(HDC h, LPCSTR text, int count) {
  SIZE s{0, 0};
  if (!GetTextExtentPoint(h, text, count, &s)) return 0;
  // Width goes in the low word and height in the high word, 16 bits each: a width of 70000 would
  // come back as 4464. Failure gives 0.
  return static_cast<DWORD>(MAKELONG(s.cx, s.cy));
}

int SetTextCharacterExtra(HDC h, int extra) {
  Dc* dc = GetDcPtr(h);
  // 0x8000 marks a bad DC, here and in GetTextCharacterExtra.
  if (!dc) return 0x8000;
  MetaRecord(h, META_SETTEXTCHAREXTRA, {extra});
  int old = dc->st.charExtra;
  dc->st.charExtra = extra;
  return old;
}

int GetTextCharacterExtra(HDC h) {
  Dc* dc = GetDcPtr(h);
  return dc ? dc->st.charExtra : 0x8000;
}

namespace {

struct DtLine {
  std::string text;
  int prefixAt = -1;  // index of the character the '&' underlines
};

// Removes the '&' prefixes ("&&" stands for '&').
DtLine StripPrefix(const std::string& s, bool prefixes) {
  DtLine l;
  // "&File &Open" becomes "File Open" with prefixAt first 0, then 5: the last prefix wins. "A&&B"
  // becomes "A&B" with no prefix.
  for (size_t i = 0; i < s.size(); ++i) {
    if (prefixes && s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        l.text += '&';
        ++i;
        continue;
      }
      // The index is that of the next character to be appended. A '&' at the very end is dropped
      // and marks nothing.
      if (i + 1 < s.size()) l.prefixAt = static_cast<int>(l.text.size());
      continue;
    }
    l.text += s[i];
  }
  return l;
}

}  // namespace

// Splits the text into lines, then either measures them into the rectangle (DT_CALCRECT) or draws
// them one by one. Returns the height of all lines, or 0 on failure.
int DrawText(HDC h, LPCSTR text, int count, RECT* rect, UINT format) {
  Dc* dc = GetDcPtr(h);
  if (!dc || !text || !rect) return 0;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  TEXTMETRIC tm;
  if (!GetTextMetrics(h, &tm)) return 0;
  int lineH = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  int tabW = 8 * tm.tmAveCharWidth;
  // The tab width in characters sits in bits 8 to 15 of the format. Zero gives a tabW of 0, which
  // the divisions below must test for.
  if (format & DT_TABSTOP) tabW = ((format >> 8) & 0xFF) * tm.tmAveCharWidth;
  bool prefixes = !(format & DT_NOPREFIX);
  auto widthOf = [&](const std::string& s) {
    // Tabs expand to the next stop when asked; otherwise they measure as
    // any other character.
    int w = 0;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
      // Running i up to the size itself closes the last piece, the one with no tab after it.
      if (i == s.size() || ((format & DT_EXPANDTABS) && s[i] == '\t')) {
        SIZE sz{0, 0};
        GetTextExtentPoint(h, s.data() + start, static_cast<int>(i - start), &sz);
        w += sz.cx;
        // With stops every 48 units, 50 moves to 96, and so does 48: a tab moves on even from a
        // stop.
        if (i < s.size() && tabW > 0) w = (w / tabW + 1) * tabW;
        start = i + 1;
      }
    }
    return w;
  };
  // Lines: broken at CR/LF unless single-line, and at blanks when a word
  // would pass the right edge.
  std::vector<DtLine> lines;
  std::string all(text, static_cast<size_t>(count));
  std::vector<std::string> paragraphs;
  if (format & DT_SINGLELINE) {
    for (char& c : all)
      if (c == '\r' || c == '\n') c = ' ';
    paragraphs.push_back(all);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\r' || all[i] == '\n') {
        // CR LF counts as one break, a lone CR or LF as one each. Text ending in a break yields an
        // empty last line, which adds to the height.
        paragraphs.push_back(cur);
        cur.clear();
        if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
      } else {
        cur += all[i];
      }
    }
    paragraphs.push_back(cur);
  }
  int maxW = rect->right - rect->left;
  for (const std::string& para : paragraphs) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(StripPrefix(para, prefixes));
      continue;
    }
    std::string line;
    size_t i = 0;
    do {
      size_t j = para.find(' ', i);
      std::string word = para.substr(i, j == std::string::npos ? std::string::npos : j - i);
      std::string trial = line.empty() ? word : line + " " + word;
      // The trial is measured without its prefixes, as it will be drawn. A word wider than the
      // rectangle is not split: it gets a line of its own and runs past the edge.
      if (!line.empty() && widthOf(StripPrefix(trial, prefixes).text) > maxW) {
        lines.push_back(StripPrefix(line, prefixes));
        line = word;
      } else {
        line = trial;
      }
      // After the last word i passes the size, which ends the loop. A paragraph ending in a blank
      // stops at i equal to the size for one more, empty word, so the blank is kept.
      i = j == std::string::npos ? para.size() + 1 : j + 1;
    } while (i <= para.size());
    lines.push_back(StripPrefix(line, prefixes));
  }
  int total = lineH * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int w = 0;
    for (const DtLine& l : lines) w = std::max(w, widthOf(l.text));
    // Only the right and bottom edges change, and the text is not drawn.
    rect->right = rect->left + w;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    // A line height of 16 in a rectangle from 10 to 50 starts at 10 + (40 - 16) / 2 = 22.
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineH) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineH;
  }
  // x and y below are the top left of each line, so the caller's alignment is set aside until the
  // end. This also turns off TA_UPDATECP, which would make ExtTextOut ignore them.
  UINT oldAlign = SetTextAlign(h, TA_LEFT | TA_TOP);
  UINT opts = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const DtLine& l : lines) {
    int w = widthOf(l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (maxW - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    if (format & DT_EXPANDTABS) {
      size_t start = 0;
      int cx = x;
      for (size_t i = 0; i <= l.text.size(); ++i)
        if (i == l.text.size() || l.text[i] == '\t') {
          ExtTextOut(h, cx, y, opts, rect, l.text.data() + start, static_cast<UINT>(i - start), nullptr);
          SIZE sz{0, 0};
          GetTextExtentPoint(h, l.text.data() + start, static_cast<int>(i - start), &sz);
          cx += sz.cx;
          // Stops are counted from the line's own start x, as in widthOf, so a centred or
          // right-aligned line fills exactly the width measured for it.
          if (i < l.text.size() && tabW > 0) cx = x + ((cx - x) / tabW + 1) * tabW;
          start = i + 1;
        }
    } else {
      ExtTextOut(h, x, y, opts, rect, l.text.data(), static_cast<UINT>(l.text.size()), nullptr);
    }
    if (l.prefixAt >= 0) {
      // The prefixed character is underlined with a line in the text colour.
      SIZE before{0, 0}, ch{0, 0};
      GetTextExtentPoint(h, l.text.data(), l.prefixAt, &before);
      GetTextExtentPoint(h, l.text.data() + l.prefixAt, 1, &ch);
      HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(h));
      HGDIOBJ old = SelectObject(h, pen);
      // y + tmAscent is the baseline, so the line lies just below it. LineTo leaves out its end
      // point, which keeps the line to the character's width.
      MoveTo(h, x + before.cx, y + tm.tmAscent + 1);
      LineTo(h, x + before.cx + ch.cx, y + tm.tmAscent + 1);
      // The pen must be out of the DC before it is deleted.
      SelectObject(h, old);
      DeleteObject(pen);
    }
    y += lineH;
  }
  SetTextAlign(h, oldAlign);
  return total;
}
