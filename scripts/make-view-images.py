#!/usr/bin/env python3
"""Draws the view's pictures into resources/view/ as PNG files.

icons.png: the chart's task icon sheet, 16 x 16 tiles, 100 to a row, five
rows: row 0 the program's own colours, rows 1 to 4 the task colour dialog's
icon colours (the same shapes in other colours). The first tiles of a row
are simple shapes in several colours, except the tiles whose number means
something fixed: 5 and 6 the on-line and off-line marks drawn over a file's
icon, 21 and 22 the closed and open folder expanders, 23 the attachment mark
drawn over a task's icon. The rest of each row stays empty. bell.png, check.png, later.png, begin.png, stop.png: 24 x 24 pictures
of the reminder window's buttons. help.png: 24 x 24, the help command's tool
bar picture. spinner.png: the splash window's animation strip, 64 x 32 (the
spinning part on the left, the fixed part on the right). Everything here is drawn by this script; run it again after
changing it. Plain zlib PNG writing, no imaging library needed.
"""
import math
import os
import struct
import sys
import zlib

TILE = 16
PER_ROW = 100


def png_bytes(width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def blank(width, height):
    return [[(0, 0, 0, 0) for _ in range(width)] for _ in range(height)]


def put(img, x, y, color):
    if 0 <= y < len(img) and 0 <= x < len(img[0]):
        img[y][x] = color


COLORS = [
    (220, 50, 47), (38, 139, 210), (133, 153, 0), (181, 137, 0),
    (211, 54, 130), (42, 161, 152), (108, 113, 196), (203, 75, 22),
]
DARK = (40, 40, 40, 255)


def shape_pixel(kind, x, y):
    """True when the tile pixel (x, y) belongs to the shape (0..15 grid)."""
    cx, cy = 7.5, 7.5
    dx, dy = x - cx, y - cy
    if kind == 0:   # disc
        return dx * dx + dy * dy <= 36
    if kind == 1:   # square
        return 2 <= x <= 13 and 2 <= y <= 13
    if kind == 2:   # diamond
        return abs(dx) + abs(dy) <= 7
    if kind == 3:   # triangle pointing up
        return 2 <= y <= 13 and abs(dx) <= (y - 1) / 2
    if kind == 4:   # flag
        return (3 <= x <= 4 and 1 <= y <= 14) or (5 <= x <= 13 and 2 <= y <= 8)
    if kind == 5:   # star (five points)
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx) + math.pi / 2
        limit = 3.2 + 3.8 * abs(math.cos(2.5 * a))
        return r <= limit
    if kind == 6:   # check mark
        return (abs((y - 9) - (x - 3)) <= 1 and 3 <= x <= 6) or (abs((y - 11) + (x - 5)) <= 1 and 5 <= x <= 13)
    if kind == 7:   # ring
        return 16 <= dx * dx + dy * dy <= 42
    return False


ROWS = 5


def special_pixel(n, x, y):
    """The colour of pixel (x, y) of a tile with a fixed meaning, None when
    the tile is not one of them; transparent outside its mark."""
    clear = (0, 0, 0, 0)
    if n in (5, 6):
        # A small disc in the lower right corner, over the file's icon.
        dx, dy = x - 11.5, y - 11.5
        r2 = dx * dx + dy * dy
        if r2 > 16:
            return clear
        if r2 > 9:
            return DARK
        return (60, 180, 75, 255) if n == 5 else (150, 150, 150, 255)
    if n in (21, 22):
        # A box with a plus (closed) or a minus (open).
        if not (3 <= x <= 12 and 3 <= y <= 12):
            return clear
        if x in (3, 12) or y in (3, 12):
            return (110, 110, 110, 255)
        if y == 7 and 5 <= x <= 10 or (n == 21 and x == 7 and 5 <= y <= 10):
            return DARK
        return (255, 255, 255, 255)
    if n == 23:
        # A paper clip: two nested rounded loops in the upper left.
        outer = 1 <= x <= 6 and 0 <= y <= 10 and (x in (1, 6) or y in (0, 10))
        inner = 3 <= x <= 4 and 2 <= y <= 8 and (y == 2 or x in (3, 4) and y >= 2)
        if (outer and (x, y) not in ((1, 0), (6, 0), (1, 10), (6, 10))) or (inner and not (x == 4 and y > 2)):
            return (70, 70, 90, 255)
        return clear
    return None


def icon_sheet():
    kinds = 8
    count = kinds * len(COLORS)  # 64 icons a row
    img = blank(TILE * PER_ROW, TILE * ROWS)
    for row in range(ROWS):
        oy = row * TILE
        for n in range(count):
            kind = n % kinds
            # Each row turns the colours one step further.
            color = COLORS[(n // kinds + row) % len(COLORS)] + (255,)
            ox = n * TILE
            for y in range(TILE):
                for x in range(TILE):
                    special = special_pixel(n, x, y)
                    if special is not None:
                        if special[3]:
                            put(img, ox + x, oy + y, special)
                        continue
                    if shape_pixel(kind, x, y):
                        # A one-pixel dark outline where a neighbour is outside.
                        edge = any(not shape_pixel(kind, x + a, y + b)
                                   for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                        put(img, ox + x, oy + y, DARK if edge and kind not in (6,) else color)
    return TILE * PER_ROW, TILE * ROWS, img


def picture(kind):
    size = 24
    img = blank(size, size)
    for y in range(size):
        for x in range(size):
            dx, dy = x - 11.5, y - 11.5
            if kind == "bell":
                body = (4 <= y <= 17 and abs(dx) <= 3 + (y - 4) * 0.45) or (y == 18 and abs(dx) <= 10)
                clapper = dx * dx + (y - 20.5) ** 2 <= 4
                if body or clapper:
                    img[y][x] = (230, 170, 20, 255) if body else DARK
            elif kind == "check":
                if (abs((y - 13) - (x - 5)) <= 1.5 and 4 <= x <= 10) or \
                   (abs((y - 17) + (x - 9)) <= 1.5 and 9 <= x <= 20):
                    img[y][x] = (40, 150, 60, 255)
            elif kind == "later":
                r = math.hypot(dx, dy)
                if r <= 10:
                    img[y][x] = DARK if r > 8.6 else (250, 250, 250, 255)
                if (abs(dx) <= 0.8 and -7 <= dy <= 0) or (abs(dy) <= 0.8 and 0 <= dx <= 5):
                    img[y][x] = (38, 100, 200, 255)
            elif kind == "begin":
                # A triangle pointing right: its base on the left, its tip on
                # the right.
                if 5 <= x <= 19 and abs(dy) <= (19 - x) * 0.55 and abs(dy) <= 8:
                    img[y][x] = (38, 139, 60, 255)
            elif kind == "stop":
                # A square with a dark outline.
                if 5 <= x <= 18 and 5 <= y <= 18:
                    edge = x in (5, 18) or y in (5, 18)
                    img[y][x] = DARK if edge else (210, 50, 47, 255)
    return size, size, img


def help_picture():
    """A blue disc with a white question mark: the help command."""
    size = 24
    img = blank(size, size)
    blue, white = (38, 100, 200, 255), (255, 255, 255, 255)
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            r = math.hypot(px - 12, py - 12)
            if r > 11:
                continue
            img[y][x] = DARK if r > 10 else blue
            # The hook: a ring segment over the top and down the right side.
            hook = math.hypot(px - 12, py - 9)
            angle = math.degrees(math.atan2(py - 9, px - 12))
            on_hook = 2.4 <= hook <= 4.4 and not (90 < angle <= 180)
            stem = abs(px - 12) <= 1.1 and 12.5 <= py <= 15.5
            dot = math.hypot(px - 12, py - 18.3) <= 1.4
            if on_hook or stem or dot:
                img[y][x] = white
    return size, size, img


def spinner_strip():
    """The splash's animation strip, two 32 x 32 squares: on the left the
    spinning part (eight dots round a circle, fading from the leading one),
    on the right the fixed part (a ring behind them)."""
    img = blank(64, 32)
    for y in range(32):
        for x in range(32):
            px, py = x + 0.5, y + 0.5
            for k in range(8):
                a = math.radians(k * 45)
                cx, cy = 16 + 10 * math.cos(a), 16 + 10 * math.sin(a)
                if math.hypot(px - cx, py - cy) <= 2.6:
                    alpha = 255 - k * 26
                    img[y][x] = (255, 255, 255, alpha)
            r = math.hypot(px - 16, py - 16)
            if 13.2 <= r <= 14.6:
                img[y][32 + x] = (255, 255, 255, 110)
    return 64, 32, img


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "view")
    os.makedirs(root, exist_ok=True)
    outputs = {"icons.png": icon_sheet()}
    for name in ("bell", "check", "later", "begin", "stop"):
        outputs[name + ".png"] = picture(name)
    outputs["help.png"] = help_picture()
    outputs["spinner.png"] = spinner_strip()
    for name, (w, h, img) in outputs.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(png_bytes(w, h, img))
    return 0


if __name__ == "__main__":
    sys.exit(main())
