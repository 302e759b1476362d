#!/usr/bin/env python3
"""Writes the hand-assembled seed inputs of the fuzz targets into corpus/.

Each seed is a small, well-formed input of the format its target reads, so
that the fuzzer starts from the paths a real file takes. Run it from any
folder; it rewrites the files it owns and leaves the others alone. The
metafile seeds are recorded by record_metafiles.cpp instead.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def w(*values):
    return struct.pack("<%dH" % len(values), *[v & 0xFFFF for v in values])


def d(*values):
    return struct.pack("<%dI" % len(values), *[v & 0xFFFFFFFF for v in values])


def sz(text):
    return text.encode("latin-1") + b"\0"


# ---- Dialog and menu templates ------------------------------------------------
WS_POPUP, WS_CHILD, WS_VISIBLE = 0x80000000, 0x40000000, 0x10000000
WS_CAPTION, WS_BORDER, WS_SYSMENU, WS_TABSTOP, WS_VSCROLL = 0xC00000, 0x800000, 0x80000, 0x10000, 0x200000
DS_SETFONT, DS_MODALFRAME = 0x40, 0x80
BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX = 0x80, 0x81, 0x82, 0x83, 0x84, 0x85


def dialog(style, x, y, cx, cy, caption, items, menu=b"\0", cls=b"\0", font=None):
    out = d(style) + bytes([len(items)]) + w(x, y, cx, cy) + menu + cls + sz(caption)
    if font:
        out += w(font[0]) + sz(font[1])
    for (ix, iy, icx, icy, ident, istyle, klass, text, extra) in items:
        out += w(ix, iy, icx, icy, ident) + d(istyle)
        out += bytes([klass]) if isinstance(klass, int) else sz(klass)
        out += text if isinstance(text, bytes) else sz(text)
        out += bytes([len(extra)]) + extra
    return out


def child(style):
    return WS_CHILD | WS_VISIBLE | style


def write_dialogs():
    frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
    put("dialog", "options.dlg", dialog(frame, 20, 20, 220, 140, "Options", [
        (8, 8, 100, 10, 100, child(0x0), STATIC, "&Name:", b""),
        (8, 20, 120, 12, 101, child(WS_BORDER | WS_TABSTOP | 0x80), EDIT, "Untitled", b""),
        (8, 40, 80, 12, 102, child(WS_TABSTOP | 0x3), BUTTON, "&Snap to grid", b""),
        (8, 56, 80, 40, 103, child(0x7), BUTTON, "Units", b""),
        (12, 66, 60, 10, 104, child(WS_TABSTOP | 0x9), BUTTON, "&Inches", b""),
        (12, 78, 60, 10, 105, child(0x9), BUTTON, "&Points", b""),
        (100, 40, 100, 60, 106, child(WS_BORDER | WS_VSCROLL | 0x1), LISTBOX, "", b""),
        (100, 104, 100, 60, 107, child(WS_TABSTOP | 0x3), COMBOBOX, "", b""),
        (8, 104, 80, 10, 108, child(0x0), SCROLLBAR, "", b""),
        (160, 8, 50, 14, 1, child(WS_TABSTOP | 0x1), BUTTON, "OK", b""),
        (160, 24, 50, 14, 2, child(WS_TABSTOP), BUTTON, "Cancel", b""),
    ], font=(8, "Helv")))
    # An ordinal menu, a named class-less caption and an item with creation data.
    put("dialog", "ordinals.dlg", dialog(WS_POPUP | WS_BORDER, 0, 0, 100, 50, "Ordinals", [
        (4, 4, 40, 12, 200, child(0x3), STATIC, b"\xff" + w(1), b""),
        (4, 20, 40, 12, 201, child(0), "BUTTON", "Custom", b"\x01\x02\x03"),
    ], menu=b"\xff" + w(7)))
    put("dialog", "empty.dlg", dialog(WS_POPUP, 0, 0, 10, 10, "", []))

    MF_GRAYED, MF_CHECKED, MF_POPUP, MF_END, MF_SEPARATOR = 0x1, 0x8, 0x10, 0x80, 0x800

    def item(flags, ident, text):
        return w(flags, ident) + sz(text)

    def popup(flags, text):
        return w(flags | MF_POPUP) + sz(text)

    menu = w(0, 0)
    menu += popup(0, "&File")
    menu += item(0, 100, "&New\tCtrl+N") + item(0, 101, "&Open...") + item(MF_SEPARATOR, 0, "")
    menu += item(MF_END, 102, "E&xit")
    menu += popup(0, "&Arrange")
    menu += popup(0, "&Align") + item(MF_CHECKED, 200, "&Left") + item(MF_END | MF_GRAYED, 201, "&Right")
    menu += item(MF_END, 202, "&Group")
    menu += item(MF_END, 300, "&Help")
    put("dialog", "menubar.mnu", menu)


# ---- Resources ------------------------------------------------------------------
SEP = b"KWZ!"


def dib_image(width, height, bpp, palette, xor_row, and_row, hot=None):
    """An icon or cursor image: the header says twice the height."""
    header = d(40, width, height * 2) + w(1, bpp) + d(0, 0, 0, 0, 0, 0)
    xor_stride = ((width * bpp + 31) // 32) * 4
    and_stride = ((width + 31) // 32) * 4
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    xor = b"".join(xor_row(y).ljust(xor_stride, b"\0")[:xor_stride] for y in range(height))
    mask = b"".join(and_row(y).ljust(and_stride, b"\0")[:and_stride] for y in range(height))
    prefix = w(*hot) if hot else b""
    return prefix + header + table + xor + mask


def icon_group(entries):
    out = w(0, 1, len(entries))
    for (width, height, colours, bpp, size, ident) in entries:
        out += bytes([width, height, colours, 0]) + w(1, bpp) + d(size) + w(ident)
    return out


def cursor_group(entries):
    out = w(0, 2, len(entries))
    for (width, height, bpp, size, ident) in entries:
        out += w(width, height * 2, 1, bpp) + d(size) + w(ident)
    return out


VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
         (0, 255, 255), (255, 255, 255)]


def write_resources():
    icon32 = dib_image(32, 32, 4, VGA16, lambda y: bytes(((y // 4) % 16) * 17 for _ in range(16)),
                       lambda y: b"\xff\x00\x00\xff" if y < 4 else b"\x00\x00\x00\x00")
    icon16 = dib_image(16, 16, 8, [(i, 255 - i, i // 2) for i in range(256)], lambda y: bytes(range(y, y + 16)),
                       lambda y: b"\x0f\xf0")
    put("resources", "icon-group.res",
        icon_group([(16, 16, 0, 8, len(icon16), 2), (32, 32, 16, 4, len(icon32), 1)]) + SEP + icon32 + SEP + icon16)
    arrow = dib_image(32, 32, 1, [(0, 0, 0), (255, 255, 255)],
                      lambda y: bytes([0xFF >> min(y, 8)]) + b"\0\0\0",
                      lambda y: bytes([(0xFF << min(y, 8)) & 0xFF]) + b"\xff\xff\xff", hot=(1, 2))
    put("resources", "cursor-group.res", cursor_group([(32, 32, 1, len(arrow), 1)]) + SEP + arrow)
    true_colour = dib_image(8, 8, 24, [], lambda y: bytes((y * 30 + x) & 0xFF for x in range(24)),
                            lambda y: b"\x81")
    put("resources", "direct-image.res", true_colour)
    # Accelerators: Ctrl+N, F1, Shift+Del, Alt+X (a character), the last one marked.
    FVIRTKEY, FSHIFT, FCONTROL, FALT, LAST = 0x1, 0x4, 0x8, 0x10, 0x80
    accel = b"".join(struct.pack("<BHH", f, k, c) for (f, k, c) in [
        (FVIRTKEY | FCONTROL, ord("N"), 100), (FVIRTKEY, 0x70, 300), (FVIRTKEY | FSHIFT, 0x2E, 400),
        (FALT | LAST, ord("x"), 102)])
    put("resources", "accelerators.res", accel)
    strings = ["", "Untitled", "Save changes to %s?", "", "A" * 255] + ["String %d" % i for i in range(11)]
    put("resources", "strings.res", b"".join(bytes([len(s)]) + s.encode() for s in strings))
    # A packed 4-bit DIB of 8 by 4 pixels.
    bitmap = d(40, 8, 4) + w(1, 4) + d(0, 0, 0, 0, 16, 0)
    bitmap += b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA16)
    bitmap += b"".join(bytes([0x01, 0x23, 0x45, 0x67]) for _ in range(4))
    put("resources", "bitmap.res", bitmap)


# ---- A small TrueType font ----------------------------------------------------------
def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def be(fmt, *values):
    return struct.pack(">" + fmt, *values)


def glyph(contours):
    """A simple glyph of straight-sided contours (on-curve points only)."""
    points = [p for c in contours for p in c]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    out = be("hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += be("H", end)
    out += be("H", 0) + bytes([1] * len(points))  # no instructions; every point on the curve, long deltas
    x = y = 0
    for p in points:
        out += be("h", p[0] - x)
        x = p[0]
    for p in points:
        out += be("h", p[1] - y)
        y = p[1]
    return out + b"\0" * (-len(out) % 2)


def name_table(family):
    records = [(1, family), (2, "Regular"), (3, family + " Regular"), (4, family + " Regular"),
               (6, family.replace(" ", "") + "-Regular")]
    strings, entries = b"", b""
    for (platform, encoding, language) in [(1, 0, 0), (3, 1, 0x409)]:
        for (ident, text) in records:
            raw = text.encode("latin-1") if platform == 1 else text.encode("utf-16-be")
            entries += be("HHHHHH", platform, encoding, language, ident, len(raw), len(strings))
            strings += raw
    count = len(entries) // 12
    return be("HHH", 0, count, 6 + len(entries)) + entries + strings


def cmap_table(mapping):
    codes = sorted(mapping)
    segments = [(c, c, mapping[c]) for c in codes] + [(0xFFFF, 0xFFFF, 0)]
    n = len(segments)
    search = 1
    while search * 2 <= n:
        search *= 2
    sub = be("HHHHHHH", 4, 0, 0, n * 2, search * 2, search.bit_length() - 1, n * 2 - search * 2)
    sub += b"".join(be("H", s[1]) for s in segments) + be("H", 0)
    sub += b"".join(be("H", s[0]) for s in segments)
    sub += b"".join(be("H", (s[2] - s[0]) & 0xFFFF) for s in segments)
    sub += b"".join(be("H", 0) for s in segments)
    sub = sub[:2] + be("H", len(sub)) + sub[4:]
    return be("HHHHI", 0, 1, 3, 1, 12) + sub


def truetype(family, units=1000, a=((0, 0), (300, 700), (600, 0))):
    glyphs = [
        glyph([[(100, 0), (100, 700), (500, 700), (500, 0)], [(150, 50), (450, 50), (450, 650), (150, 650)]]),
        glyph([list(a)]),                                             # A
        glyph([[(50, -200), (50, 500), (450, 500), (450, -200)]]),    # g
        glyph([[(100, 0), (100, 500), (200, 500), (200, 0)], [(100, 600), (200, 700), (200, 600)]]),  # e acute
    ]
    advances = [600, 620, 500, 300]
    glyf, loca = b"", [0]
    for g in glyphs:
        glyf += g
        loca.append(len(glyf))
    tables = {}
    tables[b"head"] = be("IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0x000B, units, 0, 0, 0, -200, 600,
                         700, 0, 8, 2, 1, 0)
    tables[b"hhea"] = be("IhhhHhhhhhhhhhhhH", 0x10000, 800, -200, 90, max(advances), 0, -200, 600, 1, 0, 0, 0, 0,
                         0, 0, 0, len(glyphs))
    tables[b"maxp"] = be("IHHHHHHHHHHHHHH", 0x10000, len(glyphs), 8, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    tables[b"hmtx"] = b"".join(be("Hh", a, 0) for a in advances)
    tables[b"loca"] = b"".join(be("I", o) for o in loca)
    tables[b"glyf"] = glyf
    tables[b"cmap"] = cmap_table({ord("A"): 1, ord("g"): 2, 0xE9: 3})
    tables[b"name"] = name_table(family)
    tables[b"post"] = be("IIhhIIIII", 0x30000, 0, -100, 50, 0, 0, 0, 0, 0)
    os2 = be("HhHHHhhhhhhhhhhh", 3, 500, 400, 5, 0, 650, 600, 0, 75, 650, 600, 0, 350, 50, 250, 0)
    os2 += bytes([2, 11, 6, 3, 5, 4, 2, 2, 4, 3]) + be("IIII", 1, 0, 0, 0) + b"KWZ "
    os2 += be("HHHhhhHH", 0x40, 0x20, 0xFFFF, 800, -200, 90, 800, 200) + be("II", 1, 0)
    os2 += be("hhHHH", 500, 700, 0, 0x20, 0)
    tables[b"OS/2"] = os2
    # A kerning pair A g.
    pairs = [(1, 2, -40)]
    kern = be("HHHH", len(pairs), 6, 0, 0) + b"".join(be("HHh", *p) for p in pairs)
    tables[b"kern"] = be("HH", 0, 1) + be("HHH", 0, 6 + len(kern), 0x0001) + kern
    tags = sorted(tables)
    n = len(tags)
    search = 1
    while search * 2 <= n:
        search *= 2
    out = be("IHHHH", 0x10000, n, search * 16, search.bit_length() - 1, n * 16 - search * 16)
    offset = 12 + 16 * n
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag]
        directory += tag + be("III", checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = out + directory + body
    # The whole-font checksum adjustment in head.
    head_at = offset + body.index(tables[b"head"])
    adjust = (0xB1B0AFBA - checksum(font)) & 0xFFFFFFFF
    return font[:head_at + 8] + be("I", adjust) + font[head_at + 12:]


def write_fonts():
    put("fontfile", "tiny.ttf", truetype("Kwz Fuzz Sans"))
    # An 'A' hundreds of ems wide in a 32-unit em: its image would take
    # gigabytes, while the font claims an ordinary box.
    put("fontfile", "hugeglyph.ttf", truetype("Kwz Huge Sans", 32, ((-16000, -16000), (0, 16000), (16000, -16000))))


# ---- Version-1 drawings ----------------------------------------------------------------
# The framing (header, guides, list 0 with its settings record) comes from the
# current-version seed empty.kwz; the version byte says 1 and layer 10 holds
# records in their old layouts, which the loader converts.
class Old:
    def __init__(self, words):
        self.b = bytearray(2 * words)

    def B(self, at, v):
        self.b[at] = v & 0xFF
        return self

    def W(self, at, v):
        struct.pack_into("<H", self.b, at, v & 0xFFFF)
        return self

    def L(self, at, v):
        return self.W(at, v & 0xFFFF).W(at + 2, v >> 16)

    def header(self, kind):
        return self.B(1, kind).W(2, len(self.b) // 2)

    def put(self, word_at, data):
        self.b[2 * word_at:2 * word_at + len(data)] = data
        return self


def display(blue, black, red, green):
    return blue | black << 8 | red << 16 | green << 24


def points(coords):
    out = b""
    for i, (x, y) in enumerate(coords):
        out += bytes([0, 4 if i == 0 else 5]) + w(4, x, y)  # move-to, then line-to atoms
    return out


def old_fill(kind, words):
    return bytes(Old(words).B(0, kind).W(2, words).b)


def old_gradient():
    f = Old(27).B(0, 6).W(2, 27).L(6, display(0, 0, 255, 0)).L(10, display(255, 0, 0, 0))
    return bytes(f.W(14, 12).W(16, 2).W(18, 9).W(52, 450).b)


def old_radial(cx, cy):
    f = Old(30).B(0, 7).W(2, 30).L(6, display(0, 0, 0, 255)).L(10, display(0, 0, 255, 255))
    return bytes(f.W(14, 0).W(16, 1).W(18, 10).W(54, cx).W(56, cy).B(58, 3).b)


def old_path(group, fill_kind, fill, pts, line_on=1, width=16, bits=0x01 | 0x08):
    p = Old(20 + (len(fill) + len(pts)) // 2).header(2).W(6, group).B(9, 6).W(14, 0).L(16, display(0, 255, 0, 0))
    p.W(20, line_on).W(22, width).B(24, bits).W(26, fill_kind).L(28, display(10, 0, 200, 100))
    p.W(32, 0).W(34, 200).W(36, 0).W(38, 60)
    return bytes(p.put(20, fill).put(20 + len(fill) // 2, pts).b)


def old_pattern(tiles):
    n = 9 + sum(len(t) for t in tiles) // 2 + 2
    f = Old(n).B(0, 8).W(2, n).W(4, -100).W(6, 100).W(8, -50).W(10, 50).W(12, 7).W(14, 8).W(16, 1)
    at = 9
    for t in tiles:
        f.put(at, t)
        at += len(t) // 2
    return bytes(f.W(at * 2 + 2, 2).b)  # a type byte of 0 ends the tiles


def old_text(children):
    line = 13 + sum(len(c) for c in children) // 2
    t = Old(4 + line).header(3).W(6, 77).B(9, 11).W(10, line).W(12, -10).W(14, 500).W(16, -40).W(18, 300)
    t.B(20, 2).W(22, 0x1234).W(24, 33).W(26, 11).W(28, 22).W(30, 5).W(32, 6)
    at = 4 + 13
    for c in children:
        t.put(at, c)
        at += len(c) // 2
    return bytes(t.b)


def font_child(size, name, technology):
    c = Old(11).B(1, 16).W(2, 11).W(4, size)
    for i, ch in enumerate(name[:8]):
        c.B(8 + i, ord(ch))
    for i, ch in enumerate(technology[:3]):
        c.B(17 + i, ord(ch))
    return bytes(c.b)


def char_child(x, y, advance, code):
    return bytes(Old(10).B(1, 18).W(2, 10).W(4, x).W(6, y).W(16, advance).W(18, ord(code)).b)


def text_fill_child(kind):
    return bytes(Old(4).B(0, kind).B(1, 20).W(2, 4).L(4, display(50, 0, 100, 150)).b)


def line_colour_child(on):
    return bytes(Old(4).B(0, on).B(1, 21).W(2, 4).L(4, display(0, 0, 0, 255)).b)


def line_width_child(width, bits):
    return bytes(Old(4).B(1, 22).W(2, 4).W(4, width).B(7, bits).b)


def old_palette(fill):
    return bytes(Old(8 + len(fill) // 2).header(5).B(11, 6).put(8, fill).b)


def old_settings():
    payload = 14
    s = Old(7 + 450).header(4)
    s.W(payload + 0, 0).W(payload + 2, 9792).W(payload + 4, 12672).W(payload + 6, 1)
    return bytes(s.B(payload + 862, 0x03).b)


def riff_chunks(data):
    at, out = 12, []
    while at + 8 <= len(data):
        ident, length = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        out.append((ident, data[at + 8:at + 8 + length]))
        at += 8 + length + (length & 1)
    return out


def drawing(chunks):
    body = b"QWRW"
    for ident, data in chunks:
        body += ident + d(len(data)) + data + b"\0" * (len(data) & 1)
    body += b"AEND" + d(4) + d(len(body))
    return b"RIFF" + d(len(body)) + body


def list_chunk(list_number, records, head_type=0x61):
    atoms = bytes([0, head_type]) + w(3, list_number) + b"".join(records) + bytes([0, 0x63]) + w(3, list_number)
    return w(1 + len(atoms) // 2) + atoms


def write_old_drawings():
    with open(os.path.join(HERE, "corpus", "drawfile", "empty.kwz"), "rb") as f:
        chunks = riff_chunks(f.read())
    header = bytearray(chunks[0][1])
    header[4] = 1
    framing = [(b"DRHD", bytes(header))] + chunks[1:5]  # guides, list 0 and its chunk
    layer = bytes(chunks[5][1])
    pts = points([(0, 0), (200, 0), (200, 60)])
    paths = [old_path(5, 0, b"", pts, line_on=1, width=32, bits=0x01 | 0x08 | 0x10),
             old_path(5, 3, old_fill(3, 4), pts, line_on=0),
             old_path(6, 6, old_gradient(), pts),
             old_path(7, 7, old_radial(50, -30), pts)]
    put("drawfile", "v1-paths.kwz", drawing(framing + [(b"LAYR", layer), (b"CHNK", list_chunk(10, paths))]))
    tile = old_path(9, 0, b"", pts)
    pattern = old_path(1, 8, old_pattern([tile, old_path(9, 3, old_fill(3, 4), pts)]), pts, line_on=0)
    text = old_text([font_child(240, "TIMES", "SPD"), char_child(1, 2, 100, "A"), text_fill_child(2),
                     char_child(3, 4, 90, "b"), line_width_child(8, 0), line_colour_child(1)])
    put("drawfile", "v1-pattern-text.kwz",
        drawing(framing + [(b"LAYR", layer), (b"CHNK", list_chunk(10, [pattern, text]))]))
    # List 0 of an old file: its settings and palette records in the old layouts.
    document = list_chunk(0, [old_settings(), old_palette(old_fill(3, 4)), old_palette(old_gradient())], 0x60)
    put("drawfile", "v1-settings.kwz",
        drawing([(b"DRHD", bytes(header))] + chunks[1:4] + [(b"CHNK", document), (b"LAYR", layer),
                                                             (b"CHNK", list_chunk(10, [paths[1]]))]))


# ---- Metafile records our metafile DC never writes ---------------------------------
# The other seeds are recorded by record_metafiles.cpp; these kinds come from
# other programs' metafiles (the device-dependent blits and bitmaps, palette
# changes, text justification), so they are assembled here.
def write_legacy_metafile():
    def record(function, params=b""):
        params += b"\0" * (len(params) & 1)
        return d(3 + len(params) // 2) + w(function) + params

    bitmap16 = w(8, 4, 2) + bytes([1, 1]) + d(0) + b"\xaa\x55" * 4  # width, height, row bytes, planes, bits
    records = [
        record(0x020A, w(10, 3)),                                  # SETTEXTJUSTIFICATION
        record(0x00F7, w(0x300, 2) + bytes([1, 2, 3, 0, 4, 5, 6, 1])),  # CREATEPALETTE of two entries
        record(0x0234, w(0)),                                      # SELECTPALETTE
        record(0x0436, w(0, 1) + bytes([7, 8, 9, 1])),             # ANIMATEPALETTE
        record(0x0037, w(1, 1) + bytes([10, 11, 12, 0])),          # SETPALENTRIES
        record(0x0139, w(4)),                                      # RESIZEPALETTE
        record(0x0922, d(0x00CC0020) + w(0, 0, 4, 8, 0, 0) + bitmap16),        # BITBLT
        record(0x0B23, d(0x00CC0020) + w(4, 8, 0, 0, 8, 16, 0, 0) + bitmap16),  # STRETCHBLT
        record(0x06FE, bitmap16),                                  # CREATEBITMAP
        record(0x02FD, bitmap16),                                  # CREATEBITMAPINDIRECT
        record(0x00F8, w(0, 0, 0)),                                # CREATEBRUSH
        record(0x01F9, bitmap16),                                  # CREATEPATTERNBRUSH
        record(0x062F, w(9) + w(0, 0, 40, 10) + b"Draw text"),     # DRAWTEXT
        record(0x01F0, w(0)),                                      # DELETEOBJECT
        record(0x0000),                                            # the end
    ]
    body = b"".join(records)
    longest = max(struct.unpack_from("<I", r)[0] for r in records)
    header = w(1, 9, 0x300) + d(9 + len(body) // 2) + w(3) + d(longest) + w(0)
    put("metafile", "legacy-records.wmf", header + body)

# ---- Font catalogue, outlines and the glyph cache -------------------------------------
def font_id(letter, face):
    """Complement of a reflected CRC-32 register started at 0."""
    reg = 0
    for c in (letter + face).encode("latin-1"):
        reg ^= c
        for _ in range(8):
            reg = (reg >> 1) ^ 0xEDB88320 if reg & 1 else reg >> 1
    return ~reg & 0xFFFFFFFF


def fixed_text(text, size):
    return text.encode("latin-1").ljust(size, b"\0")[:size]


def speedo_record(face, file_name, weight=400, style=0, style_name="Regular", family=0x10):
    return (d(font_id("B", face)) + fixed_text(face, 32) + b"B" + fixed_text(file_name, 13) + w(weight, style) +
            fixed_text(style_name, 32) + bytes([0, family]))


def write_font_catalogue_seeds():
    records = speedo_record("Dutch", "DUTCH.SPD") + speedo_record("Swiss", "SWISS.SPD", 700, 1, "Bold Italic")
    put("fontindex", "two-faces.idx", d(0x1234, 2) + w(0x0306, 0x0102) + records)
    put("fontindex", "empty.idx", d(0, 0) + w(0x0306, 0x0102))
    put("type1names", "pfa.txt", b"%!PS-AdobeFont-1.0: Sample\n/FontInfo 3 dict\n/FullName (Sample) readonly def\n"
        b"/FontName /Sample-Bold def\n/PaintType 2 def\n")
    put("type1names", "pfb.bin", b"\x80\x01\x40\x00\x00\x00%!FontType1-1.0: X\n/PaintType 0 def /FontName /X def")

    def fx(v):
        return d(int(v * 65536))

    def polygon(start, curves):
        body = b"".join(w(kind, len(points)) + b"".join(fx(x) + fx(y) for x, y in points) for kind, points in curves)
        return d(16 + len(body), 24) + fx(start[0]) + fx(start[1]) + body

    square = polygon((0, 0), [(1, [(100, 0), (100, 100), (0, 100)])])
    rounded = polygon((0, 0), [(2, [(50, -20), (100, 0)]), (2, [(120, 50), (120, 80), (100, 100)]),
                               (1, [(0, 100), (0, 0)])])
    put("outline", "square.bin", w(2000) + square)
    put("outline", "splines.bin", w(2000) + rounded + square)
    put("outline", "tight-room.bin", w(60) + rounded)

    # A cache record of Arial with glyphs for 'A' (a triangle) and ' ' (no outline).
    def atom(kind, words):
        return w(0x80 | (kind << 8), 2 + len(words) // 2) + words

    move = atom(4, w(0, 0))
    line1 = atom(5, w(2048, 4096))
    curve = atom(6, w(4096, 0, 3000, 2000, 3500, 1000, 0))
    triangle = move + line1 + curve
    glyph_a = w(0x80 | (13 << 8), 8 + len(triangle) // 2) + w(0) * 5 + w(ord("A")) + triangle
    blank = atom(3, w(0, 0))
    glyph_blank = w(0x80 | (13 << 8), 8 + len(blank) // 2) + w(0) * 5 + w(ord(" ")) + blank
    glyphs = glyph_a + glyph_blank
    header_rest = w(0, 0) + fixed_text("ARIAL   .TTF", 14) + fixed_text("Arial", 32) + d(font_id("T", "Arial")) + w(400, 0)
    record = w(0x80 | (24 << 8), 31 + len(glyphs) // 2) + header_rest + glyphs
    put("glyphcache", "arial.bin", record)
    put("glyphcache", "arial-twice.bin", record + record)


def text_object(runs, left=0, top=3000, right=2000, bottom=1000, angle=0, envelope=False):
    """A text object: header, line atom with the frame, line style, fill, then
    for each (alignment, text) a run and one character atom per byte."""
    children = w(0x00 | (21 << 8), 14) + w(0) * 12
    children += w(10 | (20 << 8), 7) + w(0) * 5
    arial = font_id("T", "Arial")
    for alignment, text in runs:
        children += w(0 | (33 << 8), 12, 384) + d(arial) + w(400, 0, 0, 40, 460, 384) + bytes([alignment, 0])
        for ch in text.encode("latin-1"):
            children += w(0x80 | (34 << 8), 8, 0, 0, 0, 0, 0, ch)
    line = w(0 | (10 << 8), 17 + len(children) // 2, left, right, bottom, top,
             left, top, right, top, left, bottom, right, bottom, angle, left, top) + children
    body = b""
    if envelope:
        body += w(0 | (14 << 8), 15, 0, left, right, bottom, top) + w(3 << 8, 4, left, bottom) + w(5 << 8, 4, right, top)
    body += line
    return w(0x80 | (19 << 8), 4 + len(body) // 2, 0, 0) + body


def write_text_objects():
    put("textobject", "frame.bin", text_object([(0, "Frame text that wraps over lines."), (3, " Justified\rend")]))
    put("textobject", "centred.bin", text_object([(1, "Centred\r\rtwo"), (2, "right")], angle=900))
    put("textobject", "warped.bin", text_object([(0, "Warp")], envelope=True))
def speedo_font(chars, pairs, leading_override=None):
    """A Speedo font file of the layout the scaler reads: header with the
    description block, kerning pairs, character directory, outline data."""
    be16 = lambda v: struct.pack(">H", v & 0xFFFF)
    be32 = lambda v: struct.pack(">I", v & 0xFFFFFFFF)
    count = 64
    head = bytearray(338)
    head[0:8] = b"D4.0\r\n\0\0"
    head[18:20] = be16(338)
    head[24:36] = b"Fixture Sans"
    head[254:256] = be16(count)
    head[260:262] = be16(len(pairs))
    head[265] = 0x50
    head[278] = 2
    head[298:310] = b"Fixture Sans"
    head[314:318] = b"Book"
    head[328:330] = be16(2048)
    head[330:334] = be32(len(head))
    body = bytearray(head)
    for a, b, adjust in pairs:
        body += be16(a) + be16(b) + be16(adjust)
    directory = len(body)
    body[334:338] = be32(directory)
    body += bytes(4 * (count + 1))
    leading = len(body)
    largest = 0
    for i in range(count + 1):
        body[directory + 4 * i:directory + 4 * i + 4] = be32(len(body))
        if i == count or i not in chars:
            continue
        width, records = chars[i]
        data = be16(width)
        for op, coords in records:
            data += bytes([op]) + b"".join(be16(c) for c in coords)
        data += b"\0"
        largest = max(largest, len(data))
        body += data
    body[8:12] = be32(len(body))
    body[12:16] = be32(leading if leading_override is None else leading_override)
    body[16:18] = be16(largest)
    return bytes(body)


def write_speedo_seeds():
    chars = {
        33: (1400, [(1, [0, 0]), (2, [700, 1500]), (2, [1400, 0]), (2, [0, 0])]),
        47: (1600, [(1, [800, 0]), (3, [1250, 0, 1600, 350, 1600, 800]), (3, [1600, 1250, 1250, 1600, 800, 1600])]),
        63: (1000, [(1, [0, -200]), (2, [1000, -200]), (2, [1000, -100])]),
    }
    put("speedo", "fixture.spd", speedo_font(chars, [(33, 54, -150)]))
    put("speedo", "no-pairs.spd", speedo_font({63: chars[63]}, []))
    put("speedo", "leading-too-long.spd", speedo_font(chars, [], leading_override=65536))


def envelope_record(type_, box, columns, rows, subdivisions):
    """An envelope record with a straight outline on the box's sides."""
    xmin, xmax, ymin, ymax = box
    mesh = w(0x2500, 8, xmin, xmax, ymin, ymax) + bytes([columns, rows, subdivisions, subdivisions])
    body = mesh + w(0x0480, 4, xmin, ymax)
    corners = [(xmax, ymax), (xmax, ymin), (xmin, ymin), (xmin, ymax)]
    start = (xmin, ymax)
    for side, end in enumerate(corners):
        count = columns if side % 2 == 0 else rows
        for k in range(count):
            t0, t1 = k / count, (k + 1) / count
            p = lambda t: (round(start[0] + (end[0] - start[0]) * t), round(start[1] + (end[1] - start[1]) * t))
            e, c1, c2 = p(t1), p(t0 + (t1 - t0) / 3), p(t0 + 2 * (t1 - t0) / 3)
            flags = 0x90 if k == count - 1 else 0x80
            body += w(0x0600 | flags, 9, e[0], e[1], c1[0], c1[1], c2[0], c2[1], 0)
        start = end
    length = 7 + len(body) // 2
    return w(0x0080 | (type_ << 8), length, 0, xmin, xmax, ymin, ymax) + body


def write_envelope_seeds():
    put("envelope", "warp.bin", b"\x01\x00" + envelope_record(14, (0, 2400, 0, 2400), 2, 2, 8))
    put("envelope", "perspective.bin", b"\x00\x00" + envelope_record(15, (-800, 800, 100, 900), 1, 1, 8))
    put("envelope", "odd_mesh.bin", b"\x01\x00" + envelope_record(14, (0, 111, 0, 70), 3, 1, 9))


def packet(opcode, payload=b""):
    return w(opcode, len(payload)) + payload


def write_cgi_device_seeds():
    # Head: packet size 1024, overflow 4096, cut seed; then the stream.
    head = bytes([2, 2, 0x35, 0x12])
    picture = b"".join([
        packet(1),                                 # open device
        packet(3), packet(518, w(0, 0, 1000, 1000)),  # begin picture, VDC extent
        packet(4),                                 # begin picture body
        packet(1284, w(1)), packet(1025, w(0, 0, 1000, 1000, 0, 1000)),
        packet(646), packet(648), packet(2051), packet(647), packet(4226), packet(4227), packet(4228),
        packet(5), packet(2),                      # end picture, close device
    ])
    put("cgi_device", "picture.bin", head + picture)
    # A polyline too long for a small packet buffer moves to the overflow buffer.
    long_line = packet(1025, w(*range(2 * 600)))
    put("cgi_device", "overflow.bin", bytes([0, 3, 0x01, 0x00]) + packet(1) + packet(3) + packet(4) + long_line)
    # Error stack, set-up message and a header that promises more than comes.
    put("cgi_device", "errors.bin", head + packet(3843) + packet(3841) + packet(3842, w(5)) +
        packet(255, w(5) + b"Hello") + packet(1, b"") + w(1025, 60000) + w(1, 2))
    # Primitives and attributes in a picture body (byte 1, bit 2), with
    # emulated fills off: colour and pattern tables, bundles, hatches,
    # polygon sets, GDPs, and packets whose counts promise more than comes.
    body = bytes([2, 6, 0x11, 0x07])
    colours = packet(1314, w(0) + bytes([255, 255, 255, 0, 0, 0, 255, 0, 0]))
    pattern = packet(1312, w(9, 8, 8, 0) + bytes([0xF0] * 8))
    prims = b"".join([
        colours, pattern, packet(1281, w(20)), packet(1315, w(2, 1, 12, 0)), packet(771, w(2)), packet(772, w(0)),
        packet(2310, w(6)), packet(1302, w(3)), packet(1304, w(-17)), packet(1310, w(1)),
        packet(1031, w(10, 10, 500, 10, 250, 400)),
        packet(1304, w(-1)), packet(1035, w(0, 0, 300, 300)),
        packet(1302, w(2)), packet(1305, w(9)), packet(1036, w(200, 200, 80)),
        packet(1032, w(10, 10, 1, 50, 10, 1, 50, 50, 3, 60, 60, 1, 90, 60, 1, 90, 90, 1, 10, 10, 3)),
        packet(1034, w(-4, 3, 10, 10, 200, 100, 20, 20, 0)), packet(1034, w(-1, 2, 0, 0, 9, 9, 2, 6)),
        packet(1034, w(-4, 300, 1, 1, 0)), packet(1026, w(0, 0, 5, 5, 9, 9)),
        packet(1028, w(10, 10, 0, 2) + b"ab"), packet(1030, w(1, 1) + b"c"),
        packet(1025, w(0, 0, 100, 100, 100, 0)), packet(5), packet(2),
    ])
    put("cgi_device", "primitives.bin", body + prims)
    # Closing twice with an open device between.
    put("cgi_device", "reopen.bin", head + packet(1) + packet(2) + packet(1) + packet(2) + packet(1))
    # Emulated lines and fills (byte 1, bit 3) in a picture body: clipping,
    # figures, wide mitred and dashed lines, line ends, markers, arcs,
    # ellipses, curves and degenerate geometry.
    emulated = bytes([2, 0x0E, 0x23, 0x01])
    shapes = b"".join([
        colours, packet(773, w(50, 50, 900, 900)), packet(774, w(1)),
        packet(1283, w(40)), packet(1282, w(2)), packet(1025, w(0, 0, 500, 0, 0, 20, 600, 600)),
        packet(1282, w(0)), packet(1025, w(0, 100, 800, 100)), packet(1282, w(-3)),
        packet(1283, w(30000)), packet(1025, w(0, 0, 100, 0, 0, 3)), packet(1283, w(3)),
        packet(1286, w(4)), packet(1287, w(50)), packet(1027, w(100, 100, 200, 200)),
        packet(1286, w(-4)), packet(1027, w(300, 300)),
        packet(780), packet(1031, w(10, 10, 600, 10, 600, 600)), packet(782),
        packet(1036, w(300, 300, 200)), packet(1034, w(-4, 3, 10, 10, 500, 400, 60, 40, 0)), packet(781),
        packet(1037, w(0, 0, 50, 50, 100, 100)), packet(1038, w(0, 500, 250, 250, 500, 500, 0)),
        packet(1039, w(500, 500, 1, 0, 0, 1, 300)), packet(1040, w(500, 500, 1, 0, 1, 0, 0, 1)),
        packet(1041, w(500, 500, 800, 500, 500, 700)), packet(1042, w(500, 500, 800, 500, 500, 700, 1, 0, 0, 1)),
        packet(1043, w(500, 500, 800, 500, 500, 700, 1, 1, -1, 0, 0)),
        packet(1034, w(-1, 7, 0, 0, 100, 300, 300, 300, 400, 0, 500, 100, 600, 600, 700, 0, 2, 3)),
        packet(1034, w(-3, 6, 0, 0, 100, 300, 300, 300, 400, 0, 500, 100, 600, 600, 0)),
        packet(1034, w(-1, 400, 0, 0)), packet(1037, w(1, 2, 3)), packet(1027, w(5)),
        packet(5), packet(2),
    ])
    put("cgi_device", "emulation.bin", emulated + shapes)
    # Picture control, escapes and cell arrays: viewport modes, the
    # function-support inquiry, modes, EPS pass-through, region escapes
    # without their words, a begun image with its band, and cell arrays
    # whose counts, precisions and sizes differ from what they carry.
    def esc(ident, data=b""):
        return packet(1537, w(ident, len(data)) + data)
    cells = bytes([0, 2, 1, 0, 2, 0, 0, 0])
    pictures = b"".join([
        packet(1), packet(3), packet(524, w(1) + bytes(8)), packet(518, w(0, 0, 1000, 500)),
        packet(520, w(0, 0, 999, 999)), packet(519, bytes([10, 20, 30])), packet(4),
        esc(0, w(1025, 0)), esc(0, w(1034, -5)), esc(-1, w(1, 300)), esc(-3, w(1)), esc(-17, w(9)),
        esc(-36, w(3, 2) + bytes(16)), esc(-41, w(1, 14) + bytes(8)), esc(-32759, bytes(32)), esc(-32758),
        esc(-46), esc(-42, w(0, 0, 612, 792)), esc(-43, b"0 0 moveto"), esc(-44),
        esc(-32757), esc(-32755), esc(-32755, w(0, 2050)), esc(-32756), esc(-32755, w(0, 1)),
        packet(1034, w(-5, 3, 0, 500, 1000, 0, 1000, 500, 14, 3, 2, 8, 0, 0, 6, 1)),
        packet(1033, w(0, 500, 1000, 250, 1000, 500, 3, 1, 8, 1) + cells[:4]),
        packet(1034, w(-6, 0, 0)),
        packet(1033, w(0, 0, 100, 100, 0, 100, 2, 2, 8, 1) + cells),
        packet(1033, w(0, 0, 100, 100, 100, 0, 2, 9, 24, 1) + cells),
        packet(1033, w(0, 0, 100, 100, 100, 0, 2, 2, -8, 1) + cells),
        packet(1033, w(0, 0, 100, 100, 100, 0, 30000, 30000, 1, 1)),
        packet(1033, w(0, 0, 100)), packet(5), packet(3), packet(4), packet(5), packet(2),
    ])
    put("cgi_device", "pictures.bin", head + pictures)


def write_import_stream_seeds():
    # Head: packet size 1024, overflow 4096, cut seed; then the stream.
    head = bytes([2, 2, 0x35, 0x12])
    picture = b"".join([
        packet(1), packet(3), packet(518, w(0, 0, 1000, 1000)), packet(4),
        packet(6, w(1, 0, 0, 10, 10)), packet(7), packet(255, w(5) + b"Hello"),
        packet(1284, w(1)), packet(1025, w(0, 0, 1000, 1000, 0, 1000)),
        packet(1032, w(0, 0, 1, 100, 0, 1, 100, 100, 3, 20, 20, 1, 80, 20, 1, 50, 60, 3)),
        packet(780), packet(1031, w(10, 10, 500, 10, 250, 400)), packet(782), packet(1035, w(0, 0, 300, 300)),
        packet(781), packet(1028, w(10, 10, 0, 2) + b"ab"),
        packet(646), packet(2051), packet(4225, w(2) + b"ab"), packet(4226), packet(4227), packet(4228),
        packet(5), packet(2),
    ])
    put("import_stream", "picture.bin", head + picture)
    # Small packet buffer: a long polyline moves to the overflow buffer, a
    # long text is refused.
    long_line = packet(1025, w(*range(2 * 600)))
    put("import_stream", "overflow.bin", bytes([0, 3, 0x01, 0x00]) + packet(1) + packet(3) + packet(4) + long_line +
        packet(1028, w(0, 0, 0, 200) + b"x" * 200) + packet(3841))
    # Error stack and a header that promises more than comes.
    put("import_stream", "errors.bin", head + packet(3843) + packet(3841) + packet(3842, w(5)) +
        packet(1, b"") + w(1025, 60000) + w(1, 2))
    # Closing twice with an open device between.
    put("import_stream", "reopen.bin", head + packet(1) + packet(2) + packet(1) + packet(2) + packet(1))
    # The import device: attributes, curves, arcs, figures, a banded cell
    # array and its repeated end, escapes and inquiries, with counts that
    # promise more than the elements hold.
    band = lambda py, qy, v: packet(1033, w(0, py, 400, qy, 0, qy, 4, 2, 8, 0) + bytes([v] * 8))
    shapes = b"".join([
        packet(1), packet(3), packet(518, w(0, 0, 2000, 1000)), packet(520, w(0, 0, 1, 1)), packet(4),
        packet(1314, w(250) + bytes(range(30))), packet(1314, w(-2) + bytes(range(9))), packet(519, b"\x10\x20\x30"),
        packet(1302, w(6)), packet(1407, w(0, 0, 0, 100, 1, 2, 0)), packet(1031, w(0, 0, 100, 0, 100, 100)),
        packet(1302, w(2)), packet(1303, w(300)), packet(1310, w(1)), packet(1308, w(9)), packet(1035, w(0, 0, 50, 50)),
        packet(1036, w(500, 500, 200)), packet(1027, w(100, 100, 200, 200)),
        packet(1034, w(-1, 5, 0, 0, 100, 200, 200, 0, 300, 200, 400, 0, 2, 2)),
        packet(1034, w(-1, 3, 0, 0, 1, 1, 2, 2, 2, 0)), packet(1034, w(-2, 4, 0, 0, 1, 1, 2, 2, 3, 3, 10, 3, 0, 0, 0, 0)),
        packet(1034, w(-4, 3, 0, 0, 400, 200, 40, 40, 0)), packet(1034, w(-7, 0, 4, 1, 0)),
        packet(1034, w(-5, 3, 0, 400, 400, 0, 0, 0, 6, 4, 4, 8, 0)), band(400, 200, 7), band(200, 0, 9), band(100, 0, 3),
        packet(1034, w(-6, 0, 0)), packet(1034, w(-6, 0, 0)), band(400, 0, 5),
        packet(780), packet(1303, w(4)), packet(1031, w(10, 10, 500, 10, 250, 400)),
        packet(1034, w(-1, 5, 0, 0, 100, 200, 200, 0, 300, 200, 400, 0, 2, 2)), packet(782),
        packet(1032, w(0, 0, 1, 100, 0, 1, 100, 100, 3, 20, 20, 1, 80, 20, 1, 50, 60, 3)), packet(781),
        packet(1038, w(0, 0, 500, 500, 1000, 0, 0)), packet(1040, w(500, 500, 1, 0, 0, 1, -300, 1)),
        packet(1537, w(-1, 4, 3, 2)), packet(1537, w(-36, 20, 3, 2) + b"\0" * 16), packet(1537, w(-18, 200)),
        packet(1537, w(-32759, 32) + b"\0" * 32), packet(1537, w(-26, 10, 1, 0, 0, 0, 0)),
        packet(648), packet(647), packet(901), packet(902), packet(1426), packet(1424), packet(1442, w(999)),
        packet(1410), packet(1420), packet(1439), packet(776), packet(5), packet(2),
    ])
    put("import_stream", "device.bin", bytes([3, 3, 0x11, 0x07]) + shapes)
    # Figures the stream leaves open at end picture and at close device.
    put("import_stream", "open_figure.bin", head + packet(1) + packet(3) + packet(4) + packet(780) +
        packet(1031, w(0, 0, 100, 0, 100, 100)) + packet(5) + packet(3) + packet(4) + packet(780) + packet(2))



# ---- Autotrace pictures -----------------------------------------------------------------------
def write_autotrace_seeds():
    def picture(width, height, bpp, colours, pixel, separate=True, clr_used=None):
        table = b"".join(struct.pack("<4B", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0) for c in colours)
        stride = (width * bpp + 31) // 32 * 4
        rows = bytearray(stride * height)
        for y in range(height):
            for x in range(width):
                v = pixel(x, y)
                if bpp == 8:
                    rows[y * stride + x] = v
                else:
                    per = 8 // bpp
                    rows[y * stride + x // per] |= v << (8 - bpp - (x % per) * bpp)
        used = len(colours) if clr_used is None else clr_used
        head = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(rows), 0, 0, used, 0) + table
        block = head if separate else head + bytes(rows)
        return bytes([1 if separate else 0]) + w(len(block)) + block + (bytes(rows) if separate else b"")

    square = lambda x, y: 1 if 4 <= x < 12 and 4 <= y < 12 else 0
    put("autotrace", "square8.bin", picture(16, 16, 8, [0xFFFFFF, 0x0000FF], square))
    put("autotrace", "rings4.bin", picture(20, 20, 4, [0xFFFFFF, 0xFF0000, 0x00FF00],
                                           lambda x, y: (abs(x - 10) + abs(y - 10)) // 3 % 3, separate=False))
    put("autotrace", "speck1.bin", picture(16, 8, 1, [0, 0xFFFFFF], lambda x, y: 1 if (x, y) == (5, 5) else 0,
                                           clr_used=0))


def write_ai_reader_seeds():
    # An Illustrator file as the program's writer lays it out: paths of every
    # painting operator, colours, a text block with escapes, and the trailer.
    header = (b"%!PS-Adobe-2.0\r\n%%DocumentProcSets: Adobe_Illustrator_1.1 0 0\r\n"
              b"%%BoundingBox:100.000 100.000 300.000 250.000\r\n%%EndProlog\r\n%%BeginSetup\r\n"
              b"%%BeginEncoding:_Helvetica Helvetica\r\n[145/quoteleft/quoteright\r\n"
              b"252/udieresis]/_Helvetica /Helvetica Z\r\n%%EndEncoding\r\n%%EndSetup\r\n"
              b"0 g 0 G 0 J 0 j 1 w 4 M []0 d\r\n%%Note:\r\n")
    paths = (b"0.000 1.000 1.000 0.000 k\r\n1 0 1 0.2 K\r\n1 J\r\n2 j\r\n2.5 w\r\n"
             b"100 100 m\r\n200 100 l\r\n250 150 260 200 200 200 c\r\n210 220 180 240 v\r\n"
             b"150 240 120 200 y\r\nb\r\n300 300 m 400 300 L 400 400 l 500 500 m 600 500 l s\r\n"
             b"0.5 g 10 10 m 20 10 l N\r\n1 2 3 c 5 5 l\r\nf\r\n")
    text = (b"/_Helvetica 12.00 14.00 0.00 0 z\r\n[0.707 0.707 -0.707 0.707 100.000 300.000]a\r\n"
            b"(A\\(b\\)\\101\\3511 (nested) \\n)t\r\n(second line)t\r\nT\r\n"
            b"[1 0 0 1 50 50]o\r\nT\r\n")
    ai = header + paths + text + b"%%Trailer\r\n"
    put("ai_reader", "writer_form.ai", ai)
    put("ai_reader", "cr_lines.ai", ai.replace(b"\r\n", b"\r"))
    put("ai_reader", "macbinary.ai", b"\0" * 128 + ai)
    dos = b"\xC5\xD0\xD3\xC6" + d(30, len(ai), 0, 0, 0, 0) + b"\xFF\xFF"
    put("ai_reader", "dos_eps.eps", dos + ai + b"II*\0" + b"\0" * 16)
    # Refusals and numbers out of range.
    put("ai_reader", "no_procset.ai", b"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%EndProlog\n1 1 m 2 2 l S\n")
    put("ai_reader", "bad_box.ai", header.replace(b"100.000 100.000 300.000 250.000", b"(atend)") + paths)
    put("ai_reader", "out_of_range.ai", header + b"1e30 -1e30 m nan inf l 5 -3 nan 2 k 1e9 w 7 J S\n"
        b"/_ 1e30 1e30 1e30 99999 z [0 0 0 0 1e30 -1e30]e (" + b"x" * 300 + b")t T\n(unterminated t\n")
    # A block that overflows and a path that reaches the object limit.
    block = b"".join(b"(" + bytes([97 + i]) * 250 + b")t\n" for i in range(6))
    put("ai_reader", "long_block.ai", header + b"/_Helvetica 12 14 0 0 z\n[1 0 0 1 100 700]e\n" + block + b"T\n")
    curves = b"".join(b"%d 10 20 30 40 50 c\n" % (i % 500) for i in range(1900))
    put("ai_reader", "long_path.ai", header + b"0 0 m\n" + curves + b"S\n")


def write_cgi_font_seeds():
    # Mode byte, then a font description that is also a FONT LIST payload.
    put("cgi_fonts", "spec.bin", bytes([0]) + b"SWISS: [Helvetica] EXTRA-BOLD SEMI-CONDENSED ITALIC")
    put("cgi_fonts", "settings.bin", bytes([1]) + b'bx000003.spd", "ROMAN: Dutch BOLD')
    names = b"".join(w(len(n)) + n for n in [b"HERSHEY:", b"F00: [Zapf] W400", b"x" * 80, b"ROMAN: Times"])
    put("cgi_fonts", "fontlist.bin", bytes([2]) + names + w(500) + b"short")
    # Text in a picture body: a font list, pending text and its final
    # append, restricted text, an extent inquiry, and counts past the packet.
    body = bytes([2, 6, 0x11, 0x07])
    text = b"".join([
        packet(269, names), packet(1290, w(2)), packet(1295, struct.pack("<d", 100.0)),
        packet(1028, w(10, 10, 0) + w(4) + b"Pend"), packet(1030, w(1) + w(3) + b"ing"),
        packet(1029, w(300, 40, 20, 20, 1) + w(5) + b"Boxed"), packet(4225, w(5, 5) + w(4) + b"Size"),
        packet(1028, w(1, 1, 1) + w(900) + b"short"), packet(1030, w(1) + w(70)), packet(5), packet(2),
    ])
    put("cgi_device", "text.bin", body + text)
    # Outline font files for the outline extent (mode bit 2).
    chars = {
        33: (1400, [(1, [0, 0]), (2, [700, 1500]), (2, [1400, 0]), (2, [0, 0])]),
        63: (1000, [(1, [0, -200]), (2, [1000, -200]), (2, [1000, -100])]),
    }
    put("cgi_fonts", "outline.bin", bytes([4]) + speedo_font(chars, [(33, 63, -150)]))
    put("cgi_fonts", "outline-leading.bin", bytes([4]) + speedo_font(chars, [], leading_override=65536))
    put("cgi_fonts", "outline-short.bin", bytes([4]) + speedo_font(chars, [])[:300])



def write_clipboard_paste_seeds():
    # The drawing: private extents and a Native block (a small drawing file
    # from the drawing seeds when there is one).
    extents = struct.pack("<4h", 0, 100, 0, 50)
    native = b""
    drawings = os.path.join(HERE, "corpus", "drawfile")
    if os.path.isdir(drawings):
        names = sorted(os.listdir(drawings))
        if names:
            with open(os.path.join(drawings, names[0]), "rb") as f:
                native = f.read()[:4096]
    put("clipboard_paste", "drawing.bin", bytes([0, len(extents)]) + extents + native)
    put("clipboard_paste", "short_extents.bin", bytes([0, 3]) + extents[:3] + native)
    put("clipboard_paste", "text.bin", bytes([1]) + b"Line one\r\nLine two\r\n" + b"x" * 1500)
    put("clipboard_paste", "text_unterminated.bin", bytes([1]) + b"abc")
    head = struct.pack("<IiiHHIIiiII", 40, 4, 4, 1, 8, 0, 16, 0, 0, 2, 0) + struct.pack("<8B", 255, 255, 255, 0, 0, 0, 255, 0)
    put("clipboard_paste", "dib8.bin", bytes([2]) + head + bytes(range(16)))
    put("clipboard_paste", "dib_short.bin", bytes([2]) + head[:20])

# ---- Metafile import --------------------------------------------------------------------------
def write_metafile_import_seeds():
    def rec(fn, *params):
        return d(3 + len(params)) + w(fn) + w(*params) if params else d(3) + w(fn)

    def metafile(records, objects):
        body = b"".join(records) + rec(0)
        largest = max(struct.unpack_from("<I", r)[0] for r in records)
        return w(1, 9, 0x300) + d(9 + len(body) // 2) + w(objects) + d(largest) + w(0) + body

    def placeable(mf, right, bottom, per_inch):
        return d(0x9AC6CDD7) + w(0, 0, 0, right, bottom, per_inch) + d(0) + w(0) + mf

    text = b"Hi!"
    dib = struct.pack("<IiiHHIIiiII", 40, 4, 2, 1, 8, 0, 8, 0, 0, 0, 0) + bytes(1024) + bytes(range(8))
    shapes = [
        rec(0x0103, 8), rec(0x020B, 0, 0), rec(0x020C, 1000, 2000),
        rec(0x02FA, 0, 20, 0, 0x00FF, 0), rec(0x012D, 0),
        rec(0x02FC, 0, 0xFF00, 0, 0), rec(0x012D, 1),
        # A font record grows by its face name, so its size is written by hand.
        d(3 + 9 + 4) + w(0x02FB, -40, 0, 900, 0, 700, 0, 0, 0x1000, 0x2200) + b"Arial\0\0\0",
        rec(0x012D, 2),
        rec(0x041B, 300, 400, 100, 100), rec(0x0418, 900, 900, 500, 500),
        rec(0x061C, 40, 60, 700, 900, 600, 100),
        rec(0x0324, 4, 0, 0, 100, 0, 100, 100, 0, 0), rec(0x0325, 3, 0, 0, 50, 50, 100, 0),
        rec(0x0538, 2, 3, 3, 0, 0, 10, 0, 10, 10, 20, 20, 30, 20, 30, 30),
        rec(0x0817, 500, 1000, 500, 1000, 0, 0, 0, 0), rec(0x081A, 0, 1000, 500, 0, 0, 0, 500, 500),
        rec(0x0830, 900, 100, 900, 100, 1000, 1000, 0, 0),
        rec(0x012E, 7), rec(0x0209, 0x00FF, 0), rec(0x0214, 50, 50), rec(0x0213, 200, 300),
        d(3 + 1 + 2 + 2) + w(0x0521, len(text)) + text + b"\0" + w(10, 20),
        rec(0x001E), rec(0x0410, 1, 2, 1, 2), rec(0x0127, -1),
        d(3 + 11 + len(dib) // 2) + w(0x0F43, 0x0020, 0x00CC, 0, 2, 4, 0, 0, 30, 40, 60, 50) + dib,
        rec(0x01F0, 1), rec(0x01F0, 0),
    ]
    # Bands in exclusive-or mode around a black mask.
    bands = [rec(0x02FC, 1, 0, 0, 0), rec(0x012D, 3)]
    for phase in (0, 1):
        bands += [rec(0x0104, 7)]
        for i in range(4):
            bands += [rec(0x02FC, 0, 40 * i, 200 - 40 * i, 0), rec(0x012D, 4), rec(0x01F0, 4),
                      rec(0x0324, 4, 0, 100 * i, 1000, 100 * i, 1000, 100 * i + 100, 0, 100 * i + 100)]
        bands += [rec(0x0104, 13)]
        if phase == 0:
            bands += [rec(0x02FC, 0, 0, 0, 0), rec(0x012D, 4), rec(0x041B, 400, 1000, 0, 0)]
    mf = metafile(shapes + bands, 6)
    put("metafile_import", "placeable.bin", b"\0" + placeable(mf, 1000, 2000, 1440))
    put("metafile_import", "standard.bin", b"\0" + mf)
    put("metafile_import", "picture.bin", b"\1" + w(8, 5080, 2540) + mf)
    for name in ("shapes", "lines"):
        with open(os.path.join(HERE, "..", "tests", "data", "wmf", name + ".wmf"), "rb") as f:
            put("metafile_import", "inkscape-" + name + ".bin", b"\0" + f.read())
def write_cgi_gradient_seeds():
    # Gradients (byte 1, bit 4: the set-up's gradient comments) in a picture
    # that opens its metafile: bands, bands there and back, rings of both
    # kinds, a degenerate axis, and shapes far past the device.
    body = bytes([2, 0x12, 0x35, 0x12]) + packet(1) + packet(3) + packet(518, w(0, 0, 1000, 1000)) + packet(4)
    colours = packet(1314, w(0) + bytes([255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255]))
    shapes = b"".join([
        colours, packet(1302, w(6)), packet(1407, w(0, 0, 500, 0, 2, 3, 1)),
        packet(1031, w(10, 10, 500, 10, 250, 400)), packet(1407, w(0, 0, 0, 500, 2, 3, 3)),
        packet(1032, w(10, 10, 1, 500, 10, 1, 500, 500, 3, 100, 100, 1, 200, 100, 1, 200, 200, 3)),
        packet(1407, w(250, 250, 0, 0, 3, 2, 0)), packet(1036, w(250, 250, 200)),
        packet(1407, w(250, 250, 0, 0, 3, 2, 2)), packet(1034, w(-4, 3, 10, 10, 500, 300, 40, 40, 0)),
        packet(1407, w(5, 5, 5, 5, 1, 1, 1)), packet(1035, w(0, 0, 300, 300)),
        packet(1407, w(-32768, 32767, 32767, -32768, 300, -1, 9)), packet(1036, w(32767, -32768, 32767)),
        packet(1407, w(1, 2)), packet(1031, w(0, 0, 32767, 0, 0, 32767)), packet(5), packet(2),
    ])
    put("cgi_device", "gradients.bin", body + shapes)


def write_import_text_seeds():
    # Imported text: a font list (names past 63 characters, more than 32
    # names, a count past the element), the text attributes, text in pieces
    # with APPEND TEXT, a TEXT that drops a pending one, RESTRICTED TEXT,
    # counts past the element, a text left pending at end picture, and a
    # small overflow buffer that pieces do not fit.
    real = lambda v: struct.pack("<d", v)
    names = lambda *n: b"".join(w(len(x)) + x for x in n)
    text = b"".join([
        packet(1), packet(3), packet(518, w(0, 0, 4000, 4000)), packet(4),
        packet(269, names(b"[Times New Roman]", b"HELVETICA BOLD ITALIC", b"F07: x" * 40, b"[unclosed")),
        packet(269, names(*[b"F%02d:" % i for i in range(40)]) + w(500) + b"cut"),
        packet(1314, w(1) + bytes([255, 0, 0, 0, 0, 255])), packet(1294, w(1)), packet(1290, w(2)),
        packet(1295, w(120)), packet(1292, real(2.0)), packet(1296, w(0, 1, 1, 0)),
        packet(1298, w(2, 6) + real(0.5) + real(-3.0)),
        packet(1028, w(100, 100, 0, 2) + b"AB"), packet(1030, w(0, 2) + b"CD"), packet(1030, w(1, 2) + b"EF"),
        packet(1028, w(0, 0, 0, 4) + b"drop"), packet(1028, w(50, 50, 1, 4) + b"kept"),
        packet(1296, w(1, 0, 0, -1)), packet(1290, w(33)),
        packet(1029, w(5, 5, 200, 200, 1, 6) + b"narrow"), packet(1028, w(0, 0, 1, 9000) + b"short"),
        packet(1028, w(0, 0, 1)), packet(1030, w(1)), packet(1030, w(1, 3) + b"\x01\x02\x03"),
        packet(1296, w(0, 0, 0, 0)), packet(1290, w(-5)), packet(1028, w(0, 0, 1, 3) + b"idx"),
        packet(1028, w(0, 0, 0, 4) + b"left"), packet(5),
        packet(3), packet(4), packet(1030, w(1, 4) + b"late"), packet(1028, w(0, 0, 0, 4) + b"open"), packet(2),
    ])
    put("import_stream", "text.bin", bytes([2, 2, 0x35, 0x12]) + text)
    pieces = b"".join([packet(1030, w(0, 60) + b"p" * 60) for _ in range(12)])
    put("import_stream", "text_overflow.bin", bytes([1, 1, 0x21, 0x43]) + packet(1) + packet(3) + packet(4) +
        packet(1028, w(0, 0, 0, 3) + b"one") + pieces + packet(1030, w(1, 1) + b"z") + packet(5) + packet(2))


# ---- The object handler's Native data -------------------------------------------
def handler_metafile(records, objects=4):
    """A memory metafile of (function, parameter bytes) records and its end."""
    body = b"".join(d(3 + len(p) // 2) + w(f) + p for f, p in records) + d(3) + w(0)
    largest = max([3 + len(p) // 2 for _, p in records] + [3])
    return w(1, 9, 0x300) + d(9 + len(body) // 2) + w(objects) + d(largest) + w(0) + body


def handler_comment(tag, data=b""):
    text = b"ZMC " + tag + data
    if len(text) & 1:
        text += b"\0"
    return (0x0626, w(15, len(b"ZMC " + tag + data)) + text)


def write_handler_native_seeds():
    extent = w(0, 1151, 0, 1151)
    square = w(5, 20, 20, 268, 20, 268, 268, 20, 268, 20, 20)
    diamond = w(1, 5, 144, 260, 260, 144, 144, 28, 28, 144, 144, 260)
    dib = d(40, 1, 1) + w(1, 24) + d(0, 0, 0, 0, 0, 0) + bytes([255, 0, 0, 0])
    stretch = d(0x00CC0020) + w(0, 1, 1, 0, 0, (-288) & 0xFFFF, 288, 288, 0) + dib
    texture = w(4, 2) + bytes([10, 10, 40, 40, 0, 0, 0, 0, 2]) + d(0x0000FF, 0xFF0000)
    records = [
        (0x02FC, w(0) + d(0x0000FF) + w(0)), (0x012D, w(0)),
        (0x02FA, w(0, 3, 0) + d(0x00FF00)), (0x012D, w(1)),
        (0x0201, d(0x123456)), (0x0209, d(0x01000005)),
        (0x001E, b""),
        handler_comment(b"sclp"), (0x0538, diamond), (0x041B, w(288, 288, 0, 0)),
        handler_comment(b"sfil"), (0x0324, square), handler_comment(b"efil"), handler_comment(b"eclp"),
        (0x0127, w(0xFFFF)),
        handler_comment(b"cbrb"), (0x0F43, stretch),
        handler_comment(b"tdat", texture), (0x0324, square), handler_comment(b"cbre"),
        handler_comment(b"scrp"), (0x0324, square), (0x0F43, stretch), handler_comment(b"ecrp"),
        handler_comment(b"ftt "), (0x02FB, w(20, 0, 900, 0, 400) + bytes(8) + b"Arial" + bytes(27)),
        (0x01F0, w(0)), (0x01F0, w(500)), (0x012D, w(300)), (0x00F7, w(0x300, 0)),
        (0x0127, w((-9) & 0xFFFF)),
    ]
    mf = handler_metafile(records)
    put("handler_native", "comments.bin", b"\x01" + extent + mf)
    put("handler_native", "comments_on_metafile.bin", b"\x03" + extent + mf)
    for style in range(1, 8):
        one = handler_metafile([handler_comment(b"tdat", w(style, 0) + bytes([30, 60, 90, 20, 0, 0, 0, 0, 2]) +
                                                 d(0x0000FF, 0x00FF00)), (0x0324, square)])
        put("handler_native", "texture%d.bin" % style, b"\x01" + extent + one)
    riff = b"QWRW" + b"DRHD" + d(40) + bytes(6) + extent + bytes(26) + b"OWMF" + d(len(mf)) + mf
    put("handler_native", "whole.bin", b"\x00" + b"RIFF" + d(len(riff)) + riff)
# ---- Client objects in the OLE client library's stream form -----------------------
def ole_string(text):
    return d(len(text) + 1) + sz(text)


def write_ole_stream_seeds():
    # A memory metafile: its header, a rectangle and the end record.
    records = d(7) + w(0x041B, 90, 90, 10, 10) + d(3) + w(0)
    metafile = w(1, 9, 0x0300) + d(9 + len(records) // 2) + w(0) + d(7) + w(0) + records
    form = b"RIFF" + d(4 + 8 + 32) + b"QWRW" + b"DRHD" + d(32) + bytes(6) + w(0, 1151, 0, 575) + bytes(18)
    embedded = d(0x0501, 2) + ole_string("OrlavanVexo") + d(len(form)) + form
    put("ole_stream", "embedded_native.bin", embedded + d(0))
    put("ole_stream", "embedded_picture.bin", embedded + d(3, 8, 2000, 1000, len(metafile)) + metafile)
    link = d(0x0501, 1) + ole_string("OrlavanVexo") + ole_string("/tmp/plan.kwz") + ole_string("Area 1") + d(0)
    put("ole_stream", "link_native.bin", link + d(1) + ole_string("Native") + d(len(form)) + form)


if __name__ == "__main__":
    write_dialogs()
    write_resources()
    write_fonts()
    write_old_drawings()
    write_legacy_metafile()
    write_font_catalogue_seeds()
    write_text_objects()
    write_speedo_seeds()
    write_envelope_seeds()
    write_cgi_device_seeds()
    write_import_stream_seeds()
    write_autotrace_seeds()
    write_ai_reader_seeds()
    write_cgi_font_seeds()
    write_clipboard_paste_seeds()
    write_metafile_import_seeds()
    write_cgi_gradient_seeds()
    write_import_text_seeds()
    write_handler_native_seeds()
    write_ole_stream_seeds()
