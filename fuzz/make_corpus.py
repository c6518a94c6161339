#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, made from the built-in content and the tests.

Usage: make_corpus.py OUT_DIR  ->  OUT_DIR/<target>/<seed files>

The seeds are made anew at fuzz time (scripts/fuzz.sh) rather than kept in the
repository; a target also keeps what it finds in its corpus folder between runs.
"""
import hashlib
import json
import os
import re
import shutil
import sqlite3
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CUT = b"\n@@\n"


def add(out, target, data):
    if isinstance(data, str):
        data = data.encode()
    folder = out / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def files(pattern_roots, suffix):
    for root in pattern_roots:
        for p in sorted((ROOT / root).rglob("*" + suffix)):
            if p.is_file():
                yield p


def content_roots():
    roots = [ROOT / "content"]
    roots += sorted(p for p in (ROOT / "tests/scenarios/content").iterdir() if (p / "scenes").is_dir())
    return roots


def content_seeds(out):
    """Each scene with the templates it includes, renamed T0, T1, ... as the target names them."""
    for root in content_roots():
        tdir = root / "templates"
        for scene in sorted((root / "scenes").glob("*.json")):
            names = []
            texts = {}

            def visit(text):
                for name in re.findall(r'"template"\s*:\s*"([^"]+)"', text):
                    if name in texts or not (tdir / (name + ".json")).is_file() or len(names) >= 12:
                        continue
                    names.append(name)
                    texts[name] = (tdir / (name + ".json")).read_text()
                    visit(texts[name])

            scene_text = scene.read_text()
            visit(scene_text)

            def rename(text):
                return re.sub(r'("template"\s*:\s*")([^"]+)(")',
                              lambda m: m.group(1) + ("T%d" % names.index(m.group(2)) if m.group(2) in names
                                                      else m.group(2)) + m.group(3), text)

            parts = [rename(scene_text)] + [rename(texts[n]) for n in names]
            add(out, "content", "\n@@\n".join(parts))
    # Templates that include each other, and one that includes itself.
    obj = lambda t: '{"name": "A", "template": "%s"}' % t
    add(out, "content", '{"objects": [%s]}\n@@\n{"children": [%s]}\n@@\n{"children": [%s]}' % (obj("T0"), obj("T1"), obj("T0")))
    add(out, "content", '{"objects": [%s]}\n@@\n{"name": "B", "template": "T0"}' % obj("T0"))
    add(out, "content", '{"objects": [{"name": "C", "components": [{"type": "Transform"}], "children": [%s]}]}\n@@\n'
        '{"components": [], "children": [{"name": "D", "active": false}]}' % obj("T0"))


def settings_seeds(out):
    with tempfile.TemporaryDirectory() as tmp:
        db = Path(tmp) / "settings.db"
        con = sqlite3.connect(db)
        con.execute("PRAGMA journal_mode=WAL")
        con.execute("CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
        rows = [("ProfileName", 2, "Ana"), ("MD", 1, 19.5), ("count", 0, 3), ("LBARScene", 2, "ARGame"),
                ("GameMarkersState", 2, '{"ghost00":{"isVisited":true,"photoName":"a.png","photoDescription":null,'
                                         '"photoRating":"3"}}'), ("nan", 1, None), ("bad", 7, "x"), ("f", 1, "text")]
        con.executemany("INSERT INTO entries VALUES(?, ?, ?)", rows[:5])
        con.commit()
        con.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        add(out, "settings_db", db.read_bytes())
        # Writes still in the log, as a kill leaves them.
        con.executemany("INSERT OR REPLACE INTO entries VALUES(?, ?, ?)", rows[5:])
        con.commit()
        wal = Path(str(db) + "-wal")
        add(out, "settings_db", db.read_bytes() + CUT + wal.read_bytes())
        con.close()
        empty = Path(tmp) / "empty.db"
        sqlite3.connect(empty).execute("CREATE TABLE other(x)").connection.commit()
        add(out, "settings_db", empty.read_bytes())
    add(out, "settings_db", b"")


def scenario_events(path):
    try:
        doc = json.loads(path.read_text())
    except (ValueError, UnicodeDecodeError):
        return None
    return doc if isinstance(doc, dict) and isinstance(doc.get("events"), list) else None


def session_seeds(out, scenarios):
    """A scenario's events as session lines: each event without its "at", steps between."""
    for path in scenarios:
        doc = scenario_events(path)
        if not doc:
            continue
        lines, clock = [], 0.0
        for ev in doc["events"][:40]:
            if not isinstance(ev, dict):
                continue
            at = ev.pop("at", clock)
            if isinstance(at, (int, float)) and at > clock:
                lines.append(json.dumps({"step": min(at - clock, 0.5)}))
                clock = at
            lines.append(json.dumps(ev))
        lines.append('{"step": 0.5}')
        add(out, "session", "\n".join(lines) + "\n")


def main():
    out = Path(sys.argv[1])
    json_files = list(files(["content", "tests"], ".json"))
    scenarios = [p for p in json_files if p.parent.name == "scenarios" or p.parent.name == "demo"]
    for p in json_files:
        add(out, "json", p.read_bytes())
    for p in scenarios:
        add(out, "scenario", p.read_bytes())
    for p in files(["content", "tests"], ".gpx"):
        add(out, "gpx", p.read_bytes())
    for p in files(["content", "tests"], ".png"):
        if p.stat().st_size < 64 * 1024:
            add(out, "png", p.read_bytes())
    configs = list((ROOT / "content/resources/game_configs").glob("*.json"))
    for p in configs:
        add(out, "quest_config", p.read_bytes())
        ids = list(json.loads(p.read_text()).values())
        state = {r["id"]: {"isVisited": i % 2 == 0, "photoName": "p%d.png" % i if i % 3 == 0 else None,
                           "photoDescription": None, "photoRating": str(i % 5)}
                 for i, r in enumerate(ids) if isinstance(r, dict) and "id" in r}
        add(out, "saved_state", json.dumps(state, separators=(",", ":")))
    add(out, "saved_state", '{"x":{"isVisited":false}}')
    params = {"targetLatitude": 48.857643, "targetLongitude": 2.295668, "coordinateY": 1.5, "initialRotationX": 0.0,
              "initialRotationY": 360.0, "initialRotationZ": 0.0, "scaleX": 1.0, "scaleY": 1.0, "scaleZ": 1.0,
              "distanceChangeLockDistance": 5.0, "displayDirectionLockDistance": 2.0, "uid": "TaruvaleGeyser1",
              "viewingLocationsRestrictionEnabled": True, "viewingTimeRestrictionEnabled": False,
              "viewingLocationLatitude": 48.8577, "viewingLocationLongitude": 2.2957, "viewingLocationRadius": 25.0,
              "viewingTimeSeconds": 10.0, "coordsOnly": False, "photoFocusHeight": 1.2}
    add(out, "object_parameters", json.dumps(params))
    add(out, "object_parameters", '{"uid": "x", "scaleY": 2}')
    add(out, "lbar_config", '{"ProfileName": "Ana", "LBARScene": "ARGame"}')
    add(out, "lbar_config", '{"a": "1", "a": "2"}')
    for p in scenarios:
        for m in re.finditer(r'"SetLBARCcnfig",\s*("(?:[^"\\]|\\.)*")', p.read_text()):
            add(out, "lbar_config", json.loads(m.group(1)))
    for seed in ["\x00" + "25.5", "\x01" + "1.234,5", "\x04" + "-1\u00a0234,5E+3", "\x02" + "(1'000.5)"]:
        add(out, "number_text", seed)
    content_seeds(out)
    settings_seeds(out)
    session_seeds(out, scenarios)


if __name__ == "__main__":
    main()
