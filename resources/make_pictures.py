#!/usr/bin/python3
"""Draws the program's two pictures: Morvax.png (the title artwork, 311 x 160)
and bic.png (the formula, 210 x 100), each also at two and three times the pixel
density (Morvax@2x.png, Morvax@3x.png, ...) for screens that scale, and the
formula drawn at exactly the sizes the About window shows it (bic-183x87.png,
at one to three pixels a unit), so that it need not be scaled there. Run it from
anywhere; it writes beside itself. Needs Pillow (Debian: python3-pil) and the
DejaVu fonts."""

import math
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

HERE = Path(__file__).resolve().parent
FONTS = Path("/usr/share/fonts/truetype/dejavu")
DARK_RED = (156, 0, 2)
INK = (40, 40, 48)
CLASS_COLOURS = [(31, 119, 180), (214, 39, 40), (44, 160, 44)]
DENSITIES = {1: "", 2: "@2x", 3: "@3x"}
# Written with a palette of 256 colours (no pixel moves by more than one level of
# 255): the program decodes a third of the bytes at start, and the PNG reader
# needs no filtering or colour conversion for them.
PALETTE = dict(colors=256, method=Image.Quantize.MAXCOVERAGE, dither=Image.Dither.NONE)
# The About window's formula canvas (183 x 100 units) shows the 210 x 100 formula
# fitted within it, as Qt fits sizes (whole pixels, rounded down): 183 x 87.
ABOUT_FORMULA = (183, 87)


def font(name, size):
    return ImageFont.truetype(str(FONTS / name), size)


def gaussian(x, mean, sd):
    return math.exp(-0.5 * ((x - mean) / sd) ** 2)


def draw_mixture(draw, box, s):
    """Three overlapping class densities and their mixture, filled softly."""
    left, top, right, bottom = (c * s for c in box)
    classes = [(0.25, 0.09, 0.8), (0.52, 0.11, 1.0), (0.78, 0.08, 0.7)]
    width, height = right - left, bottom - top

    def point(u, v):
        return (left + u * width, bottom - v * height)

    for (mean, sd, weight), colour in zip(classes, CLASS_COLOURS):
        outline = [point(i / 200, weight * gaussian(i / 200, mean, sd)) for i in range(201)]
        fill = outline + [point(1, 0), point(0, 0)]
        draw.polygon(fill, fill=colour + (60,))
        draw.line(outline, fill=colour + (255,), width=2 * s)
    mixture = []
    for i in range(201):
        u = i / 200
        total = sum(w * gaussian(u, m, sd) for m, sd, w in classes)
        mixture.append(point(u, min(total, 1.08)))
    draw.line(mixture, fill=INK + (255,), width=2 * s)
    draw.line([point(0, 0), point(1, 0)], fill=INK + (255,), width=s)


def morvax(s):
    image = Image.new("RGB", (311 * s, 160 * s), (255, 255, 255))
    draw = ImageDraw.Draw(image, "RGBA")
    draw_mixture(draw, (12, 62, 299, 150), s)
    draw.text((14 * s, 4 * s), "Tarnex", font=font("DejaVuSans-Bold.ttf", 40 * s), fill=DARK_RED)
    draw.text((16 * s, 50 * s), "choosing the number of classes",
              font=font("DejaVuSans-Oblique.ttf", 11 * s), fill=INK)
    return image


def bic_formula(s):
    image = Image.new("RGB", (210 * s, 100 * s), (255, 255, 255))
    draw = ImageDraw.Draw(image, "RGBA")
    draw.rounded_rectangle((1 * s, 1 * s, 208 * s + s - 1, 98 * s + s - 1), radius=10 * s,
                           outline=(200, 200, 210), width=2 * s, fill=(248, 248, 252))
    serif = font("DejaVuSerif.ttf", 15 * s)
    draw.text((105 * s, 28 * s), "BIC + 2 (1 \u2212 entropy)", font=serif, fill=INK, anchor="mm")
    draw.text((105 * s, 52 * s), "\u00d7 N \u00d7 ln K", font=serif, fill=INK, anchor="mm")
    draw.text((105 * s, 80 * s), "smaller is better", font=font("DejaVuSans-Oblique.ttf", 11 * s),
              fill=DARK_RED, anchor="mm")
    return image


if __name__ == "__main__":
    for density, suffix in DENSITIES.items():
        for name, draw in (("Morvax", morvax), ("bic", bic_formula)):
            draw(density).quantize(**PALETTE).save(HERE / f"{name}{suffix}.png", optimize=True)
    # Scaled down from a drawing of six times the density: sharp at each size.
    dense = bic_formula(6)
    for density in DENSITIES:
        size = (ABOUT_FORMULA[0] * density, ABOUT_FORMULA[1] * density)
        fitted = dense.resize(size, Image.Resampling.LANCZOS)
        fitted.quantize(**PALETTE).save(HERE / f"bic-{size[0]}x{size[1]}.png", optimize=True)
