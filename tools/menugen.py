#!/usr/bin/env python3
"""Writes the menu scenes' include files: the main menu (logo, privacy gate, loading bar, menu,
rating, resets, exit panel and its 3D backdrop), the store with its level screen and the loading
scene. The panels are laid out here, in canvas units of a 1280 x 720 reference that scales with the
screen's height, so every canvas is 720 units tall and 960 (4:3) to 1600 (20:9) units wide: whatever
sits in the middle stays within 940 units, and the rest is anchored to an edge or a corner.

    tools/menugen.py [--check]      (--check: exit 1 when a written file would change)

The top-level scene files (content/scenes/MainMenu.json, ...) only list these includes, so other
files (music, for instance) can be added beside them by hand.
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "content", "scenes")

# ---- Colours

WHITE = [1, 1, 1, 1]
INK = [0.12, 0.1, 0.06, 1]          # dark text on light buttons
GOLD = [0.96, 0.76, 0.22, 1]
GREEN = [0.33, 0.68, 0.36, 1]
GREY = [0.3, 0.34, 0.4, 1]
RED = [0.76, 0.26, 0.22, 1]
PANEL = [0.09, 0.12, 0.15, 0.94]
DIM = [0, 0, 0, 0.55]
SOFT = [0.86, 0.88, 0.9, 1]         # body text on panels
BAR_BACK = [0.05, 0.06, 0.08, 0.85]

FONT_BUTTON = 28
FONT_BODY = 24
FONT_TITLE = 40


# ---- Building blocks

def beh(kind, **fields):
    b = {"type": kind}
    if fields:
        b["fields"] = fields
    return b


def obj(name, *behaviours, children=(), active=True, id=None, keep=None, position=None, rotation=None,
        scale=None, tag=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if keep:
        o["keep"] = True
    if position is not None:
        o["position"] = position
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale
    o["behaviours"] = [b for b in behaviours if b]
    if children:
        o["children"] = list(children)
    return o


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    """An element anchored to a point of its parent; its pivot sits on that same point, so `pos` is
    the offset of its matching corner or edge (y grows downwards)."""
    return beh("RectTransform", anchorMin=[anchor[0], anchor[1], 0], anchorMax=[anchor[0], anchor[1], 0],
               pivot=[anchor[0], anchor[1], 0], anchoredPosition=[pos[0], pos[1], 0],
               sizeDelta=[size[0], size[1], 0])


def stretch(inset=0):
    return beh("RectTransform", anchorMin=[0, 0, 0], anchorMax=[1, 1, 0], pivot=[0.5, 0.5, 0],
               anchoredPosition=[0, 0, 0], sizeDelta=[-2 * inset, -2 * inset, 0])


def image(colour, sprite=None, raycast=True, **more):
    f = {"colour": colour}
    if sprite:
        f["sprite"] = sprite
    if not raycast:
        f["raycastTarget"] = False
    f.update(more)
    return beh("Image", **f)


def text(s, size=FONT_BODY, colour=WHITE, align="MiddleCenter"):
    return beh("Text", text=s, fontSize=size, colour=colour, alignment=align)


def call(target, method, behaviour=None, **arg):
    b = {"target": target, "method": method}
    if behaviour:
        b["behaviour"] = behaviour
    for k, v in arg.items():
        b[k] = v
    return b


def set_active(target, on):
    return {"target": target, "method": "SetActive", "argType": "Bool", "boolArg": on}


def canvas(name, sort, children, active=True, behaviours=(), id=None):
    return obj(name, beh("Canvas", sortOrder=sort, referenceResolution=[1280, 720, 0], matchWidthOrHeight=1),
               *behaviours, children=children, active=active, id=id)


def label(name, s, anchor, pos, size, font=FONT_BODY, colour=WHITE, align="MiddleCenter", active=True):
    return obj(name, rect(anchor, pos, size), text(s, font, colour, align), active=active)


def button(name, caption, anchor, pos, size, onclick, colour=GOLD, ink=INK, font=FONT_BUTTON, active=True,
           sprite="plate", children=()):
    """A button: a rounded image that takes the pointer, its caption inset by 12 units."""
    kids = [obj("Text", stretch(12), text(caption, font, ink))] if caption else []
    kids += list(children)
    return obj(name, rect(anchor, pos, size), image(colour, sprite), beh("Button", onClick=onclick),
               children=kids, active=active)


def modal(name, size, children, active=False, behaviours=()):
    """A full-screen dimmer that blocks what is under it, with a centred panel on it."""
    return obj(name, stretch(), image(DIM), *behaviours, active=active,
               children=[obj("Panel", rect((0.5, 0.5), (0, 0), size), image(PANEL, "plate"), children=children)])


def ape_model(name, model, position, yaw, colours=None, behaviours=(), active=True, idle="LookAround"):
    mr = {"model": model}
    if colours:
        mr["colours"] = [{"part": p, "colour": c} for p, c in colours]
    return obj(name, beh("ModelRenderer", **mr),
               beh("Animator", states=[{"name": idle, "length": 4, "loop": True}]), *behaviours,
               position=position, rotation=[0, yaw, 0], active=active)


def prop(name, model, position, yaw=0, scale=None):
    return obj(name, beh("ModelRenderer", model=model), position=position, rotation=[0, yaw, 0], scale=scale)


def mesh(name, shape, colour, position, scale, rotation=None, shadows=True):
    return obj(name, beh("MeshRenderer", shape=shape, colour=colour, castShadows=shadows), position=position,
               scale=scale, rotation=rotation)


def lights(ambient, sun=1.0, angles=(50, -30, 0)):
    return [obj("Directional Light", beh("Light", type="Directional", colour=[1, 0.96, 0.9, 1], intensity=sun),
                rotation=list(angles)),
            obj("Render Settings", beh("RenderSettings", ambient=ambient))]


def camera(position, rotation, background, fov=50):
    return obj("Main Camera", beh("Camera", fieldOfView=fov, nearClip=0.3, farClip=400, depth=0,
                                  background=background), tag="MainCamera", position=position, rotation=rotation)


CLICK = "click"

# ---- The main menu

POLICY_TEXT = (
    "Ape Break keeps your progress, your coins and your settings on this device only. "
    "The game collects no personal data, shows no advertising and sends nothing over the network.\n\n"
    "The rating, more-games and feedback buttons open your own app store or mail app, and only when "
    "you press them. \"Delete all data\" in the main menu removes everything the game has stored."
)


def main_menu_backdrop():
    """The prison wall at dusk with a watch tower, and the ape in front of it."""
    wall = [prop("Wall %d" % i, "prison_wall", [-14 + 10 * i, 0, 9], 0) for i in range(4)]
    trees = [prop("Tree %d" % i, m, p, y) for i, (m, p, y) in enumerate([
        ("palm", [5.6, 0, 4], 20), ("tree", [-9, 0, 3.5], 0), ("bush", [3.6, 0, 0.6], 0),
        ("pine", [15, 0, 14], 0), ("tree", [-16, 0, 14], 40)])]
    return [
        camera([0, 1.7, -6.5], [4, 0, 0], [0.98, 0.62, 0.42, 1], fov=50),
        *lights([0.42, 0.38, 0.44, 1], 1.05, (28, -58, 0)),
        obj("Backdrop", children=[
            mesh("Ground", "Plane", [0.36, 0.42, 0.25, 1], [0, 0, 10], [80, 1, 60], shadows=False),
            mesh("Road", "Plane", [0.45, 0.41, 0.36, 1], [0, 0.01, 5.5], [80, 1, 4], shadows=False),
            *wall,
            prop("Gate", "gate", [0, 0, 8.6]),
            prop("Watch Tower", "watch_tower", [7.5, 0, 11], 0),
            prop("Lamp", "lamp_post", [-1.2, 0, 6.5]),
            prop("Crate", "crate", [-3.4, 0, 2.4], 18),
            prop("Barrel", "barrel", [-2.6, 0, 3.1]),
            prop("Bananas", "bananas", [2.6, 0, -1.6], 30),
            *trees,
            ape_model("Ape", "ape", [1.8, 0, -1.8], 205),
        ]),
    ]


def logo_canvas():
    brown, tan, dark = [0.36, 0.24, 0.15, 1], [0.8, 0.63, 0.47, 1], [0.1, 0.07, 0.05, 1]
    leaves = []
    for i, (anchor, pos, size, colour) in enumerate([
            ((0, 0), (-120, -90), (460, 320), [0.08, 0.22, 0.12, 1]),
            ((1, 0), (110, -120), (420, 360), [0.1, 0.26, 0.14, 1]),
            ((0, 1), (-90, 120), (400, 330), [0.1, 0.25, 0.13, 1]),
            ((1, 1), (130, 100), (480, 300), [0.07, 0.2, 0.11, 1]),
            ((0, 0.5), (-160, 0), (300, 420), [0.09, 0.23, 0.12, 1]),
            ((1, 0.5), (170, 40), (320, 380), [0.08, 0.21, 0.12, 1])]):
        leaves.append(obj("Leaf %d" % i, rect(anchor, pos, size), image(colour, "leaf_round", raycast=False)))

    def part(name, pos, size, colour, sprite="circle"):
        return obj(name, rect((0.5, 0.5), pos, size), image(colour, sprite, raycast=False))

    mark = obj("Mark", rect((0.5, 0.5), (0, 0), (640, 440)), image([0.11, 0.09, 0.06, 1], "plate", raycast=False),
               id="logoMark", children=[
                   part("Ear L", (-96, -88), (70, 70), brown), part("Ear R", (96, -88), (70, 70), brown),
                   part("Ear L In", (-96, -88), (38, 38), tan), part("Ear R In", (96, -88), (38, 38), tan),
                   part("Head", (0, -80), (210, 190), brown),
                   part("Face", (0, -62), (156, 122), tan),
                   part("Brow", (0, -112), (150, 26), brown, "plate"),
                   part("Eye L", (-34, -92), (24, 24), dark), part("Eye R", (34, -92), (24, 24), dark),
                   part("Muzzle", (0, -40), (96, 52), [0.88, 0.73, 0.58, 1]),
                   part("Nostril L", (-12, -46), (12, 8), dark), part("Nostril R", (12, -46), (12, 8), dark),
                   label("Title", "<b>APE BREAK</b>", (0.5, 0.5), (0, 85), (600, 96), 72, GOLD),
                   label("Tagline", "From the jungle, through the city, to freedom", (0.5, 0.5), (0, 162),
                         (620, 40), 22, SOFT),
               ])
    return canvas("Logo", 30, [obj("Backdrop", stretch(), image([0.05, 0.15, 0.09, 1])), *leaves, mark],
                  behaviours=[beh("LogoPresetation", logoPanel="#logoMark", mainCanvas="/Start",
                                  exitCanvas="/ExitCanvas", camera="/Main Camera")])


def start_canvas():
    policy = obj("Policy", stretch(), image([0.03, 0.06, 0.05, 0.75]),
                 beh("PrivacyPolicy", LoadingCanvas="/Start/Loading"), children=[
                     obj("Panel", rect((0.5, 0.5), (0, 0), (880, 540)), image(PANEL, "plate"), children=[
                         label("Title", "<b>Your privacy</b>", (0.5, 0), (0, 30), (800, 60), FONT_TITLE),
                         label("Body", POLICY_TEXT, (0.5, 0), (0, 106), (800, 280), FONT_BODY, SOFT, "UpperLeft"),
                         button("Exit", "Exit", (0, 1), (40, -36), (240, 84),
                                [call("/Start/Policy", "Exit", "PrivacyPolicy")], GREY, WHITE),
                         button("Accept", "Accept and play", (1, 1), (-40, -36), (400, 84),
                                [call("/Start/Policy", "AcceptPolicy", "PrivacyPolicy")], GREEN, WHITE),
                     ])])
    loading = obj("Loading", stretch(), beh("LoadingOnMainMenu", loadobj="/Start/Loading",
                                            loadingBarFiller="/Start/Loading/Panel/Bar/Fill", MainCanvas="/Menu",
                                            MainCam="/Main Camera"), active=False, children=[
        obj("Panel", rect((0.5, 1), (0, -40), (820, 170)), image(PANEL, "plate"), children=[
            label("Title", "Loading...", (0.5, 0), (0, 16), (760, 48), 32),
            obj("Bar", rect((0.5, 0), (0, 78), (740, 30)), image(BAR_BACK, "plate", raycast=False), children=[
                obj("Fill", stretch(), image(GOLD, "plate", raycast=False, type="Filled",
                                             fillMethod="Horizontal", fillAmount=0))]),
            label("Tip", "Tip: eat and drink on the way, or hunger and thirst end the run.", (0.5, 0), (0, 118),
                  (760, 40), 22, SOFT),
        ])])
    return canvas("Start", 10, [policy, loading])


def menu_canvas():
    column = [("Play", "Play", [call("/Menu", "PlayLevel", "mainmenu")], GOLD, INK),
              ("Rate", "Rate the game", [call("/Menu", "Play_ButtonClickSound", "mainmenu"),
                                         set_active("/Menu/RatePanel", True)], GREY, WHITE),
              ("MoreGames", "More games", [call("/Menu", "more", "mainmenu")], GREY, WHITE),
              ("Exit", "Exit", [call("/Menu", "Exiitscreen", "mainmenu")], GREY, WHITE)]
    buttons = [button(n, c, (0, 0), (0, 100 * i), (380, 84), click, col, ink, active=False)
               for i, (n, c, click, col, ink) in enumerate(column)]
    stars = []
    for i in range(5):
        stars.append(button("Star%d" % i, None, (0.5, 0), (-232 + 116 * i, 150), (96, 96),
                            [call("/Menu", "StarsSelection", "mainmenu", intArg=i)], [0.26, 0.28, 0.32, 1],
                            sprite="star", children=[
                                obj("Lit", stretch(), image(GOLD, "star", raycast=False), active=False)]))
    rate = modal("RatePanel", (820, 520), [
        label("Title", "<b>Enjoying Ape Break?</b>", (0.5, 0), (0, 30), (740, 56), FONT_TITLE),
        label("Hint", "Tap a star to rate the game.", (0.5, 0), (0, 92), (740, 40), FONT_BODY, SOFT),
        *stars,
        button("RateUs", "Rate us in the store", (0.5, 0), (0, 290), (520, 84),
               [call("/Menu", "Rateus", "mainmenu")], GOLD, INK, active=False),
        button("Comment", "Tell us what to improve", (0.5, 0), (0, 290), (520, 84),
               [call("/Menu", "SendEmail", "mainmenu")], GREY, WHITE, active=False),
        button("Close", "Close", (0.5, 1), (0, -28), (240, 72),
               [call("/Menu", "Play_ButtonClickSound", "mainmenu"), set_active("/Menu/RatePanel", False)],
               GREY, WHITE),
    ])
    reset = modal("ResetConfirm", (760, 400), [
        label("Title", "<b>Reset progress?</b>", (0.5, 0), (0, 30), (680, 56), FONT_TITLE),
        label("Body", "The story starts again from the first mission. Your coins, your apes and your "
                      "settings stay.", (0.5, 0), (0, 100), (680, 130), FONT_BODY, SOFT),
        button("No", "Keep playing", (0, 1), (40, -36), (300, 84),
               [call("/Menu", "Play_ButtonClickSound", "mainmenu"), set_active("/Menu/ResetConfirm", False)],
               GREY, WHITE),
        button("Yes", "Reset", (1, 1), (-40, -36), (300, 84),
               [call("/Menu", "Reset", "mainmenu", argType="Object", objectArg="/Menu/ResetProgress"),
                set_active("/Menu/ResetConfirm", False)], RED, WHITE),
    ])
    delete = modal("DeleteConfirm", (760, 430), [
        label("Title", "<b>Delete all data?</b>", (0.5, 0), (0, 30), (680, 56), FONT_TITLE),
        label("Body", "This deletes everything the game has stored on this device: progress, coins, apes, "
                      "your rating and your privacy choice. It cannot be undone.", (0.5, 0), (0, 100),
              (680, 160), FONT_BODY, SOFT),
        button("No", "Cancel", (0, 1), (40, -36), (300, 84),
               [call("/Menu", "Play_ButtonClickSound", "mainmenu"), set_active("/Menu/DeleteConfirm", False)],
               GREY, WHITE),
        button("Yes", "Delete everything", (1, 1), (-40, -36), (300, 84),
               [call("/Menu", "Resset", "mainmenu")], RED, WHITE),
    ])
    fields = dict(
        menuButtons=["/Menu/Buttons/" + c[0] for c in column], resetButton="/Menu/ResetProgress",
        sound_touch=CLICK, stars=["/Menu/RatePanel/Panel/Star%d/Lit" % i for i in range(5)],
        rateUsbuttons="/Menu/RatePanel/Panel/RateUs", commentButton="/Menu/RatePanel/Panel/Comment",
        ExitPanel="/ExitCanvas/ExitPanel", exitscreen="/ExitCanvas", mailto="feedback@apebreak.example",
        subject="Ape Break feedback", body="Hello,\n\nWhat I would change in Ape Break:\n")
    return canvas("Menu", 5, [
        obj("Header", rect((0, 0), (40, 28), (480, 150)), image([0.08, 0.1, 0.12, 0.72], "plate", raycast=False),
            children=[label("Title", "<b>APE BREAK</b>", (0, 0), (24, 12), (440, 84), 64, GOLD, "MiddleLeft"),
                      label("Tagline", "Break out. Stay alive. Get home.", (0, 0), (26, 98), (440, 40), FONT_BODY,
                            WHITE, "MiddleLeft")]),
        obj("Buttons", rect((0, 0), (60, 206), (380, 384)), children=buttons),
        button("DeleteAll", "Delete all data", (1, 1), (-330, -36), (270, 64),
               [call("/Menu", "Play_ButtonClickSound", "mainmenu"), set_active("/Menu/DeleteConfirm", True)],
               RED, WHITE, font=22),
        button("ResetProgress", "Reset progress", (1, 1), (-36, -36), (270, 64),
               [call("/Menu", "Play_ButtonClickSound", "mainmenu"), set_active("/Menu/ResetConfirm", True)],
               GREY, WHITE, font=22),
        rate, reset, delete,
    ], active=False, behaviours=[beh("mainmenu", **fields), beh("AudioSource")])


def exit_canvas():
    return canvas("ExitCanvas", 20, [modal("ExitPanel", (700, 340), [
        label("Title", "<b>Leave the game?</b>", (0.5, 0), (0, 34), (620, 56), FONT_TITLE),
        label("Body", "Your progress is saved on this device.", (0.5, 0), (0, 104), (620, 60), FONT_BODY, SOFT),
        button("Stay", "Stay", (0, 1), (40, -36), (280, 84), [call("/Menu", "noexit", "mainmenu")], GREY, WHITE),
        button("Leave", "Leave", (1, 1), (-40, -36), (280, 84), [call("/Menu", "Exit", "mainmenu")], RED, WHITE),
    ])])


def display_objects():
    """F5 in every scene, kept from the first menu on; a free cursor in the menus."""
    return [obj("Display", beh("DontDestroyOnloadC"), beh("FullScreenOption")),
            obj("Cursor", beh("LockMouseC", lock=False))]


def main_menu():
    return {"objects": [*main_menu_backdrop(), *display_objects(), logo_canvas(), start_canvas(), menu_canvas(),
                        exit_canvas()]}


# ---- The store and the level screen

FAMILIES = [
    ("Jungle", [
        ("Bobo", "ape", 0, 0, None,
         "Born in the deep jungle and stubborn as a rock. Knows every corner of the prison yard."),
        ("Ash", "ape_grey", 1, 500, None,
         "Old, grey and calm when it counts. Takes a knock and keeps on walking."),
        ("Sunny", "ape_golden", 2, 1000, None,
         "Golden fur and a quick temper. The fastest climber of the whole band."),
    ]),
    ("Mountain", [
        ("Kong", "gorilla", 3, 0, None,
         "A silverback from the high forest. Guards step aside when he walks past."),
        ("Rusty", "ape", 4, 750, [0.62, 0.3, 0.14, 1],
         "Red as autumn leaves and twice as restless. Never met a fence he liked."),
        ("Snowy", "ape", 5, 1500, [0.78, 0.78, 0.76, 1],
         "Pale fur from the misty peaks. Moves quietly and sees everything."),
    ]),
]
FUR_PARTS = ["Body", "Shoulders", "Head", "Brow", "LeftArm", "RightArm", "LeftLeg", "RightLeg"]
FACE_PARTS = ["LeftHand", "RightHand", "LeftFoot", "RightFoot"]

# Our own short titles for missions 0 to 15.
MISSIONS = ["Kidnapped", "Hungry", "The ward keys", "Garden apples", "The raft", "Police car", "Prison road",
            "Three apes", "The prison van", "Food truck", "The prison wall", "Free roam", "Apples for two",
            "The alarm", "Jail break", "The sewer"]


def store_items():
    families = []
    for family, apes in FAMILIES:
        items = []
        for name, model, item_id, price, fur, description in apes:
            colours = [(p, fur) for p in FUR_PARTS] if fur else None
            if fur:
                # The hands and feet keep the fur's shade, a little lighter.
                colours += [(p, [min(1, c * 1.25) for c in fur[:3]] + [1]) for p in FACE_PARTS]
            items.append(ape_model(name, model, [0, 0.55, 0], 99, colours, behaviours=[
                beh("ItemEntity", itemID=item_id, price=price, description=description),
                beh("RotateObjectC", rotateY=24, inAppModel=True)], active=False, idle="idle"))
        families.append(obj(family, children=items))
    return families


def store_stage():
    return [
        camera([0, 1.3, -6], [5, 0, 0], [0.42, 0.56, 0.72, 1], fov=40),
        *lights([0.45, 0.45, 0.5, 1], 1.1, (40, -25, 0)),
        obj("Stage", children=[
            mesh("Floor", "Plane", [0.34, 0.31, 0.28, 1], [0, 0, 6], [60, 1, 40], shadows=False),
            mesh("Pedestal", "Cylinder", [0.62, 0.58, 0.52, 1], [0, 0.27, 0], [2.2, 0.55, 2.2]),
            mesh("Pedestal Top", "Cylinder", [0.86, 0.7, 0.32, 1], [0, 0.56, 0], [2.3, 0.04, 2.3]),
            prop("Wall L", "prison_wall", [-6, 0, 7], 0), prop("Wall R", "prison_wall", [4, 0, 7], 0),
            prop("Tree L", "palm", [-3.8, 0, 3.5], 30), prop("Tree R", "tree", [4.2, 0, 4.2], 0),
            prop("Crates", "crate", [2.6, 0, 2.2], 25),
        ]),
        obj("Items", children=store_items()),
    ]


def store_canvas():
    nav = [button("Prev", "<", (0, 0.5), (40, 0), (96, 120), [call("/Store", "backteam", "gameplay")], GREY, WHITE,
                  font=44),
           button("Next", ">", (1, 0.5), (-40, 0), (96, 120), [call("/Store", "nextteam", "gameplay")], GREY, WHITE,
                  font=44)]
    info = obj("Info", rect((0.5, 1), (0, -130), (760, 150)), image(PANEL, "plate"), children=[
        label("Name", "", (0, 0), (28, 14), (440, 46), 34, GOLD, "MiddleLeft"),
        label("Price", "", (1, 0), (-28, 14), (260, 46), 28, WHITE, "MiddleRight"),
        label("Description", "", (0.5, 0), (0, 66), (704, 72), 22, SOFT, "UpperLeft"),
    ])
    popup = modal("FailedBuy", (720, 360), [
        label("Text", "", (0.5, 0), (0, 40), (640, 130), 28, WHITE),
        button("Bonus", "Bonus break", (0, 1), (40, -36), (300, 84),
               [call("/Store", "CloseFailedBuy", "gameplay"), call("/Store", "watchVideo", "gameplay")], GOLD, INK),
        button("OK", "OK", (1, 1), (-40, -36), (260, 84), [call("/Store", "CloseFailedBuy", "gameplay")], GREY,
               WHITE),
    ])
    fields = dict(
        cam="/Main Camera", pos2="/Stage/Pedestal", score="/Store/Coins/Count", itemName="/Store/Info/Name",
        itemPriceText="/Store/Info/Price", itemDescription="/Store/Info/Description", maincanvas="/Store",
        crazyLevelCanvas="/Levels", buy="/Store/Buy", play="/Store/Play", navButtons=["/Store/Next", "/Store/Prev"],
        unlockingItem={"failedBuy": "/Store/FailedBuy", "failedText": "/Store/FailedBuy/Panel/Text"},
        bonusPanel="/Bonus/Break", sound_touch=CLICK)
    return canvas("Store", 5, [
        button("Back", "Menu", (0, 0), (30, 28), (160, 72), [call("/Store", "backToMenu", "gameplay")], GREY, WHITE),
        label("Title", "<b>Choose your ape</b>", (0, 0), (34, 116), (420, 60), 34, WHITE, "MiddleLeft"),
        obj("Coins", rect((1, 0), (-236, 28), (200, 72)), image(PANEL, "plate"), children=[
            obj("Icon", rect((0, 0.5), (14, 0), (44, 44)), image(GOLD, "coin", raycast=False)),
            label("Count", "0", (1, 0.5), (-16, 0), (126, 56), 30, WHITE, "MiddleRight")]),
        button("AddCoins", "+500", (1, 0), (-30, 28), (190, 72),
               [call("/Store", "BuyCoins", "gameplay"), call("/Store", "watchVideo", "gameplay")], GOLD, INK),
        button("Family", "Band", (0, 0), (206, 28), (160, 72),
               [call("/Store", "OK", "gameplay"), set_active("/Families", True)], GREY, WHITE),
        *nav, info,
        button("Buy", "Buy", (0.5, 1), (0, -28), (300, 88), [call("/Store", "BuyItem", "gameplay")], GOLD, INK,
               active=False),
        button("Play", "Play", (0.5, 1), (0, -28), (300, 88), [call("/Store", "playlevel", "gameplay")], GREEN,
               WHITE, active=False),
        popup,
    ], behaviours=[beh("gameplay", **fields), beh("PurchaseManager"), beh("AudioSource")])


def families_canvas():
    return canvas("Families", 8, [modal("Choice", (760, 400), [
        label("Title", "<b>Choose your band</b>", (0.5, 0), (0, 30), (680, 56), FONT_TITLE),
        label("Body", "Two bands of apes wait in the city's cages. Each has three apes to play.", (0.5, 0),
              (0, 96), (680, 80), FONT_BODY, SOFT),
        button("Jungle", "Jungle band", (0, 1), (40, -36), (320, 84),
               [call("/CharacterSelection", "playAsCharacter1", "CharacterSelection")], GOLD, INK),
        button("Mountain", "Mountain band", (1, 1), (-40, -36), (320, 84),
               [call("/CharacterSelection", "playAsCharacter2", "CharacterSelection")], GOLD, INK),
    ], active=True)], active=False)


def levels_canvas():
    grid = []
    for i, title in enumerate(MISSIONS):
        col, row = i % 4, i // 4
        grid.append(button("Level%d" % i, "%d  %s" % (i, title), (0, 0), (col * 228, row * 84), (216, 72),
                           [call("/Levels", "setLevel", "CLManager", intArg=i)], GOLD, INK, font=20,
                           sprite="level"))
    for b in grid:
        b["children"][0]["behaviours"][1]["fields"]["alignment"] = "MiddleLeft"
        # The caption leaves the right-hand square to the padlock of a locked level.
        b["children"][0]["behaviours"][0] = beh("RectTransform", anchorMin=[0, 0, 0], anchorMax=[1, 1, 0],
                                                pivot=[0, 0.5, 0], anchoredPosition=[14, 0, 0],
                                                sizeDelta=[-70, -8, 0])
    offer = modal("FreeOffer", (760, 400), [
        label("Title", "<b>Free roam is locked</b>", (0.5, 0), (0, 30), (680, 56), FONT_TITLE),
        label("Body", "It opens for good once the story reaches mission 11. Take a short bonus break to roam "
                      "the city this time.", (0.5, 0), (0, 96), (680, 120), FONT_BODY, SOFT),
        button("Close", "Not now", (0, 1), (40, -36), (280, 84), [call("/Levels", "hideCnvFreeMode", "Modes")], GREY,
               WHITE),
        button("Try", "Bonus break", (1, 1), (-40, -36), (300, 84), [call("/Levels", "requestBonus", "Modes")], GOLD,
               INK),
    ])
    lock = obj("Lock", stretch(), image([0.2, 0.2, 0.22, 0.85], "lock"),
               beh("Button", onClick=[call("/Levels", "showCnvFreeMode", "Modes")]))
    return canvas("Levels", 12, [
        obj("Backdrop", stretch(), image([0.07, 0.09, 0.12, 0.9])),
        button("Back", "Store", (0, 0), (30, 28), (180, 72),
               [set_active("/Levels", False), call("/Store", "OK", "gameplay")], GREY, WHITE),
        label("Title", "<b>How do you want to play?</b>", (0.5, 0), (0, 28), (520, 72), 32),
        button("Career", "Story", (0.5, 0), (-226, 120), (420, 96), [call("/Levels", "playCareerMode", "Modes")],
               GREEN, WHITE, font=32),
        button("Free", "Free roam", (0.5, 0), (226, 120), (420, 96), [call("/Levels", "playFreeMode", "Modes")],
               GOLD, INK, font=32, children=[lock]),
        label("Missions", "Replay a mission you have reached", (0.5, 0), (0, 236), (900, 40), FONT_BODY, SOFT),
        obj("Grid", rect((0.5, 0), (0, 286), (900, 324)), children=grid),
        label("Notice", "", (0.5, 1), (0, -22), (900, 40), 22, GOLD, active=False),
        offer,
    ], active=False, behaviours=[
        beh("Modes", CnvFreeMode="/Levels/FreeOffer", lockImage="/Levels/Free/Lock", bonusPanel="/Bonus/Break"),
        beh("CLManager", container="/Levels/Grid", lockImage="lock", levelIcons=["level"] * len(MISSIONS),
            lockedNotice="/Levels/Notice")])


def bonus_canvas():
    panel = obj("Panel", rect((0.5, 0.5), (0, 0), (700, 420)), image(PANEL, "plate"), children=[
        label("Title", "<b>Bonus break</b>", (0.5, 0), (0, 30), (620, 56), FONT_TITLE),
        label("Body", "Stretch your arms: your reward arrives when the count ends.", (0.5, 0), (0, 96),
              (620, 70), FONT_BODY, SOFT),
        obj("Dial", rect((0.5, 0), (0, 184), (120, 120)), image(BAR_BACK, "circle", raycast=False), children=[
            obj("Fill", stretch(), image(GOLD, "circle", raycast=False, type="Filled", fillMethod="Radial360",
                                         fillAmount=0)),
            obj("Hole", stretch(18), image(PANEL, "circle", raycast=False)),
            label("Count", "5", (0.5, 0.5), (0, 0), (80, 60), 40)]),
        button("Close", "Close", (0.5, 1), (0, -24), (200, 64), [call("/Bonus/Break", "Close", "BonusPanel")], GREY,
               WHITE, font=24),
    ])
    brk = obj("Break", stretch(), image(DIM), beh("BonusPanel", duration=5, countdownLabel="/Bonus/Break/Panel/Dial/Count",
                                                   progressBar="/Bonus/Break/Panel/Dial/Fill"),
              active=False, children=[panel])
    return canvas("Bonus", 40, [brk])


def store():
    return {"objects": [*store_stage(), obj("Cursor", beh("LockMouseC", lock=False)), store_canvas(),
                        families_canvas(), levels_canvas(), bonus_canvas(),
                        obj("CharacterSelection", beh("CharacterSelection", gameplayCanvas="/Store",
                                                      characterCanvas="/Families",
                                                      mode1Models=["/Items/Jungle/" + a[0] for a in FAMILIES[0][1]],
                                                      mode2Models=["/Items/Mountain/" + a[0] for a in FAMILIES[1][1]]))]}


# ---- The loading scene

def loading():
    return {"objects": [
        camera([0, 1.5, -5], [4, 0, 0], [0.1, 0.12, 0.16, 1]),
        *lights([0.35, 0.38, 0.45, 1], 0.8),
        obj("Loader", beh("loadingscene", loadobj="/Loader/View", loadingBarFiller="/Loader/View/Bar/Fill"),
            children=[canvas("View", 50, [
                obj("Backdrop", stretch(), image([0.06, 0.1, 0.08, 1])),
                obj("Leaf A", rect((0, 0), (-100, -80), (420, 300)), image([0.09, 0.22, 0.12, 1], "leaf_round",
                                                                          raycast=False)),
                obj("Leaf B", rect((1, 1), (120, 90), (460, 300)), image([0.08, 0.2, 0.11, 1], "leaf_round",
                                                                        raycast=False)),
                label("Title", "<b>APE BREAK</b>", (0.5, 0.5), (0, -90), (640, 90), 64, GOLD),
                label("Text", "Loading...", (0.5, 0.5), (0, 10), (640, 48), 30),
                obj("Bar", rect((0.5, 0.5), (0, 70), (700, 30)), image(BAR_BACK, "plate", raycast=False), children=[
                    obj("Fill", stretch(), image(GOLD, "plate", raycast=False, type="Filled",
                                                 fillMethod="Horizontal", fillAmount=0))]),
                label("Tip", "Tip: the guards give up when you run far enough.", (0.5, 0.5), (0, 130), (700, 40),
                      22, SOFT),
            ])]),
    ]}


# ---- Writing

HEADER = "// Made by tools/menugen.py; change that script and run it again instead of editing this file.\n"
FILES = {
    "MainMenu/menu.json": main_menu,
    "InAppPurchase/store.json": store,
    "Loading/loading.json": loading,
}


def render(doc):
    return HEADER + json.dumps(doc, indent=1) + "\n"


def main(argv):
    check = "--check" in argv
    stale = []
    for rel, make in FILES.items():
        path = os.path.join(SCENES, rel)
        want = render(make())
        have = open(path).read() if os.path.exists(path) else None
        if have == want:
            continue
        if check:
            stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(want)
        print("wrote", os.path.relpath(path, ROOT))
    if stale:
        print("menugen: out of date (run tools/menugen.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
