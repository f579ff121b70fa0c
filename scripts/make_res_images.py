#!/usr/bin/env python3
"""Writes the toolbar bitmaps, res/lumo.ico and res/lumo_stopped.ico from their sources.

res/toolbar_art.txt holds the 16 x 16 pixel art of every toolbar button and of the small
icon; the larger icon sizes are rendered from res/lumo_icon.svg with ImageMagick (convert).
The toolbar is drawn three times: res/toolbar.bmp at 16 x 16 for 96 dpi, res/toolbar_24.bmp
for 150 % and res/toolbar_32.bmp for 200 %. The larger two are drawn from the art with the
pixel-art rules of Scale2x and Scale3x, which round the steps of slanted edges and keep every
pixel one of the art's own colours (no blend, so the transparent colour stays exact and
nothing is blurred). res/lumo_stopped.ico is res/lumo.ico with a red mark in its lower right
corner, at every size, drawn from the icon itself. The images are committed, so only changing
the art needs this script.

    scripts/make_res_images.py [--check]

--check writes nothing and fails when the committed images differ from what the sources
give (the SVG renders depend on the ImageMagick version, so it compares the toolbars, and the
marked icon with what the committed icon gives).
"""
import pathlib
import struct
import subprocess
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
RES = ROOT / "res"
BUTTON = 16
BUTTONS = 31
TRANSPARENT = (192, 192, 192)
ICON_SIZES = (16, 24, 32, 48, 256)
# Button size: the bitmap that holds the toolbar drawn at that size.
TOOLBARS = {16: "toolbar.bmp", 24: "toolbar_24.bmp", 32: "toolbar_32.bmp"}
# The mark of a stopped camera: a red disc with a white rim, in the icon's lower right corner.
MARK_RED = (222, 32, 32)
MARK_RIM = (255, 255, 255)


def fail(msg):
    sys.exit(f"make_res_images: {msg}")


def parse_art(path):
    palette, buttons, icons = {}, [], {}
    lines = path.read_text().splitlines()
    i = 0
    while i < len(lines):
        line = lines[i].rstrip()
        i += 1
        if not line or line.startswith("#"):
            continue
        word = line.split()
        if word[0] == "colour":
            if len(word) != 5 or len(word[1]) != 1:
                fail(f"line {i}: colour X R G B expected")
            palette[word[1]] = tuple(int(v) for v in word[2:])
            continue
        if word[0] == "button":
            size, target = BUTTON, ("button", word[1])
        elif word[0] == "icon":
            size, target = int(word[1]), ("icon", int(word[1]))
        else:
            fail(f"line {i}: unknown entry {word[0]!r}")
        grid = lines[i : i + size]
        for n, row in enumerate(grid):
            if len(row) != size:
                fail(f"line {i + n + 1}: {len(row)} pixels, {size} expected")
            unknown = set(row) - palette.keys()
            if unknown:
                fail(f"line {i + n + 1}: no colour for {''.join(sorted(unknown))}")
        if len(grid) != size:
            fail(f"{line}: {len(grid)} rows, {size} expected")
        i += size
        if target[0] == "button":
            buttons.append((target[1], grid))
        else:
            icons[target[1]] = grid
    for ch, rgb in palette.items():
        if ch != "." and rgb == TRANSPARENT:
            fail(f"colour {ch} equals the transparent colour")
    if len(buttons) != BUTTONS:
        fail(f"{len(buttons)} buttons, {BUTTONS} expected")
    return palette, buttons, icons


def neighbours(grid):
    """The pixel at x, y; beyond an edge the edge's own pixel."""
    n = len(grid)
    return lambda x, y: grid[min(max(y, 0), n - 1)][min(max(x, 0), n - 1)]


def scale2x(grid):
    """Each pixel becomes 2 x 2; a corner takes the colour of the two neighbours that meet
    there when they agree and the other two do not (Scale2x)."""
    n, at = len(grid), neighbours(grid)
    out = [[""] * (2 * n) for _ in range(2 * n)]
    for y in range(n):
        for x in range(n):
            p, a, b, c, d = at(x, y), at(x, y - 1), at(x + 1, y), at(x - 1, y), at(x, y + 1)
            out[2 * y][2 * x] = a if c == a and c != d and a != b else p
            out[2 * y][2 * x + 1] = b if a == b and a != c and b != d else p
            out[2 * y + 1][2 * x] = c if d == c and d != b and c != a else p
            out[2 * y + 1][2 * x + 1] = d if b == d and b != a and d != c else p
    return ["".join(row) for row in out]


def scale3x(grid):
    """Each pixel becomes 3 x 3 by the rules of Scale3x."""
    n, at = len(grid), neighbours(grid)
    out = [[""] * (3 * n) for _ in range(3 * n)]
    for y in range(n):
        for x in range(n):
            a, b, c = at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)
            d, e, f = at(x - 1, y), at(x, y), at(x + 1, y)
            g, h, i = at(x - 1, y + 1), at(x, y + 1), at(x + 1, y + 1)
            db = d == b and d != h and b != f
            bf = b == f and b != d and f != h
            dh = d == h and d != b and h != f
            hf = h == f and d != h and b != f
            block = (
                d if db else e,
                b if (db and e != c) or (bf and e != a) else e,
                f if bf else e,
                d if (db and e != g) or (dh and e != a) else e,
                e,
                f if (bf and e != i) or (hf and e != c) else e,
                d if dh else e,
                h if (dh and e != i) or (hf and e != g) else e,
                f if hf else e,
            )
            for k, ch in enumerate(block):
                out[3 * y + k // 3][3 * x + k % 3] = ch
    return ["".join(row) for row in out]


def scaled(grid, size):
    if size == BUTTON:
        return grid
    if size == 2 * BUTTON:
        return scale2x(grid)
    if 2 * size == 3 * BUTTON:
        # Every other row and column of the threefold drawing: of each pair of pixels the first
        # keeps its two outer thirds, the second its middle one.
        big = scale3x(grid)
        return [row[::2] for row in big[::2]]
    fail(f"no drawing rule for {size} x {size} buttons")


def toolbar_bmp(palette, buttons, size=BUTTON):
    grids = [scaled(grid, size) for _, grid in buttons]
    width, height = size * len(buttons), size
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(height)):  # bottom-up DIB
        row = bytearray()
        for grid in grids:
            for ch in grid[y]:
                r, g, b = palette[ch]
                row += bytes((b, g, r))
        pixels += row + bytes(stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def grid_rgba(palette, grid):
    out = bytearray()
    for row in grid:
        for ch in row:
            out += bytes(palette[ch]) + (b"\0" if ch == "." else b"\xff")
    return bytes(out)


def render_svg(svg, size):
    # Rendered large and scaled down, for smooth edges whatever SVG renderer convert uses.
    cmd = ["convert", "-background", "none", "-density", "384", str(svg), "-resize",
           f"{size}x{size}", "-gravity", "center", "-extent", f"{size}x{size}",
           "-depth", "8", "RGBA:-"]
    rgba = subprocess.run(cmd, check=True, capture_output=True).stdout
    if len(rgba) != size * size * 4:
        fail(f"convert gave {len(rgba)} bytes for {size} x {size}")
    return rgba


def png(size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + rgba[y * size * 4 : (y + 1) * size * 4] for y in range(size))
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def icon_dib(size, rgba):
    xor = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4 : (y * size + x) * 4 + 4]
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + xor + mask


def ico(images):
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return head + entries + blobs


def read_ico(data):
    """The images of an icon file as (size, rgba) pairs, top row first; the PNGs it holds are
    the ones png() writes (one IDAT, rows without a filter)."""
    kind, count = struct.unpack_from("<HH", data, 2)
    if kind != 1:
        fail("not an icon file")
    images = []
    for n in range(count):
        width, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * n)
        size = width or 256
        blob = data[offset : offset + length]
        if blob.startswith(b"\x89PNG"):
            idat = blob[blob.index(b"IDAT") + 4 : blob.index(b"IEND") - 8]
            rows = zlib.decompress(idat)
            stride = 1 + size * 4
            if any(rows[y * stride] != 0 for y in range(size)):
                fail("icon PNG rows with a filter")
            rgba = b"".join(rows[y * stride + 1 : (y + 1) * stride] for y in range(size))
        else:
            pixels = blob[40 : 40 + size * size * 4]
            rgba = bytearray()
            for y in reversed(range(size)):  # bottom-up DIB
                for x in range(size):
                    b, g, r, a = pixels[(y * size + x) * 4 : (y * size + x) * 4 + 4]
                    rgba += bytes((r, g, b, a))
            rgba = bytes(rgba)
        images.append((size, rgba))
    return images


def marked(size, rgba):
    """The image with the stopped mark over it, edges smoothed by 4 x 4 samples a pixel."""
    radius = size * 0.23
    rim = max(1.0, size / 16)
    centre = size - radius - size * 0.02
    out = bytearray(rgba)
    for y in range(size):
        for x in range(size):
            disc = ring = 0
            for sy in range(4):
                for sx in range(4):
                    dx = x + (sx + 0.5) / 4 - centre
                    dy = y + (sy + 0.5) / 4 - centre
                    d = (dx * dx + dy * dy) ** 0.5
                    if d <= radius - rim:
                        disc += 1
                    elif d <= radius:
                        ring += 1
            if disc + ring == 0:
                continue
            cover = (disc + ring) / 16
            colour = [(MARK_RED[i] * disc + MARK_RIM[i] * ring) / (disc + ring) for i in range(3)]
            i = (y * size + x) * 4
            base_alpha = out[i + 3] / 255
            alpha = cover + base_alpha * (1 - cover)
            for c in range(3):
                mixed = colour[c] * cover + out[i + c] * base_alpha * (1 - cover)
                out[i + c] = round(mixed / alpha) if alpha else 0
            out[i + 3] = round(alpha * 255)
    return bytes(out)


def stopped_ico(plain):
    return ico([(size, png(size, marked(size, rgba)) if size >= 256 else
                 icon_dib(size, marked(size, rgba))) for size, rgba in read_ico(plain)])


def main():
    check = "--check" in sys.argv[1:]
    palette, buttons, icons = parse_art(RES / "toolbar_art.txt")
    bitmaps = {name: toolbar_bmp(palette, buttons, size) for size, name in TOOLBARS.items()}
    if check:
        for name, bmp in bitmaps.items():
            path = RES / name
            if not path.exists() or path.read_bytes() != bmp:
                fail(f"res/{name} is not what res/toolbar_art.txt gives")
        stopped = RES / "lumo_stopped.ico"
        if not stopped.exists() or stopped.read_bytes() != stopped_ico((RES / "lumo.ico").read_bytes()):
            fail("res/lumo_stopped.ico is not what res/lumo.ico gives")
        return
    images = []
    for size in ICON_SIZES:
        rgba = grid_rgba(palette, icons[size]) if size in icons else render_svg(RES / "lumo_icon.svg", size)
        images.append((size, png(size, rgba) if size >= 256 else icon_dib(size, rgba)))
    for name, bmp in bitmaps.items():
        (RES / name).write_bytes(bmp)
    (RES / "lumo.ico").write_bytes(ico(images))
    (RES / "lumo_stopped.ico").write_bytes(stopped_ico(ico(images)))


if __name__ == "__main__":
    main()
