#!/usr/bin/env python3
"""Puts the game scene's quest anchors where the city's plan (tools/citygen.py, docs/map.md) has
them: start points, mission points, reach triggers, enemy groups, food and pick-ups, the mate, the
home and the cut-scene and opening cameras. It edits only those objects' position, rotation and
trigger-size values in content/scenes/MainScene/{mission,npc,player}.json, in place, so the rest of
each file (and its layout) stays as it is; run it again after merging changes to those files.

    tools/citygen_anchors.py
"""
import importlib.util
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE = os.path.join(ROOT, "content", "scenes", "MainScene")

_spec = importlib.util.spec_from_file_location("citygen", os.path.join(ROOT, "tools", "citygen.py"))
cg = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(cg)


# ---- A JSON reader (comments allowed) that keeps every value's place in the text.

class Reader:
    NUMBER = re.compile(r"-?[0-9.eE+-]+|true|false|null")

    def __init__(self, text):
        self.t, self.i = text, 0

    def skip(self):
        t = self.t
        while self.i < len(t):
            if t[self.i] in " \t\r\n":
                self.i += 1
            elif t.startswith("//", self.i):
                while self.i < len(t) and t[self.i] != "\n":
                    self.i += 1
            elif t.startswith("/*", self.i):
                self.i = t.index("*/", self.i) + 2
            else:
                return

    def value(self):
        """(kind, content, start, end): objects hold a dict of values, arrays a list."""
        self.skip()
        t, start = self.t, self.i
        c = t[self.i]
        if c == "{":
            self.i += 1
            items = {}
            self.skip()
            if t[self.i] != "}":
                while True:
                    key = self.value()[1]
                    self.skip()
                    self.i += 1  # the colon
                    items[key] = self.value()
                    self.skip()
                    if t[self.i] == ",":
                        self.i += 1
                        continue
                    break
            self.i += 1
            return ("obj", items, start, self.i)
        if c == "[":
            self.i += 1
            items = []
            self.skip()
            if t[self.i] != "]":
                while True:
                    items.append(self.value())
                    self.skip()
                    if t[self.i] == ",":
                        self.i += 1
                        continue
                    break
            self.i += 1
            return ("arr", items, start, self.i)
        if c == '"':
            j = self.i + 1
            while t[j] != '"':
                j += 2 if t[j] == "\\" else 1
            self.i = j + 1
            return ("str", t[start + 1:j], start, self.i)
        m = self.NUMBER.match(t, self.i)
        self.i = m.end()
        return ("lit", m.group(0), start, self.i)


def scene_objects(doc):
    """(path, object) for every object; the k-th repeat of a name among siblings is NAME#k."""
    def walk(children, prefix):
        seen = {}
        for ch in children:
            name = ch[1]["name"][1] if "name" in ch[1] else ch[1]["template"][1]
            k = seen.get(name, 0)
            seen[name] = k + 1
            path = prefix + "/" + name + ("#%d" % k if k else "")
            yield path, ch
            yield from walk(ch[1].get("children", ("arr", []))[1], path)
    yield from walk(doc[1]["objects"][1], "")


def vector_text(text, at, values):
    line = text.rfind("\n", 0, at) + 1
    indent = re.match(r" *", text[line:]).group(0) + "  "
    return "[\n" + ",\n".join(indent + cg.num(v) for v in values) + "\n" + indent[:-2] + "]"


def patch(filename, edits):
    """edits: {path: {"position": [...], "rotation": [...], (behaviour type, field): [...]}}"""
    path = os.path.join(SCENE, filename)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    doc = Reader(text).value()
    changes, found = [], set()
    for p, node in scene_objects(doc):
        if p not in edits:
            continue
        found.add(p)
        for key, values in edits[p].items():
            if isinstance(key, tuple):
                btype, field = key
                target = next((b[1]["fields"][1][field] for b in node[1]["behaviours"][1]
                               if b[1]["type"][1] == btype), None)
            else:
                target = node[1].get(key)
            if target is None:
                sys.exit("citygen_anchors: %s: %s has no %s" % (filename, p, key))
            changes.append((target[2], target[3], vector_text(text, target[2], values)))
    missing = sorted(set(edits) - found)
    if missing:
        sys.exit("citygen_anchors: %s: no object %s" % (filename, ", ".join(missing)))
    for a, b, new in sorted(changes, reverse=True):
        text = text[:a] + new + text[b:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def nth(name, i):
    return name + ("#%d" % i if i else "")


# ---- Where each anchor goes. Start points, logs and the raft's landing come from the plan.

HOME = (152, 0, 94)  # the player's own place in the scene: quests 15 to 18 start here

# Cut-scene cameras start near each quest's start point, in the open, and glide toward the player.
SHOTS = {0: (6, 6, 196), 1: (-57, 6, 5), 2: (-168, 3.2, 90), 3: (-183, 6, 130), 4: (-210, 6, 124),
         5: (258, 6, 128), 6: (-205, 6, -178), 7: (-203, 6, -88), 8: (-96, 6, -44), 9: (-57, 6, 5),
         10: (-57, 6, 5), 11: (36, 6, 5), 12: (-203, 6, -88), 13: (-203, 6, -88), 14: (-168, 3.2, 90)}


def mission_edits():
    e = {}
    for i, (pos, yaw, quests, what) in enumerate(cg.STARTS):
        e["/ZonePositions/Start%d" % i] = {"position": pos, "rotation": (0, yaw, 0)}
    # Element 4 is quest 10's target spot, at the weak spot; the others mark the city's squares.
    for i, p in enumerate(((205, 0, -140), (48, 0, -7), (-162, 0, -160), (20, 0, 168), (-134, 1, 20))):
        e["/Points/Point%d" % i] = {"position": p}
    for i, p in enumerate(((-240, 0.5, -104), (-238.8, 0.5, -104), (-190, 0.5, -104))):
        e["/Props/Prop%d" % i] = {"position": p}
    e["/SewerExit"] = {"position": (288, -2.2, 141.5), ("BoxCollider", "size"): (6, 3, 3)}
    e["/TargetPoint"] = {"position": (-158, 0, 118)}
    e["/ActionCam"] = {"position": (HOME[0], 3, HOME[2] - 4)}
    for i in range(3):
        e["/Arrows/Arrow%d" % i] = {"position": (HOME[0], 3.5, HOME[2] + 2)}
    e["/CutSceneCam"] = {"position": (HOME[0], 5, HOME[2] - 20)}
    for q, p in SHOTS.items():
        e["/CutScenePoints/Shot%d" % q] = {"position": p}
    # The opening: the villagers on the old town's square, then the hospital seen from its yard.
    e["/Opening/OpeningCam0"] = {"position": (-61, 4, 222), "rotation": (10, 0, 0)}
    e["/Opening/OpeningCam1"] = {"position": (-223, 5, 125), "rotation": (10, 180, 0)}
    e["/Opening/FirstModels"] = {"position": (-66, 0, 236)}
    e["/Opening/SecondModels"] = {"position": (-223, 0, 82)}  # its stand-in sits inside the real one
    e["/RotCam"] = {"position": (HOME[0], 4, HOME[2] - 8)}
    for i, x in enumerate((-227, -215, -203)):
        e["/SwitchPlaces/Place%d" % i] = {"position": (x, 1, -88)}
    return e


def npc_edits():
    g = "/Enemies/"
    e = {g + "zone1enemies/HospitalYard": {"position": (-158, 0, 118), ("BoxCollider", "size"): (20, 4, 16),
                                           ("MeshRenderer", "size"): (20, 0.1, 16)}}
    for i, x in enumerate((203.8, 205, 206.2)):
        e[g + nth("zone2enemies/Meat", i)] = {"position": (x, 1.1, -145.1)}
    e[g + "zone3enemies/WardCamera"] = {"position": (-170, 3.5, 90), "rotation": (8, 215, 0)}
    e[g + "zone3enemies/Keys"] = {"position": (-188, 0.5, 71)}
    e[g + "zone3enemies/CellDoor"] = {"position": (-177, 1, 94)}
    for i, (x, z) in enumerate(((-215, 112), (-229, 128), (-243, 112), (-257, 128), (-271, 112))):
        e[g + "zone4enemies/AppleTree%d" % i] = {"position": (x, 0.5, z)}
    e[g + "zone5enemies/RiverCamera"] = {"position": (-205, 4, 138), "rotation": (18, 320, 0)}
    e[g + "zone5enemies/Raft"] = {"position": (-220, cg.WATER_Y - 0.1, 157)}
    e[g + "zone5enemies/RaftOnShore"] = {"position": (-221, cg.WATER_Y, 155)}
    for i, (x, z) in enumerate(cg.LOGS):
        e[g + nth("zone5enemies/Log", i)] = {"position": (x, cg.WATER_Y + 0.1, z)}
    e[g + "zone6enemies/OldBridge"] = {"position": (20, 0, 168), ("BoxCollider", "size"): (14, 6, 40)}
    e[g + "zone7enemies/YardCamera"] = {"position": (-215, 6, -170), "rotation": (12, 0, 0)}
    # Prison road's guards 14, 17 and 20.6 m up the road from the start, so that a fair player
    # meets them one by one.
    for i, (x, z) in enumerate(((-217, -176), (-213, -173), (-217, -169.5))):
        e[g + nth("zone7enemies/Guard", i)] = {"position": (x, 0, z)}
    e[g + "zone7enemies/GuardSpawnPoints/SpawnPointA"] = {"position": (-225, 0, -140)}
    e[g + "zone7enemies/GuardSpawnPoints/SpawnPointB"] = {"position": (-205, 0, -140)}
    e[g + "zone8enemies/Switch1"] = {"position": (-215, 1, -88)}
    e[g + "zone8enemies/Switch2"] = {"position": (-203, 1, -88)}
    e[g + "zone9enemies/Checkpoint"] = {"position": (20, 0, 240)}
    e[g + "zone10enemies/Hideout"] = {"position": (152, 0, 104)}
    # Free roam's police on their beats round the plaza, far enough apart to come one at a time.
    for i, (dx, dz) in enumerate(((-18, 12), (20, 8), (-24, -14), (22, -18), (0, -28))):
        e[g + nth("zone12enemies/Police", i)] = {"position": (60 + dx, 0, -5 + dz)}
    # The alarm's guards come out of the main gate in two pairs, 20 m ahead of the start.
    for i, (x, z) in enumerate(((-229, -78), (-225, -76), (-205, -78), (-201, -76))):
        e[g + nth("zone12enemies/Guard", i)] = {"position": (x, 0, z)}
    for i, x in enumerate((-241, -249)):  # the jail block's guards
        e[g + nth("zone13enemies/Guard", i)] = {"position": (x, 0, 8)}
    for i, p in enumerate(((104, 0, 204), (124, 0, 138))):  # the police on both banks
        e[g + nth("zone13enemies/Police", i)] = {"position": p}
    for i, x in enumerate((-40, -60, -80)):
        e[g + nth("zone14enemies/Watchman", i)] = {"position": (x, cg.WALL_H, cg.CITY_WALL_Z)}
    for i, x in enumerate((16, 24)):
        e[g + nth("freeQuestenemies/Police", i)] = {"position": (x, 0, 280)}
    # The mate waits on the prison square, where quests 12 and 13 begin; the children at home.
    e["/Mate"] = {"position": (-211, 0, -104)}
    e["/ChildHorse1"] = {"position": (HOME[0] + 4, 0, HOME[2] + 3)}
    e["/ChildHorse2"] = {"position": (HOME[0] + 6, 0, HOME[2] + 3)}
    return e


def player_edits():
    e = {"/Player": {"position": HOME}, "/PlayerRespawn": {"position": HOME}, "/Home": {"position": (146, 0, 86)},
         "/Destination": {"position": (-134, 1, 20)}}
    for nm, (x, z) in (("Banana", (156, 98)), ("Log", (158, 92)), ("Herb", (159, 95)), ("Bottle", (157, 89)),
                       ("Rifle", (160, 100)), ("Key", (144, 100))):
        e["/" + nm] = {"position": (x, 0.4, z)}
    # The school's things lie in the classroom.
    for nm, p in (("Book1", (-42, 0.8, 67.7)), ("Test", (-46, 0.8, 71.7)), ("Bag", (-50, 0.4, 75))):
        e["/" + nm] = {"position": p}
    e["/Zone1"] = {"position": (20, 2, 128)}
    e["/Zone2"] = {"position": (20, 2, 206)}
    return e


def park_apples(filename):
    """The loose apples (food) go under the park's trees, wherever a file lists them."""
    spots = ((-188, 0.4, -146), (-146, 0.4, -146), (-136, 0.4, -174), (-150, 0.4, -152), (-140, 0.4, -166),
             (-176, 0.4, -146))
    with open(os.path.join(SCENE, filename), encoding="utf-8") as f:
        doc = Reader(f.read()).value()
    apples = [p for p, _ in scene_objects(doc) if re.fullmatch(r"/Apple(#\d+)?", p)]
    return {p: {"position": spots[i % len(spots)]} for i, p in enumerate(apples)}


def main():
    patch("mission.json", mission_edits())
    patch("npc.json", npc_edits())
    edits = player_edits()
    edits.update(park_apples("player.json"))
    patch("player.json", edits)
    return 0


if __name__ == "__main__":
    sys.exit(main())
