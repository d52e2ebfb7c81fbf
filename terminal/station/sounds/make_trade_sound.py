#!/usr/bin/env python3
"""Writes trade.wav, the terminal's fill sound: a short two-note chime (16-bit mono PCM,
22050 Hz, about 0.35 s), made here so the terminal ships no sound it did not make.
Run from this folder: python3 make_trade_sound.py"""
import math
import struct
import wave

RATE = 22050
NOTES = [(1318.5, 0.0, 0.22), (1760.0, 0.11, 0.24)]  # (frequency Hz, start s, length s)
LENGTH = 0.36


def sample(t):
    v = 0.0
    for freq, start, length in NOTES:
        if start <= t < start + length:
            u = t - start
            attack = min(1.0, u / 0.005)
            decay = math.exp(-u * 14.0)
            v += 0.38 * attack * decay * (math.sin(2 * math.pi * freq * u) + 0.25 * math.sin(4 * math.pi * freq * u))
    return max(-1.0, min(1.0, v))


with wave.open("trade.wav", "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(RATE)
    frames = bytearray()
    for i in range(int(RATE * LENGTH)):
        frames += struct.pack("<h", int(sample(i / RATE) * 32767))
    out.writeframes(bytes(frames))
