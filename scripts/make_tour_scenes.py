#!/usr/bin/env python3
"""Writes the fifteen tour scenes of the built-in content.

Each scene has the AR camera rig, the manager, the setup panel, the AR check (the
template "ARCheck") and its geo-anchored object, shown by a small model of simple meshes whose base stands on the ground
once the object's stored height and scale are applied. Run from the repository root:
    scripts/make_tour_scenes.py
"""
import json
from pathlib import Path

# scene, uid, coordinateY, scaleY, model kind, colour
TOUR = [
    ("P03Panorama", "ComparisonChart1", -7, 3, "board", (0.85, 0.85, 0.8)),
    ("P08EruptionDeposits", "EruptionDeposits1", -20, 7, "layers", (0.55, 0.45, 0.35)),
    ("P12TrinityTerraceEruption", "TrinityTerraceEruption1", -20, 7, "cone", (0.6, 0.35, 0.25)),
    ("P16TaruvaleGeyser", "TaruvaleGeyser1", -10, 8, "geyser", (0.85, 0.9, 0.95)),
    ("P24InfernoCraterVideo", "InfernoCraterVideo1", 0, 1, "screen", (0.1, 0.1, 0.12)),
    ("P05P07SouthernCrater", "SouthernCrater1", -50, 30, "crater", (0.45, 0.4, 0.35)),
    ("P07SouthernCrater", "SouthernCrater2", -50, 20, "crater", (0.5, 0.42, 0.33)),
    ("P10P11LakeTemperature", "LakeOverlay1", -30, 1, "lake", (0.2, 0.5, 0.8)),
    ("P11LakeTemperature", "LakeOverlay2", -20, 1, "lake", (0.9, 0.45, 0.2)),
    ("P13Stomatalites", "Stomatalites1", -5, 8, "mounds", (0.45, 0.55, 0.35)),
    ("P32SoilLayers", "SoilLayers1", -3, 6, "layers", (0.5, 0.35, 0.2)),
    ("L10WhiteTerrace", "WhiteTerrace1", -40, 8, "terrace", (0.95, 0.95, 0.92)),
    ("L12PinkTerrace", "PinkTerrace1", -30, 10, "terrace", (0.95, 0.7, 0.75)),
    ("L01OldLakeEdge", "OldLakeEdge1", -100, 15, "shore", (0.6, 0.55, 0.4)),
    ("P24InfernoCraterImage", "InfernoCraterImage1", -20, 25, "crater", (0.3, 0.6, 0.55)),
]


def mesh(name, kind, pos, scale, colour, rotation=(0, 0, 0)):
    return {"name": name, "position": list(pos), "rotation": list(rotation), "scale": list(scale),
            "components": [{"type": "MeshFilter", "fields": {"mesh": kind}},
                           {"type": "MeshRenderer", "fields": {"color": list(colour) + [1]}}]}


def shade(c, f):
    return tuple(min(1.0, round(v * f, 3)) for v in c)


def model(kind, base, colour):
    """Parts in the object's own units, the base at local height `base`."""
    b = base
    if kind == "board":
        return [mesh("Post", "Cube", (0, b + 0.5, 0), (0.1, 1, 0.1), shade(colour, 0.5)),
                mesh("Board", "Cube", (0, b + 1.3, 0), (1.6, 0.9, 0.05), colour)]
    if kind == "geyser":
        return [mesh("Vent", "Cylinder", (0, b + 0.1, 0), (0.6, 0.1, 0.6), (0.5, 0.45, 0.4)),
                mesh("Column", "Cylinder", (0, b + 1.2, 0), (0.25, 1.0, 0.25), colour),
                mesh("Plume", "Sphere", (0, b + 2.4, 0), (0.9, 0.7, 0.9), colour)]
    if kind == "screen":
        return [mesh("Frame", "Cube", (0, b + 1.2, 0), (1.8, 1.1, 0.08), colour),
                mesh("Picture", "Quad", (0, b + 1.2, -0.05), (1.6, 0.9, 1), (0.9, 0.35, 0.1))]
    if kind == "crater":
        return [mesh("Rim", "Cylinder", (0, b + 0.05, 0), (1.0, 0.05, 1.0), colour),
                mesh("Floor", "Cylinder", (0, b + 0.07, 0), (0.7, 0.03, 0.7), shade(colour, 0.6))]
    if kind == "lake":
        return [mesh("Water", "Cube", (0, b + 0.05, 0), (12, 0.1, 8), colour)]
    if kind == "mounds":
        return [mesh("Mound%d" % i, "Sphere", (x, b + 0.15, z), (0.6, 0.3, 0.6), shade(colour, f))
                for i, (x, z, f) in enumerate([(0, 0, 1.0), (0.7, 0.3, 0.85), (-0.6, 0.4, 0.9)])]
    if kind == "layers":
        return [mesh("Layer%d" % i, "Cube", (0, b + 0.15 + 0.3 * i, 0), (1.2, 0.3, 0.4), shade(colour, 1.0 - 0.15 * i))
                for i in range(4)]
    if kind == "terrace":
        return [mesh("Step%d" % i, "Cube", (0, b + 0.1 + 0.2 * i, 0.3 * i), (2.0 - 0.3 * i, 0.2, 1.2), colour)
                for i in range(4)]
    if kind == "shore":
        return [mesh("Bank", "Cube", (0, b + 0.1, 0), (3, 0.2, 0.6), colour),
                mesh("Water", "Cube", (0, b + 0.02, 1.2), (3, 0.04, 1.8), (0.25, 0.45, 0.6))]
    if kind == "cone":
        return [mesh("Cone", "Cylinder", (0, b + 0.4, 0), (0.9, 0.4, 0.9), colour),
                mesh("Ash", "Sphere", (0, b + 1.0, 0), (0.5, 0.4, 0.5), (0.4, 0.4, 0.42))]
    raise ValueError(kind)


def scene(uid, coordinate_y, scale_y, kind, colour):
    base = -coordinate_y / scale_y if scale_y else 0
    return {"objects": [
        {"name": "ARManager", "components": [{"type": "ARManager"}, {"type": "HostControlReceiver"}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "ARCamera", "tag": "MainCamera", "position": [0, 1, 0],
         "components": [{"type": "ARCameraTrackerNew"}, {"type": "Camera", "fields": {"fieldOfView": 60}}]},
        {"template": "SetupManager"},
        {"name": uid, "components": [{"type": "LBARObjectNew", "fields": {"uid": uid}},
                                     {"type": "LBARViewingTimer"}],
         "children": [{"name": "Model", "children": model(kind, base, colour)}]},
        # The AR check with its status panel, hidden once AR can run.
        {"template": "ARCheck"},
    ]}


def main():
    scenes = Path(__file__).resolve().parent.parent / "content" / "scenes"
    for name, uid, coordinate_y, scale_y, kind, colour in TOUR:
        (scenes / f"{name}.json").write_text(json.dumps(scene(uid, coordinate_y, scale_y, kind, colour), indent=2) + "\n")


if __name__ == "__main__":
    main()
