#!/usr/bin/env python3
"""Synthesises the game's sound clips into WAV files (22050 Hz, mono, 16-bit) and writes an index
of clip names and lengths in seconds (sounds.json). Every sound is made here from oscillators,
noise and envelopes; the output is the same on every run.

    tools/sfxgen.py [OUTPUT_DIR]      (default: content/sounds next to this script's folder)
"""
import json
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2 * math.pi


# ---- Building blocks: every signal is a list of floats in -1..1 at RATE.

def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def tone(freq, seconds, wave_shape="sine", phase=0.0):
    """freq may be a number or a function of time in seconds (for sweeps)."""
    n = int(round(seconds * RATE))
    out = [0.0] * n
    fn = freq if callable(freq) else (lambda t, f=freq: f)
    ph = phase
    for i in range(n):
        f = fn(i / RATE)
        ph += f / RATE
        x = ph - math.floor(ph)
        if wave_shape == "sine":
            v = math.sin(TAU * x)
        elif wave_shape == "square":
            v = 1.0 if x < 0.5 else -1.0
        elif wave_shape == "saw":
            v = 2.0 * x - 1.0
        else:  # triangle
            v = 4.0 * x - 1.0 if x < 0.5 else 3.0 - 4.0 * x
        out[i] = v
    return out


def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(round(seconds * RATE)))]


def lowpass(sig, cutoff):
    """One-pole low-pass; cutoff may be a function of time."""
    out = [0.0] * len(sig)
    y = 0.0
    fn = cutoff if callable(cutoff) else None
    a = 1.0 - math.exp(-TAU * cutoff / RATE) if fn is None else 0.0
    for i, x in enumerate(sig):
        if fn is not None:
            a = 1.0 - math.exp(-TAU * max(20.0, fn(i / RATE)) / RATE)
        y += a * (x - y)
        out[i] = y
    return out


def highpass(sig, cutoff):
    low = lowpass(sig, cutoff)
    return [x - l for x, l in zip(sig, low)]


def bandpass(sig, centre, q=4.0):
    """A two-pole resonant band-pass (state-variable filter); centre may be a function of time."""
    out = [0.0] * len(sig)
    low = band = 0.0
    fn = centre if callable(centre) else (lambda t, c=centre: c)
    damp = 1.0 / q
    for i, x in enumerate(sig):
        f = 2.0 * math.sin(math.pi * min(0.45 * RATE, fn(i / RATE)) / RATE)
        high = x - low - damp * band
        band += f * high
        low += f * band
        out[i] = band
    return out


def env(sig, attack=0.005, decay=0.1, sustain=0.0, release=0.05, hold=0.0):
    """Attack-decay-sustain-release over the signal's own length (release at its end)."""
    n = len(sig)
    out = [0.0] * n
    rel_start = n / RATE - release
    for i in range(n):
        t = i / RATE
        if t < attack:
            g = t / attack
        elif t < attack + hold:
            g = 1.0
        elif t < attack + hold + decay:
            g = 1.0 - (1.0 - sustain) * (t - attack - hold) / decay
        else:
            g = sustain
        if t > rel_start:
            g *= max(0.0, (n / RATE - t) / release)
        out[i] = sig[i] * g
    return out


def expdecay(sig, time_constant):
    return [x * math.exp(-(i / RATE) / time_constant) for i, x in enumerate(sig)]


def gain(sig, g):
    return [x * g for x in sig]


def mix(*sigs):
    n = max(len(s) for s in sigs)
    out = [0.0] * n
    for s in sigs:
        for i, x in enumerate(s):
            out[i] += x
    return out


def place(dest, sig, at_seconds, g=1.0):
    start = int(round(at_seconds * RATE))
    need = start + len(sig)
    if need > len(dest):
        dest.extend([0.0] * (need - len(dest)))
    for i, x in enumerate(sig):
        dest[start + i] += x * g
    return dest


def concat(*sigs):
    out = []
    for s in sigs:
        out.extend(s)
    return out


def normalise(sig, peak=0.85):
    m = max((abs(x) for x in sig), default=0.0)
    return sig if m == 0 else [x * peak / m for x in sig]


def loop_seam(sig, seconds=0.25):
    """Makes a loop seamless: the tail is cross-faded into the head, and the tail dropped."""
    n = int(seconds * RATE)
    body = sig[:-n]
    tail = sig[-n:]
    for i in range(n):
        w = i / n
        body[i] = body[i] * w + tail[i] * (1.0 - w)
    return body


def note(name):
    """'A4' -> 440 Hz; sharps as 'C#4'."""
    names = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2, "G#": -1, "A": 0,
             "A#": 1, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave - 4)) / 12)


def voice(f0, f1, seconds, formants, rng, breath=0.15, vibrato=5.0):
    """A vocal-ish grunt: a buzzing source from f0 to f1 through a few formant band-passes."""
    src = tone(lambda t: (f0 + (f1 - f0) * t / seconds) * (1 + 0.02 * math.sin(TAU * vibrato * t)), seconds, "saw")
    src = mix(src, gain(noise(seconds, rng), breath))
    out = silence(seconds)
    for centre, g in formants:
        out = mix(out, gain(bandpass(src, centre, 6.0), g))
    return out


# ---- The clips

def clips():
    rng = random.Random(20261222)
    c = {}

    c["click"] = normalise(expdecay(mix(tone(2200, 0.05), gain(noise(0.05, rng), 0.3)), 0.008), 0.6)
    c["button"] = normalise(concat(env(tone(880, 0.05, "triangle"), 0.002, 0.04, 0, 0.01),
                                   env(tone(1320, 0.07, "triangle"), 0.002, 0.06, 0, 0.01)), 0.6)

    def thump(f0, f1, seconds, tc):
        return expdecay(tone(lambda t: f1 + (f0 - f1) * math.exp(-t / (tc * 0.5)), seconds), tc)

    c["hit"] = normalise(mix(thump(160, 60, 0.2, 0.05), gain(expdecay(lowpass(noise(0.2, rng), 2500), 0.03), 0.8)))
    c["punch"] = normalise(mix(thump(130, 50, 0.22, 0.06), gain(expdecay(lowpass(noise(0.22, rng), 1800), 0.04), 0.7)))
    c["kick"] = normalise(mix(concat(silence(0.05), thump(110, 45, 0.2, 0.07)),
                              gain(env(bandpass(noise(0.25, rng), lambda t: 3000 - 8000 * t, 2.0), 0.02, 0.08), 0.6)))

    c["hurt"] = normalise(env(voice(190, 120, 0.4, [(700, 1.0), (1200, 0.6), (2600, 0.25)], rng), 0.02, 0.3, 0, 0.08))
    c["guard_hurt"] = normalise(env(voice(230, 160, 0.35, [(600, 1.0), (1000, 0.7), (2400, 0.3)], rng), 0.015, 0.25, 0,
                                    0.08))
    c["ape_hurt"] = normalise(env(voice(140, 95, 0.45, [(500, 1.0), (900, 0.6), (2200, 0.2)], rng, 0.3), 0.02, 0.3, 0,
                                  0.1))
    roar = voice(120, 85, 0.9, [(450, 1.0), (800, 0.8), (2000, 0.4)], rng, 0.6, 7)
    c["ape_roar"] = normalise(env(roar, 0.12, 0.5, 0.3, 0.25))
    c["ape_grunt"] = normalise(env(voice(110, 100, 0.3, [(400, 1.0), (750, 0.5)], rng, 0.4), 0.03, 0.2, 0, 0.07))

    def step(cut, tc):
        return expdecay(lowpass(noise(0.1, rng), cut), tc)

    c["footstep"] = normalise(mix(step(900, 0.02), gain(thump(90, 60, 0.1, 0.02), 0.5)), 0.5)
    c["footstep2"] = normalise(mix(step(1200, 0.018), gain(thump(100, 65, 0.1, 0.02), 0.5)), 0.5)
    c["land"] = normalise(mix(thump(90, 40, 0.25, 0.06), gain(expdecay(lowpass(noise(0.25, rng), 700), 0.05), 0.8)), 0.7)
    whistle_down = env(tone(lambda t: 1300 * math.exp(-t * 2.2), 0.55), 0.02, 0.5, 0, 0.03)
    c["fall"] = normalise(concat(gain(whistle_down, 0.5), mix(thump(80, 35, 0.3, 0.08),
                                                             gain(expdecay(lowpass(noise(0.3, rng), 600), 0.06), 0.8))))
    c["jump"] = normalise(env(tone(lambda t: 300 + 1600 * t, 0.25, "triangle"), 0.01, 0.2, 0, 0.04), 0.5)

    c["swoosh"] = normalise(env(bandpass(noise(0.3, rng), lambda t: 400 + 5000 * math.sin(math.pi * t / 0.3), 1.5),
                                0.08, 0.15, 0, 0.07), 0.6)
    c["throw"] = normalise(env(bandpass(noise(0.25, rng), lambda t: 800 + 6000 * t, 1.5), 0.03, 0.15, 0, 0.07), 0.6)

    bite = silence(0.2)
    for k, at in enumerate((0.0, 0.05, 0.09)):
        place(bite, expdecay(highpass(noise(0.06, rng), 1500), 0.012), at, 1.0 - 0.2 * k)
    c["bite"] = normalise(bite, 0.7)
    munch = silence(0.8)
    for k in range(4):
        place(munch, expdecay(lowpass(noise(0.12, rng), 2200 - 200 * k), 0.03), 0.05 + 0.19 * k)
        place(munch, gain(thump(140, 90, 0.08, 0.02), 0.3), 0.05 + 0.19 * k)
    c["eat"] = normalise(munch, 0.6)
    gulps = silence(0.9)
    for k in range(3):
        place(gulps, env(tone(lambda t: 180 + 500 * t * t * 40, 0.14), 0.01, 0.12, 0, 0.02), 0.08 + 0.27 * k)
        place(gulps, gain(expdecay(lowpass(noise(0.1, rng), 500), 0.03), 0.4), 0.08 + 0.27 * k)
    c["drink"] = normalise(gulps, 0.6)

    c["pickup"] = normalise(concat(*[env(tone(note(n), 0.07, "square"), 0.002, 0.06, 0, 0.01)
                                     for n in ("C5", "E5", "G5")]), 0.35)
    c["coin"] = normalise(concat(env(tone(988, 0.07, "square"), 0.002, 0.07, 0.6, 0.005),
                                 expdecay(tone(1319, 0.28, "square"), 0.1)), 0.35)
    c["unlock"] = normalise(mix(concat(env(tone(note("G5"), 0.1, "triangle"), 0.005, 0.09, 0, 0.01),
                                       expdecay(tone(note("D6"), 0.3, "triangle"), 0.12)),
                                gain(expdecay(highpass(noise(0.4, rng), 5000), 0.1), 0.15)), 0.5)

    def bell(freq, seconds, tc):
        return mix(expdecay(tone(freq, seconds, "triangle"), tc), gain(expdecay(tone(freq * 2.01, seconds), tc * 0.6), 0.3))

    jingle = silence(1.6)
    for k, n in enumerate(("C5", "E5", "G5")):
        place(jingle, bell(note(n), 0.4, 0.18), 0.12 * k, 0.8)
    for n in ("C5", "E5", "G5", "C6"):
        place(jingle, bell(note(n), 1.2, 0.45), 0.42, 0.45)
    c["success"] = normalise(jingle, 0.75)
    sting = silence(1.4)
    for k, n in enumerate(("G4", "D#4", "C4")):
        place(sting, env(lowpass(tone(note(n), 0.3, "square"), 2000), 0.01, 0.25, 0.5, 0.05), 0.22 * k, 0.6)
    place(sting, env(lowpass(mix(tone(note("C3"), 0.8, "saw"), tone(note("D#3") * 1.005, 0.8, "saw")), 900), 0.02, 0.7,
                     0, 0.1), 0.66, 0.6)
    c["failure"] = normalise(sting, 0.7)
    beeps = silence(1.0)
    for k in range(3):
        place(beeps, env(tone(1050, 0.18, "square"), 0.005, 0.16, 0.8, 0.02), 0.28 * k, 0.4)
    c["time_up"] = normalise(beeps, 0.5)
    c["countdown"] = normalise(env(tone(1000, 0.15), 0.005, 0.13, 0.3, 0.02), 0.5)
    c["alarm_loop"] = normalise(tone(lambda t: 750 + 180 * math.sin(TAU * t), 2.0, "square"), 0.3)
    c["whistle"] = normalise(env(mix(tone(lambda t: 2600 + 140 * math.sin(TAU * 28 * t), 0.5),
                                     gain(bandpass(noise(0.5, rng), 2600, 4), 0.2)), 0.02, 0.1, 0.8, 0.08), 0.5)

    c["gunshot"] = normalise(mix(expdecay(noise(0.5, rng), 0.04), gain(thump(120, 40, 0.5, 0.12), 0.9),
                                 gain(expdecay(lowpass(noise(0.5, rng), 800), 0.15), 0.5)))
    creak = tone(lambda t: 70 + 25 * math.sin(TAU * 2.3 * t) + 8 * rng.uniform(-1, 1), 0.8, "saw")
    c["door_open"] = normalise(env(bandpass(creak, lambda t: 900 + 600 * t, 3), 0.05, 0.6, 0.3, 0.15), 0.5)
    c["door_close"] = normalise(mix(thump(100, 45, 0.3, 0.05), gain(expdecay(highpass(noise(0.3, rng), 3000), 0.01), 0.4)),
                                0.7)
    c["car_horn"] = normalise(env(lowpass(mix(tone(400, 0.5, "square"), tone(500, 0.5, "square")), 2500), 0.01, 0.05,
                                  0.9, 0.05), 0.4)
    c["splash"] = normalise(mix(env(bandpass(noise(0.6, rng), lambda t: 2500 - 2500 * t, 1.2), 0.005, 0.5, 0, 0.1),
                                gain(thump(200, 80, 0.3, 0.05), 0.4)), 0.7)
    laugh = silence(1.0)
    for k in range(4):
        place(laugh, env(voice(260 - 12 * k, 230 - 12 * k, 0.15, [(800, 1.0), (1200, 0.7)], rng, 0.35), 0.01, 0.1, 0,
                         0.04), 0.05 + 0.22 * k)
    c["laugh"] = normalise(laugh, 0.6)

    c["typewriter"] = normalise(expdecay(mix(highpass(noise(0.04, rng), 2500), gain(tone(1800, 0.04), 0.3)), 0.006), 0.4)
    crowd = silence(1.5)
    for k in range(9):
        f = rng.uniform(500, 1400)
        place(crowd, env(voice(f * 0.3, f * 0.35, 1.2, [(f, 1.0), (f * 1.8, 0.5)], rng, 0.6, rng.uniform(4, 8)), 0.2,
                         0.5, 0.6, 0.4), rng.uniform(0, 0.25), 0.3)
    c["cheer"] = normalise(crowd, 0.6)

    # ---- Loops (seamless: whole cycles, or a cross-faded seam)
    eng = mix(tone(55, 2.25, "saw"), gain(tone(110, 2.25, "square"), 0.3), gain(tone(27.5, 2.25), 0.5))
    eng = [x * (0.75 + 0.25 * math.sin(TAU * 27.5 * i / RATE)) for i, x in enumerate(eng)]
    eng = mix(lowpass(eng, 400), gain(lowpass(noise(2.25, rng), 300), 0.3))
    c["engine_loop"] = normalise(loop_seam(eng), 0.5)
    water = lowpass(noise(3.25, rng), lambda t: 700 + 300 * math.sin(TAU * t / 3.25))
    for _ in range(14):
        at = rng.uniform(0.1, 3.0)
        place(water, gain(env(tone(lambda t, f=rng.uniform(400, 900): f + 1500 * t, 0.06), 0.005, 0.05, 0, 0.005),
                          0.25), at)
    c["water_loop"] = normalise(loop_seam(water), 0.45)
    city = gain(lowpass(noise(6.25, rng), lambda t: 250 + 120 * math.sin(TAU * t / 6.25)), 2.0)
    city = mix(city, gain(tone(60, 6.25), 0.05))
    for _ in range(3):
        at = rng.uniform(0.3, 5.5)
        place(city, gain(env(lowpass(tone(rng.choice((330, 392, 440)), 0.35, "square"), 1200), 0.02, 0.1, 0.7, 0.1),
                         0.05), at)
    for _ in range(4):
        at = rng.uniform(0.2, 5.0)
        place(city, gain(env(bandpass(noise(1.0, rng), 600, 1.5), 0.3, 0.3, 0.4, 0.3), 0.4), at)
    c["city_ambient"] = normalise(loop_seam(city), 0.4)
    night = gain(lowpass(noise(4.25, rng), 400), 0.25)
    t0 = 0.1
    while t0 < 3.9:
        chirp = env(mix(tone(4400, 0.045), gain(tone(4400 * 1.5, 0.045), 0.2)), 0.004, 0.03, 0, 0.01)
        for k in range(3):
            place(night, gain(chirp, 0.22), t0 + k * 0.06)
        t0 += rng.uniform(0.35, 0.7)
    c["night_ambient"] = normalise(loop_seam(night), 0.35)
    jungle = gain(lowpass(noise(4.25, rng), lambda t: 1500 + 800 * math.sin(TAU * t / 4.25)), 0.3)
    for _ in range(7):
        at = rng.uniform(0.1, 3.7)
        f = rng.uniform(1800, 3200)
        place(jungle, gain(env(tone(lambda t, f=f: f + f * 0.5 * math.sin(TAU * 12 * t), 0.18), 0.01, 0.15, 0, 0.02),
                           0.25), at)
    c["jungle_ambient"] = normalise(loop_seam(jungle), 0.4)
    snore = silence(2.5)
    place(snore, env(mix(gain(lowpass(noise(1.1, rng), 500), 0.7), gain(lowpass(tone(75, 1.1, "saw"), 300), 0.5)), 0.4,
                     0.5, 0.4, 0.2), 0.1)
    place(snore, env(gain(lowpass(noise(0.8, rng), 1500), 0.25), 0.3, 0.3, 0.3, 0.2), 1.4)
    c["snore_loop"] = normalise(snore, 0.4)

    c["menu_music"] = music(rng, bpm=96, bars=[("C3", "maj"), ("A2", "min"), ("F2", "maj"), ("G2", "maj")] * 2,
                            lead_scale=("C5", "D5", "E5", "G5", "A5"), swing=0.0)
    c["game_music"] = music(rng, bpm=120, bars=[("A2", "min"), ("F2", "maj"), ("C3", "maj"), ("G2", "maj")] * 2,
                            lead_scale=("A4", "C5", "D5", "E5", "G5"), swing=0.0, drive=True)

    # Later clips draw from a generator of their own, so that adding one never changes the others.
    rng = random.Random(20270117)
    smack = mix(expdecay(highpass(noise(0.2, rng), 2200), 0.018), gain(thump(240, 120, 0.2, 0.025), 0.6),
                gain(expdecay(bandpass(noise(0.2, rng), 1200, 2.0), 0.04), 0.5))
    c["slap"] = normalise(smack, 0.75)
    # A truck pulling away: the diesel note drops as it goes and its sound fades with the distance.
    secs = 4.5
    away = mix(tone(lambda t: 58 - 9 * t / secs, secs, "saw"), gain(tone(lambda t: 116 - 18 * t / secs, secs, "square"), 0.3),
               gain(lowpass(noise(secs, rng), 350), 0.5))
    away = [x * (0.7 + 0.3 * math.sin(TAU * 29 * i / RATE)) for i, x in enumerate(away)]
    away = lowpass(away, lambda t: 900 - 600 * t / secs)
    away = [x * math.exp(-1.1 * i / RATE) * min(1.0, i / (0.3 * RATE)) for i, x in enumerate(away)]
    place(away, gain(env(lowpass(tone(lambda t: 70 + 40 * t, 0.5, "saw"), 700), 0.05, 0.3, 0.4, 0.15), 0.6), 0.15)
    c["truck_away"] = normalise(away, 0.6)

    c["story_music"] = music(rng, bpm=76, bars=[("A2", "min"), ("F2", "maj"), ("D2", "min"), ("E2", "maj")] * 2,
                             lead_scale=("A4", "C5", "D5", "E5", "G5"), swing=0.0)
    return c


def music(rng, bpm, bars, lead_scale, swing=0.0, drive=False):
    """A short loop: bass, soft chord pad, plucked arpeggio and a light beat, four beats a bar,
    every event on the grid so that the loop closes exactly."""
    beat = 60.0 / bpm
    bar = 4 * beat
    total = bar * len(bars)
    out = silence(total)
    semis = {"maj": (0, 4, 7), "min": (0, 3, 7)}
    for b, (root, kind) in enumerate(bars):
        r = note(root)
        start = b * bar
        chord = [r * 2 ** (s / 12) for s in semis[kind]]
        pad = mix(*[gain(tone(f * 2, bar, "saw"), 0.3) for f in chord])
        place(out, gain(env(lowpass(pad, 1100), 0.25, 0.3, 0.7, 0.3), 0.22), start)
        for k in range(4 if not drive else 8):
            d = beat if not drive else beat / 2
            bass = env(lowpass(tone(r if k % 2 == 0 else r * 1.5, d, "triangle"), 600), 0.005, d * 0.6, 0.4, 0.03)
            place(out, gain(bass, 0.5), start + k * d)
        for k in range(8):
            f = chord[k % 3] * 4 if k % 4 != 3 else rng.choice([note(n) for n in lead_scale])
            pl = expdecay(lowpass(tone(f, beat / 2, "square"), 2600), 0.09)
            place(out, gain(env(pl, 0.003, beat / 2 - 0.02, 0.8, 0.015), 0.12), start + k * beat / 2 + (swing if k % 2 else 0))
        for k in range(4):
            kick = expdecay(tone(lambda t: 50 + 90 * math.exp(-t * 30), 0.25), 0.08)
            place(out, gain(kick, 0.6 if drive else 0.45), start + k * beat)
            hat = expdecay(highpass(noise(0.05, rng), 7000), 0.012)
            place(out, gain(hat, 0.15), start + k * beat + beat / 2)
            if drive and k % 2 == 1:
                snare = mix(expdecay(bandpass(noise(0.2, rng), 1800, 1.0), 0.05), gain(expdecay(tone(190, 0.2), 0.04), 0.4))
                place(out, gain(snare, 0.35), start + k * beat)
    # Whatever rings past the end wraps to the start, as the loop will play it.
    n = int(round(total * RATE))
    head, tail = out[:n], out[n:]
    for i, x in enumerate(tail[:n]):
        head[i] += x
    return normalise(head, 0.7)


def fade_ends(sig, seconds=0.012):
    """One-shots start and stop at zero, so they never click."""
    n = min(len(sig) // 4, int(seconds * RATE))
    out = list(sig)
    for i in range(n):
        g = i / n
        out[i] *= g
        out[-1 - i] *= g
    return out


def write_wav(path, sig):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, x)) * 32767)) for x in sig))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    index = {}
    for name, sig in sorted(clips().items()):
        if not (name.endswith("_loop") or name.endswith("_ambient") or name.endswith("_music")):
            sig = fade_ends(sig)
        write_wav(os.path.join(out_dir, name + ".wav"), sig)
        index[name] = round(len(sig) / RATE, 3)
    with open(os.path.join(out_dir, "sounds.json"), "w") as f:
        json.dump(index, f, indent=2, sort_keys=True)
        f.write("\n")
    print("wrote %d clips, %.1f s in all, to %s" % (len(index), sum(index.values()), out_dir))


if __name__ == "__main__":
    main()
