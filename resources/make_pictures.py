#!/usr/bin/python3
"""Draws the program's two pictures: Morvax.png (the title artwork, 311 x 160)
and bic.png (the formula, 210 x 100). Run it from anywhere; it writes beside
itself. Needs Pillow (Debian: python3-pil) and the DejaVu fonts."""

import math
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

HERE = Path(__file__).resolve().parent
FONTS = Path("/usr/share/fonts/truetype/dejavu")
DARK_RED = (156, 0, 2)
INK = (40, 40, 48)
CLASS_COLOURS = [(31, 119, 180), (214, 39, 40), (44, 160, 44)]


def font(name, size):
    return ImageFont.truetype(str(FONTS / name), size)


def gaussian(x, mean, sd):
    return math.exp(-0.5 * ((x - mean) / sd) ** 2)


def draw_mixture(draw, box):
    """Three overlapping class densities and their mixture, filled softly."""
    left, top, right, bottom = box
    classes = [(0.25, 0.09, 0.8), (0.52, 0.11, 1.0), (0.78, 0.08, 0.7)]
    width, height = right - left, bottom - top

    def point(u, v):
        return (left + u * width, bottom - v * height)

    for (mean, sd, weight), colour in zip(classes, CLASS_COLOURS):
        outline = [point(i / 200, weight * gaussian(i / 200, mean, sd)) for i in range(201)]
        fill = outline + [point(1, 0), point(0, 0)]
        draw.polygon(fill, fill=colour + (60,))
        draw.line(outline, fill=colour + (255,), width=2)
    mixture = []
    for i in range(201):
        u = i / 200
        total = sum(w * gaussian(u, m, s) for m, s, w in classes)
        mixture.append(point(u, min(total, 1.08)))
    draw.line(mixture, fill=INK + (255,), width=2)
    draw.line([point(0, 0), point(1, 0)], fill=INK + (255,), width=1)


def morvax():
    image = Image.new("RGB", (311, 160), (255, 255, 255))
    draw = ImageDraw.Draw(image, "RGBA")
    draw_mixture(draw, (12, 62, 299, 150))
    draw.text((14, 4), "Tarnex", font=font("DejaVuSans-Bold.ttf", 40), fill=DARK_RED)
    draw.text((16, 50), "choosing the number of classes",
              font=font("DejaVuSans-Oblique.ttf", 11), fill=INK)
    return image


def bic_formula():
    image = Image.new("RGB", (210, 100), (255, 255, 255))
    draw = ImageDraw.Draw(image, "RGBA")
    draw.rounded_rectangle((1, 1, 208, 98), radius=10, outline=(200, 200, 210), width=2,
                           fill=(248, 248, 252))
    serif = font("DejaVuSerif.ttf", 15)
    draw.text((105, 28), "BIC + 2 (1 \u2212 entropy)", font=serif, fill=INK, anchor="mm")
    draw.text((105, 52), "\u00d7 N \u00d7 ln K", font=serif, fill=INK, anchor="mm")
    draw.text((105, 80), "smaller is better", font=font("DejaVuSans-Oblique.ttf", 11),
              fill=DARK_RED, anchor="mm")
    return image


if __name__ == "__main__":
    morvax().save(HERE / "Morvax.png", optimize=True)
    bic_formula().save(HERE / "bic.png", optimize=True)
