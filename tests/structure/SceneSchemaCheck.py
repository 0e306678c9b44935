"""The scene file schema `zorvan schema` writes must accept every scene and template the game
ships and refuse the faults a level designer makes most.

Run as: python3 SceneSchemaCheck.py <zorvan binary> <assets folder>
"""
import copy
import json
import pathlib
import subprocess
import sys
import tempfile

import jsonschema


def main():
    zorvan, assets = sys.argv[1], pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "scene.schema.json"
        subprocess.run([zorvan, "schema", "--assets", str(assets), "--out", str(out)], check=True)
        schema = json.loads(out.read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    failures = []

    # A field type without a Schema() is described but accepts anything; every shipped one has one.
    def unchecked(node, where):
        if isinstance(node, dict):
            if "description" in node and not set(node) - {"description"}:
                failures.append(f"{where} accepts any value: give its FieldTraits a Schema()")
            for key, child in node.items():
                unchecked(child, f"{where}/{key}")
        elif isinstance(node, list):
            for i, child in enumerate(node):
                unchecked(child, f"{where}/{i}")
    for name, component in schema["$defs"]["components"].items():
        unchecked(component.get("properties", {}), name)

    files = sorted(list((assets / "Scenes").rglob("*.json")) + list((assets / "Prefabs").rglob("*.json")))
    if len(files) < 20:
        failures.append(f"only {len(files)} scene and template files found under {assets}")
    for f in files:
        doc = json.loads(f.read_text())
        for e in validator.iter_errors(doc):
            failures.append(f"{f.relative_to(assets)}: {'/'.join(map(str, e.absolute_path))}: {e.message[:300]}")
            break

    # A small scene with one of each kind of fault; each must be refused.
    good = {
        "$schema": "../scene.schema.json",
        "objects": [{
            "id": "crate", "name": "Crate", "layer": "Default", "tag": "Untagged",
            "position": [0, 1, 0], "rotation": [0, 90, 0],
            "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Rigidbody", "mass": 2}],
        }],
    }
    if list(validator.iter_errors(good)):
        failures.append("the schema refuses a sound scene: " + next(validator.iter_errors(good)).message)
    faults = {
        "an unknown component type": lambda d: d["objects"][0]["components"].append({"type": "PortalGunn"}),
        "a component without its type": lambda d: d["objects"][0]["components"].append({"mass": 2}),
        "a misspelt field": lambda d: d["objects"][0]["components"][1].update({"mas": 2}),
        "a field of the wrong kind": lambda d: d["objects"][0]["components"][1].update({"mass": "heavy"}),
        "an unknown layer": lambda d: d["objects"][0].update({"layer": "Lava"}),
        "an unknown tag": lambda d: d["objects"][0].update({"tag": "Villain"}),
        "an unknown object key": lambda d: d["objects"][0].update({"colour": "red"}),
        "a position of two numbers": lambda d: d["objects"][0].update({"position": [0, 1]}),
        "an unknown scene key": lambda d: d.update({"object": []}),
        "a scene that is also a template": lambda d: d.update({"root": {"name": "R"}}),
    }
    for what, spoil in faults.items():
        doc = copy.deepcopy(good)
        spoil(doc)
        if validator.is_valid(doc):
            failures.append(f"the schema accepts {what}")

    for line in failures:
        print(line)
    print(f"{len(files)} files checked, {len(faults)} faults tried, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
