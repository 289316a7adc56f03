#!/usr/bin/env python3
"""Generates src/core/PinyinTables.inc, the read-only data behind cl::GetPinyinCode.

Sources (all from Debian packages, no network):
  * Unihan_Readings.txt from the unicode-data package (kMandarin and the other Mandarin fields);
  * the GBK code chart as Python's own "gbk" codec has it (python3's standard library);
  * the Unicode character database in Python's unicodedata module (numeric values, names,
    decompositions).

Tables written:
  kSyllableIndex   126 x 191 uint16, (lead - 0x81) * 191 + (trail - 0x40): number (1..405) of the
                   character's syllable in kSyllables, 0 without a reading
  kSyllables       405 entries of 7 bytes: length byte + up to 6 lower-case ASCII letters
  kRowA2           94 entries (trail 0xA1..0xFE) of 3 bytes: length byte + decimal number text
  kGreek           24 entries of 3 bytes: length byte + Latin transliteration of a Greek letter
  kUnicodePage     256 bytes: page of kUnicodeToGbk holding code points (page << 8)..+255, 0 = none
  kUnicodeToGbk    pages of 256 uint16: the GBK double-byte code (lead << 8 | trail), 0 = not in GBK

Reading chosen for a character: the first kMandarin value (Unihan's most customary reading, the
mainland one when two are given). Without kMandarin: the most frequent kHanyuPinlu reading, then the
first of kXHC1983, kTGHZ2013, kHanyuPinyin. The 3,755 first-level characters of GB2312 (bytes
B0A1..D7F9) are an exception: that block is ordered by pinyin, so the code position of each gives the
initial of the reading users type for it (长城 CC, 长沙 CS, 厦门 XM); of the readings above, the first
with that initial is taken. A compatibility ideograph without readings takes those of
the ideograph it decomposes to. Tone marks are dropped and u-umlaut is written "v" (lv, nve).

The syllable list has room for 405 syllables. When the readings need more, the syllables used by the
fewest characters are given up, provided each of their characters has another recorded reading that
is already in the list; a replacement with the same first letter is preferred so that initials do
not change. The characters moved this way are reported on stderr.

Usage: gen_pinyin.py [--unihan PATH] [--output PATH]
  PATH of Unihan may be Unihan_Readings.txt, its .bz2 or Unihan.zip.
"""

import argparse
import bz2
import collections
import io
import os
import re
import sys
import unicodedata
import zipfile

SYLLABLE_CAPACITY = 405
SYLLABLE_MAX_LEN = 6
LEADS = range(0x81, 0xFF)  # 126 lead bytes
TRAILS = range(0x40, 0xFF)  # 191 trail bytes (0x7F included, never a character)

# Latin transliteration of the Greek alphabet, in alphabet order.
GREEK_LATIN = [
    ("ALPHA", "a"), ("BETA", "b"), ("GAMMA", "g"), ("DELTA", "d"), ("EPSILON", "e"), ("ZETA", "z"),
    ("ETA", "e"), ("THETA", "th"), ("IOTA", "i"), ("KAPPA", "k"), ("LAMDA", "l"), ("MU", "m"),
    ("NU", "n"), ("XI", "x"), ("OMICRON", "o"), ("PI", "p"), ("RHO", "r"), ("SIGMA", "s"),
    ("TAU", "t"), ("UPSILON", "y"), ("PHI", "ph"), ("CHI", "ch"), ("PSI", "ps"), ("OMEGA", "o"),
]

DEFAULT_UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"

# The first-level block of GB2312 and the first character of each initial letter in it (no word
# starts with i, u or v).
LEVEL1_FIRST = (0xB0, 0xA1)
LEVEL1_LAST = (0xD7, 0xF9)
LEVEL1_BOUNDARIES = "啊芭擦搭蛾发噶哈击喀垃妈拿哦啪期然撒塌挖昔压匝"
LEVEL1_INITIALS = "abcdefghjklmnopqrstwxyz"


def level1_initial(lead, trail):
    """The initial letter the code position gives a first-level GB2312 character, else None."""
    if not LEVEL1_FIRST <= (lead, trail) <= LEVEL1_LAST or trail < 0xA1 or trail > 0xFE:
        return None
    initial = None
    for ch, letter in zip(LEVEL1_BOUNDARIES, LEVEL1_INITIALS):
        if tuple(ch.encode("gb2312")) <= (lead, trail):
            initial = letter
    return initial


def open_unihan(path):
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as z:
            return io.StringIO(z.read("Unihan_Readings.txt").decode("utf-8"))
    if path.endswith(".bz2"):
        return bz2.open(path, "rt", encoding="utf-8")
    return open(path, encoding="utf-8")


def read_unihan(path):
    fields = collections.defaultdict(dict)
    header = []
    with open_unihan(path) as f:
        for line in f:
            if line.startswith("#"):
                if len(header) < 5:
                    header.append(line.strip("# \n"))
                continue
            parts = line.rstrip("\n").split("\t", 2)
            if len(parts) != 3:
                continue
            fields[int(parts[0][2:], 16)][parts[1]] = parts[2]
    version = next((h for h in header if h.startswith("Unicode version")), "unknown version")
    return fields, version


def toneless(reading):
    s = unicodedata.normalize("NFD", reading.strip().lower())
    s = s.replace("u\u0308", "v")
    s = "".join(c for c in s if not unicodedata.combining(c))
    return s


def candidates(rec):
    """Readings of one character, best first, without tones; duplicates removed."""
    out = []
    if "kMandarin" in rec:
        out += rec["kMandarin"].split()
    if "kHanyuPinlu" in rec:
        pinlu = []
        for item in rec["kHanyuPinlu"].split():
            m = re.fullmatch(r"(.+)\((\d+)\)", item)
            if m:
                pinlu.append((-int(m.group(2)), len(pinlu), m.group(1)))
        out += [r for _, _, r in sorted(pinlu)]
    for field in ("kXHC1983", "kTGHZ2013"):
        for item in rec.get(field, "").split():
            out += item.split(":", 1)[-1].split(",")
    for item in rec.get("kHanyuPinyin", "").split():
        out += item.split(":", 1)[-1].split(",")
    result = []
    for r in out:
        t = toneless(r)
        if re.fullmatch(r"[a-z]{1,%d}" % SYLLABLE_MAX_LEN, t) and t not in result:
            result.append(t)
    return result


def gbk_chars():
    """(lead, trail, character) of every GBK double-byte character."""
    for lead in LEADS:
        for trail in TRAILS:
            try:
                ch = bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue
            if len(ch) == 1:
                yield lead, trail, ch


def build_readings(unihan):
    """{(lead, trail): [candidate syllables]} for the GBK characters that have a reading."""
    readings = {}
    for lead, trail, ch in gbk_chars():
        rec = unihan.get(ord(ch))
        if not rec or not candidates(rec):
            base = unicodedata.normalize("NFD", ch)
            if len(base) == 1 and base != ch:
                rec = unihan.get(ord(base))
        c = candidates(rec) if rec else []
        initial = level1_initial(lead, trail)
        if initial:
            ordered = [r for r in c if r[0] == initial]
            if not ordered:
                sys.exit("gen_pinyin: %s (%02X%02X) has no reading starting with %s" % (ch, lead, trail, initial))
            c = ordered
        if c:
            readings[(lead, trail)] = c
    return readings


def customary(rec):
    """Toneless readings that Unihan records as customary in current use."""
    out = set(toneless(r) for r in rec.get("kMandarin", "").split())
    out |= set(toneless(re.sub(r"\(\d+\)$", "", r)) for r in rec.get("kHanyuPinlu", "").split())
    for item in rec.get("kTGHZ2013", "").split():
        out |= set(toneless(r) for r in item.split(":", 1)[-1].split(","))
    return out


def pinlu_count(rec, syllable):
    total = 0
    for item in rec.get("kHanyuPinlu", "").split():
        m = re.fullmatch(r"(.+)\((\d+)\)", item)
        if m and toneless(m.group(1)) == syllable:
            total += int(m.group(2))
    return total


def move_cost(unihan, key, dropped, replacement):
    """How much harm moving one character from one syllable to another does: nothing when the
    replacement is itself a customary reading used at least as often; otherwise more for a GB2312 character, for a
    frequently used reading and, most of all, for a change of the initial letter."""
    ch = bytes(key).decode("gbk")
    rec = unihan.get(ord(ch)) or unihan.get(ord(unicodedata.normalize("NFD", ch)[0]), {})
    if replacement in customary(rec) and pinlu_count(rec, replacement) >= pinlu_count(rec, dropped):
        return 0
    common = 20 if 0xB0 <= key[0] <= 0xF7 and key[1] >= 0xA1 else 1
    initial = 1000 if replacement[0] != dropped[0] else 1
    return common * (1 + pinlu_count(rec, dropped)) * initial


def fit_syllables(unihan, readings, log):
    """Chooses one syllable per character so that at most SYLLABLE_CAPACITY syllables are used."""
    chosen = {k: c[0] for k, c in readings.items()}
    while True:
        users = collections.defaultdict(list)
        for k, s in chosen.items():
            users[s].append(k)
        if len(users) <= SYLLABLE_CAPACITY:
            return chosen
        best = None
        for s, keys in users.items():
            moves = []
            cost = 0
            for k in keys:
                alt = [a for a in readings[k] if a != s and a in users]
                if not alt:
                    moves = None
                    break
                pick = min(alt, key=lambda a: move_cost(unihan, k, s, a))
                cost += move_cost(unihan, k, s, pick)
                moves.append((k, pick))
            if moves is None:
                continue
            rank = (cost, len(keys), s)
            if best is None or rank < best[0]:
                best = (rank, s, moves)
        if best is None:
            sys.exit("gen_pinyin: more than %d syllables and none can be given up" % SYLLABLE_CAPACITY)
        _, s, moves = best
        for k, pick in moves:
            ch = bytes(k).decode("gbk")
            log.append("%s U+%04X %02X%02X: %s -> %s" % (ch, ord(ch), k[0], k[1], s, pick))
            chosen[k] = pick


def row_a2():
    entries = []
    for trail in range(0xA1, 0xFF):
        text = ""
        try:
            ch = bytes([0xA2, trail]).decode("gbk")
            value = unicodedata.numeric(ch, None)
            if value is not None and value == int(value) and value > 0:
                text = str(int(value))
        except UnicodeDecodeError:
            pass
        assert len(text) <= 2
        entries.append(text)
    return entries


def greek():
    entries = []
    for i, (name, latin) in enumerate(GREEK_LATIN):
        cap = bytes([0xA6, 0xA1 + i]).decode("gbk")
        small = bytes([0xA6, 0xC1 + i]).decode("gbk")
        assert unicodedata.name(cap) == "GREEK CAPITAL LETTER " + name, (i, cap)
        assert unicodedata.name(small) == "GREEK SMALL LETTER " + name, (i, small)
        entries.append(latin)
    return entries


def unicode_to_gbk():
    pages = {}
    for cp in range(0x80, 0x10000):
        if 0xD800 <= cp < 0xE000:
            continue
        try:
            b = chr(cp).encode("gbk")
        except UnicodeEncodeError:
            continue
        assert len(b) == 2 and b.decode("gbk") == chr(cp), hex(cp)
        pages.setdefault(cp >> 8, [0] * 256)[cp & 0xFF] = (b[0] << 8) | b[1]
    return pages


def c_entry(text):
    """A length-prefixed table entry as a brace initializer: {2, '1', '2'}."""
    return "{" + ", ".join([str(len(text))] + ["'%s'" % c for c in text]) + "}"


def emit_numbers(out, values, per_line, fmt):
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(fmt % v for v in values[i:i + per_line]) + ",")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Generates the pinyin tables.")
    ap.add_argument("--unihan", default=DEFAULT_UNIHAN)
    ap.add_argument("--output", default=os.path.join(here, "..", "..", "src", "core", "PinyinTables.inc"))
    args = ap.parse_args()

    unihan, version = read_unihan(args.unihan)
    readings = build_readings(unihan)
    log = []
    chosen = fit_syllables(unihan, readings, log)
    syllables = sorted(set(chosen.values()))
    number = {s: i + 1 for i, s in enumerate(syllables)}
    syllables += [""] * (SYLLABLE_CAPACITY - len(syllables))

    index = [0] * (len(LEADS) * len(TRAILS))
    for (lead, trail), s in chosen.items():
        index[(lead - 0x81) * len(TRAILS) + (trail - 0x40)] = number[s]

    pages = unicode_to_gbk()
    page_order = sorted(pages)
    assert len(page_order) < 255

    out = [
        "// Generated by tools/gen_pinyin/gen_pinyin.py from Unihan_Readings.txt (%s)" % version,
        "// and the GBK code chart. Do not edit; run the generator again.",
        "// %d characters with a reading, %d syllables." % (sum(1 for v in index if v), len(set(chosen.values()))),
        "",
        "static const quint16 kSyllableIndex[126 * 191] = {",
    ]
    emit_numbers(out, index, 20, "%d")
    out.append("};")
    out.append("")
    out.append("static const char kSyllables[%d][7] = {" % SYLLABLE_CAPACITY)
    for i in range(0, SYLLABLE_CAPACITY, 8):
        out.append("    " + ", ".join(c_entry(s) for s in syllables[i:i + 8]) + ",")
    out.append("};")
    out.append("")
    out.append("static const char kRowA2[94][3] = {")
    a2 = row_a2()
    for i in range(0, 94, 16):
        out.append("    " + ", ".join(c_entry(s) for s in a2[i:i + 16]) + ",")
    out.append("};")
    out.append("")
    out.append("static const char kGreek[24][3] = {")
    g = greek()
    for i in range(0, 24, 12):
        out.append("    " + ", ".join(c_entry(s) for s in g[i:i + 12]) + ",")
    out.append("};")
    out.append("")
    page_of = [0] * 256
    for i, p in enumerate(page_order):
        page_of[p] = i + 1
    out.append("static const quint8 kUnicodePage[256] = {")
    emit_numbers(out, page_of, 32, "%d")
    out.append("};")
    out.append("")
    out.append("static const quint16 kUnicodeToGbk[%d][256] = {" % (len(page_order) + 1))
    out.append("    {0},")
    for p in page_order:
        out.append("    { // U+%02X00" % p)
        values = pages[p]
        for i in range(0, 256, 16):
            out.append("        " + ", ".join("0x%04X" % v for v in values[i:i + 16]) + ",")
        out.append("    },")
    out.append("};")

    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    sys.stderr.write("gen_pinyin: %d readings, %d syllables, %d GBK pages -> %s\n"
                     % (sum(1 for v in index if v), len(set(chosen.values())), len(page_order),
                        os.path.normpath(args.output)))
    for line in log:
        sys.stderr.write("  moved " + line + "\n")


if __name__ == "__main__":
    main()
