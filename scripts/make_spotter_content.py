#!/usr/bin/env python3
"""Writes the spotter game's built-in content.

- the scene "ButterfliesTest": printed pictures of New Zealand creatures (the
  reference images "kiwi", "tui" and "weta") pop their creature up in front of the
  camera; the player places it on the floor, takes a photo and reads its fun fact;
- the templates "spotter/Kiwi", "spotter/Tui" and "spotter/Weta": the creatures that
  are placed, built from the engine's meshes, standing on their origin and facing +Z;
- the picture "spotter/placement_ring": the ring that marks where a tap places.

The scene's screens and the photo card are built with the quest's helpers
(make_quest_content.py). Run from anywhere:
    scripts/make_spotter_content.py
"""
import json
import math

from make_quest_content import (CONTENT, FILL, INK, WHITE, Picture, button, comp, image, mesh, obj, photo_card,
                                rect, text, write)

GAME = "SpotterGame"
PHOTO = "PhotoCanvas"
FUN_FACT = "FunFactPanel"
IN_FRONT = "ARCamera/InFrontOfCamera"
RING = "spotter/placement_ring"

# Where the activation objects wait until their picture is seen: farther than the
# camera draws, so that a waiting creature never shows.
OUT_OF_SIGHT = [0, -5000, 0]

# ---------------------------------------------------------------- the creatures


def limb(name, a, b, radius, colour):
    """A cylinder from point a to point b (the mesh runs along Y, 2 units long)."""
    d = [b[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(v * v for v in d))
    dx, dy, dz = (v / length for v in d)
    # Ry(yaw) * Rx(pitch) turns +Y onto (sin p sin y, cos p, sin p cos y).
    pitch = math.degrees(math.acos(max(-1.0, min(1.0, dy))))
    yaw = math.degrees(math.atan2(dx, dz)) if abs(dx) + abs(dz) > 1e-9 else 0.0
    centre = [round((a[i] + b[i]) / 2, 4) for i in range(3)]
    return mesh(name, "Cylinder", centre, (radius * 2, round(length / 2, 4), radius * 2), colour,
                rotation=(round(pitch, 2), round(yaw, 2), 0))


def ball(name, pos, size, colour, rotation=(0, 0, 0)):
    return mesh(name, "Sphere", pos, size, colour, rotation=rotation)


def kiwi():
    """A kiwi, 0.3 m from tail to beak tip: round brown body, small head, long pale beak."""
    brown, dark, beak, leg = (0.45, 0.32, 0.2), (0.33, 0.23, 0.14), (0.86, 0.78, 0.56), (0.42, 0.37, 0.3)
    parts = [
        ball("Body", (0, 0.13, -0.02), (0.2, 0.17, 0.26), brown),
        ball("Head", (0, 0.19, 0.11), (0.09, 0.085, 0.09), dark),
        limb("Beak", (0, 0.185, 0.15), (0, 0.14, 0.3), 0.008, beak),
        ball("EyeLeft", (-0.037, 0.205, 0.135), (0.014, 0.014, 0.014), (0.05, 0.05, 0.05)),
        ball("EyeRight", (0.037, 0.205, 0.135), (0.014, 0.014, 0.014), (0.05, 0.05, 0.05)),
    ]
    for side, x in (("Left", -0.05), ("Right", 0.05)):
        parts.append(limb("Leg" + side, (x, 0.08, 0), (x, 0.01, 0.02), 0.012, leg))
        parts.append(mesh("Foot" + side, "Cube", (x, 0.006, 0.04), (0.035, 0.012, 0.06), leg))
    return obj("Kiwi", children=parts)


def tui():
    """A tūī, 0.25 m high: dark glossy body and wings, the white tufts at its throat."""
    body, wing, black, white = (0.07, 0.1, 0.13), (0.1, 0.22, 0.26), (0.03, 0.03, 0.03), (0.97, 0.97, 0.97)
    parts = [
        ball("Body", (0, 0.13, 0), (0.1, 0.15, 0.11), body, rotation=(-15, 0, 0)),
        ball("Head", (0, 0.225, 0.035), (0.075, 0.075, 0.075), body),
        limb("Beak", (0, 0.228, 0.07), (0, 0.222, 0.1), 0.007, black),
        ball("TuftLeft", (-0.013, 0.19, 0.07), (0.026, 0.026, 0.026), white),
        ball("TuftRight", (0.013, 0.19, 0.07), (0.026, 0.026, 0.026), white),
        ball("WingLeft", (-0.052, 0.135, -0.01), (0.022, 0.12, 0.1), wing, rotation=(-15, 0, 0)),
        ball("WingRight", (0.052, 0.135, -0.01), (0.022, 0.12, 0.1), wing, rotation=(-15, 0, 0)),
        mesh("Tail", "Cube", (0, 0.07, -0.085), (0.05, 0.012, 0.11), body, rotation=(-35, 0, 0)),
        ball("EyeLeft", (-0.03, 0.235, 0.055), (0.012, 0.012, 0.012), (0.5, 0.3, 0.1)),
        ball("EyeRight", (0.03, 0.235, 0.055), (0.012, 0.012, 0.012), (0.5, 0.3, 0.1)),
    ]
    for side, x in (("Left", -0.02), ("Right", 0.02)):
        parts.append(limb("Leg" + side, (x, 0.07, 0), (x, 0.0, 0.01), 0.005, black))
    return obj("Tui", children=parts)


def weta():
    """A giant wētā, 0.2 m long with its legs: banded brown body, long antennae and
    the big spiny hind legs raised above its back."""
    shell, band, head, leg = (0.5, 0.33, 0.16), (0.32, 0.2, 0.1), (0.28, 0.17, 0.08), (0.42, 0.28, 0.14)
    parts = [
        ball("Head", (0, 0.04, 0.075), (0.036, 0.04, 0.036), head),
        ball("Thorax", (0, 0.045, 0.035), (0.048, 0.04, 0.055), shell),
        ball("Abdomen0", (0, 0.045, -0.01), (0.055, 0.045, 0.05), band),
        ball("Abdomen1", (0, 0.042, -0.045), (0.052, 0.042, 0.048), shell),
        ball("Abdomen2", (0, 0.037, -0.078), (0.044, 0.036, 0.042), band),
    ]
    for side, s in (("Left", -1), ("Right", 1)):
        parts += [
            limb("Antenna" + side, (s * 0.008, 0.05, 0.09), (s * 0.06, 0.11, 0.2), 0.0015, head),
            limb("FrontLeg" + side, (s * 0.015, 0.035, 0.05), (s * 0.05, 0.0, 0.08), 0.004, leg),
            limb("MiddleLeg" + side, (s * 0.02, 0.035, 0.02), (s * 0.065, 0.0, 0.02), 0.004, leg),
            limb("HindThigh" + side, (s * 0.022, 0.045, -0.02), (s * 0.045, 0.09, -0.075), 0.007, leg),
            limb("HindShin" + side, (s * 0.045, 0.09, -0.075), (s * 0.06, 0.0, -0.12), 0.0045, leg),
        ]
    return obj("Weta", children=parts)


CREATURES = {"Kiwi": kiwi, "Tui": tui, "Weta": weta}

# ---------------------------------------------------------------- the markers

# One record per printed picture. The placing line is the instruction followed by
# "(placed/limit)" when more than one may be placed, hence the trailing spaces.
MARKERS = [
    dict(image="kiwi", template="Kiwi", name="Kiwi", limit=1, anchored=False, height=0.23, pop_scale=1.0,
         instruction="Aim at the floor and tap to put the kiwi down ",
         photo_title="Kiwi", photo_subject="A kiwi out foraging",
         photo_text="The kiwi comes out at night to hunt for worms and grubs.",
         fact_title="A nose at the end of its beak",
         fact="The kiwi is the only bird with its nostrils at the tip of its beak. It sniffs out worms and "
              "grubs under the leaf litter at night, and it cannot fly.",
         sound="kiwi_call", effect="feathers"),
    dict(image="tui", template="Tui", name="Tūī", limit=3, anchored=False, height=0.26, pop_scale=1.0,
         instruction="Aim at the floor and tap to place a tūī ",
         photo_title="Tūī", photo_subject="Tūī singing together",
         photo_text="Tūī sing from the treetops all year round.",
         fact_title="Two voices at once",
         fact="A tūī has two voice boxes, so it can sing two notes at the same time. It copies other birds, "
              "and even people. Look for the white tufts of feathers at its throat.",
         sound="tui_song", effect="sparkles"),
    dict(image="weta", template="Weta", name="Wētā", limit=1, anchored=True, height=0.12, pop_scale=1.8,
         instruction="Keep the picture in view: the wētā sits on it ",
         photo_title="Wētā", photo_subject="A giant wētā on its picture",
         photo_text="Giant wētā live only in New Zealand.",
         fact_title="A giant among insects",
         fact="Giant wētā are among the heaviest insects in the world: one weighed 71 grams, more than a "
              "sparrow. A wētā hears with ears on its front legs.",
         sound="weta_chirp", effect="leaves"),
    # A life-size bird that wanders about where it is put: it pops up small and is
    # placed from the creatures' own template.
    dict(image="cassowary", template="CassowaryModel", name="Cassowary", limit=1, anchored=False, height=1.9,
         pop_scale=0.14, model="creatures/CassowaryModel", placed="creatures/Cassowary",
         instruction="Aim at the ground and tap: the cassowary walks about where you put it ",
         photo_title="Cassowary", photo_subject="A southern cassowary on the move",
         photo_text="The cassowary lives in the rainforests of northern Australia and New Guinea.",
         fact_title="A dinosaur's cousin",
         fact="The southern cassowary stands up to 1.8 m tall and can run at 50 km/h. Its helmet, the casque, "
              "may help it hear the deep booming calls of other cassowaries.",
         sound="cassowary_boom", effect="dust"),
]


def model_path(m):
    return m.get("model", "spotter/" + m["template"])


def placed_path(m):
    return m.get("placed", "spotter/" + m["template"])


def activation_object(m):
    """The object a picture pops up: its record, its sound and effect, and the creature
    with its name above it. It pops at the camera's front point; the creature stands
    a little above that point, so that it does not hide the spot where taps place,
    turned to face a player who looks north; the label reads from the camera's side."""
    lift, height = 0.2, m["height"] * m["pop_scale"]
    label = obj("Label", [
        comp("RectTransform", sizeDelta=[720, 90]),
        comp("Canvas", renderMode="WorldSpace", pixelsPerUnit=2, sortingOrder=10),
        comp("Text", text=m["name"] + " found!", fontSize=60, color=[1, 0.93, 0.4, 1], alignment="MiddleCenter"),
    ], position=[0, round(lift + height + 0.08, 3), 0], scale=[0.001, 0.001, 0.001])
    record = comp("LocationMarkerManager", ActivationMarkerName=m["image"], AttachToMarker=m["anchored"],
                  ClearWhenTrackingLost=m["anchored"], CharacterName=m["name"],
                  PlaceableObject=placed_path(m), MaxSpawnable=m["limit"],
                  PlacementInstruction=m["instruction"], PhotoSubject=m["photo_subject"],
                  PhotoTitle=m["photo_title"], PhotoText=m["photo_text"], FunFactTitle=m["fact_title"],
                  FunFact=m["fact"], InFrontOfCameraGameObject=IN_FRONT)
    return obj("ActivationPop_" + m["image"], [
        record,
        comp("AudioSource", clip=m["sound"]),
        comp("ParticleSystem", effect=m["effect"]),
    ], [
        {"template": model_path(m), "name": "Model", "position": [0, lift, 0], "rotation": [0, 180, 0],
         "scale": [m["pop_scale"]] * 3},
        label,
    ], tag="Respawn", position=OUT_OF_SIGHT)


# ---------------------------------------------------------------- the scene


def cut_out(pic, cx, cy, r):
    """Clears a disc of the picture (Picture.disc blends, so a clear colour would not)."""
    for y in range(pic.h):
        for x in range(pic.w):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                pic.px[y * pic.w + x] = [0, 0, 0, 0]


def placement_ring():
    pic = Picture(128, 128)
    pic.disc(64, 64, 62, (40, 200, 90, 255))
    pic.disc(64, 64, 56, (255, 255, 255, 255))
    cut_out(pic, 64, 64, 44)
    pic.disc(64, 64, 7, (255, 255, 255, 255))
    return pic


def placement_indicator():
    """The ring that shows where a tap places: 0.3 m across, a little above the surface."""
    ring = obj("Ring", [comp("MeshFilter", mesh="Plane"),
                        comp("MeshRenderer", color=[1, 1, 1, 1], texture=RING, unlit=True, twoSided=True)],
               position=[0, 0.003, 0], scale=[0.03, 1, 0.03])
    return obj("PlacementIndicator", children=[ring], active=False)


def banner(name, value, size, layout, colour=(0.05, 0.08, 0.12, 0.75), **keys):
    """A line of text on a dark band; taps go through it to the scene."""
    return obj(name, [layout, comp("Image", color=list(colour), raycastTarget=False),
                      comp("Text", text=value, fontSize=size, color=WHITE, alignment="MiddleCenter")], **keys)


def hud():
    """The title, the placing line, the help and the tracking line."""
    help_text = ("Find a printed picture of a kiwi, tūī or wētā and point your phone at it until the creature "
                 "pops up. Then aim at the floor and tap to place it. When all are placed, take a photo and read "
                 "the fun fact. Tap here to close.")
    return obj("Canvas", [comp("Canvas")], [
        text("Title", "Creature spotter", 64, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -120), size=(-120, 120))),
        banner("PlacingText", "", 40, rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -260), size=(-80, 130))),
        # A toggle: while it is on, its check mark, the help card, is shown.
        obj("HelpToggle", [rect((1, 1), pivot=(1, 1), pos=(-40, -420), size=(120, 120)),
                           comp("Image", color=[0.15, 0.35, 0.8, 1]),
                           comp("Toggle", isOn=False, graphic="Canvas/HelpToggle/Help")], [
            text("Label", "?", 64, rect(**FILL)),
            obj("Help", [rect((1, 1), pivot=(1, 1), pos=(0, -140), size=(900, 520)),
                         comp("Image", color=[0.05, 0.08, 0.12, 0.92])], [
                text("Body", help_text, 38, rect(**FILL), align="MiddleCenter")]),
        ]),
        text("DebugText", "", 26, rect((0, 0), pivot=(0, 0), pos=(24, 16), size=(760, 72)), [0.8, 0.8, 0.8, 1],
             align="LowerLeft"),
    ])


def photo_canvas():
    """The photo controls, shown once everything is placed: take a photo, then share it
    or read the fun fact."""
    fields = dict(photo=PHOTO + "/Photo", photoTexture=PHOTO + "/Photo/Picture", buttonShare=PHOTO + "/ShareButton",
                  buttonFunFact=PHOTO + "/FunFactButton", buttonTakePhoto=PHOTO + "/TakePhotoButton",
                  GOName=PHOTO + "/Photo/PhotoTitle", GODetails=PHOTO + "/Photo/PhotoDetails",
                  GORating=PHOTO + "/Photo/PhotoRating", timeToHidePhoto=5, appName="Taruvale",
                  imageFileName="/spotter_photo.png", hideShowCanvas=PHOTO)
    return obj(PHOTO, [comp("Canvas", sortingOrder=2), comp("TakePhotoExtinction", **fields)], [
        button("TakePhotoButton", "Take photo", rect((0.5, 0), pos=(0, 170), size=(360, 160)), [0.85, 0.2, 0.45, 1],
               [(PHOTO, "TakeSnap")], font=52),
        button("ShareButton", "Share", rect((0.5, 0), pos=(-330, 170), size=(260, 140)), [0.5, 0.2, 0.8, 1],
               [(PHOTO, "ShareImage")], active=False),
        button("FunFactButton", "Fun fact", rect((0.5, 0), pos=(330, 170), size=(260, 140)), [0.2, 0.6, 0.3, 1],
               [(GAME, "ShowFunFact")], active=False),
    ] + spotter_photo_card(), active=False)


def spotter_photo_card():
    """The quest's photo card, made taller: its details line carries the whole fun fact."""
    card, pose = photo_card(PHOTO, "Photo", (0, 260), size=(700, 1060), fades=True)
    layout = {"PhotoTitle": (300, 56, 40), "PhotoDetails": (165, 200, 27), "PhotoRating": (30, 36, 30)}
    for child in card["children"]:
        if child["name"] in layout:
            y, height, font = layout[child["name"]]
            child["components"][0]["fields"].update(anchoredPosition=[0, y], sizeDelta=[-60, height])
            child["components"][1]["fields"]["fontSize"] = font
    return [card, pose]


def fun_fact_panel():
    return obj(FUN_FACT, [comp("Canvas", sortingOrder=3)], [
        image("Shade", [0, 0, 0, 0.6], rect(**FILL), raycast=True),
        image("Card", [0.98, 0.96, 0.88, 1], rect(pos=(0, 80), size=(900, 1000))),
        text("Title", "", 52, rect(pos=(0, 470), size=(800, 140)), [0.1, 0.3, 0.15, 1]),
        text("Text", "", 42, rect(pos=(0, 40), size=(780, 600)), INK, align="UpperCenter"),
        button("ContinueButton", "Find the next one", rect(pos=(0, -300), size=(560, 150)), [0.2, 0.6, 0.3, 1],
               [(GAME, "ContinueToNextMarker")]),
    ], active=False)


def spotter_scene():
    game = obj(GAME, [
        comp("SpotterGameSystem", takePhotoExtinction=PHOTO, arsession="AR Session",
             NoMarkerHint="Point your phone at a picture of a kiwi, tūī or wētā", FunFactUI=FUN_FACT,
             FunFactTitle=FUN_FACT + "/Title", FunFactText=FUN_FACT + "/Text"),
        # The bridge the game tells the host through.
        comp("HostMessenger"),
        comp("ImageTracking", debugText="Canvas/DebugText", TrackingTimout=1,
             trackedImageManager="AR Session Origin"),
        comp("ARTapToPlaceObject", PlacementIndicator="PlacementIndicator", PlacingText="Canvas/PlacingText",
             takePhotoExtinction=PHOTO, rayManager="AR Session Origin"),
    ])
    # The phone's camera at hand height; it turns with the phone and does not follow GPS.
    camera = obj("ARCamera", [comp("ARCameraTrackerNew", lockMovement=True), comp("Camera", fieldOfView=60)],
                 [obj("InFrontOfCamera", position=[0, 0, 1.5])], tag="MainCamera", position=[0, 1.4, 0])
    return {"objects": [
        obj("ARManager", [comp("ARManager"), comp("HostControlReceiver")]),
        obj("EventSystem", [comp("EventSystem")]),
        # The AR layer first: its managers hand each frame's report to what comes after.
        obj("AR Session", [comp("ARSession")]),
        obj("AR Session Origin", [comp("ARTrackedImageManager"), comp("ARRaycastManager")]),
        camera,
        game,
        placement_indicator(),
        hud(),
        photo_canvas(),
        fun_fact_panel(),
    ] + [activation_object(m) for m in MARKERS] + [
        {"template": "ARCheck"},
    ]}


def check_library():
    """Every marker's picture must be in the AR layer's reference-image library."""
    library = json.loads((CONTENT / "resources" / "ar" / "reference_images.json").read_text())
    names = {i["name"] for i in library["images"]}
    missing = [m["image"] for m in MARKERS if m["image"] not in names]
    if missing:
        raise SystemExit("make_spotter_content: no reference image for " + ", ".join(missing) +
                         " in content/resources/ar/reference_images.json")


def main():
    check_library()
    write(CONTENT / "resources" / (RING + ".png"), placement_ring().png())
    for name, build in CREATURES.items():
        write(CONTENT / "templates" / "spotter" / (name + ".json"), build())
    write(CONTENT / "scenes" / "ButterfliesTest.json", spotter_scene())


if __name__ == "__main__":
    main()
