#!/usr/bin/env python3
"""Builds the story scene "CutScene": its camera, lights and narration panel (CutScene.json), the
sets the pages are staged on (CutScene/sets.json: the jungle, a city street, the prison outside
and its cell block) and the pages with their actors and camera points (CutScene/pages.json).
Everything is placed from the procedural model library; the output is the same on every run.

    tools/storygen.py [CONTENT_DIR]      (default: content next to this script's folder)

The story itself (what each page says, who stands where) is written in PAGES below.
"""
import json
import math
import os
import random
import sys

# Where each set stands; they are far enough apart that the fog hides one from another.
JUNGLE = (0.0, 0.0, 0.0)
CITY = (300.0, 0.0, 0.0)
PRISON = (600.0, 0.0, 0.0)
CELLS = (900.0, 0.0, 0.0)
GATE_X = 25  # the prison gate, along its wall

READING_CHARS_PER_SECOND = 15.0  # how fast a player reads a line, for the page times


def at(base, x, y, z):
    return [round(base[0] + x, 3), round(base[1] + y, 3), round(base[2] + z, 3)]


# ---- Objects

def obj(name, position=None, rotation=None, scale=None, behaviours=(), children=(), active=None, oid=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 3) for v in rotation]
    if scale is not None:
        o["scale"] = scale
    if behaviours:
        o["behaviours"] = list(behaviours)
    if children:
        o["children"] = list(children)
    return o


def beh(kind, **fields):
    return {"type": kind, "fields": fields} if fields else {"type": kind}


def prop(name, model, position, yaw=0.0, scale=None, glow=False, colours=None, tint=None):
    """A static model from the library."""
    fields = {"model": model}
    if colours:
        fields["colours"] = [{"part": p, "colour": c} for p, c in colours.items()]
    if tint:
        fields["tint"] = tint
    bs = [beh("ModelRenderer", **fields)]
    if glow:
        bs.append(beh("Material", emission=1.0))
    return obj(name, position, [0, yaw, 0], scale, bs)


def shape(name, kind, position, size, colour, yaw=0.0, glow=False, shadows=True):
    bs = [beh("MeshRenderer", shape=kind, size=size, colour=colour, castShadows=shadows)]
    if glow:
        bs.append(beh("Material", emission=1.0))
    return obj(name, position, [0, yaw, 0] if yaw else None, None, bs)


def ground(name, centre, width, depth, colour, lift=0.0):
    return shape(name, "Plane", [centre[0], centre[1] + lift, centre[2]], [width, 1, depth], colour, shadows=False)


# The states an actor's animation machine may have; PlayAnimation keeps the page's one playing.
STATES = [
    {"name": "idle", "length": 1.2},
    {"name": "walk", "length": 1.0},
    {"name": "run", "length": 0.6},
    {"name": "sit", "length": 2.0},
    {"name": "sleep", "length": 3.0},
    {"name": "look around", "length": 3.0},
    {"name": "celebrate", "length": 1.2},
    {"name": "surrender", "length": 2.0},
    {"name": "eat", "length": 1.4},
    {"name": "hurt", "length": 0.8},
]


def actor(name, model, position, yaw=0.0, anim="idle", walker=False, children=(), oid=None, scale=None):
    """A character of the model library, posed by its animation; walkers move through a character
    controller as the page's motion asks."""
    bs = []
    if walker:
        bs.append(beh("CharacterController", center=[0, 0.8, 0], height=1.6, radius=0.35))
    bs.append(beh("Animator", defaultState="idle", states=[st for st in STATES if st["name"] in ("idle", anim)]))
    bs.append(beh("PlayAnimation", startAnim=anim))
    fields = {"model": model}
    if scale:
        fields["scale"] = scale
    bs.append(beh("ModelRenderer", **fields))
    return obj(name, position, [0, yaw, 0], None, bs, children, oid=oid)


def caged(hero_anim, hero_yaw, rider):
    """A cage on a truck's bed with an ape in it, and a poacher riding behind it, in the truck's space."""
    kids = [
        prop("Cage", "cage", [0, 1.08, -1.1], scale=0.95),
        actor("Caged Ape", "ape", [0, 1.14, -1.1], hero_yaw, hero_anim),
    ]
    if rider:
        kids.append(actor("Rider", "poacher", [0.5, 1.08, -2.75], 180, "look around"))
    return kids


def truck(name, position, yaw, hero_anim="sit", hero_yaw=90, rider=False, oid=None):
    return obj(name, position, [0, yaw, 0], None, [beh("ModelRenderer", model="poachers_truck")],
               caged(hero_anim, hero_yaw, rider), oid=oid)


def ambience(clip, volume):
    return beh("AudioSource", clip=clip, volume=volume, loop=True, playOnAwake=True)


# ---- The sets

def scatter(rng, count, xr, zr, keep_clear, models):
    """Random spots in a rectangle, away from the clear areas (x, z, radius)."""
    out = []
    tries = 0
    while len(out) < count and tries < count * 50:
        tries += 1
        x, z = rng.uniform(*xr), rng.uniform(*zr)
        if any((x - cx) ** 2 + (z - cz) ** 2 < r * r for cx, cz, r in keep_clear):
            continue
        if any((x - ox) ** 2 + (z - oz) ** 2 < 2.2 ** 2 for ox, oz, _ in out):
            continue
        out.append((x, z, rng.choice(models)))
    return out


def jungle_set(rng):
    b = JUNGLE
    kids = [
        ground("Ground", at(b, 0, 0, -20), 180, 170, [0.24, 0.42, 0.2]),
        ground("Track", at(b, 0, 0, -35), 4.2, 130, [0.46, 0.36, 0.23], 0.02),
    ]
    clear = [(0, 0, 7.5), (60, -6, 9)] + [(0, z, 3.2) for z in range(-100, 30, 3)]
    for i, (x, z, m) in enumerate(scatter(rng, 420, (-60, 90), (-100, 45), clear,
                                           ["tree", "tree", "palm", "palm", "pine", "bush", "bush", "rock"])):
        kids.append(prop("%s %d" % (m.capitalize(), i), m, at(b, x, 0, z), rng.uniform(0, 360),
                         scale=round(rng.uniform(1.0, 1.7), 2)))
    for i, (x, z) in enumerate([(-5.5, 2), (5.8, -1.5), (-4.5, -4), (6, 3.5)]):
        kids.append(prop("Clearing Bush %d" % i, "bush", at(b, x, 0, z), 40.0 * i))
    return obj("Jungle", children=kids)


def city_set(rng):
    b = CITY
    asphalt, walk, line = [0.22, 0.22, 0.24], [0.62, 0.6, 0.57], [0.92, 0.92, 0.88]
    kids = [
        ground("Ground", at(b, 0, 0, 10), 140, 170, [0.4, 0.45, 0.32]),
        ground("Road", at(b, 0, 0, 10), 8, 150, asphalt, 0.02),
        ground("Cross Road", at(b, 0, 0, 10), 90, 7, asphalt, 0.025),
        shape("Left Pavement", "Box", at(b, -5.5, 0.07, 10), [3, 0.14, 150], walk, shadows=False),
        shape("Right Pavement", "Box", at(b, 5.5, 0.07, 10), [3, 0.14, 150], walk, shadows=False),
    ]
    for i in range(8):
        kids.append(shape("Zebra %d" % i, "Plane", at(b, -3.5 + i, 0.04, 15), [0.55, 1, 3.2], line, shadows=False))
    for i in range(-6, 14):
        if abs(i * 8 - 10) > 4:
            kids.append(shape("Centre Line %d" % i, "Plane", at(b, 0, 0.035, i * 8), [0.15, 1, 3], line,
                              shadows=False))
    towers = ["building", "building", "house"]
    for side in (-1, 1):
        for k, z in enumerate(range(-50, 80, 11)):
            if abs(z - 10) < 7:
                continue
            m = towers[(k + (side > 0)) % 3]
            x = side * (13 if m == "building" else 11)
            kids.append(prop("Block %d %d" % (side, z), m, at(b, x, 0, z), 90 * -side,
                             scale=round(rng.uniform(0.95, 1.25), 2) if m == "building" else 1.4))
        for z in range(-46, 80, 12):
            kids.append(prop("Lamp %d %d" % (side, z), "lamp_post", at(b, side * 6.6, 0.14, z), 90 * -side, glow=True))
    # The hospital at the end of the street: white, with red crosses.
    kids.append(prop("Hospital", "building", at(b, 0, 0, 74), 180, scale=1.3,
                     colours={"Block": [0.93, 0.93, 0.9], "Top": [0.8, 0.8, 0.78]}))
    for i, size in enumerate(([2.4, 0.7, 0.1], [0.7, 2.4, 0.1])):
        kids.append(shape("Red Cross %d" % i, "Box", at(b, 0, 12, 68.7), size, [0.85, 0.1, 0.12], glow=True))
    kids += [
        prop("Parked Car", "car_blue", at(b, -2.6, 0, 28), 0),
        prop("Parked Taxi", "taxi", at(b, 2.6, 0, -18), 180),
        prop("Cone 1", "traffic_cone", at(b, 2.4, 0, 24)),
        prop("Cone 2", "traffic_cone", at(b, 2.4, 0, 25.5)),
        prop("Bin", "dumpster", at(b, -7.5, 0.14, 33), 90),
        # A food stall where the driver stops, by the parked truck.
        prop("Stall Table", "table", at(b, -7.2, 0.14, 45), 90),
        prop("Stall Crate", "crate", at(b, -7.6, 0.14, 46.4)),
        prop("Stall Fruit", "bananas", at(b, -7.2, 0.95, 45), 30),
        prop("Stall Sign", "sign", at(b, -8.4, 0.14, 44), 90),
    ]
    # The park beside the street, where the family meets again.
    park = (b[0] + 30, 0, b[2] + 22)
    kids.append(ground("Park Lawn", park, 24, 22, [0.33, 0.55, 0.28], 0.01))
    kids.append(ground("Pond", (park[0] + 6, 0, park[2] - 6), 7, 5, [0.25, 0.45, 0.62], 0.02))
    for i, (x, z, m) in enumerate(scatter(rng, 14, (-11, 11), (-10, 10), [(0, 0, 6), (6, -6, 4)], ["tree", "tree", "bush"])):
        kids.append(prop("Park %s %d" % (m, i), m, (park[0] + x, 0, park[2] + z), rng.uniform(0, 360)))
    kids.append(prop("Park Bench", "bench", (park[0] - 3, 0, park[2] + 4), 160))
    return obj("City", children=kids)


def prison_set(rng):
    b = PRISON
    kids = [
        ground("Ground", at(b, 0, 0, 0), 150, 120, [0.47, 0.44, 0.38]),
        ground("Yard Road", at(b, GATE_X, 0, -10), 6, 40, [0.3, 0.3, 0.32], 0.02),
    ]
    # The wall along z = 8 with its gate at x = 25 and the weak spot (a crumbled gap) at x = -18.
    for x in range(-45, 50, 10):
        if x == GATE_X:
            continue
        if x == -15:
            kids.append(prop("Cracked Wall", "prison_wall", at(b, x + 2.5, 0, 8), 0, scale=[0.5, 0.55, 1],
                             colours={"Wall": [0.5, 0.49, 0.46]}))
            continue
        kids.append(prop("Wall %d" % x, "prison_wall", at(b, x, 0, 8)))
    kids.append(prop("Gate", "gate", at(b, GATE_X, 0, 8), 0, scale=[3.2, 1.35, 1]))
    for x in (GATE_X - 4.6, GATE_X + 4.6):
        kids.append(shape("Gate Post %d" % x, "Box", at(b, x, 2.6, 8), [1.2, 5.2, 1.2], [0.42, 0.42, 0.4]))
    for i, (x, z) in enumerate([(-20.5, 6.5), (-18.8, 6.9), (-17.2, 6.4), (-16, 7.2), (-19.5, 7.4)]):
        kids.append(prop("Rubble %d" % i, "rock", at(b, x, 0, z), 37.0 * i, scale=0.7))
    for x in (-30, 4, 38):
        kids.append(prop("Tower %d" % x, "watch_tower", at(b, x, 0, 11), 180, glow=False))
        kids.append(shape("Searchlight %d" % x, "Cylinder", at(b, x, 6.1, 9.5), [0.5, 0.35, 0.5], [1, 0.95, 0.7],
                          glow=True))
    # What shows through the gate: a caged ape in the yard.
    kids.append(prop("Yard Cage", "cage", at(b, GATE_X + 1, 0, 13)))
    kids.append(actor("Yard Ape", "ape_grey", at(b, GATE_X + 1, 0.05, 13), 180, "sit"))
    for i, z in enumerate(range(-40, 0, 8)):
        kids.append(prop("Fence %d" % i, "fence", at(b, GATE_X - 4, 0, z), 90))
        kids.append(prop("Fence R %d" % i, "fence", at(b, GATE_X + 4, 0, z), 90))
    for i, (x, z, m) in enumerate(scatter(rng, 24, (-60, 60), (-50, -12), [(GATE_X, -10, 6), (0, -6, 10)],
                                           ["tree", "pine", "bush", "rock"])):
        kids.append(prop("Outside %s %d" % (m, i), m, at(b, x, 0, z), rng.uniform(0, 360)))
    kids.append(prop("Van", "police_car", at(b, GATE_X + 9, 0, 1.5), 75))
    return obj("Prison", children=kids)


def cells_set(rng):
    b = CELLS
    concrete, wall = [0.36, 0.36, 0.38], [0.55, 0.54, 0.5]
    kids = [
        ground("Floor", at(b, 0, 0, 0), 70, 50, concrete),
        shape("Back Wall", "Box", at(b, 0, 2.5, 6.5), [40, 5, 0.5], wall),
        shape("Left Wall", "Box", at(b, -20, 2.5, 0), [0.5, 5, 14], wall),
        shape("Right Wall", "Box", at(b, 20, 2.5, 0), [0.5, 5, 14], wall),
        shape("Front Wall", "Box", at(b, 0, 2.5, -9), [40, 5, 0.5], wall),
        shape("Walkway", "Plane", at(b, 0, 0.02, 0), [38, 1, 2.6], [0.3, 0.3, 0.32], shadows=False),
    ]
    inmates = [("ape_grey", "sit"), ("ape_golden", "sleep"), ("gorilla", "look around"), ("ape_grey", "sleep"),
               ("ape_golden", "sit"), ("gorilla", "sit"), ("ape_grey", "look around")]
    for i, (m, pose) in enumerate(inmates):
        x = -9 + 3 * i
        kids.append(prop("Cell Cage %d" % i, "cage", at(b, x, 0, 3.4)))
        kids.append(actor("Inmate %d" % i, m, at(b, x, 0.05, 3.4), 180 + rng.uniform(-25, 25), pose))
    for x in range(-16, 18, 6):
        kids.append(shape("Ceiling Lamp %d" % x, "Box", at(b, x, 4.4, 6.1), [0.9, 0.25, 0.4], [1, 0.95, 0.75], glow=True))
    kids.append(prop("Guard Bench", "bench", at(b, -14, 0, -3), 0))
    return obj("Cells", children=kids)


# ---- The pages

def camera_point(name, position, look=None):
    """A camera placement; looking at `look` when given (the page's look point may differ)."""
    rot = None
    if look is not None:
        dx, dy, dz = (look[i] - position[i] for i in range(3))
        yaw = math.degrees(math.atan2(dx, dz))
        pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
        rot = [pitch, yaw, 0]
    return obj(name, position, rot)


def page_time(text, least):
    """Long enough to type the line at one letter a frame and read it at a player's pace."""
    typing = len(text) / 60.0
    reading = len(text) / READING_CHARS_PER_SECOND
    return round(max(least, typing + reading + 1.0) * 2) / 2


PAGES = []


def page(name, narration, actors, cam, cam_look, look=None, least=5.0, night=False, sound=None):
    PAGES.append(dict(name=name, narration=narration, actors=actors, cam=cam, cam_look=cam_look, look=look,
                      least=least, night=night, sound=sound))


def write_pages():
    J, C, P, K = JUNGLE, CITY, PRISON, CELLS
    # 0: the jungle clearing at dawn; the poachers drive off with the caged ape, its mate and child look on.
    page("Taken from the jungle", "Poachers came to the clearing at dawn and caged you on their truck.",
         [truck("Poachers' Truck", at(J, 0, 0, -2), 180, rider=True),
          actor("Mate", "ape_mate", at(J, -3.6, 0, 4.2), 200, "hurt"),
          actor("Child", "ape_child", at(J, -2.6, 0, 4.8), 195, "look around")],
         at(J, -5.5, 2.1, 10.5), at(J, -0.5, 1.2, -2), sound=("jungle_ambient", 0.35))
    # 1: the truck creeps into the city while people cross in front of it.
    walkers = [actor("Walker %d" % i, m, at(C, 6 + 1.6 * i, 0.05, 14.2 + (0.9 if i % 2 else 0)),
                     -90, "walk", walker=True)
               for i, m in enumerate(["pedestrian", "pedestrian2", "student", "pedestrian3", "doctor", "pedestrian"])]
    page("Into the city", "The truck rolled into the city, far from the trees you knew.",
         [actor("Traffic Officer", "police", at(C, -3.2, 0.03, 17.6), 90, "walk", walker=True),
          truck("City Truck", at(C, -2, 0.02, -4), 0, oid="truckInCity"),
          obj("Crossing View", at(C, -0.5, 1.2, 6), oid="crossingView")] + walkers,
         at(C, 6.4, 2.6, -9), at(C, -0.5, 1.2, 6), look="#crossingView", sound=("city_ambient", 0.35))
    # 2: guards march the troop along the prison wall to its gate.
    line = [("guard", "patrol"), ("ape_grey", "walk"), ("ape_golden", "walk"), ("gorilla", "walk"), ("guard", "patrol")]
    page("The prison gate", "Your troop was marched into the city prison, ape after ape.",
         [actor("Marcher %d" % i, m, at(P, 8 - 1.7 * i, 0, 4.2), 90, a, walker=True) for i, (m, a) in enumerate(line)],
         at(P, 6, 1.8, -6.5), at(P, 10, 1.2, 4))
    # 3: the cell block at night; guards walk their round past the cages.
    page("The cells", "Behind its walls every ape is kept in a cage, day and night.",
         [actor("Night Guard %d" % i, m, at(K, 7 + 2.2 * i, 0, 0.2 - 0.5 * i), -90, "patrol", walker=True)
          for i, m in enumerate(["guard", "guard", "police"])],
         at(K, -1, 2.0, -6.5), at(K, 1, 1.2, 2.5), night=True, sound=("night_ambient", 0.35))
    # 4: the clever one, close up, in its cage on the parked truck.
    page("The clever one", "But you are the cleverest of them all. Get out, then free them.",
         [truck("Parked Truck", at(C, -2.3, 0.02, 40), 0, hero_anim="look around", hero_yaw=-100)],
         at(C, -6.6, 2.5, 35.6), at(C, -2.3, 1.9, 39), sound=("city_ambient", 0.3))
    # 5: the driver has gone to the food stall; the camera lifts over the truck.
    page("The chance", "The driver has stopped to eat. Now is your chance: take the wheel!",
         [truck("Waiting Truck", at(C, -2.3, 0.02, 40), 0, hero_anim="look around"),
          actor("Driver", "poacher", at(C, -6.2, 0.14, 45), -90, "eat")],
         at(C, 4.5, 2.0, 51), at(C, -4.5, 1.3, 42.5), sound=("city_ambient", 0.3))
    # 6: out of the hospital: the ape slips away down the street with a keeper behind it.
    page("Out of the ward", "You got away from the keepers. Now head for the prison and your troop.",
         [actor("Runaway", "ape", at(C, 0.8, 0.02, 60), 180, "run", walker=True),
          actor("Keeper", "doctor", at(C, -1.2, 0.02, 66), 180, "walk", walker=True)],
         at(C, 3.2, 1.7, 44.5), at(C, 0, 1.4, 58), sound=("city_ambient", 0.35))
    # 7: the prison gate at night, a guard before it and the troop still inside.
    page("Still behind bars", "Free the apes, gather food, and keep out of the guards' sight.",
         [actor("Gate Guard", "guard", at(P, GATE_X - 2, 0, 6.3), 200, "look around"),
          actor("Gate Guard 2", "guard", at(P, GATE_X + 2.4, 0, 6.5), 160, "idle")],
         at(P, GATE_X - 4.5, 1.6, -3), at(P, GATE_X, 2.2, 8), night=True, sound=("night_ambient", 0.35))
    # 8: two apes run along the wall to its crumbled weak spot.
    page("The weak spot", "The old prison wall has a weak spot. Break through it together!",
         [actor("Leader", "ape", at(P, -5, 0, 4.6), -90, "run", walker=True),
          actor("Friend", "gorilla", at(P, -2.8, 0, 3.6), -90, "run", walker=True),
          actor("Watcher", "guard", at(P, 4, 5.1, 11), 180, "look around")],
         at(P, -14, 2.2, -6), at(P, -12, 1.4, 5.5))
    # 9: the city at night from above, police cars across the street.
    page("The city", "Beyond the wall lies the city, and its police are out in force.",
         [prop("Road Block 1", "police_car", at(C, -1.6, 0.02, 8), 70, glow=False),
          prop("Road Block 2", "police_car", at(C, 1.8, 0.02, 10.5), 110),
          actor("Officer 1", "police", at(C, -3.5, 0.03, 11.5), 170, "look around"),
          actor("Officer 2", "police", at(C, 3.8, 0.03, 7.5), 200, "idle"),
          actor("Officer 3", "police", at(C, 0.3, 0.03, 13), 180, "look around")],
         at(C, 2.5, 10, -9), at(C, 0, 0, 11), night=True, sound=("night_ambient", 0.35))
    # 10: the park: the mate waits and the little ones run to their father.
    park = (CITY[0] + 30, 0, CITY[2] + 22)
    page("Together again", "Your mate and your little ones found you. The family is together again.",
         [actor("Little One", "ape_child", at(park, -0.8, 0.01, -5.5), 0, "walk", walker=True),
          actor("Little One 2", "ape_child", at(park, 0.9, 0.01, -6.2), 0, "walk", walker=True),
          actor("Father", "ape", at(park, 0, 0.01, 4.5), 180, "celebrate"),
          actor("Mother", "ape_mate", at(park, 1.6, 0.01, 2.8), 200, "idle")],
         at(park, -7, 1.8, -1), at(park, 0, 1.0, 0.5), sound=("city_ambient", 0.25))
    # 11: the way home: the family and the freed troop walk into the trees.
    home = (JUNGLE[0] + 60, 0, JUNGLE[2] - 6)
    family = [("Father", "ape", 0, 0), ("Mother", "ape_mate", 1.3, -0.6), ("Little One", "ape_child", 0.5, -1.2),
              ("Little One 2", "ape_child", -0.7, -1.0), ("Freed Ape", "ape_grey", -1.8, -2.2),
              ("Freed Ape 2", "gorilla", 2.2, -2.6)]
    page("The way home", "Free the last caged apes, cross the river and lead everyone home.",
         [actor(n, m, at(home, x, 0.01, z), 0, "walk", walker=True) for n, m, x, z in family],
         at(home, 3.5, 2.0, -10), at(home, 0, 1.2, 0), sound=("jungle_ambient", 0.35))


def pages_file():
    write_pages()
    objects = []
    records = []
    for i, p in enumerate(PAGES):
        bs = [ambience(*p["sound"])] if p["sound"] else []
        objects.append(obj("Page %d Actors" % i, None, None, None, bs, p["actors"], active=False, oid="actors%d" % i))
        objects.append(camera_point("Page %d Camera" % i, p["cam"], p["cam_look"]) | {"id": "cam%d" % i})
        rec = {"scene": p["name"], "Actors": "#actors%d" % i, "camPosition": "#cam%d" % i,
               "time": page_time(p["narration"], p["least"]), "narration": p["narration"]}
        if p["look"]:
            rec["lookPoint"] = p["look"]
        if p["night"]:
            rec["night"] = True
        records.append(rec)
    return {"objects": objects}, records


def main_file(records):
    white, dark = [1, 1, 1, 1], [0.04, 0.04, 0.06, 0.74]
    ui = [
        obj("Top Bar", behaviours=[
            beh("RectTransform", anchorMin=[0, 0, 0], anchorMax=[1, 0, 0], pivot=[0.5, 0, 0], sizeDelta=[0, 54, 0]),
            beh("Image", colour=[0, 0, 0, 1], raycastTarget=False)]),
        obj("Bottom Bar", behaviours=[
            beh("RectTransform", anchorMin=[0, 1, 0], anchorMax=[1, 1, 0], pivot=[0.5, 1, 0], sizeDelta=[0, 54, 0]),
            beh("Image", colour=[0, 0, 0, 1], raycastTarget=False)]),
        obj("Narration Panel", oid="panel", behaviours=[
            beh("RectTransform", anchorMin=[0.5, 1, 0], anchorMax=[0.5, 1, 0], anchoredPosition=[0, -126, 0],
                sizeDelta=[1060, 112, 0]),
            beh("Image", colour=dark, sprite="panel", raycastTarget=False)],
            children=[obj("Narration", behaviours=[
                beh("RectTransform", anchorMin=[0, 0, 0], anchorMax=[1, 1, 0], sizeDelta=[-64, -24, 0]),
                beh("Text", text="", fontSize=30, colour=white, alignment="MiddleCenter")])]),
        obj("Skip", behaviours=[
            beh("RectTransform", anchorMin=[1, 0, 0], anchorMax=[1, 0, 0], pivot=[1, 0, 0],
                anchoredPosition=[-28, 70, 0], sizeDelta=[150, 48, 0]),
            beh("Image", colour=[0.95, 0.75, 0.2, 0.92], sprite="button"),
            beh("Button", onClick=[{"target": "/Story", "behaviour": "StoryScene", "method": "skipStory"}])],
            children=[obj("Label", behaviours=[
                beh("RectTransform", anchorMin=[0, 0, 0], anchorMax=[1, 1, 0], sizeDelta=[0, 0, 0]),
                beh("Text", text="Skip \u00bb", fontSize=24, colour=[0.12, 0.1, 0.08, 1],
                    alignment="MiddleCenter")])]),
    ]
    day = {"sunColour": [1, 0.93, 0.82, 1], "sunIntensity": 1.1, "sunAngles": [42, -35, 0],
           "ambient": [0.42, 0.45, 0.5, 1], "sky": [0.55, 0.72, 0.9, 1], "fog": True,
           "fogColour": [0.72, 0.8, 0.86, 1], "fogStart": 45, "fogEnd": 150}
    night = {"sunColour": [0.55, 0.62, 0.9, 1], "sunIntensity": 0.4, "sunAngles": [40, 150, 0],
             "ambient": [0.16, 0.18, 0.3, 1], "sky": [0.03, 0.05, 0.12, 1], "fog": True,
             "fogColour": [0.04, 0.06, 0.13, 1], "fogStart": 22, "fogEnd": 90}
    objects = [
        obj("Main Camera", [0, 3, -10], [10, 0, 0], behaviours=[
            beh("Camera", fieldOfView=50, nearClip=0.3, farClip=260, depth=0),
            beh("AudioSource")]) | {"tag": "MainCamera"},
        obj("Directional Light", None, [42, -35, 0], behaviours=[
            beh("Light", type="Directional", colour=[1, 0.93, 0.82, 1], intensity=1.1)], oid="sun"),
        obj("Render Settings", behaviours=[beh("RenderSettings", ambient=[0.42, 0.45, 0.5, 1])]),
        obj("Lighting", behaviours=[beh("LightingSettings", day=day, night=night, blendTime=0, sun="#sun")]),
        obj("Story", behaviours=[
            beh("StoryScene", Camera="/Main Camera", panel="#panel", sounds=["truck_away"], SceneNum=records),
            beh("SceneMusic", clip="story_music", volume=0.3)]),
        obj("Canvas", behaviours=[beh("Canvas", referenceResolution=[1280, 720, 0], sortOrder=1)], children=ui),
    ]
    return {"include": ["CutScene/sets.json", "CutScene/pages.json"], "objects": objects}


# ---- Output: two-space indents, short lists of numbers on one line.

def dump(value, indent=0):
    pad = "  " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = ['%s  %s: %s' % (pad, json.dumps(k), dump(v, indent + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(isinstance(v, (int, float)) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        if not value:
            return "[]"
        items = ["%s  %s" % (pad, dump(v, indent + 1)) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)


def write(path, comment, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("// " + comment + " Made by tools/storygen.py: edit the tool, not this file.\n")
        f.write(dump(data) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content")
    scenes = os.path.join(content, "scenes")
    rng = random.Random(20270117)
    sets = {"objects": [jungle_set(rng), city_set(rng), prison_set(rng), cells_set(rng)]}
    pages, records = pages_file()
    write(os.path.join(scenes, "CutScene", "sets.json"),
          "The story's sets: the jungle, a city street with its park, the prison outside and its cells.", sets)
    write(os.path.join(scenes, "CutScene", "pages.json"),
          "The story's pages: each page's actors (shown while it plays) and its camera point.", pages)
    write(os.path.join(scenes, "CutScene.json"),
          "The story between missions: the camera, the light sets, the pages' run and the narration panel.",
          main_file(records))
    total = sum(r["time"] for r in records)
    print("wrote %d pages (%.1f s in all) to %s" % (len(records), total, scenes))


if __name__ == "__main__":
    main()
