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
     "gravel yard with parked lorries and cars; gates north (x -60) and south (x -60)"),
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


def colour(c):
    return c  # "#rrggbb" or "#rrggbbaa"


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
WATER = "#2e6e98d0"
QUAY = "#77736b"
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
    (10, "walk", None, [(-45, -5), (-100, -5), (-100, 20), (-134, 20)]),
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
    w("- The hideout under the motorway is the apes' home; the sewer starts beside it. Quests 15 to 18")
    w("  start there: the sewer (15), the river and the far bank (16), the old bridge and the ramp up")
    w("  the city wall (17), and the gate and the track to the trees (18) are all within 350 m.")
    w("- The driving quests' routes are short against their countdowns on purpose: the first drives")
    w("  are on a touch screen, and the chase (8) leaves time to overtake the van.")
    w("")
    return "\n".join(out) + "\n"


# ---- Main


def outputs():
    return {MAP_OUT: map_doc()}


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
