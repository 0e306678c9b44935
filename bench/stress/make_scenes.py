#!/usr/bin/env python3
"""Writes the stress scenes under Assets/Scenes/Stress from the game's own templates.

Every scene is a playable level shell (controller, portals, view, interface, hero) plus a load:
shots that keep crossing the portal pair, a pile of crates that falls on Play, villains that fall
to their death at once, or all of them together. Run it again after changing the layouts here.
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "Assets", "Scenes", "Stress"))

# The portals the input places: both keep the placement turn, exit +x, so a shot leaving the first
# flies into the second and comes out of the first again, forever.
PORTAL_A = (-4.0, 8.0, 0.0)
PORTAL_B = (4.0, 8.0, 0.0)
SPAWN_PERIOD = 0.09   # seconds; at 60 frames a second the spawner fires every sixth frame (0.1 s)
SHOT_LIFETIME = 10.0  # so each spawner keeps 100 shots alive once the first ten seconds are over


def shell(comment):
    return {
        "comment": comment,
        "objects": [
            {"name": "GameController", "components": [
                {"type": "SceneController", "id": "sceneCtrl"},
                {"type": "AudioController", "id": "audioCtrl"},
                {"type": "GameController", "sceneController": {"ref": "sceneCtrl"},
                 "audioController": {"ref": "audioCtrl"}}]},
            {"template": "Prefabs/PortalHolder.json"},
            {"template": "Prefabs/Level/LevelView.json"},
            {"template": "Prefabs/LevelUI.json"},
            # The hero must stay alive and on screen: the level never ends, whatever the load does.
            {"name": "WinConditions", "components": [{"type": "WinConditions", "playerEscape": True}]},
            {"template": "Prefabs/Level/Platform.json", "name": "HeroGround",
             "position": [-3.5, -0.25, 0], "scale": [3, 0.5, 4]},
            {"template": "Prefabs/Characters/Player.json", "id": "player", "name": "Hero",
             "position": [-3.5, 0, 0], "rotation": [0, 90, 0]},
        ],
    }


def add_shots(scene, spawners):
    objs = scene["objects"]
    objs.append({"name": "ShotAim", "id": "aim", "position": list(PORTAL_B)})
    # Spawners copy a shot that never wakes itself: it sits under an inactive holder.
    objs.append({"name": "ShotModels", "active": False, "children": [
        {"template": "Prefabs/Hazards/Shot.json", "id": "shot", "name": "StressShot",
         "overrides": [{"component": "Zorvan_Obstacle_Projectile",
                        "fields": {"target": {"ref": "aim"}, "autoDestroyTime": 0}}]}]})
    for i in range(spawners):
        # On an arc below the line between the portals, clear of both, all aimed at the second.
        a = math.pi * (0.15 + 0.7 * (i + 0.5) / spawners)
        pos = [round(-3.0 * math.cos(a), 3), round(4.0 - 1.5 * math.sin(a), 3), round(-1.0 + 2.0 * ((i * 7) % spawners) / max(1, spawners - 1), 3)]
        objs.append({"template": "Prefabs/Hazards/SphereSpawner.json", "name": f"ShotSpawner{i}", "position": pos,
                     "overrides": [{"component": "SphereSpawner",
                                    "fields": {"spherePrefab": {"ref": "shot"}, "spawnInterval": SPAWN_PERIOD,
                                               "sphereLifetime": SHOT_LIFETIME}}]})


CRATE_ROW = "Prefabs/Stress/CrateRow.json"


def crate_row():
    # Ten crates along x, a little apart and each turned a little, so a pile of rows settles unevenly.
    return {"comment": "Stress load: ten crates in a row, for the stress scenes' piles.",
            "root": {"name": "CrateRow", "children": [
                {"template": "Prefabs/Hazards/Crate.json", "name": f"Crate{x}",
                 "position": [round(x * 1.25 - 5.625, 3), 0, 0], "rotation": [(3 * x) % 5, (7 * x) % 11, (2 * x) % 7]}
                for x in range(10)]}}


def add_crates(scene, count, origin):
    # Rows stacked in layers with gaps (no crate touches another before Play); they fall and pile up.
    objs = scene["objects"]
    rows = count // 10
    depth = max(1, round(math.sqrt(rows)))
    ox, oy, oz = origin
    objs.append({"template": "Prefabs/Level/Platform.json", "name": "CrateGround",
                 "position": [ox, oy - 0.5, oz], "scale": [200, 1, 200]})
    for r in range(rows):
        layer, z = divmod(r, depth)
        objs.append({"template": CRATE_ROW, "name": f"CrateRow{r}",
                     "position": [round(ox + 0.05 * layer, 3), round(oy + 0.6 + layer * 1.25, 3),
                                  round(oz + (z - (depth - 1) / 2) * 1.25, 3)]})


def add_ragdolls(scene, count, origin):
    # Villains standing on air, far enough apart that no melee trigger reaches a neighbour: they
    # land together and each fall is deadly.
    objs = scene["objects"]
    ox, oy, oz = origin
    objs.append({"template": "Prefabs/Level/Platform.json", "name": "RagdollGround",
                 "position": [ox, oy - 0.25, oz], "scale": [40, 0.5, 40]})
    cols = 10
    for i in range(count):
        row, col = divmod(i, cols)
        objs.append({"template": "Prefabs/Characters/EnemyMelee.json", "name": f"Faller{i}",
                     "position": [ox + (col - (cols - 1) / 2) * 3.0, oy + 5.0, oz + row * 3.0],
                     "rotation": [0, (37 * i) % 360, 0]})


def dump(doc, path):
    # One placement a line: the files stay short enough to read and diff.
    key = "objects" if "objects" in doc else None
    with open(path, "w") as f:
        if key is None:
            root = doc["root"]
            head = {k: v for k, v in root.items() if k != "children"}
            f.write("{\n  \"comment\": " + json.dumps(doc["comment"]) + ",\n  \"root\": " + json.dumps(head)[:-1])
            f.write(", \"children\": [\n" + ",\n".join("    " + json.dumps(c) for c in root["children"]) + "\n  ]}\n}\n")
        else:
            f.write("{\n  \"comment\": " + json.dumps(doc["comment"]) + ",\n  \"objects\": [\n")
            f.write(",\n".join("    " + json.dumps(o) for o in doc[key]) + "\n  ]\n}\n")


def write(name, scene):
    os.makedirs(OUT, exist_ok=True)
    dump(scene, os.path.join(OUT, name + ".json"))


def main():
    write("Shell", shell("Stress: the level shell alone, what every stress scene costs before its load."))
    prefabs = os.path.normpath(os.path.join(HERE, "..", "..", "Assets", "Prefabs", "Stress"))
    os.makedirs(prefabs, exist_ok=True)
    dump(crate_row(), os.path.join(prefabs, "CrateRow.json"))
    for shots in (100, 500, 2000):
        s = shell(f"Stress: {shots} shots crossing the portal pair again and again.")
        add_shots(s, shots // 100)
        write(f"Shots{shots}", s)
    for crates in (250, 1000, 4000):
        s = shell(f"Stress: {crates} crates fall on Play, pile up and come to rest.")
        add_crates(s, crates, (0.0, 0.0, 30.0))
        write(f"Crates{crates}", s)
    s = shell("Stress: fifty villains fall to their death at once.")
    add_ragdolls(s, 50, (0.0, 0.0, -40.0))
    write("Ragdolls50", s)
    s = shell("Stress: 500 shots, 1,000 crates and fifty falling villains together.")
    add_shots(s, 5)
    add_crates(s, 1000, (0.0, 0.0, 30.0))
    add_ragdolls(s, 50, (0.0, 0.0, -40.0))
    write("Together", s)
    with open(os.path.join(OUT, "Play.input.txt"), "w") as f:
        f.write("# Every stress scene: place the two portals, then press Play.\n")
        f.write(f"0.2  tap world {PORTAL_A[0]:g} {PORTAL_A[1]:g} {PORTAL_A[2]:g}\n")
        f.write(f"0.4  tap world {PORTAL_B[0]:g} {PORTAL_B[1]:g} {PORTAL_B[2]:g}\n")
        f.write("0.6  tap ui PlayButton\n")


if __name__ == "__main__":
    main()
