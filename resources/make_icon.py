#!/usr/bin/python3
"""Draws the application icon once, at 256 pixels, and writes from it
icons/tarnex-{16,32,48,256}.png (the window icon on every platform),
icons/tarnex.svg (the same drawing as a scalable icon), macos/tarnex.icns and
windows/tarnex.ico (the Windows icon group: 48, 32 and 16 pixels at 8 bits per
pixel, and 256, 48, 32 and 16 pixels at 32 bits per pixel).
Needs Pillow (Debian: python3-pil)."""

import io
import math
import struct
from pathlib import Path

from PIL import Image, ImageDraw

HERE = Path(__file__).resolve().parent
DARK_RED = (156, 0, 2, 255)
CLASS_COLOURS = [(120, 190, 255, 255), (255, 255, 255, 255), (140, 230, 140, 255)]


CLASSES = [(0.22, 0.10, 0.75), (0.50, 0.11, 1.0), (0.78, 0.09, 0.7)]


def curves(side):
    """The three class densities and the baseline, as point lists on a square of that side."""
    left, right, base, height = side * 0.12, side * 0.88, side * 0.78, side * 0.55

    def point(u, v):
        return (left + u * (right - left), base - v * height)

    densities = [[point(i / 200, weight * math.exp(-0.5 * ((i / 200 - mean) / sd) ** 2))
                  for i in range(201)] for mean, sd, weight in CLASSES]
    return densities, [point(0, 0), point(1, 0)]


def artwork(size=256):
    """A dark red rounded square with three class densities on a baseline."""
    scale = 4  # drawn large, then reduced, for smooth edges
    big = size * scale
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, big - 1, big - 1), radius=big // 6, fill=DARK_RED)
    densities, baseline = curves(big)
    for curve, colour in zip(densities, CLASS_COLOURS):
        draw.line(curve, fill=colour, width=big // 40, joint="curve")
    draw.line(baseline, fill=(255, 255, 255, 255), width=big // 50)
    return image.resize((size, size), Image.LANCZOS)


def svg(side=256):
    def hex_colour(colour):
        return "#%02x%02x%02x" % colour[:3]

    def polyline(points, colour, width):
        coordinates = " ".join("%.1f,%.1f" % point for point in points)
        return ('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%.1f" '
                'stroke-linejoin="round" stroke-linecap="round"/>\n'
                % (coordinates, hex_colour(colour), width))

    densities, baseline = curves(side)
    body = '  <rect width="%d" height="%d" rx="%.1f" fill="%s"/>\n' % (
        side, side, side / 6, hex_colour(DARK_RED))
    for curve, colour in zip(densities, CLASS_COLOURS):
        body += polyline(curve[::4] + [curve[-1]], colour, side / 40)
    body += polyline(baseline, (255, 255, 255), side / 50)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n%s</svg>\n' % (side, side, side, side, body))


def dib(image, bits):
    """The BMP form of an icon image: header, pixels bottom-up, then the AND mask."""
    width, height = image.size
    rgba = image.convert("RGBA")
    alpha = rgba.getchannel("A")
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0,
                         256 if bits == 8 else 0, 0)
    rows = []
    palette = b""
    if bits == 8:
        flat = Image.new("RGB", rgba.size, (255, 255, 255))
        flat.paste(rgba, mask=alpha)
        indexed = flat.quantize(colors=256, method=Image.MEDIANCUT)
        colours = indexed.getpalette()[: 256 * 3]
        colours += [0] * (256 * 3 - len(colours))
        palette = b"".join(struct.pack("<BBBB", colours[i * 3 + 2], colours[i * 3 + 1],
                                       colours[i * 3], 0) for i in range(256))
        stride = (width + 3) & ~3
        for y in reversed(range(height)):
            row = bytes(indexed.getpixel((x, y)) for x in range(width))
            rows.append(row + b"\0" * (stride - width))
    else:
        for y in reversed(range(height)):
            rows.append(b"".join(struct.pack("<BBBB", b, g, r, a)
                                 for r, g, b, a in (rgba.getpixel((x, y)) for x in range(width))))
    mask_stride = ((width + 31) // 32) * 4
    mask_rows = []
    for y in reversed(range(height)):
        bits_row = bytearray(mask_stride)
        for x in range(width):
            if alpha.getpixel((x, y)) < 128:
                bits_row[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(bits_row))
    return header + palette + b"".join(rows) + b"".join(mask_rows)


def png(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=True)
    return out.getvalue()


def write_ico(path, master):
    entries = [(48, 8), (32, 8), (16, 8), (256, 32), (48, 32), (32, 32), (16, 32)]
    images = []
    for size, bits in entries:
        picture = master.resize((size, size), Image.LANCZOS)
        data = png(picture) if size == 256 else dib(picture, bits)
        images.append((size, bits, data))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, bits, data in images:
        side = 0 if size == 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    path.write_bytes(directory + b"".join(data for _, _, data in images))


def write_icns(path, master):
    """The macOS icon: PNG images of 16, 32, 64, 128 and 256 pixels."""
    entries = [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256)]
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data
                    for kind, data in ((kind, png(master.resize((side, side), Image.LANCZOS)))
                                       for kind, side in entries))
    path.write_bytes(b"icns" + struct.pack(">I", 8 + len(body)) + body)


if __name__ == "__main__":
    master = artwork()
    for size in (16, 32, 48, 256):
        master.resize((size, size), Image.LANCZOS).save(HERE / "icons" / f"tarnex-{size}.png",
                                                        optimize=True)
    write_ico(HERE / "windows" / "tarnex.ico", master)
    write_icns(HERE / "macos" / "tarnex.icns", master)
    (HERE / "icons" / "tarnex.svg").write_text(svg())
