#!/usr/bin/python3
"""Draws the channel meters of the media window's music page into this folder: led_0.bmp to
led_16.bmp, 24 x 11 pixels, eight segments lit up to the level (green, then yellow, then red);
levels above 8 look like 8. The gaps between the segments are silver, the colour the window
draws as transparent. Run again after a change and commit the results.
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SILVER = (192, 192, 192)
DARK = (64, 64, 64)


def segment_colour(s):
    return (0, 192, 0) if s < 5 else (192, 192, 0) if s < 7 else (255, 0, 0)


def main():
    for level in range(17):
        img = Image.new("RGB", (24, 11), SILVER)
        d = ImageDraw.Draw(img)
        for s in range(8):
            d.rectangle([s * 3, 0, s * 3 + 1, 10], fill=segment_colour(s) if s < level else DARK)
        img.save(os.path.join(HERE, "led_%d.bmp" % level))


if __name__ == "__main__":
    main()
