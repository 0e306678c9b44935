#!/usr/bin/env python3
"""Synthesises the game's sound effects into Assets/Audio/ (16-bit mono WAV, 22.05 kHz).

Everything is made from sines, noise and envelopes with a fixed seed, so running it again gives
the same files. Usage: scripts/make_audio.py [OUTPUT_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def seconds(n):
    return int(n * RATE)


def envelope(i, n, attack, release):
    """Linear attack, then a linear fade over the last `release` fraction."""
    t = i / n
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (1.0 - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


class Lowpass:
    """One-pole low-pass; `cutoff` may change per sample."""

    def __init__(self):
        self.y = 0.0

    def __call__(self, x, cutoff):
        k = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
        self.y += k * (x - self.y)
        return self.y


def band(noise_lp_lo, noise_lp_hi, x, lo, hi):
    return noise_lp_hi(x, hi) - noise_lp_lo(x, lo)


def portal_whoosh(rng):
    n = seconds(0.65)
    lo, hi = Lowpass(), Lowpass()
    phase = 0.0
    out = []
    for i in range(n):
        t = i / n
        # The air rushes up through the portal and settles.
        centre = 300 + 2600 * math.sin(math.pi * t) ** 2
        air = band(lo, hi, rng.uniform(-1, 1), centre * 0.6, centre * 1.6)
        freq = 180 + 700 * t + 25 * math.sin(2 * math.pi * 9 * t)
        phase += 2 * math.pi * freq / RATE
        tone = 0.25 * math.sin(phase) * (1 - t)
        out.append((air * 2.2 + tone) * math.sin(math.pi * t) ** 1.5)
    return out


def shot(rng):
    n = seconds(0.28)
    lp = Lowpass()
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        crack = lp(rng.uniform(-1, 1), 5000) * math.exp(-t * 38)
        freq = 50 + 110 * math.exp(-t * 25)
        phase += 2 * math.pi * freq / RATE
        thump = math.sin(phase) * math.exp(-t * 14)
        out.append(crack * 1.6 + thump * 0.9)
    return out


def hit(rng):
    n = seconds(0.22)
    lp = Lowpass()
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        freq = 70 + 60 * math.exp(-t * 30)
        phase += 2 * math.pi * freq / RATE
        body = math.sin(phase) * math.exp(-t * 18)
        smack = lp(rng.uniform(-1, 1), 2500) * math.exp(-t * 70)
        out.append(body + smack * 1.4)
    return out


def cheer(rng):
    n = seconds(1.6)
    out = [0.0] * n
    # A crowd: breathy noise swelling, with voices gliding up and wobbling.
    lo, hi, slow = Lowpass(), Lowpass(), Lowpass()
    for i in range(n):
        t = i / n
        swell = envelope(i, n, 0.15, 0.45) * (0.75 + 0.25 * slow(rng.uniform(-1, 1), 6) * 8)
        out[i] += band(lo, hi, rng.uniform(-1, 1), 700, 2600) * 1.8 * swell
    for _ in range(14):
        start = rng.uniform(0.0, 0.5)
        length = rng.uniform(0.5, 1.0)
        base = rng.uniform(260, 520)
        rate = rng.uniform(5, 8)
        a, b = seconds(start), min(n, seconds(start + length))
        phase = 0.0
        for i in range(a, b):
            u = (i - a) / (b - a)
            freq = base * (1 + 0.35 * math.sin(math.pi * min(1.0, u * 1.6))) + 12 * math.sin(2 * math.pi * rate * u)
            phase += 2 * math.pi * freq / RATE
            voice = math.sin(phase) + 0.4 * math.sin(2 * phase) + 0.2 * math.sin(3 * phase)
            out[i] += 0.07 * voice * math.sin(math.pi * u)
    return out


def click(rng):
    n = seconds(0.05)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(math.sin(2 * math.pi * 1900 * t) * math.exp(-t * 120) + 0.3 * math.sin(2 * math.pi * 3800 * t) * math.exp(-t * 200))
    return out


def bell(freq, length, loud=1.0):
    n = seconds(length)
    return [loud * (math.sin(2 * math.pi * freq * i / RATE) + 0.35 * math.sin(4 * math.pi * freq * i / RATE)
                    + 0.1 * math.sin(6 * math.pi * freq * i / RATE)) * math.exp(-i / RATE * 4.5) * min(1.0, i / 80)
            for i in range(n)]


def mix_at(out, notes):
    for start, samples in notes:
        a = seconds(start)
        for j, s in enumerate(samples):
            if a + j < len(out):
                out[a + j] += s


def win_jingle(rng):
    out = [0.0] * seconds(1.3)
    c5, e5, g5, c6 = 523.25, 659.25, 783.99, 1046.5
    mix_at(out, [(0.00, bell(c5, 0.5)), (0.12, bell(e5, 0.5)), (0.24, bell(g5, 0.5))])
    mix_at(out, [(0.40, bell(c6, 0.9)), (0.40, bell(g5, 0.9, 0.6)), (0.40, bell(e5, 0.9, 0.5))])
    return out


def fail_sting(rng):
    out = [0.0] * seconds(1.1)
    notes = [(0.0, 392.0, 0.25), (0.25, 370.0, 0.25), (0.5, 311.1, 0.6)]
    for start, freq, length in notes:
        n = seconds(length)
        phase = 0.0
        lp = Lowpass()
        samples = []
        for i in range(n):
            u = i / n
            wobble = 1 + (0.02 * math.sin(2 * math.pi * 6 * i / RATE) if length > 0.5 else 0)
            phase += 2 * math.pi * freq * wobble / RATE
            saw = 2 * ((phase / (2 * math.pi)) % 1.0) - 1
            samples.append(lp(saw, 900 + 1200 * (1 - u)) * envelope(i, n, 0.05, 0.4) * 0.9)
        mix_at(out, [(start, samples)])
    return out


def punch(rng):
    n = seconds(0.22)
    lp = Lowpass()
    out = []
    for i in range(n):
        t = i / n
        body = math.sin(2 * math.pi * (90 - 40 * t) * i / RATE) * (1 - t) ** 3
        slap = lp(rng.uniform(-1, 1), 2500 * (1 - t) + 200) * (1 - t) ** 6
        out.append(body * 0.9 + slap * 1.6)
    return out


def block(rng):
    n = seconds(0.18)
    out = []
    for i in range(n):
        t = i / n
        ring = sum(math.sin(2 * math.pi * f * i / RATE) for f in (620, 1310, 2240)) / 3
        out.append((ring * 0.7 + rng.uniform(-0.3, 0.3)) * (1 - t) ** 4)
    return out


def explosion(rng):
    n = seconds(0.9)
    lp = Lowpass()
    out = []
    for i in range(n):
        t = i / n
        rumble = lp(rng.uniform(-1, 1), 1800 * (1 - t) ** 2 + 60)
        out.append(rumble * 3.0 * envelope(i, n, 0.01, 0.8))
    return out


def voice(rng):
    n = seconds(0.35)
    lp = Lowpass()
    phase = 0.0
    out = []
    for i in range(n):
        t = i / n
        freq = 220 - 90 * t + 6 * math.sin(2 * math.pi * 30 * t)
        phase += 2 * math.pi * freq / RATE
        saw = 2 * ((phase / (2 * math.pi)) % 1.0) - 1
        out.append(lp(saw, 1400 - 800 * t) * envelope(i, n, 0.08, 0.5))
    return out


def swing(rng):
    n = seconds(0.3)
    lo, hi = Lowpass(), Lowpass()
    out = []
    for i in range(n):
        t = i / n
        centre = 600 + 2200 * math.sin(math.pi * t)
        out.append(band(lo, hi, rng.uniform(-1, 1), centre * 0.7, centre * 1.4) * 2.5 * math.sin(math.pi * t) ** 2)
    return out


def coin(rng):
    out = [0.0] * seconds(0.35)
    mix_at(out, [(0, bell(1320, 0.12, 0.8)), (seconds(0.07), bell(1760, 0.28, 1.0))])
    return out


def energy(rng):
    n = seconds(0.45)
    phase = 0.0
    out = []
    for i in range(n):
        t = i / n
        freq = 440 * 2 ** (1.5 * t)
        phase += 2 * math.pi * freq / RATE
        out.append((math.sin(phase) + 0.3 * math.sin(2 * phase)) * envelope(i, n, 0.05, 0.5))
    return out


def footstep(rng):
    n = seconds(0.09)
    lp = Lowpass()
    return [lp(rng.uniform(-1, 1), 900) * (1 - i / n) ** 3 * 2.0 for i in range(n)]


def footstep_special(rng):
    n = seconds(0.16)
    out = []
    for i in range(n):
        t = i / n
        ring = math.sin(2 * math.pi * 880 * i / RATE) + 0.5 * math.sin(2 * math.pi * 1975 * i / RATE)
        out.append((ring * 0.5 + rng.uniform(-0.4, 0.4)) * (1 - t) ** 3)
    return out


CLIPS = {
    "PortalWhoosh": portal_whoosh,
    "Shot": shot,
    "HitImpact": hit,
    "Cheer": cheer,
    "Click": click,
    "WinJingle": win_jingle,
    "FailSting": fail_sting,
    "Punch": punch,
    "Block": block,
    "Explosion": explosion,
    "HurtVoice": voice,
    "Swing": swing,
    "Coin": coin,
    "Energy": energy,
    "Footstep": footstep,
    "FootstepSpecial": footstep_special,
}


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767))) for s in samples))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Assets", "Audio")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in CLIPS.items():
        path = os.path.join(out_dir, name + ".wav")
        samples = make(random.Random(name))
        write(path, samples)
        print(f"{path}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
