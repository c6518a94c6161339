#!/usr/bin/env python3
"""Writes the map quest's built-in content.

- the sprites "marker_icons_unvisited/<id>", "marker_icons_visited/<id>" and
  "hero_images/<id>" for every quest marker of "game_configs/full", and "ui/tick";
- the templates "MarkerTemplate" (one map marker view) and "JournalEntry";
- the scenes "ARGame" (the quest map with its characters, panels and detector),
  "EndGame" (the review) and "ReleaseTheAnimals" (the characters the player found,
  standing free).

The pictures are drawn here with nothing but the standard library. Run from anywhere:
    scripts/make_quest_content.py
"""
import colorsys
import json
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"

# ---------------------------------------------------------------- PNG pictures


class Picture:
    """An RGBA picture, origin top left, drawn with a few filled shapes."""

    def __init__(self, w, h, fill=(0, 0, 0, 0), shift=0):
        self.w, self.h = w, h
        self.shift = shift  # shapes are drawn this far to the right
        self.px = [list(fill) for _ in range(w * h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3 or c[3] == 255:
                self.px[y * self.w + x] = [c[0], c[1], c[2], 255]
                return
            a = c[3] / 255
            d = self.px[y * self.w + x]
            out_a = a + d[3] / 255 * (1 - a)
            if out_a == 0:
                return
            mix = [round((c[i] * a + d[i] * d[3] / 255 * (1 - a)) / out_a) for i in range(3)]
            self.px[y * self.w + x] = mix + [round(out_a * 255)]

    def fill(self, inside, c):
        """Fills every pixel whose centre satisfies inside(x, y)."""
        for y in range(self.h):
            for x in range(self.w):
                if inside(x + 0.5 - self.shift, y + 0.5):
                    self.put(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, c)

    def disc(self, cx, cy, r, c):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)

    def ellipse(self, cx, cy, rx, ry, c):
        self.fill(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, c)

    def line(self, x0, y0, x1, y1, width, c):
        def near(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            px, py = x0 + t * dx, y0 + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
        self.fill(near, c)

    def triangle(self, a, b, c, colour):
        def inside(x, y):
            def side(p, q):
                return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
            s1, s2, s3 = side(a, b), side(b, c), side(c, a)
            return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
        self.fill(inside, colour)

    def png(self):
        raw = b"".join(b"\x00" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


DIGITS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}


def draw_number(pic, text, cx, cy, cell, c):
    """Draws digits of cell-sized squares, centred on (cx, cy)."""
    width = len(text) * 6 * cell - cell
    x0, y0 = cx - width / 2, cy - 3.5 * cell
    for i, ch in enumerate(text):
        for row, bits in enumerate(DIGITS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    x, y = x0 + (i * 6 + col) * cell, y0 + row * cell
                    pic.rect(x, y, x + cell, y + cell, c)


def draw_tick(pic, x, y, size, c, width):
    pic.line(x, y + size * 0.55, x + size * 0.38, y + size * 0.9, width, c)
    pic.line(x + size * 0.38, y + size * 0.9, x + size, y + size * 0.1, width, c)


def rgb(colour, alpha=255):
    return tuple(round(v * 255) for v in colour) + (alpha,)


def grey(colour):
    v = 0.3 * colour[0] + 0.59 * colour[1] + 0.11 * colour[2]
    return (v * 0.7 + 0.2,) * 3


def pin(colour, number, visited):
    """A map pin with the marker's number; visited: greyed, with a green tick."""
    w, h = 96, 128
    pic = Picture(w, h)
    body = rgb(grey(colour) if visited else colour)
    outline = (30, 30, 30, 255)
    pic.triangle((14, 56), (82, 56), (48, 126), outline)
    pic.disc(48, 46, 44, outline)
    pic.triangle((19, 58), (77, 58), (48, 119), body)
    pic.disc(48, 46, 40, body)
    pic.disc(48, 46, 29, (255, 255, 255, 255))
    draw_number(pic, number, 48, 46, 4, (40, 40, 40, 255) if not visited else (110, 110, 110, 255))
    if visited:
        pic.disc(74, 24, 20, (255, 255, 255, 255))
        pic.disc(74, 24, 17, (40, 170, 60, 255))
        draw_tick(pic, 64, 15, 20, (255, 255, 255, 255), 5)
    return pic


def hero(colour, number, prop):
    """A little scene: the ghost in its colour on the Champ de Mars, with its prop."""
    w, h = 240, 160
    pic = Picture(w, h, shift=24)
    sky_top, sky_low = (70, 120, 200), (170, 205, 240)
    for y in range(h):
        t = y / 134
        c = tuple(round(sky_top[i] + (sky_low[i] - sky_top[i]) * min(1, t)) for i in range(3)) + (255,)
        for x in range(w):
            pic.put(x, y, c)
    pic.rect(-24, 140, w, h, (90, 160, 80, 255))
    pic.rect(-24, 140, w, 146, (120, 185, 100, 255))
    # the tower far behind
    pic.triangle((150, 30), (132, 140), (168, 140), (90, 80, 70, 255))
    pic.triangle((150, 70), (140, 140), (160, 140), rgb((0.66, 0.72, 0.85)))
    body = rgb(colour)
    # the ghost: round head, wavy hem
    pic.disc(80, 78, 34, body)
    pic.rect(46, 78, 114, 138, body)
    for i in range(4):
        pic.disc(54.5 + i * 17, 138, 8.5, body)
    pic.ellipse(68, 74, 6, 8, (25, 25, 35, 255))
    pic.ellipse(92, 74, 6, 8, (25, 25, 35, 255))
    pic.ellipse(80, 96, 7, 4, (25, 25, 35, 255))
    dark = rgb(tuple(v * 0.5 for v in colour))
    if prop == "hat":
        pic.rect(56, 40, 104, 46, (30, 30, 30, 255))
        pic.rect(64, 14, 96, 42, (30, 30, 30, 255))
    elif prop == "balloon":
        pic.line(114, 100, 130, 50, 2, (60, 60, 60, 255))
        pic.ellipse(132, 36, 16, 20, (230, 70, 60, 255))
    elif prop == "cap":
        pic.rect(58, 36, 102, 50, (40, 60, 140, 255))
        pic.rect(52, 48, 108, 53, (30, 30, 30, 255))
    elif prop == "flower":
        pic.line(118, 138, 118, 100, 3, (40, 120, 40, 255))
        for dx, dy in ((0, -8), (8, 0), (0, 8), (-8, 0)):
            pic.disc(118 + dx, 96 + dy, 6, (240, 120, 200, 255))
        pic.disc(118, 96, 5, (250, 220, 60, 255))
    elif prop == "drum":
        pic.ellipse(124, 118, 18, 8, (220, 40, 40, 255))
        pic.rect(106, 118, 142, 136, (220, 40, 40, 255))
        pic.ellipse(124, 118, 18, 6, (240, 230, 210, 255))
    elif prop == "gear":
        pic.disc(128, 110, 16, (120, 120, 130, 255))
        pic.disc(128, 110, 6, dark)
    elif prop == "star":
        for a, b, c in (((128, 88), (118, 118), (138, 118)), ((128, 124), (118, 96), (138, 96))):
            pic.triangle(a, b, c, (250, 220, 60, 255))
    elif prop == "basket":
        pic.rect(108, 112, 144, 134, (170, 110, 50, 255))
        pic.line(110, 112, 142, 112, 3, (120, 70, 30, 255))
    elif prop == "lantern":
        pic.line(118, 90, 118, 104, 2, (40, 40, 40, 255))
        pic.rect(110, 104, 126, 124, (250, 200, 80, 255))
    elif prop == "dove":
        pic.ellipse(128, 50, 14, 8, (250, 250, 250, 255))
        pic.triangle((120, 48), (134, 30), (138, 48), (240, 240, 240, 255))
    elif prop == "telescope":
        pic.line(110, 104, 146, 84, 8, (120, 80, 40, 255))
    elif prop == "ball":
        pic.disc(126, 126, 12, (250, 140, 30, 255))
    elif prop == "bow":
        pic.triangle((62, 42), (80, 50), (62, 58), dark)
        pic.triangle((98, 42), (80, 50), (98, 58), dark)
    draw_number(pic, number, 4, 22, 2.5, (255, 255, 255, 255))
    return pic


def tick_picture():
    pic = Picture(48, 48)
    pic.disc(24, 24, 22, (255, 255, 255, 255))
    pic.disc(24, 24, 19, (40, 170, 60, 255))
    draw_tick(pic, 12, 12, 24, (255, 255, 255, 255), 6)
    return pic


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    if isinstance(data, (dict, list)):
        path.write_text(json.dumps(data, indent=2, ensure_ascii=False) + "\n")
    else:
        path.write_bytes(data)


# ---------------------------------------------------------------- the quest's markers

PROPS = ["hat", "basket", "balloon", "cap", "lantern", "bow", "flower", "drum", "gear", "telescope",
         "dove", "ball", "telescope", "star"]


def quest_ids():
    config = json.loads((CONTENT / "resources" / "game_configs" / "full.json").read_text())
    return sorted(r["id"] for r in config.values() if r.get("marker_type") == "ghost")


def colour_of(i, n):
    r, g, b = colorsys.hsv_to_rgb(i / n, 0.65, 0.95)
    return (round(r, 3), round(g, 3), round(b, 3))


def number_of(marker_id):
    digits = "".join(ch for ch in marker_id if ch.isdigit())
    return digits[-2:] if digits else "0"


# ---------------------------------------------------------------- scene building


def obj(name, components=(), children=(), **keys):
    o = {"name": name}
    o.update(keys)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(kind, **fields):
    return {"type": kind, "fields": fields} if fields else {"type": kind}


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return comp("RectTransform", anchorMin=list(anchor_min), anchorMax=list(anchor_max or anchor_min),
                pivot=list(pivot), anchoredPosition=list(pos), sizeDelta=list(size))


FILL = dict(anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0))
DARK = [0.08, 0.11, 0.16, 1]
WHITE = [1, 1, 1, 1]
INK = [0.1, 0.1, 0.1, 1]


def text(name, value, size, layout, colour=WHITE, align="MiddleCenter", **keys):
    return obj(name, [layout, comp("Text", text=value, fontSize=size, color=colour, alignment=align)], **keys)


def image(name, colour, layout, raycast=False, children=(), **keys):
    return obj(name, [layout, comp("Image", color=colour, raycastTarget=raycast)], children, **keys)


def button(name, label, layout, colour, calls=(), font=44, **keys):
    """A button; calls is a list of (target, operation[, argument])."""
    on_click = []
    for call in calls:
        c = {"target": call[0], "operation": call[1]}
        if len(call) > 2:
            c["argument"] = call[2]
        on_click.append(c)
    return obj(name, [layout, comp("Image", color=colour), comp("Button", onClick=on_click)],
               [text("Label", label, font, rect(**FILL))], **keys)


def mesh(name, kind, pos, scale, colour, rotation=(0, 0, 0), unlit=False, children=()):
    renderer = {"color": list(colour) + [1]}
    if unlit:
        renderer["unlit"] = True
    return obj(name, [comp("MeshFilter", mesh=kind), comp("MeshRenderer", **renderer)], children,
               position=list(pos), rotation=list(rotation), scale=list(scale))


def shade(c, f):
    return tuple(min(1.0, round(v * f, 3)) for v in c)


def photo_card(path, name, pos, size=(700, 820), enlarged_pos=(0, 100), enlarged_scale=1.25, active=False,
               fades=False):
    """A photo card (picture, black cover, title, details, rating) and its enlarged pose.

    Only a card that shows a new photo fades its cover away; a card that shows a saved
    photo starts with the cover hidden."""
    w, h = size
    pic = w - 60
    at = path + "/" + name
    card = obj(name, [
        rect(pos=pos, size=size),
        comp("Image", color=[0.98, 0.97, 0.93, 1]),
        comp("Button", onClick=[{"target": at, "operation": "ToggleZoom", "argument": False}]),
        comp("AnimateObject", isUI=True, animSpeed=2),
        comp("PolaroidScript", title=at + "/PhotoTitle", details=at + "/PhotoDetails", rating=at + "/PhotoRating",
             picture=at + "/Picture", photoEnlargedTransform=path + "/" + name + "Enlarged",
             blackFadeOverlay=at + "/BlackFadeOverlay"),
    ], [
        obj("Picture", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -30), size=(pic, pic)),
                        comp("RawImage", raycastTarget=False)]),
        image("BlackFadeOverlay", [0, 0, 0, 1], rect((0.5, 1), pivot=(0.5, 1), pos=(0, -30), size=(pic, pic)),
              **({} if fades else {"active": False})),
        text("PhotoTitle", "", 40, rect((0, 0), (1, 0), pos=(0, 110), size=(-60, 56)), INK),
        text("PhotoDetails", "", 30, rect((0, 0), (1, 0), pos=(0, 62), size=(-60, 40)), INK),
        text("PhotoRating", "", 34, rect((0, 0), (1, 0), pos=(0, 24), size=(-60, 40)), [0.75, 0.3, 0.05, 1]),
    ], active=active)
    pose = obj(name + "Enlarged", [rect(size=(100, 100))], position=[enlarged_pos[0], enlarged_pos[1], 0],
               scale=[enlarged_scale] * 3)
    return [card, pose]


def details_children(panel_path, with_delete, with_jump):
    """The marker details: what the controller fills, the photo card and the buttons."""
    canvas = panel_path + "/Canvas"
    kids = [
        image("Background", [0.06, 0.09, 0.14, 1], rect(**FILL), raycast=True),
        text("Title", "", 60, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -90), size=(-80, 90))),
        obj("ImageMask", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -200), size=(600, 400)),
                          comp("Image", color=[0.2, 0.25, 0.32, 1], raycastTarget=False)],
            [obj("Image", [rect(**FILL), comp("Image", color=WHITE, raycastTarget=False)])]),
        text("Status", "", 44, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -620), size=(-80, 60))),
        text("Distance", "", 40, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -685), size=(-80, 56)),
             [0.75, 0.85, 1, 1]),
        text("Description", "", 34, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -760), size=(-120, 420)),
             [0.92, 0.92, 0.92, 1], align="UpperCenter"),
        button("Share", "Share", rect((0.5, 0), pos=(-250, 330), size=(320, 120)), [0.5, 0.2, 0.8, 1],
               [("GameMap" if with_delete else "GameEnd", "ShareSelectedMarkerImage")], active=False),
    ]
    if with_delete:
        kids.append(button("Delete", "Delete photo", rect((0.5, 0), pos=(250, 330), size=(320, 120)),
                           [0.75, 0.2, 0.2, 1], [("GameMap", "PromptDelete")], font=40, active=False))
    if with_jump:
        kids.append(button("Jump", "Jump here", rect((0, 0), pivot=(0, 0.5), pos=(40, 150), size=(260, 100)),
                           [0.3, 0.3, 0.35, 1], [("GameMap", "jumpHere")], font=36))
    # The review's buttons call its own controller; the map's the quest controller.
    close_calls = [("GameMap" if with_delete else "GameEnd", "closeDetailPanel", "")]
    kids.append(button("Close", "Back", rect((1, 0), pivot=(1, 0.5), pos=(-40, 150), size=(260, 100)),
                       [0.15, 0.35, 0.8, 1], close_calls, font=40))
    # Over the description, which a visited marker's photo takes the place of.
    kids += photo_card(canvas, "DetailPhoto", (0, -330), size=(520, 680), enlarged_pos=(0, 150),
                       enlarged_scale=1.6)
    return kids


def journal_frame(name, title, close_calls, sorting, active):
    """A journal panel: title, the scroll list with its content area, a close button."""
    path = name
    list_children = [obj("ListScrollContent", [rect((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 0))])]
    kids = [
        image("Background", [0.1, 0.13, 0.2, 1], rect(**FILL), raycast=True),
        text("Title", title, 64, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -70), size=(-80, 100))),
        obj("List", [rect((0, 0), (1, 1), pivot=(0.5, 1), pos=(0, -200), size=(-60, -460)),
                     comp("ScrollRect", content=path + "/List/ListScrollContent", horizontal=False)],
            list_children),
    ]
    if close_calls is not None:
        kids.append(button("CloseButton", "Close", rect((0.5, 0), pos=(0, 150), size=(360, 120)),
                           [0.15, 0.35, 0.8, 1], close_calls))
    comps = [comp("Canvas", sortingOrder=sorting)] if sorting is not None else [rect(**FILL)]
    o = obj(name, comps, kids)
    if not active:
        o["active"] = False
    return o


# ---------------------------------------------------------------- the characters

# Focus heights of the markers' placements: the detector and the photo aim this far
# above a character's origin, so those characters stand with their origin at the feet.
def focus_heights():
    config = json.loads((CONTENT / "resources" / "game_configs" / "full.json").read_text())
    return {r["id"]: (r.get("config") or {}).get("photoFocusHeight", 0.0) for r in config.values()}


# Characters that name a part of themselves as the point to aim at.
AIM_AT_PART = {"ghost03", "ghost07", "ghost11"}


def character(marker_id, colour, prop, focus):
    """A ghost of simple meshes, about 1.6 units tall, facing -Z (the player).

    Its drawn middle is at the aim point: the origin raised by the focus height, or
    the "Heart" part for characters that aim there."""
    aims_at_part = marker_id in AIM_AT_PART
    lift = 0.8 if aims_at_part else focus  # origin below the middle by this much
    y = lift  # local height of the body's middle
    dark = shade(colour, 0.45)
    eye = (0.08, 0.08, 0.1)
    parts = [
        mesh("Head", "Sphere", (0, y + 0.35, 0), (0.8, 0.8, 0.8), colour),
        mesh("Body", "Cylinder", (0, y - 0.25, 0), (0.8, 0.55, 0.8), colour),
        mesh("EyeLeft", "Sphere", (-0.15, y + 0.42, -0.36), (0.13, 0.17, 0.08), eye, unlit=True),
        mesh("EyeRight", "Sphere", (0.15, y + 0.42, -0.36), (0.13, 0.17, 0.08), eye, unlit=True),
        mesh("Mouth", "Sphere", (0, y + 0.2, -0.41), (0.18, 0.08, 0.05), eye, unlit=True),
        mesh("ArmLeft", "Sphere", (-0.45, y - 0.05, 0), (0.22, 0.45, 0.22), shade(colour, 0.9), rotation=(0, 0, -30)),
        mesh("ArmRight", "Sphere", (0.45, y - 0.05, 0), (0.22, 0.45, 0.22), shade(colour, 0.9), rotation=(0, 0, 30)),
    ]
    top = y + 0.75
    if prop == "hat":
        parts += [mesh("HatBrim", "Cylinder", (0, top - 0.02, 0), (0.6, 0.02, 0.6), (0.1, 0.1, 0.1)),
                  mesh("HatTop", "Cylinder", (0, top + 0.18, 0), (0.38, 0.2, 0.38), (0.1, 0.1, 0.1))]
    elif prop == "cap":
        parts += [mesh("Cap", "Cylinder", (0, top - 0.02, 0), (0.5, 0.08, 0.5), (0.2, 0.3, 0.7))]
    elif prop == "balloon":
        parts += [mesh("String", "Cylinder", (0.55, y + 0.55, 0), (0.02, 0.5, 0.02), (0.3, 0.3, 0.3)),
                  mesh("Balloon", "Sphere", (0.55, y + 1.25, 0), (0.5, 0.6, 0.5), (0.9, 0.25, 0.2))]
    elif prop == "drum":
        parts += [mesh("Drum", "Cylinder", (0, y - 0.35, -0.45), (0.45, 0.15, 0.45), (0.85, 0.15, 0.15),
                       rotation=(90, 0, 0))]
    elif prop == "star":
        parts += [mesh("Star", "Cube", (0, top + 0.15, 0), (0.25, 0.25, 0.05), (1.0, 0.85, 0.2), rotation=(0, 0, 45),
                       unlit=True)]
    elif prop in ("flower", "lantern", "ball", "gear", "basket"):
        c = {"flower": (0.95, 0.45, 0.8), "lantern": (1.0, 0.8, 0.3), "ball": (1.0, 0.55, 0.1),
             "gear": (0.5, 0.5, 0.55), "basket": (0.65, 0.42, 0.2)}[prop]
        parts += [mesh(prop.capitalize(), "Sphere" if prop != "basket" else "Cube", (-0.62, y - 0.3, -0.1),
                       (0.3, 0.3, 0.3), c)]
    elif prop == "telescope":
        parts += [mesh("Telescope", "Cylinder", (0.5, y + 0.3, -0.2), (0.1, 0.3, 0.1), (0.5, 0.35, 0.2),
                       rotation=(60, 0, 0))]
    elif prop == "dove":
        parts += [mesh("Dove", "Sphere", (0.4, top + 0.1, 0), (0.3, 0.16, 0.2), (0.98, 0.98, 0.98))]
    elif prop == "bow":
        parts += [mesh("Bow", "Cube", (0, top - 0.05, -0.1), (0.4, 0.12, 0.05), dark)]
    components = []
    if aims_at_part:
        parts.append(obj("Heart", position=[0, y, 0]))
        components.append(comp("LBARObjectTarget", targetGO="ARGameCharacters/" + marker_id + "/Heart"))
    return obj(marker_id, components, parts, active=False, position=[0, -lift, 6])


# ---------------------------------------------------------------- the quest scene


def detector():
    """The detector on the camera: a dial with a needle that turns about Z."""
    face = (0.12, 0.12, 0.14)
    marks = []
    for i, (angle, colour) in enumerate([(40, (0.3, 0.5, 0.95)), (15, (0.4, 0.8, 0.5)), (-10, (0.95, 0.85, 0.2)),
                                         (-35, (0.95, 0.55, 0.15)), (-60, (0.9, 0.15, 0.15))]):
        marks.append(obj("Mark%d" % i, [], [mesh("Block", "Cube", (0, 0.085, 0), (0.03, 0.025, 0.005), colour,
                                                 unlit=True)],
                         rotation=[0, 0, angle]))
    return obj("TargetMeter", [comp("EMFscript", MapManager="GameMap", playerCam="ARCamera",
                                    pin="ARCamera/TargetMeter/Needle")], [
        mesh("Face", "Cylinder", (0, 0.04, 0.01), (0.24, 0.005, 0.24), face, rotation=(90, 0, 0), unlit=True),
        obj("Marks", [], marks, position=[0, 0, -0.001]),
        obj("Needle", [], [mesh("Pointer", "Cube", (0, 0.04, 0), (0.008, 0.08, 0.004), (0.95, 0.95, 0.95),
                                unlit=True)], position=[0, 0, -0.003], rotation=[0, 0, 40]),
        mesh("Hub", "Cylinder", (0, 0, -0.004), (0.02, 0.002, 0.02), (0.6, 0.6, 0.6), rotation=(90, 0, 0), unlit=True),
    ], active=False, position=[0, -0.33, 1.0], scale=[0.85, 0.85, 0.85])


def hud():
    """The canvas of the map and the encounter."""
    bar = [0.05, 0.08, 0.12, 0.8]
    nav = obj("ARGameNavPanel", [rect(**FILL)], [
        image("Hint", bar, rect((0, 0), (1, 0), pivot=(0.5, 0), pos=(0, 260), size=(-60, 110)), children=[
            text("Label", "Walk to the ghost on the map. Tap it to read about it.", 34, rect(**FILL))]),
        button("JournalButton", "Journal", rect((0, 0), pivot=(0, 0.5), pos=(40, 140), size=(320, 120)),
               [0.15, 0.35, 0.8, 1], [("GameMap", "ShowJournal")]),
    ])
    panel = "Canvas/ARCharacterInteractionPanel"
    encounter = obj("ARCharacterInteractionPanel", [
        rect(**FILL),
        comp("InteractionPanel", targetFound=panel + "/TargetFound", successTitle=panel + "/SuccessTitle",
             tryAgainTitle=panel + "/TryAgainTitle", photoButton=panel + "/PhotoButton", timoutTime=3),
    ], [
        image("Hint", bar, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -220), size=(-60, 100)), children=[
            text("Label", "Point your phone at the ghost and take its photo.", 34, rect(**FILL))]),
        obj("TargetFound", [rect((0.5, 1), pos=(0, -410), size=(760, 170)),
                            comp("Image", color=[0.95, 0.75, 0.1, 1], raycastTarget=False),
                            comp("AnimateObject", isUI=True, animSpeed=2)],
            [text("Label", "Ghost found!", 72, rect(**FILL), INK)], active=False),
        obj("SuccessTitle", [rect((0.5, 1), pos=(0, -410), size=(760, 170)),
                             comp("Image", color=[0.2, 0.7, 0.3, 1], raycastTarget=False),
                             comp("AnimateObject", isUI=True, animSpeed=2)],
            [text("Label", "Great photo!", 72, rect(**FILL))], active=False),
        obj("TryAgainTitle", [rect((0.5, 1), pos=(0, -410), size=(760, 170)),
                              comp("Image", color=[0.85, 0.25, 0.2, 1], raycastTarget=False),
                              comp("AnimateObject", isUI=True, animSpeed=2)],
            [text("Label", "Try again!", 72, rect(**FILL))], active=False),
        text("DetectorLabel", "Detector", 30, rect((0.5, 0.5), pos=(0, -730), size=(400, 46))),
        button("PhotoButton", "Take photo", rect((0.5, 0), pos=(0, 150), size=(420, 160)), [0.85, 0.2, 0.45, 1],
               [("PhotoController", "TakeSnap")], font=52),
        button("LeaveButton", "Map", rect((0, 0), pivot=(0, 0.5), pos=(40, 150), size=(200, 120)),
               [0.2, 0.2, 0.25, 0.9], [("GameMap", "resumeGame")], font=40),
    ], active=False)
    top = obj("TopBar", [rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, 0), size=(0, 200)),
                         comp("Image", color=bar, raycastTarget=False)], [
        button("ExitButton", "Exit", rect((0, 0.5), pivot=(0, 0.5), pos=(30, -10), size=(180, 100)),
               [0.2, 0.2, 0.25, 1], [("GameMap", "exitGame")], font=40),
        text("ProgressLabel", "Ghosts found", 34, rect((0.5, 0.5), pos=(0, 25), size=(500, 50)),
             [0.8, 0.85, 0.95, 1]),
        text("ProgressText", "", 64, rect((0.5, 0.5), pos=(0, -35), size=(400, 80))),
        # Five quick taps on the progress reveal the toolbar.
        obj("ToolbarRevealer", [rect((0.5, 0.5), pos=(0, -10), size=(500, 180)),
                                comp("Image", color=[1, 1, 1, 0], raycastTarget=True),
                                comp("Button", onClick=[{"target": "Canvas/TopBar/ToolbarRevealer",
                                                         "operation": "AddToCounter"}]),
                                comp("EnableToolbarButton", elementToHide="Canvas/ARGameToolbarPanel")]),
        text("DebugText", "", 24, rect((1, 0), pivot=(1, 0), pos=(-20, 10), size=(300, 40)), [0.7, 0.7, 0.7, 1],
             align="LowerRight"),
    ])
    toolbar = obj("ARGameToolbarPanel", [rect((1, 1), pivot=(1, 1), pos=(-20, -220), size=(320, 290)),
                                         comp("Image", color=[0.05, 0.05, 0.08, 0.85], raycastTarget=True)], [
        button("ResetButton", "Reset quest", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -20), size=(280, 110)),
               [0.6, 0.3, 0.1, 1], [("GameMap", "resetGame")], font=36),
        # Finishing shows the hidden "FinishQuestTrigger", which ends the quest as it starts.
        button("FinishButton", "Finish", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -155), size=(280, 110)),
               [0.3, 0.3, 0.6, 1], [("FinishQuestTrigger", "SetActive", True)], font=36),
    ], active=False)
    quiz = obj("QuizScreen", [rect((0, 0), (1, 0), pivot=(0.5, 0), pos=(0, 40), size=(-60, 640)),
                              comp("Image", color=[0.07, 0.1, 0.18, 0.95], raycastTarget=True)], [
        text("QuestionText", "", 40, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -24), size=(-60, 200))),
    ] + [
        obj("Answer%d" % n, [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -230 - 110 * (n - 1)), size=(700, 96)),
                             comp("Image", color=[0.2, 0.45, 0.85, 1]),
                             comp("Button", onClick=[{"target": "PhotoController", "operation": "AnsweredQuiz",
                                                      "argument": n}])],
            [text("Label", "", 44, rect(**FILL))])
        for n in range(1, 5)
    ], active=False)
    through = obj("ContinueThroughScreen", [rect(**FILL), comp("Image", color=[0.05, 0.2, 0.12, 0.96],
                                                               raycastTarget=True)], [
        text("Title", "Through the lost valley!", 64, rect((0, 0.5), (1, 0.5), pos=(0, 300), size=(-80, 200))),
        text("Body", "A few more surprises wait at the end of the path.", 44,
             rect((0, 0.5), (1, 0.5), pos=(0, 60), size=(-120, 200))),
        button("ContinueButton", "Continue", rect((0.5, 0.5), pos=(0, -250), size=(420, 140)), [0.2, 0.6, 0.3, 1],
               [("PhotoController", "HideThroughScreen")]),
    ], active=False)
    children = [top, nav, encounter, toolbar] + photo_card("Canvas", "Photo", (0, 150), size=(700, 820), fades=True) + [quiz, through]
    return obj("Canvas", [comp("Canvas", sortingOrder=1)], children)


def photo_controller():
    """The quest photo: the shot, its card and titles, and the quiz."""
    panel = "Canvas/ARCharacterInteractionPanel"
    quiz = "Canvas/QuizScreen"
    fields = dict(MapManager="GameMap", hasQuiz=True, interactionPanel=panel, playerCam="ARCamera",
                  photo="Canvas/Photo", photoTexture="Canvas/Photo/Picture", successTitle=panel + "/SuccessTitle",
                  tryAgainTitle=panel + "/TryAgainTitle", QuizScreen=quiz, QuestionText=quiz + "/QuestionText",
                  GOName="Canvas/Photo/PhotoTitle", GODetails="Canvas/Photo/PhotoDetails",
                  GORating="Canvas/Photo/PhotoRating", ContinueThroughScreen="Canvas/ContinueThroughScreen",
                  timeToHidePhoto=5)
    for n in range(1, 5):
        fields["buttonAnswer%d" % n] = "%s/Answer%d" % (quiz, n)
        fields["buttonAnswerText%d" % n] = "%s/Answer%d/Label" % (quiz, n)
    return comp("TakePhoto", **fields)


def quest_scene(ids):
    heights = focus_heights()
    n = len(ids)
    characters = [character(i, colour_of(k, n), PROPS[k % len(PROPS)], heights.get(i, 0.0)) for k, i in enumerate(ids)]
    details = obj("ARMarkerDetailsPanel", [], [
        obj("Canvas", [comp("Canvas", sortingOrder=4)], details_children("ARMarkerDetailsPanel", True, True))],
        active=False)
    delete_prompt = obj("DeletePromptPanel", [comp("Canvas", sortingOrder=5)], [
        image("Background", [0, 0, 0, 0.85], rect(**FILL), raycast=True),
        text("Question", "Delete this photo? The ghost will count as not found again.", 48,
             rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -140), size=(-120, 200))),
    ] + photo_card("DeletePromptPanel", "DeletePhoto", (0, 100), size=(600, 720), enlarged_pos=(0, 100),
                   enlarged_scale=1.2, active=True) + [
        button("ConfirmDelete", "Delete", rect((0.5, 0), pos=(-220, 220), size=(360, 130)), [0.75, 0.2, 0.2, 1],
               [("GameMap", "DeletePhoto")]),
        button("CancelDelete", "Keep", rect((0.5, 0), pos=(220, 220), size=(360, 130)), [0.15, 0.35, 0.8, 1],
               [("GameMap", "HideDeletePrompt")]),
    ], active=False)
    return {"objects": [
        obj("ARManager", [comp("ARManager"), comp("HostControlReceiver")]),
        obj("EventSystem", [comp("EventSystem")]),
        obj("ARCamera", [comp("ARCameraTrackerNew"), comp("Camera", fieldOfView=60)], [detector()],
            tag="MainCamera", position=[0, 1, 0]),
        obj("GameMap", [comp("GameMapManager", detailPhoto="ARMarkerDetailsPanel/Canvas/DetailPhoto",
                             targetMeter="ARCamera/TargetMeter", appName="Champ de Mars", journal="Journal",
                             deletePromptPanel="DeletePromptPanel", deletePhoto="DeletePromptPanel/DeletePhoto")]),
        obj("ARMapMarkers"),
        obj("ARNavigationPath"),
        # The characters stand 6 units ahead of where the player faced when the quest
        # began, and go with the player, so the one met is always near.
        obj("ARGameCharacters", [comp("LBARObjectCameraLinked")], characters),
        hud(),
        journal_frame("Journal", "Journal", [("GameMap", "HideJournal")], 3, False),
        details,
        delete_prompt,
        obj("PhotoController", [photo_controller()]),
        # Shown, it ends the quest and opens the review.
        obj("FinishQuestTrigger", [comp("EndGameOnEnterMarker", GameManager="GameMap")], active=False),
        # The AR check with its status panel, hidden once AR can run.
        {"template": "ARCheck"},
    ]}


def with_component(o, c):
    o["components"].append(c)
    return o


def review_scene():
    panel_path = "Canvas/ARMarkerDetailsPanel"
    details = obj("ARMarkerDetailsPanel", [rect(**FILL)], [
        obj("Canvas", [comp("Canvas", sortingOrder=2)], details_children(panel_path, False, False))], active=False)
    frame = journal_frame("ReviewFrame", "", None, None, True)
    frame["components"] = [rect(**FILL)]
    # The frame's list path is written from the top canvas.
    frame["children"][2]["components"][1]["fields"]["content"] = "Canvas/ReviewFrame/List/ListScrollContent"
    # The scene's own background and title stand behind the frame; the list stops
    # above the score.
    frame["children"] = [c for c in frame["children"] if c["name"] not in ("Title", "Background")]
    frame["children"][0]["components"][0]["fields"]["sizeDelta"] = [-60, -680]
    return {"objects": [
        obj("ARManager", [comp("ARManager"), comp("HostControlReceiver")]),
        obj("EventSystem", [comp("EventSystem")]),
        obj("Canvas", [comp("Canvas")], [
            image("Background", [0.1, 0.13, 0.2, 1], rect(**FILL)),
            text("Title", "Your ghost journal", 64, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -70), size=(-80, 100))),
            frame,
            text("ScoreLabel", "Total score", 36, rect((0.5, 0), pos=(0, 330), size=(600, 50)), [0.8, 0.85, 0.95, 1]),
            text("ScoreText", "", 72, rect((0.5, 0), pos=(0, 260), size=(600, 90))),
            with_component(button("BackButton", "Back to start", rect((0.5, 0), pos=(0, 120), size=(440, 130)),
                                  [0.15, 0.35, 0.8, 1], [("Canvas/BackButton", "StartAnyScene", "Start")]),
                           comp("ButtonFunctions")),
            details,
        ]),
        obj("GameEnd", [comp("GameEndManager", reviewFrame="Canvas/ReviewFrame", appName="Champ de Mars",
                                  ARMarkerDetailsPanel=panel_path, detailPhoto=panel_path + "/Canvas/DetailPhoto",
                                  ScoreText="Canvas/ScoreText")]),
    ]}


def release_scene(ids):
    """The quest's characters in three rows before the camera; "Release" shows those found."""
    heights = focus_heights()
    n = len(ids)
    rows = [ids[0:5], ids[5:10], ids[10:]]
    animals = []
    for r, row in enumerate(rows):
        for c, marker_id in enumerate(row):
            k = ids.index(marker_id)
            ghost = character(marker_id, colour_of(k, n), PROPS[k % len(PROPS)], heights.get(marker_id, 0.0))
            ghost.pop("components", None)  # no aim point in this scene
            ghost.pop("active", None)  # "Release" hides the ones not found
            lift = -ghost["position"][1]  # its origin stands this far below its drawn middle
            # the drawn middle of each character on its row: rows higher and further back
            ghost["position"] = [round((c - (len(row) - 1) / 2) * 1.2, 3), round(-1.5 + 2.0 * r - lift, 3),
                                 12 + 0.5 * r]
            animals.append(ghost)
    return {"objects": [
        obj("ARManager", [comp("ARManager"), comp("HostControlReceiver")]),
        obj("EventSystem", [comp("EventSystem")]),
        obj("ARCamera", [comp("Camera", fieldOfView=60)], tag="MainCamera", position=[0, 1, 0]),
        obj("Release", [comp("ReleaseAnimals")]),
        obj("Animals", [], animals, position=[0, 1, 0]),
        obj("Canvas", [comp("Canvas")], [
            text("Title", "Release the animals", 64,
                 rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -120), size=(-120, 120))),
            text("Body", "Every ghost you found on the quest is free here.", 40,
                 rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -250), size=(-120, 120))),
        ]),
        {"template": "ARCheck"},
    ]}


# ---------------------------------------------------------------- templates


def marker_template():
    """One map marker view: its pin, title and distance, and the box a tap ray hits.

    The title and the distance are small world-space canvases above and below the pin,
    in dark ink, which reads against the sky and the ground alike."""
    def label(name, y, size, font):
        return obj(name, [
            comp("RectTransform", sizeDelta=list(size)),
            comp("Canvas", renderMode="WorldSpace", pixelsPerUnit=2, sortingOrder=101),
            comp("Text", text="", fontSize=font, color=[0.06, 0.08, 0.14, 1], alignment="MiddleCenter"),
        ], position=[0, y, 0], scale=[0.02, 0.02, 0.02])

    return obj("MarkerTemplate", [
        comp("SpriteRenderer", size=[6, 8], sortingOrder=100),
        comp("BoxCollider", size=[6, 8, 1]),
    ], [
        label("Title", 5, (600, 80), 48),
        label("Distance", -4.8, (400, 70), 44),
    ])


def journal_entry_template():
    """One journal entry: the picture, the heading under it and the visited tick."""
    return obj("JournalEntry", [
        rect((0, 1), pivot=(0, 1), size=(220, 200)),
        comp("Image", color=[0.95, 0.95, 0.97, 1]),
        comp("Button", onClick=[]),
    ], [
        # As tall as the entry allows and of a fixed width, so that neither the map's
        # short entries nor the review's tall ones stretch a square photo far out of shape.
        obj("Image", [rect((0.5, 0), (0.5, 1), pos=(0, 20), size=(188, -56)),
                      comp("Image", color=WHITE, raycastTarget=False)]),
        text("Text", "", 24, rect((0, 0), (1, 0), pivot=(0.5, 0), pos=(0, 4), size=(-8, 36)), INK),
        obj("tick", [rect((1, 1), pivot=(1, 1), pos=(-4, -4), size=(48, 48)),
                     comp("Image", sprite="ui/tick", color=WHITE, raycastTarget=False)]),
    ])


def main():
    ids = quest_ids()
    resources = CONTENT / "resources"
    n = len(ids)
    for k, marker_id in enumerate(ids):
        colour, number = colour_of(k, n), number_of(marker_id)
        write(resources / "marker_icons_unvisited" / f"{marker_id}.png", pin(colour, number, False).png())
        write(resources / "marker_icons_visited" / f"{marker_id}.png", pin(colour, number, True).png())
        write(resources / "hero_images" / f"{marker_id}.png", hero(colour, number, PROPS[k % len(PROPS)]).png())
    write(resources / "ui" / "tick.png", tick_picture().png())
    write(CONTENT / "templates" / "MarkerTemplate.json", marker_template())
    write(CONTENT / "templates" / "JournalEntry.json", journal_entry_template())
    write(CONTENT / "scenes" / "ARGame.json", quest_scene(ids))
    write(CONTENT / "scenes" / "EndGame.json", review_scene())
    write(CONTENT / "scenes" / "ReleaseTheAnimals.json", release_scene(ids))


if __name__ == "__main__":
    main()
