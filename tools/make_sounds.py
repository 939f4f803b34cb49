#!/usr/bin/env python3
"""Synthesizes the game's sound clips into assets/sounds/ as small WAV files.

Every clip is made here from sine waves, filtered noise and envelopes (a fixed noise seed, so
a run writes the same files again): 22050 Hz, mono, 16-bit. Run from anywhere:
    python3 tools/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*tracks):
    length = max(len(t) for t in tracks)
    out = [0.0] * length
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def delayed(track, seconds):
    return silence(seconds) + track


def tone(freq, seconds, decay, harmonics=((1, 1.0),), attack=0.004, glide=0.0):
    """A struck tone: harmonics of freq under an exponential decay; glide bends the pitch."""
    n = int(seconds * RATE)
    out = []
    phase = [0.0] * len(harmonics)
    for i in range(n):
        t = i / RATE
        f = freq * (1.0 + glide * t / seconds)
        env = min(1.0, t / attack) * math.exp(-t / decay)
        v = 0.0
        for k, (mult, amp) in enumerate(harmonics):
            phase[k] += 2 * math.pi * f * mult / RATE
            v += amp * math.sin(phase[k])
        out.append(v * env)
    return out


def noise(seconds, decay, seed, low=0.0, high=1.0, sweep=None):
    """Noise through a one-pole low-pass and high-pass pair; sweep moves the low-pass corner
    from one value to another over the clip (a whoosh)."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    lp = hp_in = hp_out = 0.0
    for i in range(n):
        t = i / RATE
        corner = high if sweep is None else sweep[0] + (sweep[1] - sweep[0]) * (i / n)
        x = rng.uniform(-1.0, 1.0)
        lp += corner * (x - lp)
        hp_out = (1 - low) * (hp_out + lp - hp_in)
        hp_in = lp
        env = min(1.0, t / 0.002) * math.exp(-t / decay)
        out.append(hp_out * env)
    return out


def swell(track, rise):
    """Fades a track in over its first `rise` of its length and out again (for whooshes)."""
    n = len(track)
    return [v * math.sin(math.pi * min(1.0, i / (n * rise), (n - i) / (n * (1 - rise))) / 2)
            for i, v in enumerate(track)]


def scaled(track, gain):
    return [v * gain for v in track]


def write(name, track, peak=0.7):
    top = max(abs(v) for v in track) or 1.0
    frames = bytearray()
    fade = int(0.004 * RATE)  # no click at the end
    for i, v in enumerate(track):
        if i >= len(track) - fade:
            v *= (len(track) - i) / fade
        frames += struct.pack("<h", int(max(-1.0, min(1.0, v * peak / top)) * 32767))
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


WOOD = ((1, 1.0), (2.76, 0.35), (5.4, 0.12))   # partials of a small wooden block
BELL = ((1, 1.0), (2.0, 0.4), (3.0, 0.2), (4.2, 0.08))


def main():
    os.makedirs(OUT, exist_ok=True)
    # A piece set down: a short wooden knock, three pitches so repeated moves do not drone.
    for index, freq in enumerate((420, 470, 520), start=1):
        knock = tone(freq, 0.14, 0.03, WOOD, attack=0.001)
        tap = scaled(noise(0.03, 0.006, seed=index, low=0.3, high=0.6), 0.4)
        write("move_%d" % index, mix(knock, tap))
    # A capture: the knock, a lower thud under it and a second knock of the taken piece.
    for index, freq in enumerate((360, 320), start=1):
        thud = tone(freq / 3, 0.30, 0.07, ((1, 1.0), (1.5, 0.3)), attack=0.002)
        knock = tone(freq, 0.20, 0.04, WOOD, attack=0.001)
        second = delayed(tone(freq * 1.35, 0.15, 0.03, WOOD, attack=0.001), 0.06)
        crack = scaled(noise(0.08, 0.015, seed=10 + index, low=0.2, high=0.8), 0.6)
        write("capture_%d" % index, mix(thud, knock, scaled(second, 0.6), crack))
    # Match start: a rising major arpeggio on a bell.
    notes = (523.25, 659.25, 783.99, 1046.5)
    write("match_start", mix(*[delayed(tone(f, 0.9 - 0.1 * k, 0.25, BELL), 0.09 * k)
                               for k, f in enumerate(notes)]))
    # Match end: a falling arpeggio that settles on a held chord.
    falling = (783.99, 659.25, 523.25)
    parts = [delayed(tone(f, 0.5, 0.12, BELL), 0.11 * k) for k, f in enumerate(falling)]
    chord = [delayed(tone(f, 0.9, 0.35, BELL), 0.36) for f in (261.63, 392.0, 523.25)]
    write("match_end", mix(*parts, *[scaled(c, 0.6) for c in chord]))
    # Button: a short soft blip.
    write("button", mix(tone(880, 0.07, 0.018, ((1, 1.0), (2, 0.2)), attack=0.002),
                        scaled(noise(0.01, 0.003, seed=20, low=0.5), 0.2)), peak=0.55)
    # Panel slide: a rising whoosh of filtered noise.
    write("panel_slide", swell(noise(0.30, 10.0, seed=30, low=0.05, sweep=(0.04, 0.35)), 0.6),
          peak=0.5)
    # Tab change: a shorter, brighter whoosh with a faint tick at its end.
    whoosh = swell(noise(0.20, 10.0, seed=40, low=0.1, sweep=(0.1, 0.5)), 0.5)
    write("tab_change", mix(whoosh, delayed(scaled(tone(1320, 0.05, 0.012), 0.5), 0.15)),
          peak=0.5)
    # Draw offer: a questioning two-note chime (a fourth up).
    write("draw_offer", mix(tone(659.25, 0.5, 0.15, BELL),
                            delayed(tone(880.0, 0.55, 0.18, BELL), 0.16)))
    # New piece: a quick sparkling run up with a shimmer on top.
    run = (783.99, 987.77, 1174.66, 1567.98, 1975.53)
    sparkle = [delayed(scaled(tone(f, 0.6, 0.14, BELL), 0.8 + 0.05 * k), 0.06 * k)
               for k, f in enumerate(run)]
    shimmer = delayed(scaled(tone(3135.96, 0.5, 0.2, ((1, 1.0),), attack=0.05), 0.25), 0.3)
    write("new_piece", mix(*sparkle, shimmer))
    # Amount change: a tiny high tick.
    write("amount_change", tone(1760, 0.05, 0.01, ((1, 1.0), (2.5, 0.2)), attack=0.001),
          peak=0.5)


if __name__ == "__main__":
    main()
