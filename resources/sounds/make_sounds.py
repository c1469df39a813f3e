#!/usr/bin/env python3
"""Writes the small wave files of the shipped sound folders (resources/ornaos/sounds/...).

Each is a short 8-bit mono tone or noise burst made here, so the folders the sound dialog lists are never
empty. Run it again after changing the table; the files are committed.
"""
import math
import os
import random
import struct
import wave

RATE = 11025
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "ornaos", "sounds")


def tone(freqs, seconds, decay):
    n = int(RATE * seconds)
    for i in range(n):
        t = i / RATE
        v = sum(math.sin(2 * math.pi * f * t) for f in freqs) / len(freqs)
        yield v * math.exp(-decay * t)


def noise(seconds, decay, seed):
    rnd = random.Random(seed)
    n = int(RATE * seconds)
    for i in range(n):
        yield rnd.uniform(-1.0, 1.0) * math.exp(-decay * i / RATE)


SOUNDS = {
    "chimes/Chime.wav": lambda: tone([880.0, 1320.0], 0.30, 8.0),
    "effects/Click.wav": lambda: noise(0.05, 60.0, 1),
    "music/Fifth.wav": lambda: tone([440.0, 660.0], 0.35, 4.0),
    "nature/Rain.wav": lambda: noise(0.30, 6.0, 2),
    "voices/Hum.wav": lambda: tone([220.0, 330.0, 440.0], 0.30, 3.0),
    "mine/Beep.wav": lambda: tone([1000.0], 0.15, 2.0),
}


def main():
    for name, make in SOUNDS.items():
        path = os.path.join(OUT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = bytes(max(0, min(255, int(128 + 100 * v))) for v in make())
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(1)
            w.setframerate(RATE)
            w.writeframes(data)
        print(path, len(data))


if __name__ == "__main__":
    main()
