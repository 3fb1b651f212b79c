#!/usr/bin/env python3
"""The page's own Chinese font, made at build time from the courseware's hzk16.

Every character outside ASCII that the page's files and the server's own pages write is taken
from the 16x16 glyphs of hzk16 (GB2312 order, 32 bytes a glyph) and drawn as squares, one a
pixel, into a small TrueType font.  So the page reads the same in a browser without any Chinese
font, and at 16 px (or a whole multiple) every square falls on whole pixels.

    hz_font.py HZK16 OUT.ttf SOURCE...
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable

PIXEL = 64  # font units a pixel: 16 pixels to the em
EM = 16 * PIXEL
ASCENT = 14 * PIXEL  # two rows below the baseline, as the glyphs sit in their cell
FAMILY = "Zelvane Hz"


def characters(paths):
    seen = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for c in f.read():
                if ord(c) > 0x7F:
                    seen.add(c)
    out = []
    for c in sorted(seen):
        try:
            code = c.encode("gb2312")
        except UnicodeEncodeError:
            continue  # not a GB2312 character: the browser's own font shows it
        if len(code) == 2:
            out.append((c, code))
    return out


def glyph(font, code):
    record = (code[0] - 0xA1) * 94 + (code[1] - 0xA1)
    bits = font[record * 32:record * 32 + 32]
    if len(bits) < 32:
        raise ValueError(f"hzk16 has no glyph for {code.hex()}")
    pen = TTGlyphPen(None)
    for row in range(16):
        word = bits[2 * row] << 8 | bits[2 * row + 1]
        x = 0
        while x < 16:
            if not word & (0x8000 >> x):
                x += 1
                continue
            start = x
            while x < 16 and word & (0x8000 >> x):
                x += 1
            # one run of set pixels, as a rectangle drawn clockwise
            top = ASCENT - row * PIXEL
            bottom = top - PIXEL
            pen.moveTo((start * PIXEL, bottom))
            pen.lineTo((start * PIXEL, top))
            pen.lineTo((x * PIXEL, top))
            pen.lineTo((x * PIXEL, bottom))
            pen.closePath()
    return pen.glyph()


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], "rb") as f:
            font = f.read()
        chars = characters(argv[3:])
        names = [".notdef"] + [f"uni{ord(c):04X}" for c, _ in chars]
        glyphs = {".notdef": TTGlyphPen(None).glyph()}
        for c, code in chars:
            glyphs[f"uni{ord(c):04X}"] = glyph(font, code)
        builder = FontBuilder(EM, isTTF=True)
        builder.setupGlyphOrder(names)
        builder.setupCharacterMap({ord(c): f"uni{ord(c):04X}" for c, _ in chars})
        builder.setupGlyf(glyphs)
        # the left side bearing is where each glyph's first pixel lies, or it is drawn shifted
        metrics = {}
        for name in names:
            g = glyphs[name]
            g.recalcBounds(None)
            metrics[name] = (EM, getattr(g, "xMin", 0) if g.numberOfContours else 0)
        builder.setupHorizontalMetrics(metrics)
        builder.setupHorizontalHeader(ascent=ASCENT, descent=ASCENT - EM)
        builder.setupNameTable({"familyName": FAMILY, "styleName": "Regular"})
        builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=ASCENT - EM, usWinAscent=ASCENT,
                         usWinDescent=EM - ASCENT)
        builder.setupPost()
        # grey scale without grid fitting: the squares lie on whole pixels already, and a hinter
        # that moves edges drops the lone pixels of a stroke
        gasp = newTable("gasp")
        gasp.gaspRange = {0xFFFF: 0x000A}
        builder.font["gasp"] = gasp
        builder.save(argv[2])
    except (OSError, ValueError) as e:
        print(f"hz_font: {e}", file=sys.stderr)
        return 1
    print(f"hz_font: {len(chars)} characters into {argv[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
