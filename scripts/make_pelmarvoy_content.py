#!/usr/bin/env python3
"""Writes the content of the quest object selection.

- the templates "pelmarvoy/<id>": the selectable quest objects, built from primitives;
- the sprites "pelmarvoy/badges/<id>" (each object's badge) and "pelmarvoy/ring" (the
  placement indicator's ring);
- the scenes "PelmarvoySelect" (one button per object) and "AR-pelmarvoy" (place the
  chosen object on a surface, collect its badge).

The pictures are drawn with the quest content script's helpers, standard library only.
Run from anywhere:
    scripts/make_pelmarvoy_content.py
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_quest_content import (CONTENT, DARK, FILL, WHITE, Picture, button, comp, mesh, obj,  # noqa: E402
                                rect, shade, with_component, write)

# ---------------------------------------------------------------- the quest objects

# id, button label, colour (0..1), what the model and badge show
OBJECTS = [
    ("kiwi", "Kiwi", (0.55, 0.38, 0.22)),
    ("tui", "Tui", (0.12, 0.22, 0.35)),
    ("weta", "Weta", (0.45, 0.25, 0.12)),
]
SCENE = "AR-pelmarvoy"
SELECT_SCENE = "PelmarvoySelect"


def model_parts(object_id, colour):
    """The parts of a model, in metres, standing on the ground at the origin."""
    dark, light = shade(colour, 0.6), shade(colour, 1.5)
    beak = (0.85, 0.75, 0.55)
    if object_id == "kiwi":
        return [
            mesh("Body", "Sphere", (0, 0.17, 0), (0.26, 0.22, 0.32), colour),
            mesh("Head", "Sphere", (0, 0.24, 0.16), (0.1, 0.1, 0.1), dark),
            mesh("Beak", "Cylinder", (0, 0.18, 0.29), (0.015, 0.1, 0.015), beak, rotation=(70, 0, 0)),
            mesh("LegL", "Cylinder", (-0.05, 0.04, 0), (0.02, 0.04, 0.02), beak),
            mesh("LegR", "Cylinder", (0.05, 0.04, 0), (0.02, 0.04, 0.02), beak),
        ]
    if object_id == "tui":
        return [
            mesh("Body", "Sphere", (0, 0.2, 0), (0.16, 0.2, 0.24), colour),
            mesh("Head", "Sphere", (0, 0.32, 0.09), (0.1, 0.1, 0.1), colour),
            mesh("TuftL", "Sphere", (-0.015, 0.26, 0.14), (0.03, 0.03, 0.03), WHITE[:3]),
            mesh("TuftR", "Sphere", (0.015, 0.26, 0.14), (0.03, 0.03, 0.03), WHITE[:3]),
            mesh("Beak", "Cylinder", (0, 0.32, 0.16), (0.01, 0.03, 0.01), (0.1, 0.1, 0.1), rotation=(90, 0, 0)),
            mesh("Tail", "Cube", (0, 0.12, -0.14), (0.08, 0.02, 0.14), dark, rotation=(-30, 0, 0)),
            mesh("Perch", "Cylinder", (0, 0.03, 0), (0.04, 0.03, 0.04), (0.4, 0.3, 0.2)),
        ]
    # weta: a long body low on six legs, with feelers
    parts = [
        mesh("Body", "Sphere", (0, 0.06, -0.03), (0.09, 0.07, 0.22), colour),
        mesh("Head", "Sphere", (0, 0.07, 0.1), (0.07, 0.07, 0.07), dark),
    ]
    for k, z in enumerate((0.05, -0.02, -0.09)):
        for side, x in (("L", -0.08), ("R", 0.08)):
            parts.append(mesh(f"Leg{k}{side}", "Cube", (x, 0.03, z), (0.1, 0.012, 0.012), light,
                              rotation=(0, 0, 25 if side == "L" else -25)))
    for side, x in (("L", -0.03), ("R", 0.03)):
        parts.append(mesh(f"Feeler{side}", "Cube", (x, 0.1, 0.22), (0.006, 0.006, 0.22), dark,
                          rotation=(-15, 10 if side == "L" else -10, 0)))
    return parts


def template(object_id, colour):
    # Placed turned the way the camera looks: the model is turned about so that its
    # face, built along +Z, looks back at the player.
    return obj(object_id, children=[obj("Model", children=model_parts(object_id, colour), rotation=[0, 180, 0])])


# ---------------------------------------------------------------- pictures

def to255(c):
    return tuple(round(v * 255) for v in c) + (255,)


def badge(object_id, colour):
    """A round badge: a gold rim, the object's colour and its silhouette."""
    pic = Picture(256, 256)
    pic.disc(128, 128, 124, (200, 160, 40, 255))
    pic.disc(128, 128, 110, (250, 244, 225, 255))
    ink = to255(colour)
    if object_id == "kiwi":
        pic.ellipse(120, 150, 62, 48, ink)
        pic.disc(172, 120, 22, ink)
        pic.line(188, 126, 230, 168, 5, (120, 100, 60, 255))
        pic.line(105, 190, 100, 220, 5, (120, 100, 60, 255))
        pic.line(135, 190, 140, 220, 5, (120, 100, 60, 255))
    elif object_id == "tui":
        pic.ellipse(120, 140, 44, 60, ink)
        pic.disc(150, 86, 26, ink)
        pic.disc(150, 118, 9, (255, 255, 255, 255))
        pic.triangle((90, 180), (60, 230), (110, 190), ink)
        pic.line(170, 82, 192, 76, 4, (20, 20, 20, 255))
    else:
        pic.ellipse(118, 140, 70, 30, ink)
        pic.disc(188, 132, 18, ink)
        for x in (90, 120, 150):
            pic.line(x, 160, x - 18, 200, 4, ink)
            pic.line(x, 120, x - 18, 86, 4, ink)
        pic.line(200, 122, 236, 70, 3, ink)
        pic.line(204, 128, 240, 90, 3, ink)
    return pic


def ring():
    """The placement indicator: a white ring with a dot, clear elsewhere."""
    pic = Picture(128, 128)
    pic.fill(lambda x, y: 46 <= math.hypot(x - 64, y - 64) <= 60, (255, 255, 255, 255))
    pic.disc(64, 64, 6, (255, 255, 255, 255))
    return pic


# ---------------------------------------------------------------- scenes

def label(name, value, size, layout, colour=WHITE, **keys):
    """A text that lets taps through to the AR view."""
    return obj(name, [layout, comp("Text", text=value, fontSize=size, color=colour, alignment="MiddleCenter",
                                   raycastTarget=False)], **keys)


def panel(name, colour, layout, children=(), raycast=False, **keys):
    return obj(name, [layout, comp("Image", color=colour, raycastTarget=raycast)], children, **keys)


def manager():
    return obj("ARManager", [comp("ARManager"), comp("HostControlReceiver")])


def select_scene():
    buttons = []
    for k, (object_id, name, colour) in enumerate(OBJECTS):
        buttons.append(button(f"{name}Button", name, rect(pos=(0, 200 - 220 * k), size=(700, 170)),
                              list(colour) + [1], [(f"Choosers/{name}", "SetActive", True)], font=56))
    choosers = [obj(name, [comp("SetARSceneAndObject", objectName=object_id, sceneName=SCENE)], active=False)
                for object_id, name, _ in OBJECTS]
    return {"objects": [
        manager(),
        obj("EventSystem", [comp("EventSystem")]),
        obj("Canvas", [comp("Canvas")], [
            panel("Background", DARK, rect(**FILL)),
            label("Title", "Choose your animal", 72, rect((0, 1), (1, 1), (0.5, 1), (0, -160), (-120, 140))),
            label("Body", "Pick the animal you want to place in the world around you.", 40,
                  rect((0, 1), (1, 1), (0.5, 1), (0, -320), (-160, 160))),
        ] + buttons),
        # Showing one of these stores its choice and opens the AR scene.
        obj("Choosers", children=choosers),
    ]}


def ar_scene():
    records = [{"name": object_id, "gameObject": f"pelmarvoy/{object_id}", "badge": f"pelmarvoy/badges/{object_id}"}
               for object_id, _, _ in OBJECTS]
    bottom = dict(anchor_min=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0))
    return {"objects": [
        manager(),
        obj("EventSystem", [comp("EventSystem")]),
        # The AR managers first: they hand each frame's report to what comes after.
        obj("AR Session", [comp("ARSession")]),
        obj("AR Session Origin", [comp("ARRaycastManager")]),
        obj("ARCamera", [comp("Camera", fieldOfView=60),
                         comp("ARCameraTrackerNew", lockMovement=True)],
            tag="MainCamera", position=[0, 1.5, 0]),
        obj("TapToPlace", [
            comp("SetARObject", gameObjects=records),
            comp("ARTapToPlaceOG", objectToPlace=records[0]["gameObject"], placementIndicator="PlacementIndicator",
                 gameStartCanvas="GameStartCanvas", hideShowCanvas="PlacedCanvas", UIText="Canvas/UIText"),
        ]),
        obj("PlacementIndicator", [comp("MeshFilter", mesh="Plane"),
                                   comp("MeshRenderer", texture="pelmarvoy/ring", unlit=True, twoSided=True)],
            active=False, scale=[0.04, 1, 0.04]),
        obj("Canvas", [comp("Canvas")], [
            panel("UITextBar", [0.08, 0.11, 0.16, 0.7], rect(pos=(0, 120), size=(0, 160), **bottom)),
            label("UIText", "", 44, rect(pos=(0, 120), size=(-80, 160), **bottom)),
        ]),
        obj("GameStartCanvas", [comp("Canvas", sortingOrder=10)], [
            panel("Banner", [0.08, 0.11, 0.16, 0.8], rect((0, 0.5), (1, 0.5), pos=(0, 650), size=(-120, 360))),
            label("Title", "Look around", 64, rect((0, 0.5), (1, 0.5), pos=(0, 750), size=(-160, 100))),
            label("Hint", "Move your phone slowly from side to side while it finds the floor around you.", 42,
                  rect((0, 0.5), (1, 0.5), pos=(0, 600), size=(-160, 180))),
        ]),
        # Shown once the object stands; its badge check runs then.
        obj("PlacedCanvas", [comp("Canvas", sortingOrder=5),
                             comp("CheckForBadge", objects="TapToPlace", canvas="BadgeCanvas",
                                  badgeImage="BadgeCanvas/BadgeImage")], [
            label("DoneText", "Walk around it and take a good look.", 42,
                  rect((0, 0), (1, 0), (0.5, 0), (0, 300), (-120, 100))),
            with_component(button("ChooseAnotherButton", "Choose another",
                                  rect((0.5, 0), pivot=(0.5, 0), pos=(0, 420), size=(600, 140)), [0.15, 0.35, 0.8, 1],
                                  [("PlacedCanvas/ChooseAnotherButton", "StartAnyScene", SELECT_SCENE)]),
                           comp("ButtonFunctions")),
        ], active=False),
        obj("BadgeCanvas", [comp("Canvas", sortingOrder=20)], [
            panel("Shade", [0, 0, 0, 0.6], rect(**FILL), raycast=True),
            label("BadgeTitle", "Badge collected!", 64, rect(pos=(0, 420), size=(900, 120))),
            obj("BadgeImage", [rect(pos=(0, 60), size=(512, 512)), comp("Image", raycastTarget=False)]),
            button("CloseButton", "Close", rect(pos=(0, -340), size=(500, 140)), [0.15, 0.35, 0.8, 1],
                   [("PlacedCanvas", "hideCanvas")]),
        ], active=False),
        {"template": "ARCheck"},
    ]}


def main():
    for object_id, _, colour in OBJECTS:
        write(CONTENT / "templates" / "pelmarvoy" / f"{object_id}.json", template(object_id, colour))
        write(CONTENT / "resources" / "pelmarvoy" / "badges" / f"{object_id}.png", badge(object_id, colour).png())
    write(CONTENT / "resources" / "pelmarvoy" / "ring.png", ring().png())
    write(CONTENT / "scenes" / f"{SELECT_SCENE}.json", select_scene())
    write(CONTENT / "scenes" / f"{SCENE}.json", ar_scene())


if __name__ == "__main__":
    main()
