#!/usr/bin/env python3
"""Writes audio/fm_bank_data.cpp, the General MIDI FM bank and percussion map, from the GENMIDI
lump of Freedoom's IWAD (Debian package freedoom: /usr/share/games/doom/freedoom2.wad).

A GENMIDI lump is "#OPL_II#", then 175 records of 36 bytes (128 melodic programs, then the
percussion keys 35 to 81), then 175 names of 32 bytes. A record: flags (16 bits; 1 fixed note,
4 two voices), fine tuning (8 bits, 128 = none), fixed note, then two voices of 16 bytes:
modulator characteristic, attack/decay, sustain/release, waveform, key scale, level; feedback;
the same six for the carrier; one unused byte; the note offset (signed 16 bits).

The player these banks were made for sounds a note one octave above its MIDI pitch, and the
instruments make up for it (most carry an offset of -12). The table written here has the octave
added back to every offset, so that the synth can play MIDI pitches as they are.

usage: genmidi_to_cpp.py [WAD] > audio/fm_bank_data.cpp   (apt-get install freedoom for the WAD;
the build itself needs neither the package nor this script)
"""
import struct
import sys

PERCUSSION_FIRST = 35


def lump(wad, wanted):
    magic, count, directory = struct.unpack_from("<4sii", wad, 0)
    if magic not in (b"IWAD", b"PWAD"):
        sys.exit("not a WAD file")
    for i in range(count):
        offset, size, name = struct.unpack_from("<ii8s", wad, directory + 16 * i)
        if name.rstrip(b"\0") == wanted:
            return wad[offset:offset + size]
    sys.exit("no %s lump" % wanted.decode())


def operator(b, first):
    characteristic, attack_decay, sustain_release, wave, scale, level = b[first:first + 6]
    return "{0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}" % (
        characteristic, (scale & 0xC0) | (level & 0x3F), attack_decay, sustain_release, wave & 7)


OCTAVE = 12


def patch(b):
    offset = struct.unpack_from("<h", b, 14)[0] + OCTAVE
    return "{%s, %s, 0x%02X, %d}" % (operator(b, 0), operator(b, 7), b[6] & 0x0F, offset)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/games/doom/freedoom2.wad"
    data = lump(open(path, "rb").read(), b"GENMIDI")
    if data[:8] != b"#OPL_II#":
        sys.exit("not a GENMIDI lump")
    records = [data[8 + 36 * i:8 + 36 * (i + 1)] for i in range(175)]
    names = [data[8 + 36 * 175 + 32 * i:8 + 36 * 175 + 32 * (i + 1)].split(b"\0")[0].decode("latin-1")
             for i in range(175)]
    rows = []
    for i, r in enumerate(records):
        flags, fine, note = struct.unpack_from("<HBB", r, 0)
        if fine != 128:
            sys.exit("record %d: detuned second voice, which the bank format here does not carry" % i)
        rows.append("    // %s%s\n    {%s, %s, %s, %s, %d}," % (
            "" if i < 128 else "key %d: " % (PERCUSSION_FIRST + i - 128), names[i],
            patch(r[4:20]), patch(r[20:36]),
            "true" if flags & 4 else "false", "true" if flags & 1 else "false", note))
    out = sys.stdout
    out.write("// The General MIDI bank of FM instruments and the percussion map, converted from the GENMIDI\n"
              "// lump of Freedoom 0.12.1 by audio/tools/genmidi_to_cpp.py (BSD-style licence, see NOTICE).\n"
              "// Generated: do not edit.\n"
              "#include \"fm_bank.h\"\n\n"
              "namespace zelvane::audio {\n\n// clang-format off\n")
    out.write("const std::array<FmInstrument, 128> gm_programs = {{\n")
    out.write("\n".join(rows[:128]))
    out.write("\n}};\n\n")
    out.write("const std::array<FmInstrument, %d> gm_percussion = {{\n" % (175 - 128))
    out.write("\n".join(rows[128:]))
    out.write("\n}};\n// clang-format on\n\n} // namespace zelvane::audio\n")


main()
