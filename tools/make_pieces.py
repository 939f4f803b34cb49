#!/usr/bin/env python3
"""Writes the piece artwork into assets/pieces/: one background shape per family of kinds and
one figure (the frame) per kind, both as SVG, plus pieces.json naming the two files of every
kind in kind order.

Everything is drawn in white and greys only: the game multiplies each image by its side's
tint, so white takes the tint fully and the dark outlines stay dark under any tint. Figures
are white bodies with a heavy dark outline, which reads on a light and on a dark tile alike.
Only shapes the game's SVG reader understands are used (paths, circles, ellipses, rectangles,
polygons, transforms). Run from anywhere:
    python3 tools/make_pieces.py
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pieces")
SIZE = 256
WHITE = "#ffffff"
INK = "#262626"     # outlines and dark details
GREY = "#8c8c8c"    # secondary parts (bands, visors, shading)
RIM = "#7a7a7a"     # the edge band of a background
LINE = 9            # outline width in a 256-unit picture


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '%s</svg>\n' % (SIZE, SIZE, SIZE, SIZE, body))


def style(fill=WHITE, stroke=INK, width=LINE):
    if stroke is None:
        return 'fill="%s"' % fill
    return ('fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" '
            'stroke-linecap="round"' % (fill, stroke, width))


def path(d, fill=WHITE, stroke=INK, width=LINE, extra=""):
    return '  <path d="%s" %s%s/>\n' % (d, style(fill, stroke, width), extra)


def line(d, width=6, color=INK):
    return path(d, fill="none", stroke=color, width=width)


def circle(cx, cy, r, fill=WHITE, stroke=INK, width=LINE):
    return '  <circle cx="%g" cy="%g" r="%g" %s/>\n' % (cx, cy, r, style(fill, stroke, width))


def ellipse(cx, cy, rx, ry, fill=WHITE, stroke=INK, width=LINE, rotate=0):
    turn = ' transform="rotate(%g %g %g)"' % (rotate, cx, cy) if rotate else ""
    return '  <ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s%s/>\n' % (
        cx, cy, rx, ry, style(fill, stroke, width), turn)


def rect(x, y, w, h, r=0, fill=WHITE, stroke=INK, width=LINE):
    return '  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" %s/>\n' % (
        x, y, w, h, r, style(fill, stroke, width))


def polygon(points, fill=WHITE, stroke=INK, width=LINE):
    return '  <polygon points="%s" %s/>\n' % (
        " ".join("%.1f,%.1f" % p for p in points), style(fill, stroke, width))


def star(cx, cy, outer, inner, points=5, turn=-90):
    result = []
    for i in range(points * 2):
        radius = outer if i % 2 == 0 else inner
        angle = math.radians(turn + i * 180.0 / points)
        result.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return result


def mirrored(fragment):
    """The fragment flipped left to right about the picture's middle."""
    return '  <g transform="matrix(-1 0 0 1 %d 0)">\n%s  </g>\n' % (SIZE, fragment)


# ---------------------------------------------------------------- backgrounds

def ring_points(radius_at, count=180):
    return [(128 + radius_at(a) * math.cos(a), 128 + radius_at(a) * math.sin(a))
            for a in (2 * math.pi * i / count for i in range(count))]


def regular(sides, radius, turn):
    return [(128 + radius * math.cos(math.radians(turn + 360.0 * i / sides)),
             128 + radius * math.sin(math.radians(turn + 360.0 * i / sides)))
            for i in range(sides)]


def points_path(points):
    return "M " + " L ".join("%.1f %.1f" % p for p in points) + " Z"


BACKGROUND_OUTLINES = {
    # the six classic pieces
    "round": "M 12 128 A 116 116 0 1 0 244 128 A 116 116 0 1 0 12 128 Z",
    # the court and its go-betweens
    "rosette": points_path(ring_points(lambda a: 110 + 8 * math.cos(12 * a))),
    # ranked soldiers
    "shield": ("M 22 22 L 234 22 L 234 118 C 234 184 184 222 128 246 "
               "C 72 222 22 184 22 118 Z"),
    # pieces that shoot over others
    "hexagon": points_path(regular(6, 122, -90)),
    # agents with special effects
    "octagon": points_path(regular(8, 124, 22.5)),
    # beasts
    "square": ("M 52 14 L 204 14 Q 242 14 242 52 L 242 204 Q 242 242 204 242 L 52 242 "
               "Q 14 242 14 204 L 14 52 Q 14 14 52 14 Z"),
    # ships
    "wave": ("M 16 50 Q 16 14 52 14 L 204 14 Q 240 14 240 50 L 240 206 "
             "Q 212 230 184 212 Q 156 194 128 212 Q 100 230 72 212 Q 44 194 16 212 Z"),
}


def background(outline):
    inner = 'transform="translate(128 128) scale(0.87) translate(-128 -128)"'
    return svg('  <path d="%s" fill="%s"/>\n  <path d="%s" fill="%s" %s/>\n' % (
        outline, RIM, outline, WHITE, inner))


# ---------------------------------------------------------------- figures

def enlarged(fragment):
    """Figures are drawn in a 56..200 box and shown a little larger, filling the tile."""
    return '  <g transform="translate(128 128) scale(1.06) translate(-128 -128)">\n%s  </g>\n' % (
        fragment)


BASE = path("M 74 200 L 182 200 L 182 188 Q 182 176 170 176 L 86 176 Q 74 176 74 188 Z")


def pawn():
    return (path("M 108 122 C 108 148 96 164 86 178 L 170 178 C 160 164 148 148 148 122 Z")
            + BASE + rect(98, 110, 60, 14, 6) + circle(128, 82, 26))


def knight_head():
    return (path("M 92 178 C 92 152 106 140 116 126 C 104 130 90 130 80 124 "
                 "C 68 118 66 104 76 96 L 106 70 L 110 46 L 126 62 "
                 "C 154 62 176 88 176 122 C 176 146 170 162 168 178 Z")
            + line("M 132 72 C 152 82 164 104 164 134", 6)
            + circle(112, 86, 7, fill=INK, stroke=None)
            + circle(84, 106, 4, fill=INK, stroke=None))


def knight():
    return knight_head() + BASE


def bishop():
    return (path("M 98 178 C 104 162 112 152 114 138 L 142 138 C 144 152 152 162 158 178 Z")
            + BASE + rect(102, 126, 52, 14, 6)
            + path("M 128 54 C 150 72 162 92 158 108 C 154 122 142 128 128 128 "
                   "C 114 128 102 122 98 108 C 94 92 106 72 128 54 Z")
            + line("M 138 78 L 118 104", 7) + circle(128, 44, 10))


def rook():
    return (path("M 96 178 L 104 106 L 152 106 L 160 178 Z") + BASE
            + path("M 86 106 L 86 58 L 106 58 L 106 74 L 120 74 L 120 58 L 136 58 L 136 74 "
                   "L 150 74 L 150 58 L 170 58 L 170 106 Z")
            + path("M 118 156 L 118 142 Q 128 128 138 142 L 138 156 Z", fill=GREY, width=6))


def crown_points(tips, valleys, base_y, left, right):
    d = "M %g %g" % (left, base_y)
    for tip, valley in zip(tips, valleys + [None]):
        d += " L %g %g" % tip
        if valley:
            d += " L %g %g" % valley
    return d + " L %g %g Z" % (right, base_y)


def queen():
    tips = [(74, 66), (100, 56), (128, 48), (156, 56), (182, 66)]
    valleys = [(94, 100), (116, 94), (140, 94), (162, 100)]
    return (path("M 96 178 L 104 132 L 152 132 L 160 178 Z") + BASE
            + path(crown_points(tips, valleys, 132, 86, 170)) + rect(88, 122, 80, 14, 6)
            + "".join(circle(x, y - 4, 9) for x, y in tips))


def royal_body():
    return path("M 96 178 C 100 158 104 146 106 130 L 150 130 C 152 146 156 158 160 178 Z")


def king():
    return (royal_body() + BASE
            + path("M 92 130 C 82 104 96 84 128 84 C 160 84 174 104 164 130 Z")
            + rect(90, 120, 76, 14, 6)
            + path("M 120 36 L 136 36 L 136 52 L 150 52 L 150 66 L 136 66 L 136 86 L 120 86 "
                   "L 120 66 L 106 66 L 106 52 L 120 52 Z"))


def extra_king():
    # A spare crown resting on a cushion: the same rank as the King, held in reserve.
    return (path("M 64 174 C 64 156 86 150 128 150 C 170 150 192 156 192 174 "
                 "C 192 188 170 194 128 194 C 86 194 64 188 64 174 Z")
            + circle(74, 186, 6, width=5) + circle(182, 186, 6, width=5)
            + line("M 78 172 Q 128 182 178 172", 5, GREY)
            + path("M 74 154 L 66 86 L 98 116 L 128 76 L 158 116 L 190 86 L 182 154 Z")
            + rect(72, 136, 112, 18, 6, fill=GREY)
            + "".join(circle(x, 145, 5, fill=INK, stroke=None) for x in (96, 128, 160))
            + circle(66, 80, 9) + circle(190, 80, 9)
            + path("M 121 34 L 135 34 L 135 46 L 147 46 L 147 58 L 135 58 L 135 78 L 121 78 "
                   "L 121 58 L 109 58 L 109 46 L 121 46 Z"))


def prince():
    # A young royal's bust: shoulders, a high collar and a three-pointed coronet.
    tips = [(96, 70), (128, 58), (160, 70)]
    valleys = [(112, 92), (144, 92)]
    return (path("M 68 198 C 68 166 90 150 128 150 C 166 150 188 166 188 198 Z")
            + path("M 104 150 L 128 176 L 152 150 L 146 138 L 110 138 Z", fill=GREY, width=6)
            + circle(128, 114, 28)
            + path(crown_points(tips, valleys, 96, 100, 156), width=7)
            + "".join(circle(x, y - 4, 7, width=6) for x, y in tips))


def princess():
    # A wide ball gown with puffed sleeves, and a tiara.
    return (path("M 112 118 L 144 118 L 142 140 C 156 152 174 170 184 192 L 72 192 "
                 "C 82 170 100 152 114 140 Z")
            + path("M 72 192 Q 86 182 100 192 Q 114 182 128 192 Q 142 182 156 192 "
                   "Q 170 182 184 192", fill="none", width=6)
            + ellipse(102, 124, 14, 11) + ellipse(154, 124, 14, 11)
            + line("M 96 170 Q 128 156 160 170", 5, GREY)
            + circle(128, 92, 21)
            + path("M 106 76 L 108 52 L 118 64 L 128 44 L 138 64 L 148 52 L 150 76 Z", width=6)
            + circle(128, 66, 4, fill=INK, stroke=None))


def briber():
    return (path("M 104 90 L 152 90 L 144 104 C 178 118 186 160 166 180 "
                 "C 152 194 104 194 90 180 C 70 160 78 118 112 104 Z")
            + path("M 106 92 L 94 66 L 114 76 L 128 60 L 142 76 L 162 66 L 150 92 Z")
            + rect(104, 96, 48, 10, 4, fill=GREY, width=6)
            + circle(128, 148, 22, fill="none", width=6)
            + line("M 128 130 L 128 166", 6) + line("M 118 140 L 138 140", 5)
            + line("M 118 156 L 138 156", 5))


def miner():
    return (path("M 66 196 L 78 204 L 196 86 L 184 74 Z")
            + path("M 146 60 Q 204 60 214 120 Q 196 92 154 76 Z")
            + path("M 70 144 C 70 98 98 72 128 72 C 158 72 186 98 186 144 Z")
            + rect(56, 140, 144, 18, 8)
            + circle(128, 110, 17) + circle(128, 110, 8, fill=GREY, width=5)
            + line("M 92 136 C 92 112 104 96 116 88", 5))


def mad_knight():
    spikes = path("M 158 62 L 176 50 L 172 72 L 194 68 L 182 88 L 204 92 L 186 106 L 206 118 "
                  "L 184 126 L 200 144 L 178 146 L 190 166 L 168 164 L 170 178 L 150 178 Z")
    head = (path("M 92 178 C 92 152 106 140 116 126 C 104 130 90 130 80 124 "
                 "C 68 118 66 104 76 96 L 106 70 L 110 46 L 126 62 "
                 "C 154 62 176 88 176 122 C 176 146 170 162 168 178 Z")
            + path("M 104 78 L 120 94 M 120 78 L 104 94", fill="none", width=6)
            + path("M 74 112 L 92 118 L 86 126", fill="none", width=5))
    return mirrored(spikes + head) + BASE


def spy():
    return (path("M 76 204 L 98 160 L 128 182 L 158 160 L 180 204 Z")
            + circle(128, 134, 40)
            + rect(96, 122, 28, 16, 6, fill=INK, width=4) + rect(132, 122, 28, 16, 6, fill=INK,
                                                                 width=4)
            + line("M 124 128 L 132 128", 4)
            + ellipse(128, 102, 74, 15)
            + path("M 90 102 L 96 62 Q 128 48 160 62 L 166 102 Z")
            + rect(92, 86, 72, 12, 3, fill=GREY, width=5)
            + line("M 128 54 L 122 70", 5))


def assassin():
    return (path("M 128 36 L 144 68 L 144 140 L 112 140 L 112 68 Z")
            + line("M 128 62 L 128 132", 5, GREY)
            + path("M 84 140 Q 84 130 96 132 L 160 132 Q 172 130 172 140 Q 172 154 160 152 "
                   "L 96 152 Q 84 154 84 140 Z")
            + rect(116, 152, 24, 34, 4) + line("M 116 164 L 140 164 M 116 176 L 140 176", 4)
            + circle(128, 198, 11))


def bomber():
    return (path("M 148 96 L 164 80 L 182 98 L 166 114 Z")
            + circle(120, 146, 50)
            + path("M 88 132 C 92 116 104 106 118 102", fill="none", width=6)
            + line("M 172 88 Q 186 68 170 58", 7)
            + polygon(star(166, 52, 15, 6, 8), width=5))


def diplomat():
    return (path("M 118 112 C 120 78 142 56 180 50 C 170 70 172 96 158 118 Z")
            + path("M 58 118 L 76 110 C 82 96 102 94 110 106 C 130 114 160 116 192 108 "
                   "L 214 100 L 200 124 L 184 130 C 160 152 110 156 88 136 C 78 128 70 122 58 118 Z")
            + path("M 134 104 C 146 90 156 76 170 64", fill="none", width=5)
            + circle(92, 110, 5, fill=INK, stroke=None)
            + line("M 62 122 Q 58 146 76 166", 5)
            + ellipse(66, 142, 10, 5, rotate=60, width=4)
            + ellipse(82, 156, 10, 5, rotate=20, width=4)
            + ellipse(60, 160, 10, 5, rotate=-30, width=4))


def paratroopers():
    canopy = ("M 50 112 C 50 48 206 48 206 112 Q 187 98 167 112 Q 148 98 128 112 "
              "Q 108 98 89 112 Q 69 98 50 112 Z")
    return (line("M 52 112 L 120 172 M 89 112 L 122 170 M 167 112 L 134 170 M 204 112 L 136 172",
                 4)
            + path(canopy) + line("M 89 108 Q 96 70 128 58 M 167 108 Q 160 70 128 58", 5)
            + circle(128, 166, 11) + rect(116, 178, 24, 26, 8)
            + line("M 116 186 L 104 172 M 140 186 L 152 172", 6))


def general():
    return (polygon(star(128, 100, 62, 25)) + polygon(star(82, 162, 20, 8), width=6)
            + polygon(star(174, 162, 20, 8), width=6) + polygon(star(128, 186, 16, 7), width=5))


def sergeant():
    return "".join(path("M 66 %d L 128 %d L 190 %d L 190 %d L 128 %d L 66 %d Z" % (
        y, y - 42, y, y + 22, y - 20, y + 22)) for y in (90, 128, 166))


def officer():
    return (path("M 56 124 C 50 78 206 78 200 124 Z")
            + rect(74, 118, 108, 26, 4, fill=GREY)
            + path("M 74 144 L 182 144 C 178 166 144 176 128 176 C 112 176 78 166 74 144 Z",
                   fill=INK, width=6)
            + polygon(star(128, 104, 16, 7), width=5))


def bow():
    return (line("M 108 62 L 108 194", 4)
            + path("M 108 54 C 178 80 178 176 108 202 L 98 192 C 158 168 158 88 98 64 Z")
            + line("M 58 128 L 196 128", 7)
            + path("M 216 128 L 192 114 L 192 142 Z", width=6)
            + path("M 58 128 L 42 114 L 70 116 Z M 58 128 L 42 142 L 70 140 Z", width=5))


def crossbow():
    return (line("M 62 102 L 128 134 L 194 102", 4)
            + path("M 52 100 C 86 58 170 58 204 100 L 194 110 C 162 78 94 78 62 110 Z")
            + rect(118, 82, 20, 122, 6)
            + line("M 128 62 L 128 150", 6) + path("M 128 42 L 118 62 L 138 62 Z", width=6)
            + path("M 138 164 L 152 170 L 150 182 L 138 178 Z", width=5))


def cannon():
    return (circle(172, 184, 12, width=6) + circle(198, 184, 12, width=6)
            + circle(185, 162, 12, width=6)
            + path("M 66 146 L 186 84 Q 200 78 206 90 L 212 104 Q 216 116 202 120 L 84 178 Z")
            + '  <g transform="rotate(-27 184 104)">\n' + rect(176, 86, 12, 38, 3, fill=GREY, width=5)
            + "  </g>\n"
            + circle(98, 166, 32) + circle(98, 166, 8, fill=INK, stroke=None)
            + line("M 98 136 L 98 196 M 68 166 L 128 166", 5))


def missionary():
    return (line("M 128 96 L 128 46 M 100 100 L 82 60 M 156 100 L 174 60 M 80 112 L 50 88 "
                 "M 176 112 L 206 88", 7)
            + path("M 128 118 C 110 106 84 104 58 112 L 58 184 C 84 176 110 176 128 188 Z")
            + path("M 128 118 C 146 106 172 104 198 112 L 198 184 C 172 176 146 176 128 188 Z")
            + line("M 72 132 Q 94 126 114 134 M 72 150 Q 94 144 114 152 M 72 168 Q 94 162 114 170",
                   4, GREY)
            + line("M 142 134 Q 162 126 184 132 M 142 152 Q 162 144 184 150 "
                   "M 142 170 Q 162 162 184 168", 4, GREY))


def courtier():
    # A wide hat with a long curling plume.
    return (path("M 152 130 C 172 96 162 58 120 44 C 106 42 90 44 76 56 "
                 "Q 90 56 96 64 Q 104 58 110 68 Q 122 64 126 78 Q 138 78 136 94 "
                 "Q 148 98 140 114 Z")
            + line("M 146 124 C 150 92 126 64 86 56", 4)
            + path("M 88 152 C 88 108 168 108 168 152 Z")
            + path("M 48 156 C 70 132 186 132 208 156 C 186 172 70 172 48 156 Z")
            + rect(90, 138, 76, 12, 3, fill=GREY, width=5))


def jester():
    return (circle(128, 172, 28) + path("M 114 176 Q 128 190 142 176", fill="none", width=5)
            + circle(118, 164, 3.5, fill=INK, stroke=None)
            + circle(138, 164, 3.5, fill=INK, stroke=None)
            + path("M 80 146 C 74 120 66 110 54 110 C 80 96 100 104 112 124 C 112 96 120 66 128 52 "
                   "C 136 66 144 96 144 124 C 156 104 176 96 202 110 C 190 110 182 120 176 146 Z")
            + line("M 112 124 L 118 144 M 144 124 L 138 144", 5)
            + rect(76, 138, 104, 14, 6, fill=GREY, width=6)
            + circle(54, 110, 10) + circle(128, 50, 10) + circle(202, 110, 10))


def spartan():
    return (path("M 74 88 C 78 30 178 30 182 88 L 164 88 C 160 58 96 58 92 88 Z")
            + line("M 100 52 L 104 70 M 116 44 L 118 64 M 128 42 L 128 62 M 140 44 L 138 64 "
                   "M 156 52 L 152 70", 4)
            + path("M 80 198 L 80 122 C 80 88 100 74 128 74 C 156 74 176 88 176 122 L 176 198 "
                   "L 148 198 L 148 154 L 138 144 L 118 144 L 108 154 L 108 198 Z")
            + path("M 94 116 L 122 116 L 122 126 L 120 132 L 94 132 Z", fill=INK, width=4)
            + path("M 162 116 L 134 116 L 134 126 L 136 132 L 162 132 Z", fill=INK, width=4))


def bull():
    return (path("M 102 100 C 84 96 58 84 50 50 C 70 72 90 76 110 80 Z")
            + path("M 154 100 C 172 96 198 84 206 50 C 186 72 166 76 146 80 Z")
            + ellipse(88, 110, 16, 9, rotate=20) + ellipse(168, 110, 16, 9, rotate=-20)
            + path("M 100 96 C 100 78 156 78 156 96 L 162 150 C 162 182 146 198 128 198 "
                   "C 110 198 94 182 94 150 Z")
            + ellipse(128, 172, 24, 15, fill=GREY, width=6)
            + circle(118, 172, 4, fill=INK, stroke=None) + circle(138, 172, 4, fill=INK,
                                                                   stroke=None)
            + circle(112, 122, 6, fill=INK, stroke=None) + circle(144, 122, 6, fill=INK,
                                                                   stroke=None)
            + path("M 116 64 L 124 84 L 132 64 L 140 84", fill="none", width=5))


def camel():
    return (path("M 42 92 L 58 80 L 74 82 C 84 90 86 106 90 120 C 96 132 104 134 112 126 "
                 "C 118 96 140 88 150 112 C 160 90 184 92 188 118 C 204 124 208 142 200 154 "
                 "L 196 202 L 182 202 L 180 160 L 164 160 L 160 202 L 146 202 L 144 158 "
                 "L 126 158 L 120 202 L 106 202 L 106 150 C 96 146 88 138 82 126 "
                 "C 76 114 70 104 62 102 L 46 104 Z")
            + circle(60, 90, 4, fill=INK, stroke=None)
            + line("M 202 130 C 214 138 214 156 208 168", 5))


def warship():
    return (line("M 128 150 L 128 42", 7)
            + path("M 128 42 L 166 34 L 128 24 Z", width=6)
            + path("M 92 62 L 164 62 L 158 132 L 98 132 Z")
            + line("M 96 96 L 160 96", 5)
            + path("M 36 148 L 220 148 L 198 192 L 58 192 Z")
            + "".join(rect(x, 160, 16, 14, 2, fill=INK, width=3) for x in (72, 104, 136, 168)))


def merchant_ship():
    return (line("M 128 146 L 128 40", 7)
            + path("M 84 58 C 110 70 146 70 172 58 C 184 88 184 114 172 134 "
                   "C 146 124 110 124 84 134 C 72 114 72 88 84 58 Z")
            + rect(52, 122, 26, 26, 3) + rect(178, 122, 26, 26, 3)
            + line("M 52 122 L 78 148 M 178 122 L 204 148", 4)
            + path("M 40 146 L 216 146 C 210 176 182 194 128 194 C 74 194 46 176 40 146 Z")
            + line("M 60 164 L 196 164", 5))


def pegasus():
    wing = path("M 134 120 C 142 80 172 54 216 44 C 206 58 210 66 202 74 C 214 78 208 90 198 94 "
                "C 206 100 198 110 188 110 C 182 122 160 128 138 130 Z")
    feathers = line("M 150 104 C 166 92 184 80 202 74 M 148 118 C 168 110 182 102 198 94", 4)
    head = (path("M 84 200 C 84 172 100 150 112 134 C 100 136 86 136 76 130 "
                 "C 62 124 60 108 70 100 L 100 74 L 104 50 L 120 66 "
                 "C 148 66 168 92 166 130 C 166 156 160 178 158 200 Z")
            + line("M 126 76 C 144 86 154 108 154 138", 6)
            + circle(106, 90, 7, fill=INK, stroke=None) + circle(78, 112, 4, fill=INK, stroke=None))
    return head + wing + feathers


def griffin():
    return (path("M 180 200 C 178 156 184 116 164 88 L 182 58 L 150 72 C 130 60 102 64 88 80 "
                 "C 70 84 52 100 56 122 C 58 134 66 136 72 126 C 76 118 86 116 98 120 "
                 "C 108 126 112 142 106 162 C 102 178 102 188 102 200 Z")
            + line("M 96 120 C 104 108 114 104 126 108", 5)
            + circle(116, 92, 8, fill=INK, stroke=None)
            + line("M 104 82 L 130 86", 5)
            + line("M 124 150 Q 136 140 148 150 M 124 174 Q 136 164 148 174 "
                   "M 150 126 Q 160 118 170 126", 4))


def phoenix():
    wing = path("M 116 112 C 90 112 60 92 42 52 C 64 66 80 68 92 72 C 82 62 80 50 84 40 "
                "C 100 60 112 80 122 98 Z")
    return (path("M 112 146 C 100 170 84 182 74 206 C 96 194 104 196 112 186 "
                 "C 112 198 120 206 128 216 C 136 206 144 198 144 186 C 152 196 160 194 182 206 "
                 "C 172 182 156 170 144 146 Z")
            + wing + mirrored(wing)
            + ellipse(128, 122, 20, 32)
            + path("M 118 64 L 122 46 L 128 58 L 134 42 L 138 64 Z", width=5)
            + circle(128, 78, 15) + path("M 122 84 L 128 98 L 134 84 Z", fill=GREY, width=4)
            + circle(123, 76, 3, fill=INK, stroke=None) + circle(133, 76, 3, fill=INK, stroke=None))


def dragon():
    spikes = path("M 180 104 L 212 108 L 188 124 L 216 134 L 190 150 L 218 160 L 192 174 "
                  "L 216 188 L 190 198 Z", width=6)
    head = path("M 190 202 C 186 160 192 122 178 94 L 208 60 L 170 78 L 178 46 L 150 74 "
                "C 130 70 110 74 96 84 L 50 96 L 48 112 L 96 114 L 58 128 L 62 140 "
                "C 88 142 110 142 122 152 C 126 170 126 188 126 202 Z")
    return (spikes + head
            + path("M 62 112 L 68 122 L 74 112 M 80 114 L 86 124 L 92 114", fill="none", width=4)
            + ellipse(132, 92, 8, 5, fill=INK, stroke=None)
            + circle(60, 102, 3.5, fill=INK, stroke=None)
            + line("M 140 118 Q 152 110 164 118 M 142 140 Q 156 132 168 140", 4))


# kind (in kind-number order 1..35) -> (background family, figure)
KINDS = [
    ("Pawn", "round", pawn), ("Knight", "round", knight), ("Bishop", "round", bishop),
    ("Rook", "round", rook), ("Queen", "round", queen), ("King", "round", king),
    ("Briber", "rosette", briber), ("Miner", "octagon", miner),
    ("MadKnight", "octagon", mad_knight), ("Princess", "rosette", princess),
    ("Spy", "octagon", spy), ("Assassin", "octagon", assassin), ("Bomber", "octagon", bomber),
    ("Prince", "rosette", prince), ("ExtraKing", "rosette", extra_king),
    ("Diplomat", "rosette", diplomat), ("Paratroopers", "shield", paratroopers),
    ("General", "shield", general), ("Sergeant", "shield", sergeant),
    ("Officer", "shield", officer), ("Bow", "hexagon", bow), ("Crossbow", "hexagon", crossbow),
    ("Cannon", "hexagon", cannon), ("Missionary", "octagon", missionary),
    ("Courtier", "rosette", courtier), ("Jester", "rosette", jester),
    ("Spartan", "shield", spartan), ("Bull", "square", bull), ("Camel", "square", camel),
    ("Warship", "wave", warship), ("MerchantShip", "wave", merchant_ship),
    ("Pegasus", "square", pegasus), ("Griffin", "square", griffin),
    ("Phoenix", "square", phoenix), ("Dragon", "square", dragon),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for family, outline in BACKGROUND_OUTLINES.items():
        with open(os.path.join(OUT, "background_%s.svg" % family), "w") as f:
            f.write(background(outline))
    manifest = []
    for kind, family, figure in KINDS:
        with open(os.path.join(OUT, "%s_frame.svg" % kind), "w") as f:
            f.write(svg(enlarged(figure())))
        manifest.append({"kind": kind, "pieceBackground": "background_%s.svg" % family,
                         "pieceFrame": "%s_frame.svg" % kind})
    with open(os.path.join(OUT, "pieces.json"), "w") as f:
        json.dump({"pieces": manifest}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
