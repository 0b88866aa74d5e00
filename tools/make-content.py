#!/usr/bin/env python3
"""Writes the game's asset pack: the vector art (assets/art/ui, assets/art/game, assets/art/bg),
the library documents (assets/library.xml, ui.xml, screens.xml, game.xml, levels.xml), the root
(assets/root.xml) and the configuration (assets/config.xml). The level pictures
(assets/art/levels/levelNN.svg) and the sounds (assets/sounds.xml) are authored apart and only
referenced here. The generated files are committed; run this after changing it:

    python3 tools/make-content.py

Needs rsvg-convert (Debian "librsvg2-bin"): each level picture is rendered to count its opaque
pixels and to play it with a careful simulated player, which sizes the level's bombs.

One flat style throughout: a night-sky palette, thick dark outlines, a lighter band on top of
every plate, DejaVu Sans Bold for every word.
"""
import math
import os
import random
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
W, H = 800, 1280  # the stage; the play field's walls are at x 10/790 and y 10/1010
LEVELS = 24

# Palette.
NIGHT = "#1c1a3f"
NIGHT2 = "#25225a"
NIGHT3 = "#2f2b6e"
PANEL = "#3a3483"
PANEL2 = "#4d45a6"
INK = "#120f2b"
YELLOW = "#ffcf3f"
ORANGE = "#ff8c42"
RED = "#ff4d5e"
GREEN = "#3fd98a"
PINK = "#ff6fc1"
BLUE = "#4fc3ff"
WHITE = "#ffffff"
MUTED = "#c4bff2"
GREY = "#8a86b8"
FONT = "DejaVu Sans"


def mix(a, b, t):
    a = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % round(x + (y - x) * t) for x, y in zip(a, b))


def lighter(c, t=0.22):
    return mix(c, WHITE, t)


def darker(c, t=0.3):
    return mix(c, "#000000", t)


written = set()


def write(rel, text):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    written.add(rel)


def svg(w, h, body, view=None):
    vb = view or "0 0 %g %g" % (w, h)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="%s">\n%s\n</svg>\n'
            % (w, h, vb, body))


def art(rel, w, h, body, view=None):
    write(rel, svg(w, h, body, view))
    return rel


def stext(x, y, s, size, fill=WHITE, anchor="middle", weight="bold", extra=""):
    return ('<text x="%g" y="%g" font-family="%s" font-weight="%s" font-size="%g" fill="%s" '
            'text-anchor="%s"%s>%s</text>' % (x, y, FONT, weight, size, fill, anchor, extra, s))


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


# ---------------------------------------------------------------------------------------------
# XML building


class Lib:
    def __init__(self, comment):
        self.parts = ['<?xml version="1.0" encoding="UTF-8"?>', "<!-- %s -->" % comment, "<library>"]

    def add(self, s):
        self.parts.append(s)

    def symbol(self, name, frames, cls=None, comment=None):
        if comment:
            self.parts.append("  <!-- %s -->" % comment)
        c = ' class="%s"' % cls if cls else ""
        self.parts.append('  <symbol name="%s"%s>' % (name, c))
        for f in frames:
            self.parts.append(f)
        self.parts.append("  </symbol>")

    def text(self):
        return "\n".join(self.parts + ["</library>", ""])


def frame(children, label=None, stop=True, span=1, actions=None):
    attrs = ""
    if label:
        attrs += ' label="%s"' % label
    if span != 1:
        attrs += ' frames="%d"' % span
    lines = ["    <frame%s>" % attrs]
    lines += ["      " + c for c in children]
    for a in actions or []:
        lines.append("      " + a)
    if stop:
        lines.append('      <action do="stop"/>')
    lines.append("    </frame>")
    return "\n".join(lines)


def tr(x=0, y=0, name=None, **kw):
    s = ""
    if name:
        s += ' name="%s"' % name
    if x:
        s += ' x="%g"' % x
    if y:
        s += ' y="%g"' % y
    for k, v in kw.items():
        if isinstance(v, bool):
            v = "true" if v else "false"
        s += ' %s="%s"' % (k, v if isinstance(v, str) else "%g" % v)
    return s


def place(symbol, x=0, y=0, name=None, **kw):
    return '<place%s symbol="%s"/>' % (tr(x, y, name, **kw), symbol)


def artc(src, x=0, y=0, name=None, **kw):
    return '<art%s src="%s"/>' % (tr(x, y, name, **kw), src)


def textc(name, x, y, w, h, content="", size=24, color=WHITE, align="left", bold=True,
          multiline=False, html=False):
    a = tr(x, y, name, width=w, height=h, size=size, color=color, align=align)
    if bold:
        a += ' bold="true"'
    if multiline:
        a += ' multiline="true" wordWrap="true"'
    if html:
        a += ' html="true"'
    return "<text%s>%s</text>" % (a, esc(content))


# ---------------------------------------------------------------------------------------------
# Plates, icons and buttons

def plate_svg(w, h, fill, look, radius=None, ring=None):
    r = radius if radius is not None else min(22, h / 3)
    depth = 8
    if look == "down":
        top, body, face = depth - 2, darker(fill, 0.12), darker(fill, 0.12)
    elif look == "over":
        top, body, face = 0, lighter(fill, 0.2), lighter(fill, 0.2)
    else:
        top, body, face = 0, fill, fill
    out = []
    # depth under the face
    out.append('<rect x="3" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="4"/>'
               % (3 + depth, w - 6, h - 6 - depth, r, darker(fill, 0.45), INK))
    out.append('<rect x="3" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="4"/>'
               % (3 + top, w - 6, h - 6 - depth, r, face, INK))
    out.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#ffffff" fill-opacity="0.22"/>'
               % (12, 9 + top, w - 24, max(6, (h - depth) * 0.28), min(r, 10)))
    if ring:
        out.append('<rect x="1.5" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="%s" stroke-width="5"/>'
                   % (1.5 + top, w - 3, h - 3 - depth, r + 2, ring))
    return "\n".join(out), top


plates = {}


def plate(w, h, fill, look, ring=None, radius=None):
    key = (w, h, fill, look, ring, radius)
    if key not in plates:
        body, top = plate_svg(w, h, fill, look, radius, ring)
        rel = "art/ui/plate-%dx%d-%s-%s%s.svg" % (w, h, fill[1:], look, "-ring" if ring else "")
        art(rel, w, h, body)
        plates[key] = (rel, top)
    return plates[key]


ICONS = {}


def icon(name, size, body):
    rel = "art/ui/icon-%s.svg" % name
    art(rel, size, size, body)
    ICONS[name] = (rel, size)
    return rel


def make_icons():
    s = 64
    icon("pause", s, '<rect x="14" y="10" width="13" height="44" rx="4" fill="%s" stroke="%s" stroke-width="3"/>'
         '<rect x="37" y="10" width="13" height="44" rx="4" fill="%s" stroke="%s" stroke-width="3"/>'
         % (WHITE, INK, WHITE, INK))
    icon("retry", s, '<path d="M32 12 A20 20 0 1 0 52 32" fill="none" stroke="%s" stroke-width="13" stroke-linecap="round"/>'
         '<path d="M32 12 A20 20 0 1 0 52 32" fill="none" stroke="%s" stroke-width="7" stroke-linecap="round"/>'
         '<path d="M30 1 L46 12 L30 23 Z" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
         % (INK, WHITE, WHITE, INK))
    icon("flag", s, '<rect x="12" y="6" width="7" height="54" rx="3" fill="%s" stroke="%s" stroke-width="3"/>'
         '<path d="M19 8 L54 18 L19 30 Z" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
         % (WHITE, INK, YELLOW, INK))
    icon("play", s, '<path d="M18 8 L56 32 L18 56 Z" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
         % (WHITE, INK))
    icon("back", s, '<path d="M8 32 L30 10 L30 22 L54 22 L54 42 L30 42 L30 54 Z" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
         % (WHITE, INK))
    icon("left", s, '<path d="M42 6 L14 32 L42 58" fill="none" stroke="%s" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>'
         '<path d="M42 6 L14 32 L42 58" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>'
         % (INK, WHITE))
    icon("right", s, '<path d="M22 6 L50 32 L22 58" fill="none" stroke="%s" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>'
         '<path d="M22 6 L50 32 L22 58" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>'
         % (INK, WHITE))
    icon("coin", s, '<circle cx="32" cy="32" r="27" fill="%s" stroke="%s" stroke-width="4"/>'
         '<circle cx="32" cy="32" r="18" fill="none" stroke="%s" stroke-width="4"/>'
         '<path d="M27 22 H37 M32 22 V42 M27 42 H37" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
         % (YELLOW, INK, darker(YELLOW, 0.25), darker(YELLOW, 0.35)))
    icon("cart", s, '<path d="M6 12 H16 L24 42 H50 L56 20 H19" fill="none" stroke="%s" stroke-width="10" stroke-linejoin="round" stroke-linecap="round"/>'
         '<path d="M6 12 H16 L24 42 H50 L56 20 H19" fill="none" stroke="%s" stroke-width="5" stroke-linejoin="round" stroke-linecap="round"/>'
         '<circle cx="27" cy="53" r="6" fill="%s" stroke="%s" stroke-width="3"/><circle cx="47" cy="53" r="6" fill="%s" stroke="%s" stroke-width="3"/>'
         % (INK, WHITE, WHITE, INK, WHITE, INK))
    icon("gift", s, '<rect x="9" y="26" width="46" height="32" rx="4" fill="%s" stroke="%s" stroke-width="4"/>'
         '<rect x="5" y="16" width="54" height="13" rx="4" fill="%s" stroke="%s" stroke-width="4"/>'
         '<rect x="28" y="16" width="8" height="42" fill="%s" stroke="%s" stroke-width="2"/>'
         '<path d="M32 16 C22 2 10 8 18 16 M32 16 C42 2 54 8 46 16" fill="none" stroke="%s" stroke-width="4"/>'
         % (PINK, INK, lighter(PINK), INK, YELLOW, INK, INK))
    icon("heart", s, '<path d="M32 56 C10 40 4 28 8 18 C12 8 26 6 32 18 C38 6 52 8 56 18 C60 28 54 40 32 56 Z" '
         'fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
         '<path d="M16 20 C18 14 24 13 26 17" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="4" stroke-linecap="round"/>'
         % (RED, INK))
    icon("star", s, '<path d="M32 4 L40 23 L60 24 L44 37 L50 58 L32 46 L14 58 L20 37 L4 24 L24 23 Z" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
         % (YELLOW, INK))
    icon("lock", s, '<path d="M20 28 V20 A12 12 0 0 1 44 20 V28" fill="none" stroke="%s" stroke-width="11"/>'
         '<path d="M20 28 V20 A12 12 0 0 1 44 20 V28" fill="none" stroke="%s" stroke-width="5"/>'
         '<rect x="10" y="27" width="44" height="33" rx="7" fill="%s" stroke="%s" stroke-width="4"/>'
         '<circle cx="32" cy="41" r="5" fill="%s"/><rect x="30" y="43" width="4" height="9" fill="%s"/>'
         % (INK, GREY, YELLOW, INK, INK, INK))
    icon("music", s, '<path d="M24 46 V12 L52 6 V40" fill="none" stroke="%s" stroke-width="11" stroke-linejoin="round"/>'
         '<path d="M24 46 V12 L52 6 V40" fill="none" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
         '<ellipse cx="17" cy="47" rx="10" ry="8" fill="%s" stroke="%s" stroke-width="4"/>'
         '<ellipse cx="45" cy="41" rx="10" ry="8" fill="%s" stroke="%s" stroke-width="4"/>'
         % (INK, WHITE, WHITE, INK, WHITE, INK))
    icon("sound", s, '<path d="M8 24 H20 L36 10 V54 L20 40 H8 Z" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
         '<path d="M44 22 Q52 32 44 42 M49 14 Q62 32 49 50" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
         % (WHITE, INK, WHITE))
    icon("off", s, '<path d="M10 10 L54 54" stroke="%s" stroke-width="13" stroke-linecap="round"/>'
         '<path d="M10 10 L54 54" stroke="%s" stroke-width="7" stroke-linecap="round"/>' % (INK, RED))
    icon("question", s, '<circle cx="32" cy="32" r="27" fill="%s" stroke="%s" stroke-width="4"/>' % (BLUE, INK)
         + stext(32, 46, "?", 38, WHITE))


def button(lib, name, w, h, fill, label=None, icon_name=None, size=28, select=False, comment=None,
           label_color=WHITE, cls=None):
    """A clip button: "out" (rest, also the disabled look), "over", "down" and, for choice
    buttons, "select"."""
    looks = ["out", "over", "down"] + (["select"] if select else [])
    frames = []
    for look in looks:
        src, top = plate(w, h, fill if look != "select" else lighter(fill, 0.1),
                         "out" if look == "select" else look, ring=YELLOW if look == "select" else None)
        kids = [artc(src)]
        cx = w / 2
        if icon_name and label:
            isrc, isz = ICONS[icon_name]
            sc = (h - 30) / isz
            kids.append(artc(isrc, 14, (h - 8 - isz * sc) / 2 + top, scale=sc))
            kids.append(textc(None, 14 + isz * sc, (h - 8) / 2 - size * 0.66 + top, w - 28 - isz * sc, size * 1.4,
                              label, size, label_color, "center"))
        elif icon_name:
            isrc, isz = ICONS[icon_name]
            sc = min(w, h - 8) * 0.62 / isz
            kids.append(artc(isrc, cx - isz * sc / 2, (h - 8) / 2 - isz * sc / 2 + top, scale=sc))
        elif label:
            kids.append(textc(None, 6, (h - 8) / 2 - size * 0.66 + top, w - 12, size * 1.4, label, size,
                              label_color, "center"))
        frames.append(frame(kids, label=look))
    lib.symbol(name, frames, cls=cls, comment=comment)


# ---------------------------------------------------------------------------------------------
# Backgrounds


def stars(rng, n, x0, y0, x1, y1):
    out = []
    for _ in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.choice([1.2, 1.6, 2.2, 3])
        out.append('<circle cx="%.1f" cy="%.1f" r="%g" fill="#ffffff" fill-opacity="%.2f"/>'
                   % (x, y, r, rng.uniform(0.35, 0.9)))
    return "\n".join(out)


def menu_sky():
    rng = random.Random(7)
    b = ['<rect width="800" height="1280" fill="%s"/>' % NIGHT]
    for i, c in enumerate([NIGHT2, NIGHT3, "#3a3380"]):
        b.append('<rect y="%d" width="800" height="%d" fill="%s"/>' % (520 + i * 170, 1280, c))
    b.append(stars(rng, 90, 0, 0, 800, 760))
    # the moon keeps to the top corner, clear of every screen's heading and of the logo
    b.append('<circle cx="724" cy="66" r="44" fill="#ffe7a3"/>')
    b.append('<circle cx="708" cy="55" r="9" fill="#f1cf7c"/><circle cx="740" cy="83" r="6" fill="#f1cf7c"/>'
             '<circle cx="735" cy="45" r="4.5" fill="#f1cf7c"/>')
    # hills with scorched craters: the game's trade
    b.append('<path d="M0 1010 C140 930 260 960 400 1000 C540 1040 660 930 800 960 V1280 H0 Z" fill="%s"/>' % PANEL)
    b.append('<path d="M0 1110 C160 1050 300 1090 430 1120 C580 1150 690 1070 800 1090 V1280 H0 Z" fill="%s"/>' % PANEL2)
    for cx, cy, rx in [(150, 1150, 46), (560, 1180, 60), (700, 1120, 28), (330, 1230, 36)]:
        b.append('<ellipse cx="%d" cy="%d" rx="%d" ry="%d" fill="%s"/>' % (cx, cy, rx, rx * 0.32, darker(PANEL2, 0.35)))
    return "\n".join(b)


def make_backgrounds(lib):
    art("art/bg/menu.svg", W, H, menu_sky())
    lib.symbol("Backdrop_Menu", [frame([artc("art/bg/menu.svg")], stop=False)],
               comment="The night sky behind every menu screen.")
    # The same sky cut in two, for the featured-games screen: the cards slide behind these.
    art("art/bg/menu-top.svg", W, 455, menu_sky(), view="0 0 800 455")
    art("art/bg/menu-bottom.svg", W, H - 712, menu_sky(), view="0 712 800 %d" % (H - 712))
    # The studio's own dark.
    rng = random.Random(3)
    art("art/bg/studio.svg", W, H, '<rect width="800" height="1280" fill="%s"/>' % INK + stars(rng, 40, 0, 0, 800, 1280))
    # Dim layer of the pop-ups.
    art("art/bg/dim.svg", W, H, '<rect width="800" height="1280" fill="#0b0920" fill-opacity="0.74"/>')
    lib.symbol("Backdrop_Dim", [frame([artc("art/bg/dim.svg")], stop=False)],
               comment="Dims the screen under a pop-up and keeps taps off it.")
    # The logical size of a screen (800 x 1280), with nothing to draw.
    art("art/ui/screen-area.svg", W, H, "")
    lib.symbol("ScreenArea", [frame([artc("art/ui/screen-area.svg")], stop=False)],
               comment="A screen's size: it centres the screen on the stage.")
    # The game: the play field inside its walls, the console below it.
    rng = random.Random(11)
    g = ['<rect width="800" height="1280" fill="%s"/>' % INK]
    g.append('<rect x="10" y="10" width="780" height="1000" fill="#17153a"/>')
    for y in range(40, 1010, 60):
        for x in range(40, 790, 60):
            g.append('<circle cx="%d" cy="%d" r="1.6" fill="#ffffff" fill-opacity="0.10"/>' % (x, y))
    g.append(stars(rng, 30, 20, 20, 780, 1000).replace('fill-opacity="0.', 'fill-opacity="0.2'))
    g.append('<rect x="5" y="5" width="790" height="1010" rx="8" fill="none" stroke="%s" stroke-width="10"/>' % PANEL2)
    g.append('<rect x="5" y="5" width="790" height="1010" rx="8" fill="none" stroke="%s" stroke-width="2" stroke-opacity="0.5"/>' % lighter(PANEL2, 0.4))
    # console
    g.append('<rect y="1016" width="800" height="264" fill="%s"/>' % NIGHT2)
    g.append('<rect x="10" y="1022" width="300" height="250" rx="18" fill="%s" stroke="%s" stroke-width="4"/>' % (NIGHT3, INK))
    g.append('<rect x="490" y="1022" width="300" height="250" rx="18" fill="%s" stroke="%s" stroke-width="4"/>' % (NIGHT3, INK))
    g.append('<circle cx="400" cy="1064" r="116" fill="%s" fill-opacity="0.55"/>' % NIGHT3)
    art("art/bg/game.svg", W, H, "\n".join(g))
    lib.symbol("Backdrop_Game", [frame([artc("art/bg/game.svg")], stop=False)],
               comment="The play field inside its walls (x 10 to 790, y 10 to 1010) and the console below.")


# ---------------------------------------------------------------------------------------------
# Bombs, targets, explosion (the game-object templates)


def bomb_body(r, fill, seam=None):
    b = ['<circle cx="0" cy="0" r="%g" fill="%s" stroke="%s" stroke-width="3.5"/>' % (r, fill, INK)]
    if seam:
        b.append(seam)
    b.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#ffffff" fill-opacity="0.35" transform="rotate(-35 %g %g)"/>'
             % (-r * 0.38, -r * 0.4, r * 0.32, r * 0.18, -r * 0.38, -r * 0.4))
    return "\n".join(b)


def centred(rel, size, body):
    """Art drawn around its own centre: the file holds a view box centred on 0,0."""
    return art(rel, size, size, body, view="%g %g %g %g" % (-size / 2, -size / 2, size, size))


EXPLOSION_FRAMES = 40  # 0.67 s at the stage's 60 frames a second
EXPLOSION_CANVAS = 280  # room for the debris, which flies out to about 2.3 disc radii


def ease_out(u):
    u = min(1.0, max(0.0, u))
    return 1 - (1 - u) ** 2


def ramp(f, a, b):
    """0 before frame a, 1 after frame b, linear between."""
    if f <= a:
        return 0.0
    if f >= b:
        return 1.0
    return (f - a) / (b - a)


def explosion_pieces(rng):
    """The debris: irregular shards in the bomb's and the fire's colours, spread all round."""
    colours = ["#39407a", "#39407a", lighter("#39407a", 0.25), ORANGE, RED, YELLOW]
    pieces = []
    for k in range(12):
        angle = (k + rng.uniform(-0.3, 0.3)) * 2 * math.pi / 12
        size = rng.uniform(6, 12)
        corners = rng.randint(4, 6)
        outline = []
        for c in range(corners):
            a = (c + rng.uniform(-0.25, 0.25)) * 2 * math.pi / corners
            d = size * rng.uniform(0.55, 1.1)
            outline.append((d * math.cos(a), d * math.sin(a)))
        pieces.append({"angle": angle, "reach": rng.uniform(62, 128), "outline": outline,
                       "colour": colours[k % len(colours)], "spin": rng.uniform(40, 160) * rng.choice((-1, 1)),
                       "fade": rng.uniform(22, 33)})
    return pieces


def explosion_puffs(rng):
    """The smoke: soft grey puffs round the centre that swell, rise and fade last."""
    puffs = []
    for k in range(6):
        angle = (k + rng.uniform(-0.2, 0.2)) * 2 * math.pi / 6
        puffs.append({"x": math.cos(angle) * rng.uniform(20, 34), "y": math.sin(angle) * rng.uniform(14, 26),
                      "r0": rng.uniform(12, 17), "r1": rng.uniform(24, 32), "rise": rng.uniform(26, 44),
                      "start": rng.uniform(5, 9), "shade": rng.uniform(0, 1)})
    return puffs


def explosion_frame(f, pieces, puffs):
    n = EXPLOSION_FRAMES - 1
    out = ['<defs>'
           '<radialGradient id="flash"><stop offset="0" stop-color="#ffffff"/><stop offset="0.45" stop-color="#fff6c8"/>'
           '<stop offset="0.8" stop-color="%s" stop-opacity="0.8"/><stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient>'
           '<radialGradient id="fire"><stop offset="0" stop-color="#fff3b0"/><stop offset="0.35" stop-color="%s"/>'
           '<stop offset="0.75" stop-color="%s"/><stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient>'
           % (YELLOW, YELLOW, YELLOW, ORANGE, RED)]
    for i, p in enumerate(puffs):
        light = mix("#a3a0b6", "#75728c", p["shade"])
        out.append('<radialGradient id="smoke%d"><stop offset="0" stop-color="%s"/><stop offset="0.6" stop-color="%s" stop-opacity="0.9"/>'
                   '<stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient>' % (i, light, darker(light, 0.12), darker(light, 0.2)))
    out.append('</defs>')
    # smoke, under the fire: it gathers while the fire burns and is what stays at the end
    for i, p in enumerate(puffs):
        u = ramp(f, p["start"], n)
        if u <= 0:
            continue
        alpha = 0.75 * ramp(f, p["start"], p["start"] + 7) * (1 - ramp(f, 22, n + 2)) ** 1.5
        if alpha <= 0.005:
            continue
        r = p["r0"] + (p["r1"] - p["r0"]) * ease_out(u)
        out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="url(#smoke%d)" opacity="%.3f"/>'
                   % (p["x"] * (1 + 0.6 * u), p["y"] - p["rise"] * ease_out(u), r, i, alpha))
    # the fireball: swells past the erased disc, then sinks and reddens
    fire = 1 - ramp(f, 6, 18)
    if fire > 0:
        r = 36 + 22 * ease_out(f / 9) - 30 * ramp(f, 9, 18)
        out.append('<circle r="%.1f" fill="url(#fire)" opacity="%.3f"/>' % (r, fire))
    # the flash: a white burst with spikes, gone in a tenth of a second
    flash = 1 - ramp(f, 0, 6)
    if flash > 0:
        spikes = []
        for k in range(10):
            a = math.radians(k * 36 + 8)
            long_ = (62 if k % 2 else 50) + 10 * f
            spikes.append("M%.1f %.1f L%.1f %.1f L%.1f %.1f Z" % (
                12 * math.cos(a - 0.22), 12 * math.sin(a - 0.22), long_ * math.cos(a), long_ * math.sin(a),
                12 * math.cos(a + 0.22), 12 * math.sin(a + 0.22)))
        out.append('<path d="%s" fill="%s" opacity="%.3f"/>' % (" ".join(spikes), "#fff6c8", flash))
        out.append('<circle r="%.1f" fill="url(#flash)" opacity="%.3f"/>' % (44 + 6 * f, min(1, flash * 1.2)))
    # the shock ring
    ring = ramp(f, 0, 15)
    if 0 < ring < 1:
        out.append('<circle r="%.1f" fill="none" stroke="#ffffff" stroke-width="%.1f" opacity="%.3f"/>'
                   % (44 + 70 * ease_out(ring), 7 - 5.5 * ring, 0.9 * (1 - ring)))
        out.append('<circle r="%.1f" fill="none" stroke="%s" stroke-width="%.1f" opacity="%.3f"/>'
                   % (40 + 62 * ease_out(ring), YELLOW, 3 - 2 * ring, 0.7 * (1 - ring)))
    # sparks: short bright streaks in the first frames
    spark = ramp(f, 0, 12)
    if spark < 1:
        for k in range(8):
            a = math.radians(k * 45 + 24)
            d1 = 40 + 60 * ease_out(spark)
            d0 = d1 - 16 * (1 - spark)
            out.append('<path d="M%.1f %.1f L%.1f %.1f" stroke="%s" stroke-width="%.1f" stroke-linecap="round" opacity="%.3f"/>'
                       % (d0 * math.cos(a), d0 * math.sin(a), d1 * math.cos(a), d1 * math.sin(a), YELLOW, 3.5 - 2 * spark, 1 - spark))
    # debris, on top: thrown out fast, slowing, a little spin and drop, fading before the smoke
    if f >= 1:
        for p in pieces:
            u = ramp(f, 1, p["fade"])
            alpha = 1 - ramp(f, p["fade"] - 8, p["fade"])
            if alpha <= 0:
                continue
            d = 22 + (p["reach"] - 22) * (1 - (1 - u) ** 1.7)
            x, y = d * math.cos(p["angle"]), d * math.sin(p["angle"]) + 14 * u * u
            pts = " ".join("%.1f,%.1f" % c for c in p["outline"])
            out.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1.6" stroke-linejoin="round" '
                       'transform="translate(%.1f %.1f) rotate(%.0f)" opacity="%.3f"/>'
                       % (pts, p["colour"], INK, x, y, p["spin"] * u, alpha))
    return "\n".join(out)


def make_game_objects(lib):
    # basic: a round navy bomb with a lit fuse
    centred("art/game/basic-body.svg", 48, bomb_body(20, "#39407a"))
    centred("art/game/basic-fuse.svg", 64,
            '<rect x="-7" y="-27" width="14" height="10" rx="3" fill="%s" stroke="%s" stroke-width="3"/>'
            '<path d="M0 -27 Q4 -34 10 -33" fill="none" stroke="%s" stroke-width="3"/>'
            '<path d="M10 -33 l3 -6 l2 6 l6 -1 l-5 4 l4 5 l-6 -2 l-3 5 l-1 -6 l-6 0 z" fill="%s" stroke="%s" stroke-width="1.5"/>'
            % (GREY, INK, INK, YELLOW, ORANGE))
    # Hit shapes are drawn from their own origin rightward and downward, so each area's art
    # starts at its origin and the bomb places the area where the body is.
    lib.symbol("BasicArea", [frame([artc("art/game/basic-body.svg")], stop=False)])
    lib.symbol("MINEBASIC", [frame([place("BasicArea", -24, -24, name="area"), artc("art/game/basic-fuse.svg", -32, -32)], stop=False)],
               cls="MINEBASIC", comment="The basic bomb; its body is its hit shape.")
    # mini: a small spiky mine
    spikes = "".join('<path d="M0 -15 L3 -9 L-3 -9 Z" fill="%s" stroke="%s" stroke-width="1.5" transform="rotate(%d)"/>'
                     % (ORANGE, INK, a) for a in range(0, 360, 45))
    centred("art/game/mini-body.svg", 34, spikes + '<circle r="10" fill="%s" stroke="%s" stroke-width="3"/>'
            '<circle r="3.5" fill="%s"/>' % (RED, INK, YELLOW))
    lib.symbol("MiniArea", [frame([artc("art/game/mini-body.svg")], stop=False)])
    lib.symbol("MINEMINI", [frame([place("MiniArea", -17, -17, name="area")], stop=False)], cls="MINEMINI",
               comment="A mine: sticks to the picture and goes off when an explosion reaches it.")
    # splicer: a green bomb in segments; "float" glows, "open" splits the shell
    seam = ('<path d="M-22 0 H22 M0 -22 V22" stroke="%s" stroke-width="3"/>' % darker(GREEN, 0.45))
    centred("art/game/splicer-area.svg", 50, '<circle r="22" fill="%s"/>' % GREEN)
    lib.symbol("SplicerArea", [frame([artc("art/game/splicer-area.svg", alpha=0.01)], stop=False)])
    fl = []
    for i, glow in enumerate([0.0, 0.25, 0.5, 0.25]):
        rel = centred("art/game/splicer-float%d.svg" % i, 70,
                      '<circle r="%g" fill="%s" fill-opacity="0.35"/>' % (26 + glow * 10, lighter(GREEN, 0.3))
                      + bomb_body(22, GREEN, seam)
                      + '<circle r="6" fill="%s" stroke="%s" stroke-width="2"/>' % (mix(YELLOW, WHITE, glow), INK))
        fl.append(frame([artc(rel, -35, -35)], label="float" if i == 0 else None, stop=False))
    for i in range(6):
        d = 4 + i * 5
        parts = []
        for k, (sx, sy) in enumerate([(-1, -1), (1, -1), (1, 1), (-1, 1)]):
            a0 = [180, 270, 0, 90][k]
            parts.append('<path d="M0 0 L%g %g A22 22 0 0 1 %g %g Z" fill="%s" stroke="%s" stroke-width="3" '
                         'transform="translate(%g %g)" fill-opacity="%g"/>'
                         % (22 * math.cos(math.radians(a0)), 22 * math.sin(math.radians(a0)),
                            22 * math.cos(math.radians(a0 + 90)), 22 * math.sin(math.radians(a0 + 90)),
                            GREEN, INK, sx * d, sy * d, 1 - i * 0.12))
        rel = centred("art/game/splicer-open%d.svg" % i, 110,
                      '<circle r="%g" fill="%s" fill-opacity="%g"/>' % (8 + i * 4, YELLOW, 0.9 - i * 0.14) + "".join(parts))
        fl.append(frame([artc(rel, -55, -55)], label="open" if i == 0 else None, stop=False))
    lib.symbol("SplicerTimeline", fl)
    lib.symbol("MINESLICE", [frame([place("SplicerArea", -25, -25, name="area"), place("SplicerTimeline", name="timeline")], stop=False)],
               cls="MINESLICE", comment="The splicer (\"Splicer Bomb\"): a tap releases its mines.")
    # bomber: a rocket nose up; "float" flame, "drop" opens the hatch, "empty" when no mine is left
    def rocket(flame, hatch, empty=False):
        b = []
        if flame:
            b.append('<path d="M-9 26 Q0 %g 9 26 Z" fill="%s"/><path d="M-5 26 Q0 %g 5 26 Z" fill="%s"/>'
                     % (26 + flame, ORANGE, 26 + flame * 0.6, YELLOW))
        b.append('<path d="M-18 12 L-26 28 L-10 24 Z M18 12 L26 28 L10 24 Z" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (RED, INK))
        b.append('<path d="M0 -34 C16 -20 16 6 12 26 H-12 C-16 6 -16 -20 0 -34 Z" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>'
                 % (ORANGE, INK))
        b.append('<path d="M0 -34 C8 -27 11 -20 12 -16 H-12 C-11 -20 -8 -27 0 -34 Z" fill="%s" stroke="%s" stroke-width="3"/>' % (RED, INK))
        b.append('<circle cx="0" cy="-2" r="6" fill="%s" stroke="%s" stroke-width="3"/>' % (BLUE if not empty else GREY, INK))
        b.append('<rect x="-8" y="%g" width="16" height="%g" rx="2" fill="%s" stroke="%s" stroke-width="2.5"/>'
                 % (12, 6 + hatch, darker(ORANGE, 0.4), INK))
        if not empty:
            b.append('<circle cx="0" cy="%g" r="4" fill="%s" stroke="%s" stroke-width="1.5"/>' % (14 + hatch, RED, INK))
        b.append('<path d="M-7 -18 Q-10 -4 -8 8" fill="none" stroke="#ffffff" stroke-opacity="0.45" stroke-width="3" stroke-linecap="round"/>')
        return "\n".join(b)
    bf = []
    for i, fl_ in enumerate([10, 16, 12, 18]):
        bf.append(frame([artc(centred("art/game/bomber-float%d.svg" % i, 80, rocket(fl_, 0)), -40, -40)],
                        label="float" if i == 0 else None, stop=False))
    for i, h_ in enumerate([2, 5, 8, 8, 5, 2]):
        bf.append(frame([artc(centred("art/game/bomber-drop%d.svg" % i, 80, rocket(12 + (i % 2) * 5, h_)), -40, -40)],
                        label="drop" if i == 0 else None, stop=False))
    for i, h_ in enumerate([4, 8, 8, 8]):
        bf.append(frame([artc(centred("art/game/bomber-empty%d.svg" % i, 80, rocket(8 + (i % 2) * 4, h_, True)), -40, -40)],
                        label="empty" if i == 0 else None, stop=False))
    lib.symbol("BomberTimeline", bf)
    lib.symbol("BOMBER", [frame([place("BomberTimeline", name="timeline")], stop=False)], cls="BOMBER",
               comment="The bomber (\"Rocket Bomb\"): drops a mine per tap, explodes on its timer.")
    # cloud: the pink tracer, nose up, with a flickering trail
    cf = []
    for i, t in enumerate([0, 1, 2, 1]):
        b = ('<path d="M-10 10 Q0 %g 10 10 Z" fill="%s" fill-opacity="0.55"/>' % (44 + t * 6, PINK)
             + '<path d="M-6 12 Q0 %g 6 12 Z" fill="%s"/>' % (32 + t * 4, lighter(PINK, 0.5))
             + '<circle cx="0" cy="0" r="%g" fill="%s" fill-opacity="0.3"/>' % (24 + t * 2, PINK)
             + bomb_body(17, PINK, '<path d="M-17 0 H17" stroke="%s" stroke-width="3"/>' % darker(PINK, 0.45))
             + '<path d="M-6 -16 L0 -27 L6 -16 Z" fill="%s" stroke="%s" stroke-width="2.5"/>' % (lighter(PINK, 0.4), INK))
        cf.append(frame([artc(centred("art/game/cloud-float%d.svg" % i, 100, b), -50, -50)], label="float" if i == 0 else None, stop=False))
    lib.symbol("CloudTimeline", cf)
    lib.symbol("MINECLOUD", [frame([place("CloudTimeline", name="timeline")], stop=False)],
               comment="The tracer (\"Tracer Bomb\"): follows the held finger, explodes on its timer.")
    # pickups: a bubble holding the bomb it gives
    def bubble(rel, inner):
        return centred(rel, 84, '<circle r="36" fill="%s" fill-opacity="0.25" stroke="%s" stroke-width="4"/>' % (WHITE, WHITE)
                       + '<circle r="36" fill="none" stroke="%s" stroke-width="1.5"/>' % INK
                       + inner
                       + '<path d="M-22 -18 Q-14 -28 -2 -30" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>')
    lib.symbol("MINESLICETARGET", [frame([artc(bubble("art/game/target-splicer.svg",
                                                        '<g transform="scale(0.8)">' + bomb_body(22, GREEN, seam) + "</g>"), -42, -42)], stop=False)],
               cls="MINESLICETARGET", comment="Pickup: a free splicer.")
    lib.symbol("BOMBERTARGET", [frame([artc(bubble("art/game/target-bomber.svg",
                                                     '<g transform="scale(0.78)">' + rocket(10, 0) + "</g>"), -42, -42)], stop=False)],
               cls="BOMBERTARGET", comment="Pickup: a free bomber.")
    lib.symbol("CLOUDTARGET", [frame([artc(bubble("art/game/target-cloud.svg",
                                                    '<g transform="scale(0.85)">' + bomb_body(17, PINK) + "</g>"), -42, -42)], stop=False)],
               comment="Pickup: a free tracer.")
    # explosion, drawn for a disc 100 wide (scaled to the bomb's diameter by code): one frame
    # per stage frame from the "explode" label to the end, which removes it
    rng = random.Random(77)
    pieces, puffs = explosion_pieces(rng), explosion_puffs(rng)
    ef = []
    half = EXPLOSION_CANVAS / 2
    for i in range(EXPLOSION_FRAMES):
        rel = centred("art/game/explosion%02d.svg" % i, EXPLOSION_CANVAS, explosion_frame(i, pieces, puffs))
        ef.append(frame([artc(rel, -half, -half)], label="explode" if i == 0 else None, stop=False))
    lib.symbol("ExplosionTimeline", ef)
    lib.symbol("EXPLODE", [frame([place("ExplosionTimeline", name="timeline")], stop=False)], cls="EXPLODE",
               comment="The explosion picture, for a disc 100 wide.")
    lib.symbol("GameObjects", [frame([
        place("MINEBASIC", 100, 1400, "basic"), place("MINEMINI", 160, 1400, "mini"),
        place("MINESLICE", 220, 1400, "splicer"), place("BOMBER", 280, 1400, "bomber"),
        place("MINECLOUD", 340, 1400, "cloud"), place("MINESLICETARGET", 400, 1400, "splicer_target"),
        place("BOMBERTARGET", 460, 1400, "bomber_target"), place("CLOUDTARGET", 520, 1400, "cloud_target"),
        place("EXPLODE", 580, 1400, "explosion")])],
        comment="One template per game-object linkage, below the stage; the pool takes them off the display.")
    return seam, rocket


# ---------------------------------------------------------------------------------------------
# Shared UI symbols


def panel_art(rel, w, h, fill=PANEL, title=None):
    b = ['<rect x="4" y="12" width="%g" height="%g" rx="30" fill="%s"/>' % (w - 8, h - 16, darker(fill, 0.45))]
    b.append('<rect x="4" y="4" width="%g" height="%g" rx="30" fill="%s" stroke="%s" stroke-width="5"/>' % (w - 8, h - 16, fill, INK))
    b.append('<rect x="22" y="18" width="%g" height="14" rx="7" fill="#ffffff" fill-opacity="0.16"/>' % (w - 44))
    if title:
        b.append('<rect x="%g" y="-2" width="%g" height="72" rx="22" fill="%s" stroke="%s" stroke-width="5"/>' % (w / 2 - 200, 400, YELLOW, INK))
        b.append(stext(w / 2, 49, title, 38, INK))
        return art(rel, w, h, "\n".join(b), view="0 -4 %g %g" % (w, h))
    return art(rel, w, h, "\n".join(b))


def logo_art():
    b = []
    letters = "VANTREL"
    colors = [YELLOW, ORANGE, RED, PINK, BLUE, GREEN, YELLOW]
    x = 40
    for i, ch in enumerate(letters):
        rot = [-6, 4, -3, 5, -4, 3, -5][i]
        b.append('<g transform="translate(%d 150) rotate(%d)">' % (x + 48, rot)
                 + stext(0, 0, ch, 124, INK, extra=' stroke="%s" stroke-width="22" stroke-linejoin="round"' % INK)
                 + stext(0, -6, ch, 124, colors[i])
                 + "</g>")
        x += 96 if ch not in "I" else 60
    # a bomb dotting the line, fuse burning
    b.append('<g transform="translate(360 222) scale(1.4)">' + bomb_body(20, "#39407a")
             + '<rect x="-7" y="-27" width="14" height="10" rx="3" fill="%s" stroke="%s" stroke-width="3"/>' % (GREY, INK)
             + '<path d="M0 -27 Q4 -34 10 -33" fill="none" stroke="%s" stroke-width="3"/>' % INK
             + '<circle cx="11" cy="-34" r="5" fill="%s"/>' % YELLOW + "</g>")
    b.append('<path d="M60 222 H300 M420 222 H680" stroke="%s" stroke-width="6" stroke-linecap="round" stroke-dasharray="2 16"/>' % MUTED)
    return art("art/ui/logo.svg", 740, 270, "\n".join(b))


def make_ui(lib):
    make_icons()
    logo_art()
    lib.symbol("Logo", [frame([artc("art/ui/logo.svg")], stop=False)], comment="The game's name.")
    # buttons used across the screens
    button(lib, "Button_Play", 380, 120, GREEN, "PLAY", "play", 46, comment="The title's big play button.")
    button(lib, "Button_Store", 300, 96, BLUE, "STORE", "cart", 30)
    button(lib, "Button_Coins", 300, 96, PINK, "FREE COINS", "gift", 24)
    button(lib, "Button_Continue", 340, 100, GREEN, "CONTINUE", "play", 32)
    button(lib, "Button_Retry", 340, 100, GREEN, "TRY AGAIN", "retry", 30)
    button(lib, "Button_Quit", 300, 96, RED, "QUIT", "back", 30)
    button(lib, "Button_Menu", 340, 100, BLUE, "MAIN MENU", "back", 30)
    button(lib, "Button_Back", 110, 90, PANEL2, None, "back")
    button(lib, "Button_Left", 110, 100, PANEL2, None, "left")
    button(lib, "Button_Right", 110, 100, PANEL2, None, "right")
    button(lib, "Button_Yes", 240, 96, RED, "QUIT", None, 32)
    button(lib, "Button_No", 240, 96, GREEN, "RESUME", None, 30)
    button(lib, "Button_Pause", 86, 92, PANEL2, None, "pause")
    button(lib, "Button_Restart", 86, 92, PANEL2, None, "retry")
    button(lib, "Button_Finish", 92, 92, YELLOW, None, "flag")
    # toggles: "true_btn" shows while the setting is off (a press turns it on), "false_btn" while on
    button(lib, "Switch_Off", 150, 70, GREY, "OFF", None, 26)
    button(lib, "Switch_On", 150, 70, GREEN, "ON", None, 26)
    lib.symbol("Toggle_Tutorial", [frame([
        place("Switch_Off", name="true_btn"), place("Switch_On", name="false_btn")])],
        comment="The tutorial setting.")
    # icon toggles for the music and the sound
    for what in ("music", "sound"):
        on = "Icon_%sOn" % what.capitalize()
        off = "Icon_%sOff" % what.capitalize()
        button(lib, on, 92, 92, BLUE, None, what)
        # off: the same icon, struck out, on a grey plate
        frames = []
        for look in ("out", "over", "down"):
            src, top = plate(92, 92, GREY, look)
            isrc, isz = ICONS[what]
            osrc, _ = ICONS["off"]
            sc = 84 * 0.62 / isz
            kids = [artc(src), artc(isrc, 46 - isz * sc / 2, 42 - isz * sc / 2 + top, scale=sc),
                    artc(osrc, 46 - isz * sc / 2, 42 - isz * sc / 2 + top, scale=sc)]
            frames.append(frame(kids, label=look))
        lib.symbol(off, frames)
        lib.symbol("Toggle_%s" % what.capitalize(), [frame([place(off, name="true_btn"), place(on, name="false_btn")])])
    lib.symbol("Settings", [frame([place("Toggle_Music", 0, 0, "music_boolean"),
                                   place("Toggle_Sound", 108, 0, "sound_boolean")])],
               comment="Music and sound switches; M switches both.")
    # the spinner of the featured-games screens: "hexes" turns about its centre
    hexes = []
    for k in range(6):
        a = math.radians(k * 60)
        cx, cy = 34 * math.cos(a), 34 * math.sin(a)
        pts = " ".join("%.1f,%.1f" % (cx + 13 * math.cos(math.radians(30 + 60 * j)), cy + 13 * math.sin(math.radians(30 + 60 * j)))
                       for j in range(6))
        col = [YELLOW, ORANGE, RED, PINK, BLUE, GREEN][k]
        hexes.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="3"/>' % (pts, col, INK))
    centred("art/ui/hexes.svg", 100, "\n".join(hexes))
    lib.symbol("Hexes", [frame([artc("art/ui/hexes.svg", -50, -50)], stop=False)])
    lib.symbol("LoadingHex", [frame([place("Hexes", name="hexes")], stop=False)], comment="Waiting spinner.")


def make_decorations(lib):
    """The title's living bits: a fuse spark that lights and then flickers on, and stars that
    twinkle, each on a loop of its own length so they never blink together."""
    frames = []
    for i in range(12):  # lighting up
        t = (i + 1) / 12
        rel = centred("art/ui/spark-light%02d.svg" % i, 48,
                      '<circle r="%g" fill="%s" fill-opacity="%g"/>' % (4 + 8 * t, YELLOW, 0.4 + 0.5 * t)
                      + '<circle r="%g" fill="#ffffff"/>' % (2 + 2 * t))
        frames.append(frame([artc(rel, -24, -24)], stop=False))
    looks = []
    for k in range(6):
        rays = "".join('<path d="M0 0 L%g %g" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
                       % ((9 + (k + j) % 3 * 4) * math.cos(math.radians(j * 45 + k * 15)),
                          (9 + (k + j) % 3 * 4) * math.sin(math.radians(j * 45 + k * 15)), [YELLOW, ORANGE][j % 2])
                       for j in range(8))
        looks.append(centred("art/ui/spark%d.svg" % k, 48, rays + '<circle r="%g" fill="%s"/>' % (6 + k % 2 * 2, YELLOW)
                             + '<circle r="3" fill="#ffffff"/>'))
    n = 13
    while n <= 116:  # frames 13 ("a") to 116 loop
        span = min(3, 117 - n)
        acts = ['<action do="gotoAndPlay" frame="a"/>'] if n + span - 1 == 116 else None
        if n + span - 1 == 116 and span > 1:
            frames.append(frame([artc(looks[(n // 3) % 6], -24, -24)], label="a" if n == 13 else None, stop=False, span=span - 1))
            frames.append(frame([artc(looks[(n // 3 + 1) % 6], -24, -24)], stop=False, actions=acts))
        else:
            frames.append(frame([artc(looks[(n // 3) % 6], -24, -24)], label="a" if n == 13 else None, stop=False,
                                span=span, actions=acts))
        n += span
    lib.symbol("FuseSpark", frames, comment="Looping decoration: lights up once, then frames \"a\" to 116 loop.")
    for k, length in enumerate((90, 104, 122)):
        tw = []
        dark = centred("art/ui/twinkle-dim.svg", 24, '<circle r="2" fill="#ffffff" fill-opacity="0.6"/>')
        bright = centred("art/ui/twinkle-bright.svg", 24,
                         '<path d="M0 -11 L2.5 -2.5 L11 0 L2.5 2.5 L0 11 L-2.5 2.5 L-11 0 L-2.5 -2.5 Z" fill="#ffffff"/>'
                         + '<circle r="3" fill="%s"/>' % YELLOW)
        tw.append(frame([artc(dark, -12, -12)], stop=False, span=length - 12))
        tw.append(frame([artc(bright, -12, -12)], stop=False, span=11))
        # the action of a span belongs to its first frame: the loop's end is a frame of its own
        tw.append(frame([artc(bright, -12, -12)], stop=False, actions=['<action do="gotoAndPlay" frame="1"/>']))
        lib.symbol("Twinkle%d" % (k + 1), tw)


def make_celebration(lib):
    """The passed-level and win screens' "anim": confetti bursts from the title once when the
    screen shows, and two stars stay beside it."""
    rng = random.Random(5)
    pieces = [(rng.uniform(0, 2 * math.pi), rng.uniform(160, 330), rng.choice([YELLOW, ORANGE, RED, PINK, BLUE, GREEN]),
               rng.uniform(0, 360)) for _ in range(36)]
    star = '<path d="M0 -16 L4.5 -5 L16 -4 L7 4 L10 16 L0 9 L-10 16 L-7 4 L-16 -4 L-4.5 -5 Z" fill="%s" stroke="%s" stroke-width="3"/>' % (YELLOW, INK)
    frames = []
    n = 30
    for i in range(n):
        t = i / (n - 1)
        b = []
        for a, dist, col, rot in pieces:
            d = dist * (1 - (1 - t) ** 2)
            x, y = 400 + d * math.cos(a), 200 + d * math.sin(a) * 0.6 + 260 * t * t
            b.append('<rect x="-7" y="-4" width="14" height="8" rx="2" fill="%s" fill-opacity="%.2f" '
                     'transform="translate(%.1f %.1f) rotate(%.0f)"/>' % (col, max(0, 1 - t ** 3), x, y, rot + 500 * t))
        k = min(1, t * 2)
        for sx in (130, 670):
            b.append('<g transform="translate(%d 200) scale(%.2f)">%s</g>' % (sx, k * 1.4, star))
        rel = art("art/ui/confetti%02d.svg" % i, W, 700, "\n".join(b))
        frames.append(frame([artc(rel)], label="in" if i == 0 else None, stop=False))
    lib.symbol("Celebration", frames, comment="Plays once when the screen shows (its label \"in\").")


def tip_icons(seam, rocket):
    """The six tip icons of the welcome screen, and the slot the featured game's icon goes in."""
    frames = []
    bodies = [
        '<g transform="translate(48 50) scale(1.3)">' + bomb_body(20, "#39407a") + "</g>",
        '<g transform="translate(48 52) scale(1.3)">' + bomb_body(22, GREEN, seam) + "</g>",
        '<g transform="translate(48 50) scale(1.05)">' + rocket(12, 0) + "</g>",
        '<g transform="translate(48 52) scale(1.4)">' + bomb_body(17, PINK) + "</g>",
        stext(48, 62, "80%", 32, YELLOW),
        '<g transform="translate(16 16)">' + '<path d="M32 4 L40 23 L60 24 L44 37 L50 58 L32 46 L14 58 L20 37 L4 24 L24 23 Z" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/></g>' % (YELLOW, INK),
    ]
    for i, b in enumerate(bodies):
        rel = art("art/ui/tip%d.svg" % (i + 1), 96, 96,
                  '<rect x="3" y="3" width="90" height="90" rx="20" fill="%s" stroke="%s" stroke-width="4"/>' % (NIGHT3, INK) + b)
        frames.append(frame([artc(rel)]))
    rel = art("art/ui/featured-slot.svg", 96, 96,
              '<rect x="3" y="3" width="90" height="90" rx="20" fill="%s" stroke="%s" stroke-width="4"/>' % (NIGHT2, INK))
    frames.append(frame([artc(rel)], label="featuredGame"))
    return frames


# ---------------------------------------------------------------------------------------------
# Screens


def empty_symbol(lib, name, comment=None):
    lib.symbol(name, ["    <frame/>"], comment=comment)


def text_symbol(lib, name, w, h, size, color, align, content, multiline=False):
    lib.symbol(name, [frame([textc("textField", 0, 0, w, h, content, size, color, align, True, multiline, True)], stop=False)])


def plain_card(lib, name, w, h, fill, label, icon_name=None, size=30):
    """A clip that answers clicks itself (not a framework button): one look."""
    src, _ = plate(w, h, fill, "out")
    kids = [artc(src)]
    if icon_name:
        isrc, isz = ICONS[icon_name]
        sc = (h - 30) / isz
        kids.append(artc(isrc, 16, (h - 8 - isz * sc) / 2, scale=sc))
        kids.append(textc(None, 16 + isz * sc, (h - 8) / 2 - size * 0.66, w - 32 - isz * sc, size * 1.4, label, size, WHITE, "center"))
    else:
        kids.append(textc(None, 6, (h - 8) / 2 - size * 0.66, w - 12, size * 1.4, label, size, WHITE, "center"))
    lib.symbol(name, [frame(kids, stop=False)])


def make_screens(lib, seam, rocket):
    area = place("ScreenArea", name="area")
    menu = place("Backdrop_Menu")

    # -- studio logo
    mark = ('<g transform="translate(400 520)">'
            + '<polygon points="0,-120 104,-60 104,60 0,120 -104,60 -104,-60" fill="%s" stroke="%s" stroke-width="8"/>' % (PANEL, INK)
            + '<polygon points="0,-84 73,-42 73,42 0,84 -73,42 -73,-42" fill="%s"/>' % NIGHT3
            + '<path d="M-10 -56 L26 -6 L4 -2 L20 58 L-28 -4 L-4 -8 Z" fill="%s" stroke="%s" stroke-width="6" stroke-linejoin="round"/>' % (YELLOW, INK)
            + "</g>" + stext(400, 740, "BREVONIC", 84, WHITE, extra=' letter-spacing="6"')
            + stext(400, 800, "G A M E S", 34, MUTED))
    art("art/ui/studio.svg", W, H, mark)
    lib.symbol("Screen_Studio", [frame([artc("art/bg/studio.svg"), area, artc("art/ui/studio.svg")], stop=False)],
               comment="The studio's logo, first thing shown.")

    # -- featured-game cards (welcome and more-games screens)
    lib.symbol("GameIcon", tip_icons(seam, rocket), comment="Tip icons 1 to 6; \"featuredGame\" holds a fetched icon.")
    card = art("art/ui/card.svg", 680, 115,
               '<rect x="3" y="3" width="674" height="109" rx="22" fill="%s" stroke="%s" stroke-width="4"/>' % (PANEL, INK)
               + '<rect x="118" y="12" width="548" height="10" rx="5" fill="#ffffff" fill-opacity="0.12"/>')
    lib.symbol("GameItem", [frame([artc(card), place("GameIcon", 10, 9, "gameIcon"),
                                   textc("title", 120, 12, 545, 30, "Game Tip:", 22, YELLOW),
                                   textc("bodyText", 120, 42, 548, 70, "", 16, WHITE, multiline=True)], stop=False)],
               comment="One card: an icon, a title and a line or two of text.")
    plain_card(lib, "Card_Continue", 340, 100, GREEN, "CONTINUE", "play", 32)
    plain_card(lib, "Card_MoreGames", 340, 100, BLUE, "MORE GAMES", "star", 28)
    plain_card(lib, "Card_Back", 300, 96, PANEL2, "BACK", "back", 30)
    plain_card(lib, "Card_Up", 110, 100, PANEL2, "", "left")
    plain_card(lib, "Card_Down", 110, 100, PANEL2, "", "right")
    head = art("art/ui/welcome-head.svg", 700, 150,
               stext(350, 70, "WELCOME BACK!", 62, INK, extra=' stroke="%s" stroke-width="16" stroke-linejoin="round"' % INK)
               + stext(350, 64, "WELCOME BACK!", 62, YELLOW)
               + stext(350, 124, "a tip for the road", 28, MUTED))
    lib.symbol("WelcomePanel", [frame([
        artc(head, 50, 170), place("GameItem", 60, 400, "gameItem0"), place("GameItem", 60, 545, "gameItem1"),
        place("LoadingHex", 400, 760, "loadingHex"), place("Card_Continue", 230, 890, "backButton"),
        place("Card_MoreGames", 230, 1020, "moreGamesButton")], stop=False)])
    lib.symbol("Screen_WelcomeBack", [frame([menu, area, place("WelcomePanel", name="panel")], stop=False)],
               comment="A random tip and the featured game, when the device is online.")
    mg_head = art("art/ui/moregames-head.svg", 700, 120,
                  stext(350, 80, "MORE GAMES", 66, INK, extra=' stroke="%s" stroke-width="16" stroke-linejoin="round"' % INK)
                  + stext(350, 74, "MORE GAMES", 66, YELLOW))
    rail = art("art/ui/rail.svg", 740, 14, '<rect x="2" y="2" width="736" height="10" rx="5" fill="%s" stroke="%s" stroke-width="3"/>' % (PANEL2, INK))
    lib.symbol("MoreGamesPanel", [frame([
        place("GameItem", -340, -173, "gameItem0"), place("GameItem", -340, -48, "gameItem1"),
        place("GameItem", -340, 79, "gameItem2"), place("GameItem", -340, 205, "gameItem3"),
        # the sky in front of the rows waiting above and below the one in view
        artc("art/bg/menu-top.svg", -400, -640), artc("art/bg/menu-bottom.svg", -400, 72),
        artc(rail, -370, -202), artc(rail, -370, 76), artc(mg_head, -350, -520),
        place("LoadingHex", 0, -60, "loadingHex"),
        place("Card_Up", -130, 130, "leftArrow"), place("Card_Down", 20, 130, "rightArrow"),
        place("Card_Back", -150, 400, "backButton")], stop=False)])
    lib.symbol("Screen_MoreGames", [frame([menu, area, place("MoreGamesPanel", 400, 640, "panel")], stop=False)],
               comment="The maker's other games, two to a page.")

    # -- title
    label = art("art/ui/tutorial-label.svg", 260, 60, stext(0, 42, "TUTORIAL", 36, WHITE, "start"))
    lib.symbol("Screen_Splash", [frame([
        menu, area, place("Logo", 30, 150), place("FuseSpark", 407, 322),
        place("Twinkle1", 120, 90), place("Twinkle2", 700, 420), place("Twinkle3", 330, 60),
        place("Twinkle2", 80, 440), place("Twinkle1", 520, 380),
        place("Button_Play", 210, 500, "play_btn"),
        place("Button_Store", 250, 660, "store_btn"), place("Button_Coins", 250, 780, "get_coins_btn"),
        artc(label, 220, 920), place("Toggle_Tutorial", 440, 915, "tutorial_boolean"),
        place("Settings", 300, 1160, "sfxcursorcontrol")], stop=False)],
        comment="The title: play, store, free coins, the tutorial switch and the sound switches.")

    # -- pause
    panel_art("art/ui/panel-paused.svg", 600, 450, title="PAUSED")
    lib.symbol("Popup_Menu", [frame([
        place("Backdrop_Dim"), area, artc("art/ui/panel-paused.svg", 100, 420),
        textc("screenMsg", 140, 525, 520, 110, "Quit to Main Menu? Any progress will be lost.", 32, WHITE, "center",
              multiline=True),
        place("Button_No", 140, 690, "noBtn"), place("Button_Yes", 420, 690, "yesBtn")], stop=False)],
        comment="The pause pop-up over a level.")

    # -- level select
    lock = art("art/ui/slot-lock.svg", 200, 182,
               '<rect x="3" y="3" width="194" height="176" rx="26" fill="%s" fill-opacity="0.62"/>' % INK)
    lsrc, lsz = ICONS["lock"]
    lib.symbol("LockBadge", [frame([artc(lock), artc(lsrc, 132, 110, scale=56 / lsz)], stop=False)])
    off, _ = plate(200, 190, PANEL2, "out")
    on, _ = plate(200, 190, lighter(PANEL2, 0.15), "over", ring=YELLOW)
    slot_kids = lambda src: [artc(src), textc("lvl", 0, 38, 200, 100, "1", 72, WHITE, "center"), place("LockBadge", name="lock")]
    lib.symbol("LevelSlot", [frame(slot_kids(off), label="off"), frame(slot_kids(on), label="on")],
               comment="One level of the level-select pages.")
    slots = []
    for i in range(12):
        slots.append(place("LevelSlot", 23 + (i % 3) * 220, (i // 3) * 205, "level%d" % i))
    lib.symbol("LevelPage", [frame(slots, stop=False)])
    lhead = art("art/ui/select-head.svg", 560, 110,
                stext(280, 78, "SELECT LEVEL", 62, INK, extra=' stroke="%s" stroke-width="16" stroke-linejoin="round"' % INK)
                + stext(280, 72, "SELECT LEVEL", 62, YELLOW))
    lib.symbol("Screen_LevelSelect", [frame([
        menu, area, artc(lhead, 180, 70), place("Button_Back", 30, 70, "backBtn"),
        place("LevelPage", 57, 230, "page1"), place("LevelPage", 800, 230, "page2"),
        place("Button_Left", 260, 1090, "pageLeftBtn"), place("Button_Right", 430, 1090, "pageRightBtn")], stop=False)],
        comment="24 levels on two pages of twelve.")

    # -- store
    panel_art("art/ui/panel-store.svg", 700, 940, title="BOMB STORE")
    icons = []
    for lab, body in (("greenBomb", '<g transform="translate(65 68) scale(1.9)">' + bomb_body(22, GREEN, seam) + "</g>"),
                      ("rocketBomb", '<g transform="translate(65 66) scale(1.45)">' + rocket(14, 0) + "</g>"),
                      ("pinkBomb", '<g transform="translate(65 70) scale(2.2)">' + bomb_body(17, PINK) + "</g>")):
        rel = art("art/ui/store-%s.svg" % lab, 130, 136,
                  '<rect x="3" y="3" width="124" height="130" rx="22" fill="%s" stroke="%s" stroke-width="4"/>' % (NIGHT3, INK) + body)
        icons.append(frame([artc(rel)], label=lab))
    lib.symbol("StoreIcon", icons, comment="The store's bomb pictures, by frame label.")
    csrc, csz = ICONS["coin"]
    item = art("art/ui/store-item.svg", 640, 180,
               '<rect x="3" y="3" width="634" height="174" rx="26" fill="%s" stroke="%s" stroke-width="4"/>' % (PANEL2, INK)
               + '<rect x="168" y="126" width="110" height="40" rx="20" fill="%s" stroke="%s" stroke-width="3"/>' % (GREEN, INK)
               + stext(223, 155, "BUY", 24, INK)
               + stext(470, 110, "OWNED", 20, MUTED))
    lib.symbol("StoreItem", [frame([
        artc(item), place("StoreIcon", 20, 22, "itemIcon"),
        textc("bombName", 170, 18, 450, 44, "Splicer Bomb", 34, WHITE),
        artc(csrc, 172, 72, scale=0.62), textc("bombCost", 218, 72, 160, 44, "250", 32, YELLOW),
        textc("bombQuantity", 420, 120, 100, 44, "0", 34, WHITE, "center")], stop=False)],
        comment="One bomb for sale; a click on it buys.")
    button(lib, "Button_Close", 300, 96, BLUE, "BACK", "back", 30)
    lib.symbol("Popup_StoreMain", [frame([
        place("Backdrop_Dim"), area, artc("art/ui/panel-store.svg", 50, 110),
        artc(csrc, 200, 214, scale=0.9), textc("coinsAmount", 270, 212, 300, 60, "500", 46, YELLOW),
        place("StoreItem", 80, 310, "storeItem0"), place("StoreItem", 80, 505, "storeItem1"),
        place("StoreItem", 80, 700, "storeItem2"),
        place("Button_Coins", 80, 920, "earnFreeCoinsBtn"), place("Button_Close", 420, 920, "backBtn")], stop=False)],
        comment="The coin store, over the screen that opened it.")

    # -- result screens (their texts come from the configuration's "text")
    text_symbol(lib, "Text_Title", 600, 80, 54, YELLOW, "center", "")
    text_symbol(lib, "Text_Label", 340, 44, 28, MUTED, "left", "")
    text_symbol(lib, "Text_Body", 560, 90, 26, WHITE, "center", "", multiline=True)
    for name, size, color in (("Value_Score", 34, WHITE), ("Value_Total", 40, YELLOW)):
        lib.symbol(name, [frame([textc("textField", 0, 0, 220, 52, "0", size, color, "right")], stop=False)])
    for h in (1010, 900, 1000):
        panel_art("art/ui/panel-result-%d.svg" % h, 660, h)
    bar = art("art/ui/result-bar.svg", 580, 64, '<rect x="2" y="2" width="576" height="60" rx="18" fill="%s" stroke="%s" stroke-width="3"/>' % (NIGHT3, INK))

    def result_rows(rows, y0, coin_row=None):
        kids = []
        for i, (key, disp, big) in enumerate(rows):
            y = y0 + i * 76
            if big:
                kids.append(artc(bar, 110, y - 10))
            # a label in a bar sits on the bar's middle line, as its figure does
            kids.append(place("Text_Label", 130, y + (4 if big else 0), key + "_text"))
            # the coins' figure leaves room for the coin inside the bar's right end
            vx = 410 if key == coin_row else 450
            kids.append(place("Value_Total" if big else "Value_Score", vx, y - 4, disp + "_displayer"))
            if key == coin_row:
                kids.append(artc(csrc, 640, y + 4, scale=0.55))
        return kids

    kids = [menu, area, artc("art/ui/panel-result-1010.svg", 70, 120), place("Text_Title", 100, 160, "resumetitle_text")]
    kids += result_rows([("resumescore", "resumescore", False), ("resumemines", "resumeminescore", False),
                         ("resumeclear", "resumeclearscore", False), ("resumetotal", "totalscoreresume", True),
                         ("resumecoins", "coinbonus", True)], 290, coin_row="resumecoins")
    kids += [place("Button_Continue", 230, 770, "continue_btn"),
             place("Button_Store", 90, 900, "store_btn"), place("Button_Coins", 410, 900, "get_coins_btn")]
    kids.append(place("Celebration", name="anim"))
    lib.symbol("Screen_Resume", [frame(kids, stop=False)], comment="After a passed level: bonuses and the coins earned.")

    kids = [menu, area, artc("art/ui/panel-result-900.svg", 70, 120), place("Text_Title", 100, 160, "losetitle_text"),
            place("Text_Body", 120, 260, "losemsg_text")]
    kids += result_rows([("losescore", "totalscorescreen", True)], 400)
    kids += [place("Button_Retry", 230, 560, "continue_btn"),
             place("Button_Store", 90, 690, "store_btn"), place("Button_Coins", 410, 690, "get_coins_btn"),
             place("Button_Quit", 250, 820, "quit_btn")]
    lib.symbol("Screen_Lose", [frame(kids, stop=False)], comment="After a lost level.")

    trophy = art("art/ui/trophy.svg", 220, 240,
                 '<path d="M60 20 H160 V80 C160 130 130 150 110 150 C90 150 60 130 60 80 Z" fill="%s" stroke="%s" stroke-width="6"/>' % (YELLOW, INK)
                 + '<path d="M60 40 H30 C30 90 50 100 64 104 M160 40 H190 C190 90 170 100 156 104" fill="none" stroke="%s" stroke-width="10"/>' % INK
                 + '<path d="M60 40 H30 C30 90 50 100 64 104 M160 40 H190 C190 90 170 100 156 104" fill="none" stroke="%s" stroke-width="5"/>' % YELLOW
                 + '<rect x="96" y="148" width="28" height="40" fill="%s" stroke="%s" stroke-width="5"/>' % (ORANGE, INK)
                 + '<rect x="62" y="186" width="96" height="36" rx="8" fill="%s" stroke="%s" stroke-width="5"/>' % (PANEL2, INK)
                 + '<path d="M84 40 Q80 80 96 110" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="8" stroke-linecap="round"/>')
    kids = [menu, area, artc("art/ui/panel-result-1000.svg", 70, 120), place("Text_Title", 100, 160, "wintitle_text"),
            artc(trophy, 290, 250), place("Text_Body", 120, 500, "winmsg_text")]
    kids += result_rows([("winscore", "totalscorescreen", True)], 640)
    kids += [place("Button_Menu", 230, 920, "menu_btn"), place("Celebration", name="anim")]
    lib.symbol("Screen_Win", [frame(kids, stop=False)], comment="After the last level.")

    lib.symbol("Screen_Cover", [frame([menu, area, place("Logo", 30, 420)], stop=False)],
               comment="A plain cover screen.")


# ---------------------------------------------------------------------------------------------
# The game screen

# The tutorial's box (x, y, width, height on the stage) and its text size: over the console's
# right-hand half, down to just above its buttons (y 1164).
TUTORIAL_BOX = (490, 1020, 300, 142)
TUTORIAL_SIZE = 19

ARROW_FRAMES = 50  # power steps; the handle's reach gives at most int(sqrt(52.5^2 + 20^2) / 1.3) = 43


def make_game_screen(lib, seam, rocket, pictures):
    # launcher: a launch pad 150 wide (its reach is 0.7 x 150 / 2), the handle and the aiming arrow
    pad = ['<circle r="71" fill="%s" fill-opacity="0.85" stroke="%s" stroke-width="4"/>' % (NIGHT2, INK)]
    pad.append('<path d="M-66 20 A66 66 0 0 0 66 20 Z" fill="%s" fill-opacity="0.55"/>' % PANEL2)
    pad.append('<circle r="66" fill="none" stroke="%s" stroke-width="3" stroke-dasharray="6 8"/>' % MUTED)
    for k in (-1, 1):
        pad.append('<path d="M%d -40 L%d -58 L%d -40" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>'
                   % (k * 30 - 10, k * 30, k * 30 + 10, YELLOW))
    pad.append('<circle r="7" fill="%s" stroke="%s" stroke-width="3"/>' % (YELLOW, INK))
    centred("art/game/launcher-pad.svg", 150, "\n".join(pad))
    af = []
    for k in range(1, ARROW_FRAMES + 1):
        length = 34 + 2.6 * k
        col = mix(YELLOW, RED, min(1, k / 43))
        b = ('<path d="M6 0 H%g" stroke="%s" stroke-width="14" stroke-linecap="round"/>' % (length - 14, INK)
             + '<path d="M6 0 H%g" stroke="%s" stroke-width="7" stroke-linecap="round" stroke-dasharray="10 7"/>' % (length - 14, col)
             + '<path d="M%g -15 L%g 0 L%g 15 Z" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>'
             % (length - 20, length, length - 20, col, INK))
        rel = art("art/game/arrow%02d.svg" % k, length + 4, 40, b, view="0 -20 %g 40" % (length + 4))
        af.append(frame([artc(rel, 0, -20)]))
    lib.symbol("LauncherArrow", af, comment="The aim: one frame per power step, pointing right.")
    knob = lambda fill, r: centred("art/game/handle-%s.svg" % fill[1:], 60,
                                   '<circle r="%g" fill="%s" stroke="%s" stroke-width="4"/>' % (r, fill, INK)
                                   + '<circle r="%g" fill="none" stroke="%s" stroke-width="3"/>' % (r - 8, darker(fill, 0.3))
                                   + '<ellipse cx="-7" cy="-9" rx="7" ry="4" fill="#ffffff" fill-opacity="0.5"/>')
    lib.symbol("LauncherHandle", [frame([artc(knob(GREY, 22), -30, -30)], label="out"),
                                  frame([artc(knob(lighter(GREY, 0.3), 23), -30, -30)], label="over"),
                                  frame([artc(knob(YELLOW, 21), -30, -30)], label="down")],
               comment="The handle the player pulls.")
    lib.symbol("Launcher", [frame([artc("art/game/launcher-pad.svg", -75, -75),
                                   place("LauncherArrow", 0, 20, "arrow", rotation=-90), place("LauncherHandle", 0, 20, "center")], stop=False)],
               comment="The launcher; its origin is its centre. The arrow points up until the first aim turns it.")

    # inventory: one choice per kind the player fires, with its count beside it
    kinds = [("basic", "BOMB", '<g transform="translate(36 42) scale(1.25)">' + bomb_body(20, "#39407a")
              + '<rect x="-7" y="-27" width="14" height="10" rx="3" fill="%s" stroke="%s" stroke-width="3"/></g>' % (GREY, INK)),
             ("splicer", "SPLICER", '<g transform="translate(36 44) scale(1.2)">' + bomb_body(22, GREEN, seam) + "</g>"),
             ("bomber", "ROCKET", '<g transform="translate(36 44) scale(0.95)">' + rocket(10, 0) + "</g>"),
             ("cloud", "TRACER", '<g transform="translate(36 44) scale(1.4)">' + bomb_body(17, PINK) + "</g>")]
    choice = []
    disp = []
    for i, (kind, title, body) in enumerate(kinds):
        bw, bh = 134, 112
        isrc = art("art/game/inventory-%s.svg" % kind, 72, 84, body)
        frames = []
        for look in ("out", "over", "down", "select"):
            src, top = plate(bw, bh, PANEL2 if look != "select" else lighter(PANEL2, 0.12),
                             "out" if look == "select" else look, ring=YELLOW if look == "select" else None)
            frames.append(frame([artc(src), artc(isrc, 6, 4 + top),
                                 textc(None, 6, 74 + top, bw - 12, 24, title, 16, MUTED, "center")], label=look))
        lib.symbol("Choice_%s" % kind.capitalize(), frames)
        x, y = (i % 2) * 142, (i // 2) * 122
        choice.append(place("Choice_%s" % kind.capitalize(), x, y, kind + "_btn"))
        disp.append(place("Count", x + 70, y + 22, kind + "_displayer"))
    lib.symbol("Count", [frame([textc("textField", 0, 0, 56, 44, "0", 34, WHITE, "center")], stop=False)])
    lib.symbol("InventoryChoice", [frame(choice, stop=False)])
    lib.symbol("Inventory", [frame([place("InventoryChoice", name="choice")] + disp, stop=False)],
               comment="The bomb inventory: the choices and their counts.")

    # HUD
    bar_frames = []
    for k in range(1, 101):
        fill = 0 if k == 1 else k
        b = ('<rect x="2" y="2" width="196" height="28" rx="14" fill="%s" stroke="%s" stroke-width="3"/>' % (INK, INK)
             + ('<rect x="4" y="4" width="%g" height="24" rx="12" fill="%s"/>' % (max(24, 192 * fill / 100), GREEN if k >= 80 else ORANGE) if fill else "")
             + '<rect x="%g" y="0" width="4" height="32" fill="%s"/>' % (4 + 192 * 0.8 - 2, YELLOW))
        rel = art("art/ui/bar%03d.svg" % k, 200, 32, b)
        bar_frames.append(frame([artc(rel)]))
    lib.symbol("PercentBar", bar_frames, comment="The destroyed share, one frame per percent; the notch marks 80%.")
    lib.symbol("LevelNumber", [frame([textc("textField", 0, 0, 80, 40, "1", 30, YELLOW)], stop=False)])
    lib.symbol("LivesNumber", [frame([textc("textField", 0, 0, 60, 40, "x3", 26, WHITE)], stop=False)])
    lib.symbol("ScoreNumber", [frame([textc("textField", 0, 0, 220, 40, "0", 28, WHITE)], stop=False)])
    hsrc, hsz = ICONS["heart"]
    ssrc, ssz = ICONS["star"]

    # tutorial panel: the text, a pointing hand, and where the hand points for the first bomb.
    # It sits over the upper half of the right-hand console (the bar, the level, lives and
    # score), below the field's bottom wall: no bomb, pickup or picture is ever behind it, and the
    # buttons under it stay in sight (the panel lets presses through).
    tx, ty, tw, th = TUTORIAL_BOX
    b = ['<rect x="3" y="7" width="%g" height="%g" rx="16" fill="%s"/>' % (tw - 6, th - 9, darker(NIGHT3, 0.45))]
    b.append('<rect x="3" y="3" width="%g" height="%g" rx="16" fill="%s" stroke="%s" stroke-width="4"/>' % (tw - 6, th - 10, PANEL, INK))
    b.append('<rect x="8" y="8" width="%g" height="%g" rx="12" fill="none" stroke="%s" stroke-width="2.5"/>' % (tw - 16, th - 20, YELLOW))
    art("art/ui/panel-tutorial.svg", tw, th, "\n".join(b))
    hand = art("art/ui/hand.svg", 70, 90,
               '<path d="M30 2 C36 2 38 6 38 12 V40 C44 36 52 38 54 44 C60 42 66 46 66 52 V70 C66 82 58 88 46 88 H34 C24 88 18 82 14 74 L4 56 C2 50 6 46 12 48 L22 56 V12 C22 6 24 2 30 2 Z" '
               'fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round" transform="rotate(180 35 45)"/>' % (WHITE, INK))
    lib.symbol("PointingHand", [frame([artc(hand, -35, -90)], stop=False)], comment="Points down at what the tip talks about.")
    lib.symbol("TutorialText", [frame([textc("textField", 0, 0, tw - 36, th - 32, "", TUTORIAL_SIZE, WHITE, "center", True, True, True)],
                                      stop=False)])
    empty_symbol(lib, "Marker", comment="A spot for the tutorial's hand.")
    # the launcher's handle, where the first tip's hand points
    hx, hy = 400 - tx, 1064 + 20 - ty
    lib.symbol("TutorialPanel", [frame([artc("art/ui/panel-tutorial.svg"), place("TutorialText", 18, 14, "text"),
                                        place("Marker", hx, hy, "firstload"), place("PointingHand", name="cursor")], stop=False)],
               comment="The one-shot tips of the first level, and the tooltips.")

    # message templates: a band ("area") that the text widens, and the text ("textField")
    for sym, cls, w, h, tx, ty, size, color in (("Message_Big", "_MESSAGE_ITEM", 400, 80, 28, 8, 52, YELLOW),
                                                ("Message_Big2", "_MESSAGE_ITEM1241515", 400, 56, 24, 8, 30, WHITE),
                                                ("Message_Medium", "_MESSAGE_ITEM23", 200, 64, 22, 6, 42, YELLOW),
                                                ("Message_Mini", "_Floaty_MC", 100, 40, 14, 4, 24, WHITE)):
        # The message widens "area" to its text by scaling it, so the band has no rounded ends
        # to stretch into an ellipse: it fades out at both ends instead, at any width. The band
        # itself is opaque and a soft shade spreads above and below it, so the words read over
        # the brightest picture; the message's own flicker is the only thing that thins it.
        halo = 10 if h >= 56 else 6
        full = h + 2 * halo
        rel = art("art/ui/pill-%d.svg" % h, 100, full,
                  '<defs><linearGradient id="ends" x1="0" y1="0" x2="1" y2="0">'
                  '<stop offset="0" stop-color="#ffffff" stop-opacity="0"/><stop offset="0.05" stop-color="#ffffff"/>'
                  '<stop offset="0.95" stop-color="#ffffff"/><stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient>'
                  '<mask id="fade" maskUnits="userSpaceOnUse" x="0" y="0" width="100" height="%g">'
                  '<rect width="100" height="%g" fill="url(#ends)"/></mask>'
                  '<linearGradient id="shade" x1="0" y1="0" x2="0" y2="1">'
                  '<stop offset="0" stop-color="%s" stop-opacity="0"/><stop offset="%g" stop-color="%s" stop-opacity="0.7"/>'
                  '<stop offset="%g" stop-color="%s" stop-opacity="0.7"/><stop offset="1" stop-color="%s" stop-opacity="0"/></linearGradient></defs>'
                  % (full, full, INK, halo / full, INK, 1 - halo / full, INK, INK)
                  + '<g mask="url(#fade)">'
                  + '<rect x="0" y="0" width="100" height="%g" fill="url(#shade)"/>' % full
                  + '<rect x="0" y="%g" width="100" height="%g" fill="%s"/>' % (halo, h, INK)
                  + '<rect x="0" y="%g" width="100" height="3" fill="%s"/>' % (halo, YELLOW)
                  + '<rect x="0" y="%g" width="100" height="3" fill="%s"/>' % (halo + h - 3, YELLOW)
                  + '</g>',
                  view="0 0 100 %g" % full)
        lib.symbol("Pill_%d" % h, [frame([artc(rel, scaleX=w / 100)], stop=False)])
        lib.symbol(sym, [frame([place("Pill_%d" % h, name="area"),
                                textc("textField", tx, ty + halo, w - 2 * tx, h - 2 * ty + 4, "", size, color, "left", True, False, True)],
                               stop=False)],
                   cls=cls)

    # the level: one background frame per picture ("sign" > "drawtarget"), the object templates
    bg = []
    for n in pictures:
        lib.symbol("Picture%02d" % n, [frame([artc("art/levels/level%02d.svg" % n)], stop=False)])
        lib.symbol("Sign%02d" % n, [frame([place("Picture%02d" % n, name="drawtarget")], stop=False)])
        bg.append(frame([place("Sign%02d" % n, 40, 40, "sign")]))
    lib.symbol("LevelBackground", bg, comment="The target pictures, one a frame, each in its own \"sign\".")
    lib.symbol("LevelClip", [frame([place("LevelBackground", name="background"), place("GameObjects", name="gameobjects")], stop=False)])

    empty_symbol(lib, "EditorElements")
    lib.symbol("EditorPanel", [frame([place("EditorElements", name="elements")], stop=False)],
               comment="The level editor's panel; the game keeps the editor off.")

    lib.symbol("Screen_Game", [frame([
        place("Backdrop_Game"), place("ScreenArea", name="area"),
        place("LevelClip", name="level"),
        place("Launcher", 400, 1064, "launcher"),
        place("Inventory", 22, 1030, "inventory"),
        # the bar on top: the percentage that floats up from it rises into the open field
        place("PercentBar", 504, 1032, "percentDestroyed_displayer"),
        textc("pCompleted", 708, 1028, 80, 40, "0%", 26, WHITE, "left"),
        textc(None, 506, 1078, 90, 34, "LEVEL", 22, MUTED),
        place("LevelNumber", 590, 1072, "showlevel_displayer"),
        artc(hsrc, 690, 1076, scale=32 / hsz), place("LivesNumber", 726, 1076, "lives_displayer"),
        artc(ssrc, 504, 1116, scale=32 / ssz), place("ScoreNumber", 546, 1114, "totalscore_displayer"),
        place("Button_Pause", 502, 1164, "menu_btn"), place("Button_Restart", 596, 1164, "retry_btn"),
        place("Button_Finish", 690, 1164, "finish_btn"),
        place("TutorialPanel", TUTORIAL_BOX[0], TUTORIAL_BOX[1], "tutorial"),
        # the message bands' shade (10 above and below, 6 on the small ones) keeps their centres
        place("Message_Big", 200, 330, "big_message"), place("Message_Big2", 200, 420, "big2_message"),
        place("Message_Medium", 300, 510, "medium_message"), place("Message_Mini", 350, 594, "mini_message"),
        place("EditorPanel", name="editor", visible=False)], stop=False)],
        comment="The level: the field, the launcher, the inventory, the console, messages and tips.")


# ---------------------------------------------------------------------------------------------
# Configuration

RADIUS = {"basic": 170, "mini": 90, "splicer": 140, "bomber": 160, "cloud": 260}


def read_alpha(svg_path):
    """The picture's alpha channel (720 x 620), rendered by librsvg as the game does."""
    import subprocess
    import zlib
    import struct
    png = subprocess.run(["rsvg-convert", "-w", "720", "-h", "620", svg_path], check=True,
                         capture_output=True).stdout
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(png):
        n, kind = struct.unpack(">I4s", png[pos:pos + 8])
        data = png[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", data[:10])
            assert depth == 8 and ctype == 6, "expected RGBA"
        elif kind == b"IDAT":
            idat += data
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * 4
    prev = bytearray(stride)
    alpha = []
    i = 0
    for _ in range(h):
        f = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        alpha.append(bytes(line[3::4]))
        prev = line
    return alpha


LEVEL_NAMES_FALLBACK = "Level %d"
CELL = 4  # the simulation's grid, in pixels


def greedy_shots(alpha, limit=200):
    """How many basic bombs a careful player needs for 80%: each shot is the straight aim (every
    5 degrees the launcher allows) whose first touch of the picture erases most, bounces off
    the walls included."""
    gw, gh = 720 // CELL, 620 // CELL
    grid = [[1 if alpha[y * CELL + CELL // 2][x * CELL + CELL // 2] > 0 else 0 for x in range(gw)] for y in range(gh)]
    total = sum(map(sum, grid))
    if total == 0:
        return 0
    rad = RADIUS["basic"] / 2 / CELL
    disc = [(dx, dy) for dy in range(-int(rad), int(rad) + 1) for dx in range(-int(rad), int(rad) + 1) if dx * dx + dy * dy <= rad * rad]
    ring = [(20 * math.cos(a), 20 * math.sin(a)) for a in [k * math.pi / 4 for k in range(8)]] + [(0, 0)]

    def opaque(px, py):
        gx, gy = int((px - 40) // CELL), int((py - 40) // CELL)
        return 0 <= gx < gw and 0 <= gy < gh and grid[gy][gx]

    def fly(theta):
        d = 52.5
        vx, vy = math.sin(theta), -math.cos(theta)
        x, y = 400 - vx * d, 1064 - vy * d
        speed = int(d) * 0.3
        vx, vy = vx * speed, vy * speed
        for _ in range(1500):
            x += vx
            y += vy
            if vx < 0 and x < 10 or vx > 0 and x > 790:
                x -= vx
                vx = -vx
            if vy < 0 and y < 10 or vy > 0 and y > 1010:
                y -= vy
                vy = -vy
            for ox, oy in ring:
                if opaque(x + ox, y + oy):
                    return x, y
        return None

    shots, left = 0, total
    aims = [math.radians(a) for a in range(-65, 66, 5)]
    while left > total * 0.2 and shots < limit:
        best, where = -1, None
        for th in aims:
            hit = fly(th)
            if not hit:
                continue
            cx, cy = (hit[0] - 40) / CELL, (hit[1] - 40) / CELL
            n = sum(1 for dx, dy in disc if 0 <= int(cx + dx) < gw and 0 <= int(cy + dy) < gh and grid[int(cy + dy)][int(cx + dx)])
            if n > best:
                best, where = n, (cx, cy)
        shots += 1
        if where is None:
            break
        for dx, dy in disc:
            gx, gy = int(where[0] + dx), int(where[1] + dy)
            if 0 <= gx < gw and 0 <= gy < gh and grid[gy][gx]:
                grid[gy][gx] = 0
                left -= 1
    return shots


def level_records(pictures, names):
    """Per level: the time, the picture, the placed mines and pickups, and the basic bombs: the
    bombs' discs cover 2.2 times the picture's opaque area on the first level, 1.35 times on the
    last, so every level can be passed and the later ones ask for aim."""
    recs = []
    disc = math.pi * (RADIUS["basic"] / 2) ** 2
    for i, n in enumerate(pictures):
        alpha = read_alpha(os.path.join(ROOT, "art/levels/level%02d.svg" % n))
        opaque = [(x, y) for y, row in enumerate(alpha) for x in range(0, 720, 4) if row[x] > 0]
        area = sum(1 for row in alpha for a in row if a > 0)
        t = i / max(1, len(pictures) - 1)
        cover = 2.2 - 0.85 * t
        need = greedy_shots(alpha)
        # never fewer than a careful player needs, with room for misses
        basic = max(4, math.ceil(cover * area / disc), math.ceil(need * (1.6 - 0.3 * t)))
        print("level %2d %-18s opaque %6d  careful player %2d  bombs %2d" % (n, names.get(n, ""), area, need, basic))
        rng = random.Random(1000 + n)
        objs = []
        # mines waiting on the picture, from level 4 on: chain reactions
        if i >= 3 and opaque:
            for _ in range(min(6, 1 + i // 4)):
                x, y = rng.choice(opaque)
                objs.append({"linkage": "mini", "x": x + 40, "y": y + 40})
        # free special bombs to pick up, from level 3 on, below the picture where shots pass
        kinds = ["splicer_target", "bomber_target", "cloud_target"]
        for k in range(0 if i < 2 else 1 if i < 10 else 2):
            objs.append({"linkage": kinds[(i + k) % 3], "x": rng.randrange(90, 710), "y": rng.randrange(720, 930)})
        recs.append({"time": 90 + 5 * i, "background": len(recs) + 1, "basic": basic, "objs": objs,
                     "name": names.get(n, LEVEL_NAMES_FALLBACK % (i + 1)), "area": area})
    return recs


TUTORIAL = [
    ("firstload", "Pull the handle <b>down</b> and let go: the bomb flies up the other way."),
    ("launcher_press", "Pull farther for more power. Bombs bounce off the walls."),
    ("explosion", "Blasts erase the picture: <b>80%</b> passes, <b>98%</b> clears the level!"),
    ("onPickup", "You caught a free special bomb! It is loaded next."),
    ("retryLevel", "A fresh start: the whole picture and your bombs are back, and the score starts again from <b>0</b>."),
    ("tooltip_basic", "<b>Bomb</b>: explodes as soon as it touches the picture."),
    ("tooltip_splicer", "<b>Splicer Bomb</b>: tap while it flies and it bursts into mines."),
    ("tooltip_bomber", "<b>Rocket Bomb</b>: flies over the picture; every tap drops a mine. Up to 5 mines."),
    ("tooltip_cloud", "<b>Tracer Bomb</b>: hold your finger down and it follows it. Big blast!"),
    ("launch_splicer", "Now <b>tap</b> to split the Splicer Bomb!"),
    ("launch_bomber", "<b>Tap</b> to drop mines from the rocket!"),
    ("launch_cloud", "<b>Hold</b> your finger where the Tracer Bomb should go."),
    ("on_splicer", "Mines stick to the picture and go off when a blast reaches them."),
    ("on_bomber", "Mines go off when another blast reaches them: chain them up!"),
    ("on_cloud", "Steer it over the thickest part of the picture."),
]

TEXTS = [
    ("resumetitle", "LEVEL PASSED!"), ("resumescore", "Score"), ("resumemines", "Bombs left bonus"),
    ("resumeclear", "Clear bonus"), ("resumetotal", "Total"), ("resumecoins", "Coins earned"),
    ("losetitle", "OUT OF BOMBS"), ("losemsg", "Destroy 80% of the picture to pass the level."),
    ("losescore", "Score"),
    ("wintitle", "YOU DID IT!"), ("winmsg", "All 24 pictures blown to bits. The night is quiet again."),
    ("winscore", "Last score"),
]


def xml_value(v):
    if isinstance(v, str):
        return "<![CDATA[%s]]>" % v
    return "%g" % v


def make_config(recs):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- The configuration: levels, messages, scoring, game-object tuning, tutorial and",
           "     screen texts. Lists are <item> elements, so one entry is still a list. -->",
           "<data>", "  <levels>"]
    for r in recs:
        out.append("    <item>")
        out.append("      <!-- %s: %d opaque pixels -->" % (r["name"], r["area"]))
        out.append("      <time>%d</time>" % r["time"])
        out.append("      <background>%d</background>" % r["background"])
        if r["objs"]:
            out.append("      <gameobjects>")
            for o in r["objs"]:
                out.append("        <item><linkage>%s</linkage><x>%d</x><y>%d</y></item>" % (o["linkage"], o["x"], o["y"]))
            out.append("      </gameobjects>")
        else:
            out.append("      <gameobjects/>")
        out.append("      <controllers><basic>%d</basic></controllers>" % r["basic"])
        out.append("    </item>")
    out.append("  </levels>")
    out.append("  <messages>")
    out.append("    <getready><![CDATA[GET READY!]]></getready>")
    out.append("    <levelnames>")
    for r in recs:
        out.append("      <item>%s</item>" % xml_value(r["name"]))
    out.append("    </levelnames>")
    out.append("    <win><![CDATA[PERFECT CLEAR!]]></win>")
    out.append("    <passed><![CDATA[LEVEL PASSED]]></passed>")
    out.append("    <lose><![CDATA[NOT ENOUGH...]]></lose>")
    out.append("  </messages>")
    out.append("  <scoring><mineleft>50</mineleft><clear>500</clear><retry>-50</retry></scoring>")
    out.append("  <gameobjects>")
    # basic and splicer bombs go off on touching the picture; their timers (10 s) end a flight
    # that keeps missing it, so the next bomb always comes
    out.append("    <basic><radius>%d</radius><friction>1</friction><duration>600</duration></basic>" % RADIUS["basic"])
    out.append("    <mini><radius>%d</radius></mini>" % RADIUS["mini"])
    out.append("    <splicer><radius>%d</radius><mines>6</mines><duration>600</duration><friction>1</friction><label>float</label></splicer>" % RADIUS["splicer"])
    out.append("    <bomber><radius>%d</radius><mines>5</mines><duration>200</duration><friction>0.85</friction><label>float</label></bomber>" % RADIUS["bomber"])
    out.append("    <cloud><radius>%d</radius><duration>300</duration><friction>0.7</friction><label>float</label></cloud>" % RADIUS["cloud"])
    for k in ("splicer", "bomber", "cloud"):
        out.append("    <%s_target><radius>48</radius><layer>layer6</layer><sound>Sound_Pickup</sound><score>50</score></%s_target>" % (k, k))
    out.append("    <explosion><label>explode</label></explosion>")
    out.append("  </gameobjects>")
    out.append("  <tutorial>")
    for k, v in TUTORIAL:
        out.append("    <%s>%s</%s>" % (k, xml_value(v), k))
    out.append("  </tutorial>")
    out.append("  <text>")
    for k, v in TEXTS:
        out.append("    <%s>%s</%s>" % (k, xml_value(v), k))
    out.append("  </text>")
    out.append("</data>")
    write("config.xml", "\n".join(out) + "\n")


# ---------------------------------------------------------------------------------------------

SCREENS = ["Screen_Cover", "Screen_Studio", "Screen_WelcomeBack", "Screen_Splash", "Screen_LevelSelect",
           "Screen_Game", "Screen_Resume", "Screen_Lose", "Screen_Win", "Screen_MoreGames", "Popup_Menu",
           "Popup_StoreMain"]


# The level names shown before and after each level, by picture.
NAMES = {1: "Ginger Cat", 2: "Giant Burger", 3: "Toadstool Cottage", 4: "Wide-Eyed Owl", 5: "Snowman",
         6: "Happy Cactus", 7: "Red Crab", 8: "Old Tortoise", 9: "Blue Whale", 10: "Friendly Robot",
         11: "Hot-Air Balloon", 12: "Fairy-Tale Castle", 13: "Lighthouse", 14: "Guitar Solo",
         15: "Blast Off", 16: "Tree House", 17: "Windmill", 18: "Steam Train", 19: "Sailing Ship",
         20: "Pagoda", 21: "Jolly Octopus", 22: "Green Dragon", 23: "Space Station", 24: "The Boss"}


def level_names():
    return NAMES


def main():
    pictures = [n for n in range(1, LEVELS + 1) if os.path.exists(os.path.join(ROOT, "art/levels/level%02d.svg" % n))]
    if not pictures:
        sys.exit("make-content: no level pictures in assets/art/levels")
    for sub in ("art/ui", "art/game", "art/bg"):
        d = os.path.join(ROOT, sub)
        if os.path.isdir(d):
            for f in os.listdir(d):
                os.remove(os.path.join(d, f))
    ui = Lib("Shared looks: backdrops, plates, buttons, toggles, spinner. Written by tools/make-content.py.")
    make_backgrounds(ui)
    make_ui(ui)
    make_decorations(ui)
    game = Lib("The game objects and the game screen. Written by tools/make-content.py.")
    seam, rocket = make_game_objects(game)
    make_game_screen(game, seam, rocket, pictures)
    screens = Lib("Every screen and pop-up but the game screen. Written by tools/make-content.py.")
    make_celebration(screens)
    make_screens(screens, seam, rocket)
    write("ui.xml", ui.text())
    write("game.xml", game.text())
    write("screens.xml", screens.text())
    includes = ["ui.xml", "game.xml", "screens.xml"]
    if os.path.exists(os.path.join(ROOT, "sounds.xml")):
        includes.append("sounds.xml")
    write("library.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<!-- The game\'s library. Written by tools/make-content.py. -->\n<library>\n'
          + "".join('  <include src="%s"/>\n' % i for i in includes) + "</library>\n")
    root = ['<?xml version="1.0" encoding="UTF-8"?>',
            "<!-- The root: every screen as a named child, and the configuration. Written by tools/make-content.py. -->",
            '<root width="%d" height="%d" frameRate="60" background="%s" class="Standalone">' % (W, H, INK), "  <frame>"]
    for s in SCREENS:
        root.append('    <place name="%s" symbol="%s"/>' % (s, s))
    root.append('    <text name="config" src="config.xml" visible="false"/>')
    root += ["  </frame>", "</root>", ""]
    write("root.xml", "\n".join(root))
    make_config(level_records(pictures, level_names()))
    print("make-content: %d files, %d level pictures" % (len(written), len(pictures)))


if __name__ == "__main__":
    main()
