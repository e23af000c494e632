#!/usr/bin/python3
"""Measures a language file's box captions and tab captions in the window's font, Tahoma at
11 pixels (height -11, 8 points at 96 dpi), regular, with the font Wine ships.

A caption must fit its box beside the check mark; it should also leave room for the widest state
mark (glyph and word) drawn to its right, or the box shows the glyph alone. The six tab captions
must fit one row of the tab control. Exit status 1 when a caption does not fit its box or the tabs
do not fit one row. Chinese glyphs are not in Tahoma: measure a Latin-script file.

Needs python3-pil (Debian). The window's own fit test under Wine has the last word; this is the
quick check while writing texts.

usage: scripts/measure-captions.py [resources/lang/en.txt] [--font FILE] [--all]
"""
import argparse
import math
import pathlib
import re
import sys

from PIL import ImageFont

# Box widths in the window: 300 pixels unless listed here.
BOX_WIDTHS = {**{n: 333 for n in range(124, 132)}, 140: 358, 3: 397, 2: 437}
CHECK_MARK = 18          # the check mark and its gap, to the left of the caption
MARK_GAP, MARK_GLYPH = 6 + 3, 11  # gaps around the state mark's glyph, and the glyph itself
TAB_CONTROL_WIDTH = 539
TAB_PADDING = 12         # a tab is about its text plus this
TABS = ["TabSheet6", "TabSheet1", "TabSheet2", "TabSheet4", "TabSheet3", "TabSheet5"]
ESCAPES = {"t": "\t", "n": "\n", "\\": "\\"}


def read_texts(path):
    texts = {}
    for number, line in enumerate(path.read_text(encoding="utf-8-sig").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        key, tab, text = line.partition("\t")
        if not tab:
            sys.exit(f"{path}:{number}: no TAB")
        texts[key] = re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(0)), text)
    return texts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file", nargs="?", default=pathlib.Path(__file__).parent.parent / "resources/lang/en.txt",
                        type=pathlib.Path)
    parser.add_argument("--font", default="/usr/share/wine/fonts/tahoma.ttf")
    parser.add_argument("--all", action="store_true", help="list every caption, widest first")
    args = parser.parse_args()

    # Hinted whole-pixel advances, as GDI sets small text; shaped widths rounded up, whichever is wider.
    basic = ImageFont.truetype(args.font, 11, layout_engine=ImageFont.Layout.BASIC)
    shaped = ImageFont.truetype(args.font, 11)

    def width(text):
        return max(basic.getlength(text), math.ceil(shaped.getlength(text)))

    texts = read_texts(args.file)
    marks = {k: v for k, v in texts.items() if k.startswith("StateMark.")}
    widest_mark = max(marks.values(), key=width) if marks else ""
    mark_room = MARK_GAP + MARK_GLYPH + width(widest_mark)
    print(f"widest state mark: {widest_mark!r} {width(widest_mark):.0f} px; room for a mark: {mark_room:.0f} px")

    failures, tight = [], []
    classes = {}
    rows = []
    for key, text in texts.items():
        match = re.fullmatch(r"CheckBox(\d+)", key)
        if not match:
            continue
        box = BOX_WIDTHS.get(int(match.group(1)), 300)
        free = box - CHECK_MARK - width(text)
        rows.append((free, key, box, text))
        if free < 0:
            failures.append(f"{key} ({box} px): {text!r} is {-free:.0f} px too wide")
        elif free < mark_room:
            tight.append(key)
        if box not in classes or width(text) > width(classes[box][1]):
            classes[box] = (key, text)

    print("widest caption per box width:")
    for box in sorted(classes):
        key, text = classes[box]
        print(f"  {box} px: {key} {text!r} {width(text):.0f} px, "
              f"{box - CHECK_MARK - width(text):.0f} px free")
    if args.all:
        for free, key, box, text in sorted(rows):
            print(f"  {free:5.0f} free  {box}  {key:12} {text}")

    tab_widths = [width(texts.get(key, "")) + TAB_PADDING for key in TABS]
    print(f"tab row: {sum(tab_widths):.0f} of {TAB_CONTROL_WIDTH} px "
          f"({', '.join(f'{texts.get(k, k)!r} {w:.0f}' for k, w in zip(TABS, tab_widths))})")
    if sum(tab_widths) > TAB_CONTROL_WIDTH:
        failures.append("the tab captions do not fit one row")

    if tight:
        print(f"{len(tight)} captions leave no room for the widest mark (the glyph alone shows): {', '.join(tight)}")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
