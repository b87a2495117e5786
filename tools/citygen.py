#!/usr/bin/env python3
"""Builds the city of the game scene from the plan below: the ground with the river, lake and
sewer cut out of it, streets with pavements, crossings and lamps, the prison, the hospital, the
market, the school, houses and shops, the motorway and the hideout under it, the old bridge, the
old town with its wall and gate, and the jungle beyond. It writes

    content/scenes/MainScene/city.json   the scene objects (one root, /World)
    docs/map.md                          the plan: a top-down map and the table of places

Everything is laid out from the tables in this file; the few random choices (house colours, tree
kinds) come from a seeded generator, so every run writes the same bytes.

    tools/citygen.py            write both files
    tools/citygen.py --check    exit 1 when the committed files differ from what this run makes
"""
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE_OUT = os.path.join(ROOT, "content", "scenes", "MainScene", "city.json")
MAP_OUT = os.path.join(ROOT, "docs", "map.md")

# ---- The plan. Metres; +x east, +z north, y up; ground level is y = 0.

HALF = 360  # the map runs from -HALF to +HALF on both axes

WATER_Y = -3.5  # the river's surface: the quays stand 3.5 m above it
BED_Y = -7.0  # the river bed: deep enough to swim
SEWER_FLOOR = -3.2
SEWER_CEILING = -0.3

ROAD_W = 14  # carriageway 8 (two 4 m lanes) and a 3 m pavement on each side
CARRIAGE = 8
LANE = 2  # a lane's centre lies 2 m from the centre line; traffic keeps right

# Streets: name, axis ("x": runs east-west at z = at; "z": runs north-south at x = at), from, to.
STREETS = [
    ("River Road", "x", 130, -110, 286),
    ("Middle Street", "x", 40, -110, 260),
    ("South Street", "x", -120, -300, 260),
    ("Far South Street", "x", -200, -300, 260),
    ("West Avenue", "z", -110, -200, 130),
    ("Main Avenue", "z", 20, -200, 137),
    ("Gate Street", "z", 20, 199, 250),
    ("Prison Road", "z", -215, -200, -120),
    ("Motorway Lane", "z", 175, -200, 130),
    ("East Road", "z", 260, -200, 130),
    ("Old Town Lane", "x", 215, -250, 250),
]

RIVER = (-HALF, 140, 292, 198)  # the channel: quay wall at z 140, far bank slope up to z 198
RIVER_BANK_FOOT = 170  # the slope starts at the bed here
LAKE = (292, 100, HALF, 240)  # the river mouth opens into the lake
MOTORWAY = (140, 164)  # the elevated deck's x extent
MOTORWAY_Y = 8.0
CITY_WALL_Z = 256
WALL_H = 7.0

# Named places: key, name, group, rectangle (x0, z0, x1, z1), map letter, what it is.
# Groups: Common (always on), Hospital (missions 2, 3, 4, 6 and 7), City (all others).
PLACES = [
    ("prison", "Prison compound", "Common", (-290, -70, -140, 58), "P",
     "outer wall 6 m high with razor wire, six watch towers, the main gate south at x -215, the van "
     "gate east at z -50, the service gate north at x -175 (to the hospital) and the crumbling gap "
     "east at z 20 (the weak spot)"),
    ("cellblock", "Cell block (jail block)", "Common", (-275, -5, -215, 45), "J",
     "barred cells along the north and south walls, the big cage in the hall, door east at z 20"),
    ("prisonyard", "Prison yard", "Common", (-215, -66, -144, 54), "y",
     "concrete yard between the cell block, the guard house and the walls"),
    ("weakspot", "Weak spot in the prison wall", "Common", (-142, 17, -136, 23), "!",
     "a 3 m gap in the east wall with rubble and a leaning board: the jail-break route leaves here"),
    ("prisonsquare", "Prison square", "Common", (-250, -113, -180, -70), "Q",
     "paved square before the main gate"),
    ("hospital", "Hospital", "Common", (-300, 58, -128, 140), "H",
     "main building (white, red cross), fenced grounds reaching the river quay"),
    ("hospitalyard", "Hospital yard", "Common", (-190, 100, -128, 138), "h",
     "paved yard with the drive gate east at z 118 from West Avenue"),
    ("ward", "Hospital ward", "Common", (-194, 68, -160, 94), "W",
     "one-storey wing with beds; cell door north (x -177) to the yard, back door south "
     "(x -177) to the service gate of the prison"),
    ("garden", "Hospital garden", "Hospital", (-298, 100, -200, 138), "g",
     "lawn with apple trees, hedge to the yard with an opening at z 114..126"),
    ("landing", "Hospital landing", "Common", (-226, 136, -214, 170), "L",
     "slipway from the garden quay down to the water: the raft's start"),
    ("oldbridge", "Old bridge", "Common", (12, 136, 28, 200), "B",
     "stone bridge carrying Main Avenue over the river; two piers, parapets, lamps"),
    ("depot", "Lorry depot", "City", (-96, -106, -30, 26), "D",
     "gravel yard with parked lorries and cars; gates north and south (x -66..-54) and west (z 0..14)"),
    ("plaza", "Central plaza", "City", (27, -47, 95, 33), "C",
     "stone-paved square with a fountain, benches and trees"),
    ("market", "Market", "City", (190, -186, 250, -134), "M",
     "stalls under awnings; the butcher's stall on the north row"),
    ("butcher", "Butcher's stall", "City", (198, -148, 212, -142), "m",
     "red and white awning, meat on the counter"),
    ("school", "School", "City", (-90, 55, -30, 115), "S",
     "two-storey school with a fenced yard; the classroom is its ground-floor east room"),
    ("classroom", "Classroom", "City", (-58, 62, -36, 78), "c",
     "room with a board on the west wall, a teacher's desk and 12 desks in three rows; door north"),
    ("park", "Park", "City", (-200, -186, -124, -134), "K",
     "lawn, paths, a pond, benches and apple trees"),
    ("hideout", "Hideout under the motorway", "City", (141, 78, 163, 112), "X",
     "the apes' den between the motorway's pillars: crates, beds, a fire barrel; the ape's home"),
    ("sewer", "Sewer", "Common", (141, 113, 292, 140), "s",
     "tunnel 3 m high under the ground: ramp down beside the hideout, east under the blocks, "
     "north to the outlet in the quay"),
    ("sewerexit", "Sewer exit", "Common", (285, 140, 291, 143), "e",
     "the outlet ledge at the river mouth, just above the water"),
    ("motorway", "Motorway", "Common", (140, -HALF, 164, HALF), "=",
     "deck 8 m up on pillars every 40 m, crossing the river and the city wall"),
    ("river", "River", "Common", (-HALF, 140, 292, 198), "~",
     "44 m of water 3.5 m deep below quays on the south, a grassy slope on the north"),
    ("lake", "Lake (river mouth)", "Common", (292, 100, HALF, 240), "~",
     "where the river ends; quay walls all round"),
    ("farbank", "Far bank", "City", (-HALF, 184, 292, 208), "f",
     "the north slope out of the water and the meadow above it"),
    ("oldtown", "Old town", "City", (-300, 200, 300, 252), "o",
     "old houses along Old Town Lane and the village square at x -60"),
    ("citywall", "Old city wall", "City", (-340, 253, 340, 259), "#",
     "stone wall 7 m high, 5 m thick, walkway with battlements on top; gate at Main Avenue, a "
     "ramp up at x -9, a climbable ivy face at x -80..-70"),
    ("checkpoint", "Checkpoint", "City", (10, 234, 30, 246), "k",
     "police booth, barrier and cones on Gate Street just inside the gate"),
    ("jungleedge", "Jungle edge", "City", (-340, 262, 340, HALF), "T",
     "meadow up to z 290, then the trees"),
]

# Quest anchors. Start points (the quest table's ZonePositions), by index: position, yaw (degrees,
# 0 faces north), the quests using it, what is there.
STARTS = [
    ((14.5, 1, 206), 180, [0], "Gate Street's west pavement north of the old bridge, by the poachers' truck"),
    ((-220, 1, 134), 0, [4], "the hospital quay at the top of the landing, facing the raft"),
    ((-177, 1, 78), 0, [2, 14], "inside the hospital ward, facing its cell door"),
    ((-195, 1, 120), 270, [3], "the hospital yard at the opening to the garden"),
    ((-45, 1, -5), 270, [1, 9, 10], "the lorry depot, facing west toward the prison"),
    ((270, 1, 135.5), 270, [5], "River Road's north pavement by the lake, beside the police car"),
    ((-215, 1, -190), 0, [6], "south end of Prison Road, facing the prison"),
    ((-215, 1, -100), 0, [7, 12, 13], "the prison square, facing the main gate"),
    ((-104.5, 1, -56), 0, [8], "West Avenue's east pavement across from the prison's van gate"),
    ((215, 1, -120), 180, [], "South Street at the market's north entrance (no quest uses it)"),
    ((60, 1, -5), 0, [11], "the central plaza"),
]

# Reach targets and other quest places: name, position, trigger size, quest, what.
TARGETS = [
    ("HospitalYard", (-158, 0, 118), (44, 4, 30), 0, "the hospital yard"),
    ("Meat", (205, 1, -145), None, 1, "three pieces on the butcher's counter"),
    ("Keys / CellDoor", (-190, 0.5, 72), None, 2, "keys by the beds; the cell door at (-177, 1, 94)"),
    ("Apple (garden)", (-250, 0.5, 120), None, 3, "five apples under the garden's trees"),
    ("Raft, Logs", (-220, WATER_Y, 150), None, 4,
     "raft at the landing; logs at (-170, 156), (-115, 160) and (-60, 154)"),
    ("OldBridge", (20, 0, 168), (14, 6, 40), 5, "the old bridge's deck"),
    ("Guard x3", (-215, 0, -150), None, 6, "across Prison Road, 40 m ahead of the start"),
    ("Switch1, Switch2", (-232, 1, -88), None, 7, "two switch points on the prison square"),
    ("Checkpoint", (20, 0, 240), (14, 5, 8), 8, "the checkpoint inside the city gate"),
    ("Hideout", (152, 0, 104), (20, 5, 12), 9, "the hideout's mouth under the motorway"),
    ("Destination", (-134, 1, 20), None, 10, "outside the weak spot (points element 4)"),
    ("Police x5", (60, 0, 10), None, 11, "around the central plaza"),
    ("Apple (park)", (-160, 0.4, -160), None, 12, "four apples under the park's trees"),
    ("Guard x4", (-215, 0, -80), None, 13, "before the prison's main gate"),
    ("Jail", (-245, 0, 20), None, 14, "the big cage in the cell block's hall"),
    ("SewerExit", (288, -2.2, 141.5), (6, 3, 3), 15, "the sewer outlet at the river mouth"),
    ("FarBank", (110, -1, 193), (40, 6, 12), 16, "the far bank's slope top, across from the hideout"),
    ("Watchman x3", (-60, WALL_H, 256), None, 17, "on the city wall's walkway west of the gate"),
    ("JungleEdge", (20, 0, 292), (80, 6, 8), 18, "where the track from the gate meets the trees"),
]

# Vehicles for the driving quests (placed by the vehicle work; listed so the plan holds them).
VEHICLES = [
    ("Poachers' truck", (18, 0, 206), 180, 0, "drive to the hospital yard, about 240 m"),
    ("Car", (-55, 0, -20), 90, 1, "depot to the market, about 370 m"),
    ("Police car", (272, 0, 132), 270, 5, "River Road west to the old bridge, about 280 m"),
    ("Car", (-108, 0, -56), 0, 8, "West Avenue north, Middle Street, Main Avenue over the bridge "
     "to the checkpoint, about 420 m"),
    ("Prison van", (-108, 0, -30), 0, 8, "the van the player chases"),
    ("Food truck", (-55, 0, 10), 90, 9, "depot to the hideout, about 320 m"),
    ("Raft", (-220, WATER_Y - 0.1, 150), 90, 4, "downstream past the logs to the landing at x -20"),
    ("Bike", (70, 0, 28), 90, None, "by the plaza"),
    ("Bike", (-28, 0, 118), 90, None, "by the school"),
]

RAFT_ROUTE = [(-220, 150), (-170, 156), (-115, 160), (-60, 154), (-25, 146)]
LOGS = [(-170, 156), (-115, 160), (-60, 154)]

# ---- Output helpers


def num(v):
    v = round(float(v), 3)
    if v == 0:
        v = 0.0
    if v == int(v):
        return str(int(v))
    return repr(v)


def vec(v):
    return "[" + ", ".join(num(c) for c in v) + "]"


class Obj:
    __slots__ = ("name", "pos", "rot", "scale", "beh", "children", "active", "tag", "layer")

    def __init__(self, name, pos=(0, 0, 0), rot=None, scale=None, active=True, tag=None):
        self.name = name
        self.pos = pos
        self.rot = rot
        self.scale = scale
        self.beh = []
        self.children = []
        self.active = active
        self.tag = tag
        self.layer = None

    def add(self, child):
        self.children.append(child)
        return child

    def mesh(self, size, col, shape="Box", offset=(0, 0, 0), shadows=False):
        f = '"shape": "%s", "colour": "%s", "size": %s' % (shape, col, vec(size))
        if any(offset):
            f += ', "offset": %s' % vec(offset)
        if not shadows:
            f += ', "castShadows": false'
        self.beh.append('{"type": "MeshRenderer", "fields": {%s}}' % f)
        return self

    def model(self, name, scale=1, tint=None):
        f = '"model": "%s"' % name
        if scale != 1:
            f += ', "scale": %s' % num(scale)
        if tint:
            f += ', "tint": "%s"' % tint
        self.beh.append('{"type": "ModelRenderer", "fields": {%s}}' % f)
        return self

    def box(self, size, center=(0, 0, 0), trigger=False):
        f = '"size": %s' % vec(size)
        if any(center):
            f += ', "center": %s' % vec(center)
        if trigger:
            f += ', "isTrigger": true'
        self.beh.append('{"type": "BoxCollider", "fields": {%s}}' % f)
        return self

    def emissive(self, amount=1):
        self.beh.append('{"type": "Material", "fields": {"emission": %s}}' % num(amount))
        return self

    def decal(self, size, col):
        self.beh.append('{"type": "Decal", "fields": {"shape": "Round", "size": %s, "colour": "%s"}}'
                        % (vec(size), col))
        return self

    def write(self, out, indent):
        pad = "  " * indent
        parts = ['"name": "%s"' % self.name]
        if self.tag:
            parts.append('"tag": "%s"' % self.tag)
        if not self.active:
            parts.append('"active": false')
        parts.append('"position": %s' % vec(self.pos))
        if self.rot and any(self.rot):
            parts.append('"rotation": %s' % vec(self.rot))
        if self.scale is not None and self.scale != 1:
            parts.append('"scale": %s' % (vec(self.scale) if isinstance(self.scale, tuple) else num(self.scale)))
        if self.beh:
            parts.append('"behaviours": [' + ", ".join(self.beh) + "]")
        head = pad + "{" + ", ".join(parts)
        if not self.children:
            out.append(head + "}")
            return
        out.append(head + ', "children": [')
        for i, c in enumerate(self.children):
            c.write(out, indent + 1)
            if i + 1 < len(self.children):
                out[-1] += ","
        out.append(pad + "]}")


# ---- Colours (the ground materials first)

GRASS = "#5f8d3e"
GRASS_DARK = "#4f7a34"
ASPHALT = "#3b3e43"
LINE = "#e8e4d8"
PAVEMENT = "#aaa69c"
KERB = "#8e8a82"
PLAZA = "#c4b9a2"
CONCRETE = "#9b9b95"
YARD = "#b8b4aa"
GRAVEL = "#8c8473"
DIRT = "#7b6446"
MUD = "#4b4133"
WATER = "#3a7fb0d8"
QUAY = "#8c877d"
COPING = "#a39d92"
FLOOR_WOOD = "#a57c52"
FLOOR_TILE = "#d9d5c9"
FLOOR_CELL = "#76766f"
PRISON_STONE = "#8d8d88"
PRISON_DARK = "#5d5d5a"
IRON = "#2b2e33"
WHITE_WALL = "#ecebe6"
HOSPITAL_RED = "#c8202a"
OLD_STONE = "#a89878"
OLD_STONE_DARK = "#8a7b60"
ROOF_DARK = "#4c4a48"
GLASS = "#5c7f9c"
SEWER_WALL = "#5a6055"
SEWER_FLOOR_C = "#4a4f45"

HOUSE_WALLS = ["#e6d3b3", "#d9c7a5", "#cfd8dc", "#e8c9a8", "#d7b89a", "#c9d3b8", "#e3d5c8"]
HOUSE_ROOFS = ["#a0452e", "#8a3a28", "#6d4c3a", "#7a5a3a", "#9b5a3c"]
SHOP_COLOURS = ["#c9a77a", "#b7c4cf", "#d8b48c", "#c2cfa8", "#e0c9a0", "#b9a8c8"]
AWNINGS = ["#c0392b", "#2c6fb7", "#27ae60", "#f39c12", "#8e44ad", "#16a085"]
OFFICE_COLOURS = ["#b9ad9c", "#a7adb3", "#c2b59b", "#9fa8a3", "#b3a594"]

rng = random.Random(20240613)


def pick(options):
    return options[int(rng.random() * len(options)) % len(options)]


# ---- Pieces


def slab(name, x0, z0, x1, z1, top, thickness, col, solid=False):
    """A flat box covering a rectangle, its top at `top`."""
    w, d = x1 - x0, z1 - z0
    o = Obj(name, ((x0 + x1) / 2, top - thickness / 2, (z0 + z1) / 2))
    o.mesh((w, thickness, d), col)
    if solid:
        o.box((w, thickness, d))
    return o


def block(name, x0, z0, x1, z1, y0, y1, col, solid=True, shadows=False):
    o = Obj(name, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))
    o.mesh((x1 - x0, y1 - y0, z1 - z0), col, shadows=shadows)
    if solid:
        o.box((x1 - x0, y1 - y0, z1 - z0))
    return o


def ramp(name, a, b, width, col, axis):
    """A walkable slope from point a (x, y, z) up or down to b, `width` across; its top surface
    passes through both points. axis "z": a and b differ in z; axis "x": in x."""
    t = 0.6
    dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
    run = abs(dz) if axis == "z" else abs(dx)
    length = math.hypot(run, dy)
    ang = math.degrees(math.atan2(dy, run))
    # Centre a half thickness below the mid point of the top surface, along the slope's normal.
    mx, my, mz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2
    if axis == "z":
        sgn = 1 if dz > 0 else -1
        ny, nz = math.cos(math.radians(ang)), -math.sin(math.radians(ang)) * sgn
        o = Obj(name, (mx, my - ny * t / 2, mz - nz * t / 2), rot=(-ang * sgn, 0, 0))
        o.mesh((width, t, length), col).box((width, t, length))
    else:
        sgn = 1 if dx > 0 else -1
        ny, nx = math.cos(math.radians(ang)), -math.sin(math.radians(ang)) * sgn
        o = Obj(name, (mx - nx * t / 2, my - ny * t / 2, mz), rot=(0, 0, ang * sgn))
        o.mesh((length, t, width), col).box((length, t, width))
    return o


def subtract(rect, holes):
    """Splits rect (x0, z0, x1, z1) minus the holes into a few rectangles: cells of the grid that
    the edges make, merged along x then z."""
    xs = sorted({rect[0], rect[2]} | {h[i] for h in holes for i in (0, 2) if rect[0] < h[i] < rect[2]})
    zs = sorted({rect[1], rect[3]} | {h[i] for h in holes for i in (1, 3) if rect[1] < h[i] < rect[3]})

    def free(x0, z0, x1, z1):
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        return not any(h[0] < cx < h[2] and h[1] < cz < h[3] for h in holes)

    rows = []
    for j in range(len(zs) - 1):
        runs, i = [], 0
        while i < len(xs) - 1:
            if free(xs[i], zs[j], xs[i + 1], zs[j + 1]):
                k = i
                while k + 1 < len(xs) - 1 and free(xs[k + 1], zs[j], xs[k + 2], zs[j + 1]):
                    k += 1
                runs.append((xs[i], xs[k + 1]))
                i = k + 1
            else:
                i += 1
        rows.append(runs)
    out, open_ = [], {}
    for j, runs in enumerate(rows):
        nxt = {}
        for r in runs:
            z0 = open_.pop(r, zs[j])
            nxt[r] = z0
        for r, z0 in open_.items():
            out.append((r[0], z0, r[1], zs[j]))
        open_ = nxt
    for r, z0 in open_.items():
        out.append((r[0], z0, r[1], zs[-1]))
    return sorted(out, key=lambda r: (r[1], r[0]))


# ---- Routes of the quests, to size the city: the way a player goes, as a polyline.

ROUTES = [
    (0, "drive", 120, [(14.5, 206), (18, 206), (18, 126), (-106, 126), (-106, 118), (-150, 118)]),
    (1, "drive", 200, [(-45, -5), (-60, -5), (-60, -116), (205, -116), (205, -142)]),
    (5, "drive", 180, [(270, 135.5), (270, 132), (22, 132), (22, 168)]),
    (8, "drive", 120, [(-104.5, -56), (-108, -56), (-108, 36), (22, 36), (22, 240)]),
    (9, "drive", 180, [(-45, -5), (-60, -5), (-60, 44), (179, 44), (179, 104), (152, 104)]),
    (3, "walk", None, [(-195, 120), (-250, 120)]),
    (6, "walk", None, [(-215, -190), (-215, -150)]),
    (10, "walk", None, [(-45, -5), (-134, 20)]),
    (12, "walk", None, [(-215, -100), (-190, -125), (-160, -160)]),
    (14, "walk", None, [(-177, 78), (-177, 66), (-177, 50), (-200, 20), (-245, 20)]),
    (15, "walk", None, [(150, 100), (148, 117), (288, 117), (288, 141)]),
    (16, "walk", None, [(150, 100), (125, 138), (110, 193)]),
    (17, "walk", None, [(150, 100), (22, 126), (22, 226), (-9, 226), (-9, 255), (-60, 255)]),
    (18, "walk", None, [(150, 100), (22, 126), (22, 292)]),
]

DRIVE_SPEED = 8  # m/s, a cautious average for a first-time driver on a touch screen
WALK_SPEED = 6  # the ape's walk; sprinting is 12


def route_length(points):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(points, points[1:]))


# ---- The plan as a document


def ascii_map():
    cell_x, cell_z = 8, 12
    cols, rows = 2 * HALF // cell_x, 2 * HALF // cell_z
    grid = [["." for _ in range(cols)] for _ in range(rows)]

    def paint(x0, z0, x1, z1, ch):
        for r in range(rows):
            zc = HALF - (r + 0.5) * cell_z
            if not (z0 <= zc < z1):
                continue
            for c in range(cols):
                xc = -HALF + (c + 0.5) * cell_x
                if x0 <= xc < x1:
                    grid[r][c] = ch

    def dot(x, z, ch):
        c = int((x + HALF) // cell_x)
        r = int((HALF - z) // cell_z)
        if 0 <= r < rows and 0 <= c < cols:
            grid[r][c] = ch

    order = sorted(PLACES, key=lambda p: -(p[3][2] - p[3][0]) * (p[3][3] - p[3][1]))
    for key, name, group, rect, ch, what in order:
        if key in ("motorway",):
            continue
        paint(*rect, ch)
    for name, axis, at, a, b in STREETS:
        if axis == "x":
            paint(a, at - 7, b, at + 7, "-")
        else:
            paint(at - 7, a, at + 7, b, "|")
    paint(MOTORWAY[0], -HALF, MOTORWAY[1], HALF, "=")
    for key in ("weakspot", "sewerexit", "butcher", "classroom", "hideout", "checkpoint", "oldbridge"):
        p = next(p for p in PLACES if p[0] == key)
        x0, z0, x1, z1 = p[3]
        dot((x0 + x1) / 2, (z0 + z1) / 2, p[4])
    for i, (pos, yaw, quests, what) in enumerate(STARTS):
        dot(pos[0], pos[2], str(i) if i < 10 else "A")
    lines = ["".join(r) for r in grid]
    return lines


def map_doc():
    out = []
    w = out.append
    w("# The city")
    w("")
    w("The game scene's world, written by `tools/citygen.py` (this page and")
    w("`content/scenes/MainScene/city.json`; run it again after changing its tables, and the test")
    w("`citygen_reproducible` fails while the committed files differ from what it writes).")
    w("Metres; +x is east, +z north, y up; ground level is y = 0. The map runs from -%d to +%d on both" % (HALF, HALF))
    w("axes. The river's surface is at y = %s and its bed at y = %s, so the quays on the city side stand" % (num(WATER_Y), num(BED_Y)))
    w("3.5 m above the water and the ape can swim across; the far bank is a grassy slope.")
    w("")
    w("![The city from above](screenshots/map.png)")
    w("")
    w("## Map")
    w("")
    w("North is up; one character is 8 m east-west and 12 m north-south. Digits (and A for 10) are the")
    w("quests' start points; `-` and `|` are streets, `=` the motorway overhead.")
    w("")
    w("```")
    for line in ascii_map():
        w(line)
    w("```")
    w("")
    legend = sorted({(p[4], p[1]) for p in PLACES})
    w("Legend: " + "; ".join("`%s` %s" % (ch, name) for ch, name in legend) + "; `.` open ground.")
    w("")
    w("## Places")
    w("")
    w("| Place | Group | x | z | Size (x × z) | What is there |")
    w("|---|---|---|---|---|---|")
    for key, name, group, rect, ch, what in PLACES:
        x0, z0, x1, z1 = rect
        w("| %s | %s | %s | %s | %s × %s | %s |" % (name, group, num((x0 + x1) / 2), num((z0 + z1) / 2),
                                                num(x1 - x0), num(z1 - z0), what))
    w("")
    w("## Streets")
    w("")
    w("Every street is %d m wide: a carriageway of two %d m lanes (traffic keeps right, so a lane's" % (ROAD_W, CARRIAGE // 2))
    w("centre is %d m right of the centre line) and a 3 m pavement on each side, 0.12 m above the" % LANE)
    w("road. Zebra crossings sit on every arm of every junction; lamp posts stand every 32 m,")
    w("alternating sides. `/World/Traffic` holds each street's two lanes as waypoint lists.")
    w("")
    w("| Street | Runs | At | From | To |")
    w("|---|---|---|---|---|")
    for name, axis, at, a, b in STREETS:
        runs = "east-west" if axis == "x" else "north-south"
        w("| %s | %s | %s = %s | %s | %s |" % (name, runs, "z" if axis == "x" else "x", num(at), num(a), num(b)))
    w("")
    w("## Start points (ZonePositions)")
    w("")
    w("| Index | Position | Facing | Quests | Where |")
    w("|---|---|---|---|---|")
    facing = {0: "north", 90: "east", 180: "south", 270: "west"}
    for i, (pos, yaw, quests, what) in enumerate(STARTS):
        w("| %d | %s | %s | %s | %s |" % (i, vec(pos), facing[yaw], ", ".join(map(str, quests)) or "none", what))
    w("")
    w("Quests 15 to 18 move nobody: they start where the player object stands in the scene, at the")
    w("ape's home in the hideout, (150, 0, 100), which is also the respawn point.")
    w("")
    w("## Quest targets")
    w("")
    w("| Quest | Target | Position | Trigger size | Where |")
    w("|---|---|---|---|---|")
    for name, pos, size, q, what in TARGETS:
        w("| %d | %s | %s | %s | %s |" % (q, name, vec(pos), vec(size) if size else "", what))
    w("")
    w("## Vehicles")
    w("")
    w("| Vehicle | Position | Heading | Quest | Route |")
    w("|---|---|---|---|---|")
    heading = {0: "north", 90: "east", 180: "south", 270: "west"}
    for name, pos, yaw, q, what in VEHICLES:
        w("| %s | %s | %s | %s | %s |" % (name, vec(pos), heading[yaw], "" if q is None else q, what))
    w("")
    w("The raft follows %s (x, z at the water) and passes the three floating logs;" % ", ".join("(%s, %s)" % (num(x), num(z)) for x, z in RAFT_ROUTE))
    w("the landing at its end has a slipway up to the quay.")
    w("")
    w("## Distances")
    w("")
    w("Routes along the streets (or the way an ape walks), against the countdowns. Drives are timed")
    w("at %d m/s, a cautious average with the turns; walks at the ape's %d m/s (sprinting is twice" % (DRIVE_SPEED, WALK_SPEED))
    w("that).")
    w("")
    w("| Quest | Goes | Length | Time | Countdown |")
    w("|---|---|---|---|---|")
    for q, how, countdown, pts in ROUTES:
        length = route_length(pts)
        t = length / (DRIVE_SPEED if how == "drive" else WALK_SPEED)
        w("| %d | %s | %d m | %d s | %s |" % (q, how, round(length), round(t), "%d s" % countdown if countdown else ""))
    w("")
    w("## The two halves")
    w("")
    w("`/World` has three groups. `PerformanceManager` switches the two halves: `hospitalObjects` lists")
    w("`/World/HospitalHalf` and `/World/Night/HospitalLamps` (shown for missions 2, 3, 4, 6 and 7),")
    w("`objects` lists `/World/CityHalf` and `/World/Night/CityLamps` (shown for every other mission).")
    w("")
    w("- `/World/Common`, always on: the ground, river, lake, quays and landings, the old bridge, every")
    w("  street with its pavements, crossings and lamps, the motorway, the sewer, the prison compound")
    w("  (walls, towers, gates, cell block, yard, square) and the hospital (building, ward, yard, fence).")
    w("  Missions of both halves start or end here: the hospital yard (0), the ward (2 and 14), the")
    w("  prison (6, 7, 10, 13, 14), the river (4, 16) and the sewer (15).")
    w("- `/World/HospitalHalf`: the hospital garden with its apple trees, the ward's beds, the west")
    w("  riverside and the houses south-west of the prison.")
    w("- `/World/CityHalf`: the depot, plaza, market, school, park, shops, offices and houses, the")
    w("  hideout, the old town, the city wall, the checkpoint, the far bank and the jungle.")
    w("")
    w("`/World/Night` starts hidden: it holds the lamps' glow and light pools, for the night set of the")
    w("day and night switch.")
    w("")
    w("## Looks")
    w("")
    w("Everything is built from the renderer's primitives and the procedural model library, repeated:")
    w("no mesh is unique. The ground's materials are colours:")
    w("")
    w("| Surface | Colour | Where |")
    w("|---|---|---|")
    for name, col, where in (("Grass", GRASS, "the ground everywhere else"), ("Road", ASPHALT, "carriageways, 0.03 m up"),
                             ("Pavement", PAVEMENT, "both sides of every street, 0.12 m up, solid"),
                             ("Plaza", PLAZA, "the central plaza"), ("Yard", YARD, "the hospital yard"),
                             ("Concrete", CONCRETE, "the prison yard and the cell block"),
                             ("Gravel", GRAVEL, "the depot and under the motorway"), ("Dirt", DIRT, "paths and the jungle track"),
                             ("Water", WATER, "the river and the lake, at y %s" % num(WATER_Y)), ("River bed", MUD, "under the water"),
                             ("Ward floor", FLOOR_TILE, "the hospital ward"), ("Classroom floor", FLOOR_WOOD, "the classroom"),
                             ("Cell floor", FLOOR_CELL, "the cells")):
        w("| %s | `%s` | %s |" % (name, col, where))
    w("")
    w("The prison reads from afar by its grey walls with dark buttresses and wire, the six watch towers")
    w("and the barred windows (`barred_window`: light bars on a black opening) high on the cell block;")
    w("inside, the cells have thick-barred fronts (`cell_bars`). Lamp posts stand along every street,")
    w("in the squares and the park; their glow and the pool of light under each are in `/World/Night`.")
    w("Every wall, building, fence, tree trunk and kerb has a collider; the water is a trigger (name")
    w("\"Water\", tag \"Water\") from the bed to half a metre over the surface, for the swimming controls;")
    w("the ivy on the city wall has a trigger \"ClimbZone\" for the climbing controls, and a ramp beside")
    w("the gate leads up to the walkway meanwhile. Invisible walls stand round the map's edge.")
    w("")
    w("## Files")
    w("")
    w("- `tools/citygen.py` writes `content/scenes/MainScene/city.json` (the root `/World`, included by")
    w("  `MainScene.json`) and this page. Its random choices come from a fixed seed.")
    w("- `tools/citygen_anchors.py` moves the quests' anchors (start points, points, reach triggers,")
    w("  enemy groups, food, pick-ups, the mate, the home, the cut-scene and opening cameras) in")
    w("  `mission.json`, `npc.json` and `player.json` to the places above. It rewrites only those")
    w("  values, so it can run again after a merge.")
    w("- `tests/world` loads the real scene and probes it: start points on open ground, quest places")
    w("  inside their places, the water and its ways out, walls that stop a walker and the ways that")
    w("  the quests need left open.")
    w("")
    w("## Story notes")
    w("")
    w("- The hospital and the prison share a wall. The ward's back door opens on a passage to the")
    w("  prison's service gate, so quest 14 starts in the ward again and runs through the prison yard to")
    w("  the cell block (its statement says so); the freed apes leave by the weak spot that quest 10")
    w("  found, straight east of the big cage.")
    w("- The depot (start 4) is where the lorries park: the car for the market (1), the food truck for")
    w("  the hideout (9), and 100 m from the prison wall on foot (10).")
    w("- The prison square (start 7) is where the freed apes gather (7), the park lies across South")
    w("  Street (12), and the guards come out of the main gate when the alarm goes (13).")
    w("- The mate waits on the prison square, where quests 12 and 13 begin; in the later quests it")
    w("  follows the player from there.")
    w("- The hideout under the motorway is the apes' home; the sewer starts beside it. Quests 15 to 18")
    w("  start there: the sewer (15), the river and the far bank (16), the old bridge and the ramp up")
    w("  the city wall (17), and the gate and the track to the trees (18) are all within 350 m.")
    w("- The driving quests' routes are short against their countdowns on purpose: the first drives")
    w("  are on a touch screen, and the chase (8) leaves time to overtake the van.")
    w("")
    return "\n".join(out) + "\n"



# ---- The world


def street_rects():
    """Each street's band (carriageway and pavements) and carriageway, as rectangles."""
    out = []
    for name, axis, at, a, b in STREETS:
        h, c = ROAD_W / 2, CARRIAGE / 2
        if axis == "x":
            out.append((name, axis, (a, at - h, b, at + h), (a, at - c, b, at + c)))
        else:
            out.append((name, axis, (at - h, a, at + h, b), (at - c, a, at + c, b)))
    return out


def rect_obj(name, r, top, thickness, col, solid=False):
    return slab(name, r[0], r[1], r[2], r[3], top, thickness, col, solid)


def ground(common):
    g = common.add(Obj("Ground"))
    full = (-HALF, -HALF, HALF, HALF)
    sewer_ew = (141, 113, 292, 121)
    sewer_ns = (284, 121, 292, 140)
    holes = [RIVER, LAKE, sewer_ew, sewer_ns]
    for i, r in enumerate(subtract(full, holes)):
        g.add(rect_obj("Tile%d" % i, r, 0, 8, GRASS, solid=True))
    pit = (141, 113, 157, 121)
    for i, r in enumerate(subtract(sewer_ew, [pit]) + [sewer_ns]):
        g.add(rect_obj("SewerRoof%d" % i, r, 0, -SEWER_CEILING, GRASS, solid=True))
    return g


def water(common):
    w = common.add(Obj("River"))
    x0, z0, x1, z1 = RIVER
    w.add(slab("Bed", x0, z0, x1, RIVER_BANK_FOOT, BED_Y, 1, MUD, solid=True))
    lx0, lz0, lx1, lz1 = LAKE
    w.add(slab("LakeBed", lx0, lz0, lx1, lz1, BED_Y, 1, MUD, solid=True))
    mid = (x0 + x1) / 2
    shore = RIVER_BANK_FOOT + (WATER_Y - BED_Y) / (0 - BED_Y) * (z1 - RIVER_BANK_FOOT)
    w.add(ramp("BankUnderWater", (mid, BED_Y, RIVER_BANK_FOOT), (mid, WATER_Y, shore), x1 - x0, MUD, "z"))
    w.add(ramp("FarBankSlope", (mid, WATER_Y, shore), (mid, 0, z1), x1 - x0, GRASS_DARK, "z"))
    # The surface and the water itself, which the swimming code finds by its name and tag.
    w.add(slab("Surface", x0, z0, x1, shore + 1, WATER_Y, 0.05, WATER))
    w.add(slab("LakeSurface", lx0, lz0, lx1, lz1, WATER_Y, 0.05, WATER))
    for nm, r in (("Water", (x0, z0, x1, shore + 2)), ("LakeWater", LAKE)):
        o = w.add(Obj(nm, ((r[0] + r[2]) / 2, (BED_Y + WATER_Y) / 2 + 0.25, (r[1] + r[3]) / 2), tag="Water"))
        o.box((r[2] - r[0], WATER_Y - BED_Y + 0.5, r[3] - r[1]), trigger=True)
    # Quay walls where the ground drops into the water, with a coping along the top.
    q = common.add(Obj("Quays"))
    # The quay walls stand in the water, against the ground's faces; the sewer's outlet is a hole.
    walls = [(x0, z0, 285, z0 + 0.4), (291, z0, lx0, z0 + 0.4), (lx0, lz0, lx0 + 0.4, z0),
             (lx0, lz0, lx1, lz0 + 0.4), (lx0, lz1 - 0.4, lx1, lz1), (lx0, RIVER_BANK_FOOT, lx0 + 0.4, lz1)]
    for i, (a, b, c, d) in enumerate(walls):
        q.add(block("Wall%d" % i, a, b, c, d, BED_Y, 0, QUAY, solid=False))
        q.add(block("Coping%d" % i, a - 0.1, b, c + 0.1, d, 0, 0.2, COPING, solid=False))
    q.add(block("OutletLintel", 285, z0, 291, z0 + 0.4, SEWER_CEILING, 0, QUAY, solid=False))
    q.add(block("OutletSill", 285, z0, 291, z0 + 0.4, BED_Y, SEWER_FLOOR - 0.5, QUAY, solid=False))
    # Slipways from the quay down into the river: the raft's landings and a way out of the water.
    for name, x in (("HospitalLanding", -220), ("RaftLanding", -25), ("HideoutLanding", 118)):
        q.add(ramp(name, (x, 0, 140), (x, BED_Y, 168), 8, COPING, "z"))
    return w


def roads(common):
    r = common.add(Obj("Streets"))
    rects = street_rects()
    carriages = [c for _, _, _, c in rects]
    done = []
    for name, axis, band, carriage in rects:
        s = r.add(Obj(name.replace(" ", "")))
        s.add(rect_obj("Road", carriage, 0.03, 0.03, ASPHALT))
        for i, p in enumerate(subtract(band, carriages + done)):
            s.add(rect_obj("Pavement%d" % i, p, 0.12, 0.12, PAVEMENT, solid=True))
        done.append(band)
        # The centre line, broken where other carriageways cross.
        at = (carriage[1] + carriage[3]) / 2 if axis == "x" else (carriage[0] + carriage[2]) / 2
        line = (carriage[0], at - 0.08, carriage[2], at + 0.08) if axis == "x" else \
            (at - 0.08, carriage[1], at + 0.08, carriage[3])
        others = [(c[0] - 7.5, c[1] - 7.5, c[2] + 7.5, c[3] + 7.5) for c in carriages if c is not carriage]
        for i, p in enumerate(subtract(line, others)):
            if max(p[2] - p[0], p[3] - p[1]) > 3:
                s.add(rect_obj("Line%d" % i, p, 0.045, 0.02, LINE))
    # Zebra crossings on every arm of every junction.
    for name, axis, band, carriage in rects:
        # Along this street (u) and across it (v), in this street's own terms.
        u0, u1 = (carriage[0], carriage[2]) if axis == "x" else (carriage[1], carriage[3])
        v = (carriage[1] + carriage[3]) / 2 if axis == "x" else (carriage[0] + carriage[2]) / 2
        for oname, oaxis, oband, ocarriage in rects:
            if oaxis == axis:
                continue
            ou = (ocarriage[0] + ocarriage[2]) / 2 if axis == "x" else (ocarriage[1] + ocarriage[3]) / 2
            ov0, ov1 = (ocarriage[1], ocarriage[3]) if axis == "x" else (ocarriage[0], ocarriage[2])
            if not (ov0 - 0.1 <= v <= ov1 + 0.1 and u0 <= ou <= u1):
                continue
            for side in (-1, 1):
                u = ou + side * (ROAD_W / 2 + 2)
                if u0 + 2 < u < u1 - 2:
                    pos, yaw = ((u, 0, v), 90) if axis == "x" else ((v, 0, u), 0)
                    r.add(Obj("Crossing", pos, rot=(0, yaw, 0)).model("zebra"))
    return r


def junctions_along(name):
    """Positions along a street where others cross it, with its ends, in order."""
    s = next(st for st in STREETS if st[0] == name)
    _, axis, at, a, b = s
    pts = {a, b}
    for oname, oaxis, oat, oa, ob in STREETS:
        if oaxis != axis and oa - 1 <= at <= ob + 1 and a < oat < b:
            pts.add(oat)
    return sorted(pts)


def traffic(world):
    t = world.add(Obj("Traffic"))
    for name, axis, at, a, b in STREETS:
        s = t.add(Obj(name.replace(" ", "")))
        pts = junctions_along(name)
        for lane, sign in (("Forward", 1), ("Back", -1)):
            # Keeping right: heading +z the lane is east of the line, heading +x south of it.
            off = LANE * sign if axis == "z" else -LANE * sign
            l = s.add(Obj(lane))
            seq = pts if sign > 0 else list(reversed(pts))
            for i, p in enumerate(seq):
                pos = (at + off, 0, p) if axis == "z" else (p, 0, at + off)
                l.add(Obj("P%d" % i, pos))
    return t


def lamp(parent, night, x, z, yaw):
    """A lamp post facing yaw (its arm reaches that way), and its glow for the night set."""
    parent.add(Obj("LampPost", (x, 0.12, z), rot=(0, yaw, 0)).model("lamp_post"))
    dx, dz = math.sin(math.radians(yaw)) * 0.72, math.cos(math.radians(yaw)) * 0.72
    g = night.add(Obj("Glow", (x + dx, 3.75, z + dz)))
    g.mesh((0.5, 0.3, 0.6), "#fff6c8", shape="Sphere").emissive()
    pool = night.add(Obj("Pool", (x + dx * 2, 0.14, z + dz * 2)))
    pool.decal((7, 0, 7), "#ffe8a040")


def street_furniture(common, nights):
    """Lamps every 32 m along each street, alternating sides, and trees on the long avenues."""
    f = common.add(Obj("StreetLamps"))
    for name, axis, at, a, b in STREETS:
        pts = junctions_along(name)
        k = 0
        pos = a + 10
        while pos < b - 6:
            if all(abs(pos - p) > 11 for p in pts[1:-1]):
                side = 1 if k % 2 == 0 else -1
                off = side * (ROAD_W / 2 - 0.6)
                night = nights["Common"]
                if axis == "x":
                    lamp(f, night, pos, at + off, 180 if side > 0 else 0)
                else:
                    lamp(f, night, at + off, pos, 270 if side > 0 else 90)
                k += 1
            pos += 32
    return f


# ---- Building helpers


def spans(a, b, gaps):
    """The stretches of a run from a (x, z) to b, along x or z, left between the gaps."""
    horizontal = a[1] == b[1]
    lo, hi = (min(a[0], b[0]), max(a[0], b[0])) if horizontal else (min(a[1], b[1]), max(a[1], b[1]))
    pieces, cur = [], lo
    for g0, g1 in sorted(gaps):
        if g0 > cur:
            pieces.append((cur, g0))
        cur = max(cur, g1)
    if cur < hi:
        pieces.append((cur, hi))
    return pieces


def wall_run(parent, name, a, b, y0, y1, thick, col, gaps=(), solid=True):
    """An axis-aligned wall from a (x, z) to b along x or z, centred on that line, with gaps given
    as (from, to) along its length. Each piece is one box with its collider."""
    horizontal = a[1] == b[1]
    pieces = spans(a, b, gaps)
    out = []
    for i, (p0, p1) in enumerate(pieces):
        if p1 - p0 < 0.05:
            continue
        if horizontal:
            o = block("%s%d" % (name, i), p0, a[1] - thick / 2, p1, a[1] + thick / 2, y0, y1, col, solid)
        else:
            o = block("%s%d" % (name, i), a[0] - thick / 2, p0, a[0] + thick / 2, p1, y0, y1, col, solid)
        parent.add(o)
        out.append(o)
    return out


def building(parent, name, x0, z0, x1, z1, h, col, roof=ROOF_DARK, door=None, floors=True, shadows=True):
    """A solid block with glass bands at every floor, a roof cap and a door on one side
    ("n", "s", "e", "w")."""
    w, d = x1 - x0, z1 - z0
    o = parent.add(Obj(name, ((x0 + x1) / 2, 0, (z0 + z1) / 2)))
    o.box((w, h, d), center=(0, h / 2, 0))
    o.mesh((w, h, d), col, offset=(0, h / 2, 0), shadows=shadows)
    if floors:
        y = 1.9
        while y + 0.6 < h:
            o.mesh((w + 0.08, 1.1, d + 0.08), GLASS, offset=(0, y, 0))
            y += 3.2
    o.mesh((w + 0.4, 0.35, d + 0.4), roof, offset=(0, h + 0.17, 0))
    if door:
        dw = 1.6
        if door in "ns":
            o.mesh((dw, 2.3, 0.1), "#3b2f26", offset=(0, 1.15, (d / 2 + 0.05) * (1 if door == "n" else -1)))
        else:
            o.mesh((0.1, 2.3, dw), "#3b2f26", offset=((w / 2 + 0.05) * (1 if door == "e" else -1), 1.15, 0))
    return o


def room(parent, name, x0, z0, x1, z1, h, wall_col, floor_col, doors, roof_col=None, thick=0.4):
    """A hollow room: four walls with door gaps {side: (from, to)}, a floor, and a roof."""
    r = parent.add(Obj(name))
    r.add(slab("Floor", x0, z0, x1, z1, 0.06, 0.06, floor_col))
    t = thick / 2
    for side, (a, b) in (("s", ((x0, z0 + t), (x1, z0 + t))), ("n", ((x0, z1 - t), (x1, z1 - t))),
                         ("w", ((x0 + t, z0), (x0 + t, z1))), ("e", ((x1 - t, z0), (x1 - t, z1)))):
        gaps = [d for sd, d in doors if sd == side]
        wall_run(r, "Wall" + side.upper(), a, b, 0, h, thick, wall_col, gaps)
        for i, (g0, g1) in enumerate(gaps):
            if side in "ns":
                r.add(block("Lintel" + side.upper() + str(i), g0, a[1] - t, g1, a[1] + t, 2.6, h, wall_col))
            else:
                r.add(block("Lintel" + side.upper() + str(i), a[0] - t, g0, a[0] + t, g1, 2.6, h, wall_col))
    if roof_col:
        r.add(slab("Roof", x0 - 0.2, z0 - 0.2, x1 + 0.2, z1 + 0.2, h + 0.3, 0.3, roof_col, solid=True))
    return r


def fence_run(parent, name, a, b, h, col, gaps=(), step=3.0):
    """A railing: posts every `step` metres and two rails, solid to the top."""
    horizontal = a[1] == b[1]
    for i, (p0, p1) in enumerate(spans(a, b, gaps)):
        L = p1 - p0
        if L < 0.1:
            continue
        mid = (p0 + p1) / 2
        if horizontal:
            o = parent.add(Obj("%s%d" % (name, i), (mid, 0, a[1])))
            o.box((L, h, 0.25), center=(0, h / 2, 0))
            for y in (0.3, h - 0.1):
                o.mesh((L, 0.1, 0.08), col, offset=(0, y, 0))
            n = max(1, int(round(L / step)))
            for k in range(n + 1):
                o.mesh((0.1, h, 0.1), col, offset=(-L / 2 + L * k / n, h / 2, 0))
            for k in range(n):
                o.mesh((0.04, h - 0.4, 0.04), col, offset=(-L / 2 + L * (k + 0.5) / n, h / 2, 0))
        else:
            o = parent.add(Obj("%s%d" % (name, i), (a[0], 0, mid)))
            o.box((0.25, h, L), center=(0, h / 2, 0))
            for y in (0.3, h - 0.1):
                o.mesh((0.08, 0.1, L), col, offset=(0, y, 0))
            n = max(1, int(round(L / step)))
            for k in range(n + 1):
                o.mesh((0.1, h, 0.1), col, offset=(0, h / 2, -L / 2 + L * k / n))
            for k in range(n):
                o.mesh((0.04, h - 0.4, 0.04), col, offset=(0, h / 2, -L / 2 + L * (k + 0.5) / n))


def tree(parent, kind, x, z, solid=True, scale=1.0):
    o = parent.add(Obj("Tree", (x, 0, z), rot=(0, round(rng.random() * 360), 0)))
    o.model(kind, scale=scale)
    if solid:
        o.box((0.5 * scale, 3 * scale, 0.5 * scale), center=(0, 1.5 * scale, 0))
    return o


def prop(parent, name, model, x, z, yaw=0, y=0, scale=1.0, box=None):
    o = parent.add(Obj(name, (x, y, z), rot=(0, yaw, 0)))
    o.model(model, scale=scale)
    if box:
        o.box(box, center=(0, box[1] / 2, 0))
    return o


def sign(parent, text, x, y, z, w=6, h=1.2, col="#1f2a36", text_col="#ffffff", yaw=0, posts=False):
    """A painted board facing the way it is read; its text is for the map, not drawn (labels in
    the world show through walls)."""
    o = parent.add(Obj("Sign" + text.title().replace(" ", ""), (x, y, z), rot=(0, yaw, 0)))
    o.mesh((w, h, 0.15), col).mesh((w * 0.8, h * 0.18, 0.17), text_col)
    if posts:
        for side in (-1, 1):
            o.mesh((0.12, y, 0.12), "#555555", offset=(side * (w / 2 - 0.2), -y / 2, 0))
    return o


# ---- Districts


def prison(common):
    pr = common.add(Obj("Prison"))
    x0, z0, x1, z1 = -290, -70, -140, 58
    h, t = 6.0, 1.0
    walls = pr.add(Obj("OuterWall"))
    # South with the main gate, east with the van gate and the weak spot, north with the service gate.
    runs = [("South", (x0, z0), (x1, z0), [(-219, -211)]),
            ("East", (x1, z0), (x1, z1), [(-54, -46), (18.5, 21.5)]),
            ("North", (x0, z1), (x1, z1), [(-180, -174)]),
            ("West", (x0, z0), (x0, z1), [])]
    for nm, a, b, gaps in runs:
        for o in wall_run(walls, nm, a, b, 0, h, t, PRISON_STONE, gaps):
            size = o.beh[0].split('"size": ')[1].split("]")[0] + "]"
            sx, sy, sz = [float(v) for v in size.strip("[]").split(",")]
            o.mesh((sx + 0.3 if sx > sz else sx + 0.3, 0.3, sz + 0.3 if sz > sx else sz + 0.3), PRISON_DARK,
                   offset=(0, h / 2 + 0.15, 0))
            o.mesh((sx if sx > sz else 0.12, 0.35, sz if sz > sx else 0.12), "#3a3a3a", offset=(0, h / 2 + 0.55, 0))
            # Buttresses every 10 m make the length read from afar.
            L = max(sx, sz)
            n = int(L // 10)
            for k in range(n + 1):
                off = -L / 2 + (L * k / n if n else L / 2)
                if sx > sz:
                    o.mesh((0.8, h + 0.2, t + 0.5), PRISON_DARK, offset=(off, 0.1, 0))
                else:
                    o.mesh((t + 0.5, h + 0.2, 0.8), PRISON_DARK, offset=(0, 0.1, off))
    # Gates: the main gate and the van gate are shut; the service gate stands open.
    g = pr.add(Obj("MainGate", (-215, 0, z0)))
    g.box((8, 5, 0.6), center=(0, 2.5, 0))
    for dx in (-2, 2):
        g.add(Obj("Leaf", (dx, 0, 0)).model("gate", scale=1.35))
    pr.add(block("MainGateLintel", -220, z0 - 0.6, -210, z0 + 0.6, 5, h + 1.2, PRISON_DARK))
    sign(pr, "CITY PRISON", -215, h + 2.2, z0 - 0.8, w=9, h=1.4)
    v = pr.add(Obj("VanGate", (x1, 0, -50), rot=(0, 90, 0)))
    v.box((8, 5, 0.6), center=(0, 2.5, 0))
    for dx in (-2, 2):
        v.add(Obj("Leaf", (dx, 0, 0)).model("gate", scale=1.35))
    pr.add(Obj("ServiceGateLeaf", (-180.3, 0, z1 + 2.2), rot=(0, 90, 0)).model("gate", scale=1.35))
    # The weak spot: a gap with rubble and a board leaning on the wall.
    ws = pr.add(Obj("WeakSpot", (x1, 0, 20)))
    for i, (dx, dz, sc) in enumerate(((2.5, -2.6, 1.2), (3.0, 2.8, 1.0), (-2.2, 2.5, 0.9), (1.5, 0.2, 0.6))):
        ws.add(Obj("Rubble%d" % i, (dx, 0, dz), rot=(0, 40 * i, 0)).model("rock", scale=sc))
    ws.add(Obj("Board", (1.2, 1.4, -2.0), rot=(0, 0, 18))).mesh((0.12, 2.8, 1.2), "#7a5a3a")
    ws.add(Obj("Crack", (0.52, 3.8, -2.4))).mesh((0.05, 3.2, 0.3), "#3a3a36")
    # Watch towers at the corners and beside the main gate.
    for i, (x, z) in enumerate(((-286, -66), (-144, -66), (-286, 54), (-144, 54), (-228, -66), (-202, -66))):
        o = pr.add(Obj("WatchTower%d" % i, (x, 0, z), rot=(0, 45 if i < 4 else 0, 0)))
        o.model("watch_tower", scale=1.4).box((3.4, 7, 3.4), center=(0, 3.5, 0))
    yard = pr.add(Obj("Yard"))
    yard.add(slab("Concrete", x0 + 0.5, z0 + 0.5, x1 - 0.5, z1 - 0.5, 0.05, 0.05, CONCRETE))
    for x in (-200, -185, -170):
        prop(yard, "Bench", "bench", x, -20, yaw=90, box=(0.5, 0.9, 1.8))
    yard.add(block("FlagPole", -160.2, 30, -159.8, 30.4, 0, 9, "#cccccc", solid=False))
    yard.add(Obj("Flag", (-159, 8.2, 30.2))).mesh((2.0, 1.2, 0.05), "#2c6fb7")
    building(pr, "GuardHouse", -262, -64, -240, -52, 4.2, "#a8a49a", door="n")
    cell_block(pr)
    # The square before the main gate.
    sq = common.add(Obj("PrisonSquare"))
    sq.add(slab("Paving", -250, -113, -180, -71, 0.06, 0.06, "#a9a397"))
    for x, z in ((-246, -110), (-184, -110), (-246, -76), (-184, -76)):
        lamp(sq, NIGHT["Common"], x, z, 0)
    for x in (-240, -190):
        prop(sq, "Bench", "bench", x, -92, yaw=90 if x < -215 else 270, box=(0.5, 0.9, 1.8))
    return pr


def cell_block(pr):
    cb = pr.add(Obj("CellBlock"))
    x0, z0, x1, z1 = -275, -5, -215, 45
    h = 5.5
    room(cb, "Shell", x0, z0, x1, z1, h, "#8a877f", CONCRETE, [("e", (18, 22))], roof_col="#5d5d5a", thick=0.6)
    # Barred windows high on the outer walls: the block reads as a jail from across the yard.
    win = cb.add(Obj("Windows"))
    for x in range(x0 + 4, x1 - 2, 6):
        win.add(Obj("Window", (x, 3.6, z0 - 0.34), rot=(0, 180, 0)).model("barred_window"))
        win.add(Obj("Window", (x, 3.6, z1 + 0.34)).model("barred_window"))
    for z in range(z0 + 5, z1 - 2, 6):
        win.add(Obj("Window", (x0 - 0.34, 3.6, z), rot=(0, 270, 0)).model("barred_window"))
    for z in (2, 8, 32, 38):
        win.add(Obj("Window", (x1 + 0.34, 3.6, z), rot=(0, 90, 0)).model("barred_window"))
    sign(cb, "JAIL BLOCK", x1 + 0.4, 4.6, 20, w=5, h=0.9, yaw=90)
    # Cells along the north and south walls: a divider every 5 m and barred fronts.
    cells = cb.add(Obj("Cells"))
    for row, (zf, zb) in enumerate(((z0 + 7.6, z0 + 0.6), (z1 - 7.6, z1 - 0.6))):
        front = cells.add(Obj("Front%d" % row, ((x0 + x1) / 2, 0, zf)))
        front.box((x1 - x0 - 1.2, 3.0, 0.3), center=(0, 1.5, 0))
        x = x0 + 0.6
        k = 0
        while x + 5 <= x1 - 0.6 + 0.01:
            cells.add(Obj("Bars", (x + 2.5, 0, zf), rot=(0, 180 if row == 0 else 0, 0)).model("cell_bars"))
            cells.add(block("Divider%d_%d" % (row, k), x - 0.15, min(zf, zb), x + 0.15, max(zf, zb), 0, 3.2,
                            "#7d7a72"))
            cells.add(Obj("Bunk", (x + 2.5, 0, (zf + zb) / 2 + (1.8 if row == 0 else -1.8))).model("bed", scale=0.9))
            x += 5
            k += 1
        cells.add(slab("CellFloor%d" % row, x0 + 0.6, min(zf, zb), x1 - 0.6, max(zf, zb), 0.08, 0.02, FLOOR_CELL))
    # The big cage in the hall, its door (east, toward the block's door) its own object.
    cage = cb.add(Obj("BigCage", (-245, 0, 20)))
    cage.add(Obj("Model")).model("cage", scale=2.6)
    half = 2.86
    for nm, (cx, cz, sx, sz) in (("CageBack", (-half, 0, 0.3, 2 * half)), ("CageLeft", (0, -half, 2 * half, 0.3)),
                                  ("CageRight", (0, half, 2 * half, 0.3)), ("CageDoor", (half, 0, 0.3, 2 * half))):
        cage.add(Obj(nm, (cx, 0, cz))).box((sx, 5.7, sz), center=(0, 2.85, 0))
    for i, z in enumerate((12, 28)):
        cb.add(Obj("HallLamp%d" % i, (-245, 5.2, z))).mesh((1.2, 0.15, 0.5), "#fff4c0").emissive()


def hospital(common, hosp):
    ho = common.add(Obj("Hospital"))
    # Fence round the grounds (the prison wall closes the south side), the drive gate east.
    fence_run(ho, "FenceWest", (-300, 58), (-300, 140), 2.6, "#2f3a33")
    fence_run(ho, "FenceEast", (-128, 58), (-128, 140), 2.6, "#2f3a33", gaps=[(112, 124)])
    fence_run(ho, "FenceSouthWest", (-300, 58), (-290, 58), 2.6, "#2f3a33")
    fence_run(ho, "FenceSouthEast", (-140, 58), (-128, 58), 2.6, "#2f3a33")
    ho.add(slab("Drive", -128, 112, -117, 124, 0.05, 0.05, YARD))
    sign(ho, "HOSPITAL", -124, 3.2, 108, w=5, h=1.2, col="#f4f4f4", text_col="#c8202a", yaw=90, posts=True)
    # The main building, white with red crosses.
    building(ho, "MainBuilding", -250, 68, -196, 96, 9.6, WHITE_WALL, roof="#9aa4a8", door="n")
    for (cx, cz, face) in ((-223, 96.25, "n"), (-195.75, 82, "e")):
        c = ho.add(Obj("RedCross", (cx, 7.6, cz)))
        if face == "n":
            c.mesh((2.6, 0.8, 0.1), HOSPITAL_RED).mesh((0.8, 2.6, 0.1), HOSPITAL_RED)
        else:
            c.mesh((0.1, 0.8, 2.6), HOSPITAL_RED).mesh((0.1, 2.6, 0.8), HOSPITAL_RED)
    # The ward wing: beds inside, the cell door north to the yard and the back door south.
    room(ho, "Ward", -194, 68, -160, 94, 4.5, "#e2e0d8", FLOOR_TILE, [("n", (-179, -175)), ("s", (-179, -175))],
         roof_col="#9aa4a8")
    for z in (74, 82, 90):
        ho.add(Obj("Window", (-159.6, 2.6, z), rot=(0, 90, 0))).model("barred_window")
    ho.add(Obj("CellDoorFrame", (-177, 0, 94))).mesh((4.4, 0.3, 0.5), "#555555", offset=(0, 2.75, 0))
    wi = hosp.add(Obj("WardInterior"))
    for i, (x, z) in enumerate(((-191, 74), (-191, 80), (-191, 86), (-163, 74), (-163, 80), (-163, 86))):
        prop(wi, "Bed", "bed", x, z, yaw=90 if x < -177 else 270, box=(2.0, 0.6, 1.0))
    prop(wi, "Cabinet", "crate", -170, 70, scale=1.2)
    # The yard, paved, and the quay along the river.
    ho.add(slab("Yard", -190, 100, -128.2, 138, 0.06, 0.06, YARD))
    ho.add(slab("Walk", -196, 96, -160, 100, 0.06, 0.06, YARD))
    ho.add(slab("Passage", -194, 58.5, -160, 68, 0.05, 0.05, CONCRETE))
    prop(ho, "Ambulance", "car", -140, 130, yaw=180, box=(1.9, 1.6, 4.2))
    # The garden: lawn, a hedge to the yard with an opening, apple trees and a path.
    ga = hosp.add(Obj("Garden"))
    ga.add(slab("Lawn", -298, 100, -200, 139, 0.04, 0.04, "#6a9c44"))
    ga.add(slab("Path", -298, 118, -200, 122, 0.06, 0.02, DIRT))
    for nm, z0_, z1_ in (("HedgeSouth", 100, 114), ("HedgeNorth", 126, 139)):
        ga.add(block(nm, -201, z0_, -199, z1_, 0, 1.4, "#3d7a35"))
    for x in range(-285, -214, 14):
        for z in (110, 130):
            tree(ga, "apple_tree", x + (z % 3), z)
    for x in (-260, -230):
        prop(ga, "Bench", "bench", x, 116.5, yaw=0, box=(1.8, 0.9, 0.5))
    return ho


def bridge(common, night):
    b = common.add(Obj("Bridge"))
    x0, x1, z0, z1 = 12, 28, 136, 200
    b.add(slab("Deck", x0, z0, x1, z1, 0, 1.4, OLD_STONE, solid=True))
    b.add(slab("Road", 16, z0, 24, z1, 0.03, 0.03, ASPHALT))
    for nm, a, c in (("PavementWest", 13, 16), ("PavementEast", 24, 27)):
        b.add(slab(nm, a, z0, c, z1, 0.12, 0.12, PAVEMENT, solid=True))
    for nm, a, c in (("ParapetWest", 12, 13), ("ParapetEast", 27, 28)):
        b.add(block(nm, a, z0, c, z1, 0, 1.1, OLD_STONE_DARK))
    for z in (150, 168, 186):
        b.add(block("Pier%d" % z, 13, z - 2.5, 27, z + 2.5, BED_Y - 0.5, -1.4, OLD_STONE_DARK))
    for nm, a, c in (("SpandrelWest", 11.6, 12), ("SpandrelEast", 28, 28.4)):
        b.add(block(nm, a, 140, c, 198, -2.6, 1.1, OLD_STONE_DARK, solid=False))
    for z in (146, 166, 186):
        lamp(b, night, 13.2, z, 90)
        lamp(b, night, 26.8, z + 10, 270)
    return b


def motorway(common):
    m = common.add(Obj("Motorway"))
    x0, x1 = MOTORWAY
    top = MOTORWAY_Y
    z = -HALF
    k = 0
    while z < HALF:
        z2 = min(HALF, z + 60)
        seg = m.add(Obj("Deck%d" % k, ((x0 + x1) / 2, top - 0.6, (z + z2) / 2)))
        seg.box((x1 - x0, 1.2, z2 - z)).mesh((x1 - x0, 1.2, z2 - z), "#8f8c86")
        seg.mesh((x1 - x0 - 1, 0.04, z2 - z), ASPHALT, offset=(0, 0.61, 0))
        for lx in (-6, 0, 6):
            seg.mesh((0.2 if lx else 0.3, 0.02, z2 - z), LINE if lx else "#e8c030", offset=(lx, 0.64, 0))
        for side in (-1, 1):
            seg.mesh((0.4, 1.0, z2 - z), "#b5b1a8", offset=(side * ((x1 - x0) / 2 - 0.2), 1.1, 0))
        seg.box((0.4, 1.0, z2 - z), center=(-((x1 - x0) / 2 - 0.2), 1.1, 0))
        seg.box((0.4, 1.0, z2 - z), center=(((x1 - x0) / 2 - 0.2), 1.1, 0))
        z = z2
        k += 1
    for i, pz in enumerate(range(-330, HALF, 40)):
        in_water = RIVER[1] < pz < RIVER[3]
        y0 = BED_Y - 0.5 if in_water else 0
        p = m.add(Obj("Pillars%d" % i, ((x0 + x1) / 2, 0, pz)))
        for px in (-7, 7):
            p.mesh((2, top - 1.2 - y0, 2), "#9a968e", offset=(px, (top - 1.2 + y0) / 2, 0))
            p.box((2, top - 1.2 - y0, 2), center=(px, (top - 1.2 + y0) / 2, 0))
        p.mesh((x1 - x0 - 2, 0.8, 2.2), "#9a968e", offset=(0, top - 1.6, 0))
    # The strip under the deck is gravel.
    for i, r in enumerate(subtract((x0, -HALF, x1, HALF), [RIVER] + [c for _, _, _, c in street_rects()])):
        m.add(rect_obj("Gravel%d" % i, r, 0.035, 0.035, GRAVEL))
    return m


def sewer(common):
    sw = common.add(Obj("Sewer"))
    f, c = SEWER_FLOOR, SEWER_CEILING
    sw.add(ramp("EntranceRamp", (141, 0, 117), (157, f, 117), 6, "#6a6a62", "x"))
    sw.add(slab("Floor", 157, 113, 292, 121, f, 0.5, SEWER_FLOOR_C, solid=True))
    sw.add(slab("LegFloor", 284, 121, 292, 140, f, 0.5, SEWER_FLOOR_C, solid=True))
    sw.add(slab("Ledge", 285, 140, 291, 143, f, 0.5, SEWER_FLOOR_C, solid=True))
    sw.add(slab("Stream", 157, 116.4, 288, 117.6, f + 0.02, 0.02, "#3d5a52"))
    # Walls: the pit's rise to ground level, the tunnel's under its roof.
    for nm, z in (("South", 113.5), ("North", 120.5)):
        sw.add(block("Pit" + nm, 141, z - 0.5, 157, z + 0.5, f, 0, SEWER_WALL))
        gaps = [(285, 291)] if nm == "North" else []
        wall_run(sw, "Tunnel" + nm, (157, z), (292, z), f, c, 1.0, SEWER_WALL, gaps)
    sw.add(block("EndWall", 291, 113, 292, 121, f, c, SEWER_WALL))
    wall_run(sw, "LegWest", (284.5, 121), (284.5, 140), f, c, 1.0, SEWER_WALL)
    wall_run(sw, "LegEast", (291.5, 121), (291.5, 140), f, c, 1.0, SEWER_WALL)
    fence_run(sw, "PitRailSouth", (141, 112.7), (157, 112.7), 1.1, "#c9a227")
    fence_run(sw, "PitRailNorth", (141, 121.3), (157, 121.3), 1.1, "#c9a227")
    sign(sw, "SEWER", 140.5, 2.0, 117, w=3, h=0.8, col="#2a2a2a", text_col="#e8c030", yaw=90, posts=True)
    for x in range(163, 290, 12):
        sw.add(Obj("Lamp", (x, c - 0.1, 117))).mesh((0.6, 0.1, 0.3), "#e8f0c8").emissive()
    for z in (126, 134):
        sw.add(Obj("Lamp", (288, c - 0.1, z))).mesh((0.3, 0.1, 0.6), "#e8f0c8").emissive()
    return sw


def house_row(parent, x0, z0, x1, z1, facing, spacing=13, scale=1.4, kind="house"):
    """Houses along a strip, their doors facing the street ("n", "s", "e", "w")."""
    yaw = {"n": 0, "s": 180, "e": 90, "w": 270}[facing]
    along_x = facing in "ns"
    lo, hi = (x0, x1) if along_x else (z0, z1)
    mid = (z0 + z1) / 2 if along_x else (x0 + x1) / 2
    n = max(1, int((hi - lo) // spacing))
    step = (hi - lo) / n
    w, d = (6 * scale, 5 * scale) if kind == "house" else (3.5 * scale, 3 * scale)
    for i in range(n):
        c = lo + step * (i + 0.5)
        x, z = (c, mid) if along_x else (mid, c)
        o = parent.add(Obj("House", (x, 0, z), rot=(0, yaw, 0)))
        o.beh.append('{"type": "ModelRenderer", "fields": {"model": "%s", "scale": %s, "colours": '
                     '[{"part": "Walls", "colour": "%s"}, {"part": "Roof", "colour": "%s"}]}}'
                     % (kind, num(scale), pick(HOUSE_WALLS), pick(HOUSE_ROOFS)))
        o.box((w, 3 * scale * (1 if kind == "house" else 0.8), d), center=(0, 1.5 * scale, 0))
        if rng.random() < 0.5:
            tree(parent, pick(["tree", "tree", "pine"]), x + (step / 2 - 1.5 if along_x else (3 if facing == "w" else -3)),
                 z + ((-3 if facing == "n" else 3) if along_x else step / 2 - 1.5))


def shop_row(parent, x0, z0, x1, z1, facing, width=12, floors=(2, 4)):
    """Shops and flats: blocks with an awning over the shop front."""
    along_x = facing in "ns"
    lo, hi = (x0, x1) if along_x else (z0, z1)
    n = max(1, int((hi - lo) // width))
    step = (hi - lo) / n
    for i in range(n):
        a, b = lo + step * i + 0.4, lo + step * (i + 1) - 0.4
        h = 3.2 * (floors[0] + int(rng.random() * (floors[1] - floors[0] + 1))) + 0.6
        if along_x:
            o = building(parent, "Shop", a, z0, b, z1, h, pick(SHOP_COLOURS), door=facing)
        else:
            o = building(parent, "Shop", x0, a, x1, b, h, pick(SHOP_COLOURS), door=facing)
        w, d = (b - a, z1 - z0) if along_x else (x1 - x0, b - a)
        aw = pick(AWNINGS)
        if facing == "n":
            o.mesh((w - 1, 0.15, 1.6), aw, offset=(0, 3.0, d / 2 + 0.8))
        elif facing == "s":
            o.mesh((w - 1, 0.15, 1.6), aw, offset=(0, 3.0, -d / 2 - 0.8))
        elif facing == "e":
            o.mesh((1.6, 0.15, d - 1), aw, offset=(w / 2 + 0.8, 3.0, 0))
        else:
            o.mesh((1.6, 0.15, d - 1), aw, offset=(-w / 2 - 0.8, 3.0, 0))


def offices(parent, x0, z0, x1, z1, n_x, n_z, hmin=10, hmax=22):
    w, d = (x1 - x0) / n_x, (z1 - z0) / n_z
    for i in range(n_x):
        for j in range(n_z):
            a, b = x0 + w * i + 2, x0 + w * (i + 1) - 2
            c, e = z0 + d * j + 2, z0 + d * (j + 1) - 2
            h = hmin + round(rng.random() * (hmax - hmin) / 3.2) * 3.2
            building(parent, "Office", a, c, b, e, h, pick(OFFICE_COLOURS), roof="#5a5a58",
                     door="n" if j == n_z - 1 else "s")


def city_half(city):
    # Lorry depot: gravel behind a fence, gates north and south, sheds and parked lorries.
    de = city.add(Obj("Depot"))
    de.add(slab("Gravel", -96, -106, -30, 26, 0.05, 0.05, GRAVEL))
    fence_run(de, "FenceWest", (-96, -106), (-96, 26), 2.2, "#7d8288", gaps=[(0, 14)])
    fence_run(de, "FenceEast", (-30, -106), (-30, 26), 2.2, "#7d8288")
    fence_run(de, "FenceNorth", (-96, 26), (-30, 26), 2.2, "#7d8288", gaps=[(-66, -54)])
    fence_run(de, "FenceSouth", (-96, -106), (-30, -106), 2.2, "#7d8288", gaps=[(-66, -54)])
    de.add(slab("DriveNorth", -66, 26, -54, 33, 0.05, 0.05, GRAVEL))
    de.add(slab("DriveSouth", -66, -113, -54, -106, 0.05, 0.05, GRAVEL))
    building(de, "Shed", -92, -100, -72, -70, 6.5, "#8c9aa3", roof="#5b6770", floors=False, door="e")
    building(de, "Office", -92, 12, -80, 22, 4, "#c2b59b", door="e")
    for i, z in enumerate((-60, -46, -32)):
        prop(de, "Lorry", "truck", -86, z, yaw=90, box=(2.4, 3.4, 6.6))
    prop(de, "Lorry", "food_truck", -40, -85, yaw=0, box=(2.4, 3.4, 6.6))
    for i in range(6):
        prop(de, "Crate", "crate", -36 - (i % 3) * 1.0, -40 - (i // 3) * 1.0, scale=1.2, box=(1, 1, 1))
    for i in range(4):
        prop(de, "Barrel", "barrel", -36, 16 - i * 1.0)
    sign(de, "DEPOT", -70, 2.6, 28, w=4, h=0.9, posts=True)
    # Shops along Main Avenue's west side, beside the depot.
    shop_row(city, -26, -106, 11, -40, "e", width=14)
    shop_row(city, -26, -30, 11, 26, "e", width=14)
    # The central plaza with its fountain, and offices south of it.
    pz = city.add(Obj("Plaza"))
    pz.add(slab("Paving", 27, -47, 95, 33, 0.06, 0.06, PLAZA))
    pz.add(Obj("Fountain", (75, 0.06, -7))).model("fountain").box((6, 1.4, 6), center=(0, 0.7, 0))
    for x, z in ((40, -40), (40, 26), (88, -40), (88, 26)):
        tree(pz, "tree", x, z)
    for x, z, yaw in ((66, -7, 90), (84, -7, 270), (75, -16, 0), (75, 2, 180)):
        prop(pz, "Bench", "bench", x, z, yaw=yaw, box=(1.8, 0.9, 0.5) if yaw in (0, 180) else (0.5, 0.9, 1.8))
    for x, z in ((30, -44), (30, 30), (92, -44), (92, 30)):
        lamp(pz, NIGHT["City"], x, z, 0)
    offices(city, 98, -47, 138, 33, 1, 3)
    shop_row(city, 30, -106, 138, -92, "s", width=18, floors=(1, 3))
    offices(city, 30, -88, 138, -52, 3, 1, 8, 14)
    # Offices east of Motorway Lane, the market south of them.
    offices(city, 184, -111, 252, 31, 2, 3, 12, 26)
    mk = city.add(Obj("Market"))
    mk.add(slab("Paving", 190, -186, 250, -134, 0.06, 0.06, "#b9ab92"))
    k = 0
    for row, z in enumerate((-146, -162, -178)):
        for x in range(196, 248, 9):
            if (x, z) == (205, -146):
                continue
            o = mk.add(Obj("Stall", (x, 0, z), rot=(0, 0 if row % 2 == 0 else 180, 0)))
            o.beh.append('{"type": "ModelRenderer", "fields": {"model": "market_stall", "colours": [{"part": '
                         '"Awning", "colour": "%s"}]}}' % AWNINGS[k % len(AWNINGS)])
            o.box((3.2, 1.0, 1.0), center=(0, 0.5, 0.4))
            k += 1
    bu = mk.add(Obj("ButcherStall", (205, 0, -146)))
    bu.model("market_stall").box((3.2, 1.0, 1.0), center=(0, 0.5, 0.4))
    for i, x in enumerate((-1.2, 1.2)):
        bu.add(Obj("Hook%d" % i, (x, 1.06, 0.2))).model("meat")
    sign(mk, "BUTCHER", 205, 3.4, -145.2, w=4, h=0.8, col="#c0392b")
    sign(mk, "MARKET", 220, 3.2, -133.5, w=6, h=1.2, col="#27ae60", posts=True)
    for x, z in ((192, -136), (248, -136), (192, -184), (248, -184)):
        lamp(mk, NIGHT["City"], x, z, 0)
    # The school: a solid west part, the classroom wing east, a fenced yard north.
    sc = city.add(Obj("School"))
    sc.add(slab("Playground", -90, 80, -30, 115, 0.05, 0.05, "#9c8f84"))
    fence_run(sc, "FenceWest", (-90, 55), (-90, 115), 2.0, "#3b6e4a")
    fence_run(sc, "FenceEast", (-30, 55), (-30, 115), 2.0, "#3b6e4a")
    fence_run(sc, "FenceNorth", (-90, 115), (-30, 115), 2.0, "#3b6e4a", gaps=[(-64, -56)])
    fence_run(sc, "FenceSouth", (-90, 55), (-30, 55), 2.0, "#3b6e4a")
    sc.add(slab("Gateway", -64, 115, -56, 123, 0.05, 0.05, "#9c8f84"))
    building(sc, "MainBlock", -84, 60, -58, 80, 7.0, "#d98c5f", roof="#7a4a3a", door="n")
    cr = room(sc, "Classroom", -58, 62, -36, 78, 3.6, "#e9dfc8", FLOOR_WOOD, [("n", (-51, -48))],
              roof_col="#7a4a3a")
    cr.add(slab("UpperFloor", -58.2, 61.8, -35.8, 78.2, 7.0, 0.3, "#d98c5f", solid=True))
    cr.add(block("UpperWalls", -58, 62, -36, 78, 3.9, 6.7, "#d98c5f"))
    for z in (66, 70, 74):
        cr.add(Obj("Window", (-35.75, 2.0, z))).mesh((0.1, 1.2, 2.4), GLASS)
    cr.add(Obj("Board", (-57.6, 0.06, 70), rot=(0, 90, 0))).model("blackboard")
    prop(cr, "TeacherDesk", "table", -54.5, 70, yaw=90, box=(0.8, 0.8, 1.4))
    for i, x in enumerate((-50, -46, -42)):
        for j, z in enumerate((64.5, 68.5, 72.5, 76.5)):
            prop(cr, "Desk", "school_desk", x, z - 0.5, yaw=270)
    sign(sc, "SCHOOL", -60, 4.6, 115.4, w=5, h=1.0, col="#3b6e4a")
    house_row(city, -26, 50, 10, 60, "s", spacing=12)
    house_row(city, -26, 108, 10, 120, "n", spacing=12)
    shop_row(city, -26, 68, 10, 100, "e", width=16)
    # East of Main Avenue up to the motorway: houses on the river side, shops on Middle Street.
    shop_row(city, 30, 48, 136, 62, "s", width=13)
    for z0_, z1_, face in ((70, 82, "s"), (88, 100, "n"), (108, 120, "n")):
        house_row(city, 30, z0_, 136, z1_, face, spacing=14)
    # East of Motorway Lane: houses south of the sewer, shops on Middle Street.
    shop_row(city, 184, 48, 252, 62, "s", width=14)
    for z0_, z1_, face in ((70, 82, "s"), (92, 106, "n")):
        house_row(city, 186, z0_, 252, z1_, face, spacing=14)
    # Warehouses east of East Road, down to the lake.
    for i, z in enumerate(range(-190, 95, 36)):
        building(city, "Warehouse", 272, z, 300, z + 26, 7.5, "#9aa3a8", roof="#6b7378", floors=False, door="w")
    # The park: paths, a pond, apple trees, benches and lamps.
    pk = city.add(Obj("Park"))
    pk.add(slab("Lawn", -200, -186, -124, -134, 0.04, 0.04, "#6fa34a"))
    pk.add(slab("PathEW", -200, -162, -124, -158, 0.06, 0.02, "#c9b58a"))
    pk.add(slab("PathNS", -164, -186, -160, -134, 0.06, 0.02, "#c9b58a"))
    pk.add(Obj("Pond", (-182, 0.07, -174))).mesh((18, 0.02, 12), "#4f8fbf", shape="Cylinder")
    for x, z in ((-190, -144), (-176, -144), (-148, -144), (-134, -144), (-148, -176), (-134, -176),
                 (-150, -150), (-140, -168)):
        tree(pk, "apple_tree", x, z)
    for x in (-180, -144):
        prop(pk, "Bench", "bench", x, -156.5, yaw=180, box=(1.8, 0.9, 0.5))
    for x, z in ((-196, -138), (-128, -138), (-196, -182), (-128, -182), (-162, -160)):
        lamp(pk, NIGHT["City"], x, z, 0)
    sign(pk, "PARK", -170, 2.4, -133.6, w=3, h=0.8, col="#3d7a35", posts=True)
    # Flats and shops between South Street and Far South Street.
    offices(city, -100, -190, 10, -130, 3, 2, 8, 14)
    shop_row(city, 30, -140, 136, -128, "n", width=15, floors=(1, 2))
    for z0_, z1_, face in ((-162, -150, "s"), (-190, -178, "s")):
        house_row(city, 30, z0_, 136, z1_, face, spacing=14)
    # Houses and warehouses along Far South Street's south side, and fields beyond.
    house_row(city, -300, -224, 140, -212, "n", spacing=15)
    house_row(city, 184, -224, 252, -212, "n", spacing=15)
    for i in range(40):
        x = -340 + rng.random() * 680
        z = -350 + rng.random() * 110
        if MOTORWAY[0] - 4 < x < MOTORWAY[1] + 4 or z > -232:
            continue
        tree(city, pick(["tree", "pine", "tree"]), round(x, 1), round(z, 1))
    hideout(city)
    north_bank(city)


def hideout(city):
    hd = city.add(Obj("Den"))
    # Walls of stacked crates west and south, the mouth east toward Motorway Lane: a few crates in
    # front of plain stacks, so the den costs little to draw.
    for nm, (x0_, z0_, x1_, z1_) in (("WestWall", (141, 78, 142.6, 112)), ("SouthWall", (141, 78, 163, 79.6))):
        o = hd.add(block(nm, x0_, z0_, x1_, z1_, 0, 2.4, "#b07b3e"))
        L = max(x1_ - x0_, z1_ - z0_)
        for k in range(int(L // 1.5)):
            off = -L / 2 + 0.75 + 1.5 * k
            if x1_ - x0_ > z1_ - z0_:
                o.mesh((0.08, 2.42, 1.62), "#7a5128", offset=(off, 0, 0))
            else:
                o.mesh((1.62, 2.42, 0.08), "#7a5128", offset=(0, 0, off))
    for i, (x, z) in enumerate(((143.6, 82), (143.6, 105), (150, 80.6), (160, 80.6))):
        hd.add(Obj("Crate", (x, 0, z), rot=(0, 20 * i, 0))).model("crate", scale=1.5)
    prop(hd, "Barrel", "barrel", 155, 92)
    hd.add(Obj("Fire", (155, 0.95, 92))).mesh((0.5, 0.5, 0.5), "#ff9a2a", shape="Cone").emissive()
    prop(hd, "Sofa", "bench", 156, 88, yaw=0, box=(1.8, 0.9, 0.5))
    prop(hd, "Bananas", "bananas", 153, 84, y=0.8)
    prop(hd, "Table", "table", 153, 84, box=(1.4, 0.8, 0.8))
    for i, (x, z) in enumerate(((144.5, 84), (144.5, 96))):
        hd.add(Obj("Rug%d" % i, (x + 1.5, 0.05, z))).mesh((3, 0.02, 4), "#8e44ad")
    hd.add(Obj("Tarp", (147, 3.0, 90))).mesh((9, 0.08, 12), "#2c6e6a")
    for x, z in ((147, 85.2), (147, 94.8)):
        hd.add(Obj("TarpPole", (x, 1.5, z))).mesh((0.12, 3, 0.12), "#555555")
    sign(hd, "KEEP OUT", 163.5, 1.8, 94, w=3, h=0.7, col="#8a1c1c", yaw=90, posts=True)


def north_bank(city):
    nb = city.add(Obj("NorthBank"))
    # The far bank's meadow and the old town along Old Town Lane.
    for x in range(-330, 290, 26):
        if abs(x - 20) < 14 or MOTORWAY[0] - 6 < x < MOTORWAY[1] + 6:
            continue
        tree(nb, pick(["tree", "tree", "bush"]), x + round(rng.random() * 8, 1), 202 + round(rng.random() * 4, 1),
             solid=True)
    for x in (60, 100, 200):
        prop(nb, "Bench", "bench", x, 200.5, yaw=180, box=(1.8, 0.9, 0.5))
    ot = city.add(Obj("OldTown"))
    segs = [(-250, -90), (-30, -14), (40, 136), (168, 250)]
    for a, b in segs:
        house_row(ot, a, 226, b, 238, "s", spacing=12, scale=1.3)
        if b - a > 40:
            house_row(ot, a, 240, b, 250, "s", spacing=12, scale=1.0, kind="hut")
    vs = ot.add(Obj("VillageSquare"))
    vs.add(slab("Paving", -86, 224, -34, 250, 0.06, 0.06, "#b9a98a"))
    vs.add(Obj("Well", (-60, 0, 238))).mesh((2.4, 1.0, 2.4), OLD_STONE, shape="Cylinder", offset=(0, 0.5, 0)).box(
        (2.4, 1.0, 2.4), center=(0, 0.5, 0))
    for x in (-80, -40):
        tree(vs, "palm", x, 246)
    for x, z in ((-84, 226), (-36, 226)):
        lamp(vs, NIGHT["City"], x, z, 0)
    city_wall(city)
    # The checkpoint on Gate Street inside the gate.
    cp = city.add(Obj("CheckpointPost"))
    prop(cp, "Booth", "booth", 29.8, 240, yaw=270, y=0.12, box=(2.4, 2.6, 2.4))
    cp.add(Obj("Barrier", (26, 0.12, 244), rot=(0, 180, 80))).model("boom_barrier")
    for i, x in enumerate((17, 20, 23)):
        prop(cp, "Cone", "traffic_cone", x, 236)
    sign(cp, "CHECKPOINT", 33, 3.0, 236, w=4, h=1.0, col="#1f3b73", yaw=270, posts=True)
    # The track to the jungle and the jungle itself.
    jg = city.add(Obj("Jungle"))
    jg.add(slab("Track", 15, 259, 25, 300, 0.04, 0.04, DIRT))
    jg.add(slab("Meadow", -340, 259, 340, 292, 0.03, 0.03, "#7aa04a"))
    z = 296
    row = 0
    while z < HALF - 4:
        x = -336 + (row % 2) * 7
        while x < 336:
            jx, jz = x + (rng.random() - 0.5) * 6, z + (rng.random() - 0.5) * 6
            if not (abs(jx - 20) < 6 and z < 306) and not (MOTORWAY[0] - 3 < jx < MOTORWAY[1] + 3):
                kind = pick(["palm", "tree", "pine", "tree", "pine", "tree"])
                tree(jg, kind, round(jx, 1), round(jz, 1), scale=1.2 + round(rng.random() * 0.4, 1))
            x += 16 + row * 3
        z += 13 + row * 3
        row += 1
    for x in range(-330, 340, 9):
        if abs(x - 20) < 8 or MOTORWAY[0] - 3 < x < MOTORWAY[1] + 3:
            continue
        prop(jg, "Bush", "bush", x + round(rng.random() * 4, 1), 291 + round(rng.random() * 3, 1),
             scale=1.3)


def city_wall(city):
    cw = city.add(Obj("CityWall"))
    z, t, h = CITY_WALL_Z, 5.0, WALL_H
    gaps = [(13, 27), (MOTORWAY[0] - 2, MOTORWAY[1] + 2)]
    for o in wall_run(cw, "Wall", (-340, z), (340, z), 0, h, t, OLD_STONE, gaps):
        sx = float(o.beh[0].split('"size": [')[1].split(",")[0])
        # A parapet on both edges of the walkway, with battlements.
        for side in (-1, 1):
            o.box((sx, 1.0, 0.8), center=(0, h / 2 + 0.5, side * (t / 2 - 0.4)))
            o.mesh((sx, 0.4, 0.8), OLD_STONE_DARK, offset=(0, h / 2 + 0.2, side * (t / 2 - 0.4)))
        x0 = o.pos[0] - sx / 2
        x = x0 + 6
        while x < x0 + sx - 5:
            for side in (-1, 1):
                cw.add(Obj("Battlement", (x, h + 0.4, z + side * (t / 2 - 0.4)))).model("battlement")
            x += 12
    for x0_, x1_ in ((5, 13), (27, 35)):
        cw.add(block("GateTower", x0_, z - 4, x1_, z + 4, 0, 10, OLD_STONE_DARK))
        for side in (-1, 1):
            cw.add(Obj("Battlement", ((x0_ + x1_) / 2, 10, z + side * 3.6))).model("battlement", scale=0.66)
    cw.add(block("GateArch", 13, z - 2.5, 27, z + 2.5, 5.5, h, OLD_STONE_DARK))
    for x in (MOTORWAY[0] - 5, MOTORWAY[1] + 5):
        cw.add(block("EndTower", x - 3, z - 3.5, x + 3, z + 3.5, 0, 9, OLD_STONE_DARK))
    cw.add(ramp("Ramp", (-9, 0, 228), (-9, h, z - t / 2), 6, OLD_STONE_DARK, "z"))
    cw.add(block("RampWall", -12.5, 228, -12, z - t / 2, 0, 1.0, OLD_STONE_DARK, solid=False))
    ivy = cw.add(Obj("Ivy", (-75, 0, z - t / 2 - 0.15)))
    for i in range(5):
        ivy.mesh((2.0, h - 0.3 * (i % 2), 0.3), "#2f6b2f" if i % 2 else "#3d8a3a",
                 offset=(-4 + 2 * i, (h - 0.3 * (i % 2)) / 2, 0))
    # Where the climbing control takes over; its behaviour binds to this trigger.
    cz = cw.add(Obj("ClimbZone", (-75, h / 2, z - t / 2 - 1.2)))
    cz.box((10, h, 2.4), trigger=True)
    sign(cw, "OLD CITY WALL", 20, 9.0, z - t / 2 - 0.2, w=8, h=1.2, col="#6b5a3a")


def hospital_half(hosp):
    # Houses south-west of the prison along Prison Road and South Street, and the west riverside.
    house_row(hosp, -298, -193, -226, -180, "n", spacing=13)
    house_row(hosp, -298, -142, -226, -128, "n", spacing=13)
    house_row(hosp, -240, -175, -226, -146, "e", spacing=13)
    for x in range(-350, -300, 12):
        for z in range(-200, 140, 18):
            tree(hosp, pick(["tree", "pine"]), x + round(rng.random() * 6, 1), z + round(rng.random() * 6, 1))


NIGHT = {}


def build_world():
    rng.seed(20240613)
    world = Obj("World")
    common = world.add(Obj("Common"))
    hosp = world.add(Obj("HospitalHalf"))
    city = world.add(Obj("CityHalf"))
    night = world.add(Obj("Night", active=False))
    NIGHT["Common"] = night.add(Obj("CommonLamps"))
    NIGHT["Hospital"] = night.add(Obj("HospitalLamps"))
    NIGHT["City"] = night.add(Obj("CityLamps"))
    ground(common)
    water(common)
    roads(common)
    street_furniture(common, NIGHT)
    bridge(common, NIGHT["Common"])
    motorway(common)
    sewer(common)
    prison(common)
    hospital(common, hosp)
    hospital_half(hosp)
    city_half(city)
    # The map's edge: nobody walks or drives off the world.
    edge = common.add(Obj("Edge"))
    for nm, (cx, cz, sx, sz) in (("North", (0, HALF + 1, 2 * HALF + 4, 2)), ("South", (0, -HALF - 1, 2 * HALF + 4, 2)),
                                  ("East", (HALF + 1, 0, 2, 2 * HALF + 4)), ("West", (-HALF - 1, 0, 2, 2 * HALF + 4))):
        edge.add(Obj(nm, (cx, 10, cz))).box((sx, 40, sz))
    # The reach places that no other group holds, named as the quests count them.
    qp = common.add(Obj("QuestPlaces"))
    for name, pos, size, q, what in TARGETS:
        if name in ("FarBank", "JungleEdge"):
            o = qp.add(Obj(name, pos))
            o.box(size, center=(0, size[1] / 2, 0), trigger=True)
            o.mesh((size[0], 0.1, size[2]), "#33ccff80", offset=(0, 0.05, 0))
    traffic(world)
    return world


def scene_text():
    world = build_world()
    lines = ["// The city of the game scene, written by tools/citygen.py from its plan (docs/map.md).",
             "// Do not edit by hand: change the tool and run it again.", "{", '  "objects": [']
    world.write(lines, 2)
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"

# ---- Main


def outputs():
    return {SCENE_OUT: scene_text(), MAP_OUT: map_doc()}


def main(argv):
    check = "--check" in argv
    stale = []
    for path, text in outputs().items():
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        if check:
            stale.append(os.path.relpath(path, ROOT))
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("citygen: out of date (run tools/citygen.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
