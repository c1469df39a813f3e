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
    # A few more in each folder, so the sound dialog's lists have rows to choose, step and roll dice over.
    "chimes/Bell.wav": lambda: tone([660.0, 990.0, 1320.0], 0.40, 5.0),
    "chimes/Gong.wav": lambda: tone([196.0, 293.7], 0.50, 3.0),
    "chimes/Triangle.wav": lambda: tone([1760.0], 0.35, 6.0),
    "effects/Knock.wav": lambda: noise(0.08, 40.0, 3),
    "effects/Swish.wav": lambda: noise(0.25, 12.0, 4),
    "effects/Zap.wav": lambda: tone([1500.0, 750.0], 0.12, 20.0),
    "music/Octave.wav": lambda: tone([262.0, 524.0], 0.40, 3.0),
    "music/Third.wav": lambda: tone([392.0, 494.0], 0.35, 4.0),
    "music/Chord.wav": lambda: tone([262.0, 330.0, 392.0], 0.45, 3.0),
    "nature/Wind.wav": lambda: noise(0.50, 2.5, 5),
    "nature/Drops.wav": lambda: noise(0.20, 25.0, 6),
    "nature/Bird.wav": lambda: tone([2400.0, 2700.0], 0.20, 9.0),
    "voices/Ooh.wav": lambda: tone([180.0, 360.0], 0.35, 3.0),
    "voices/Aah.wav": lambda: tone([240.0, 480.0, 720.0], 0.35, 3.0),
    "voices/Choir.wav": lambda: tone([220.0, 277.0, 330.0, 440.0], 0.45, 2.5),
    "mine/Ping.wav": lambda: tone([1800.0], 0.10, 12.0),
    "mine/Tick.wav": lambda: noise(0.03, 80.0, 7),
    "mine/Whistle.wav": lambda: tone([1200.0, 1210.0], 0.30, 4.0),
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
