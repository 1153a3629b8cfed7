"""The nine sound effects, synthesised from sine partials, noise and envelopes.

Noise comes from a fixed-seed generator; WAV files are written sample by sample and MP3 files are
encoded by the lame command-line encoder without tags that carry dates."""
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 22050


def t_axis(dur):
    return np.arange(int(dur * RATE)) / RATE


def env_exp(t, decay, attack=0.002):
    a = np.clip(t / attack, 0, 1)
    return a * np.exp(-t / decay)


def partials(t, f0, amps, decays, inharm=None):
    out = np.zeros_like(t)
    for i, (a, d) in enumerate(zip(amps, decays)):
        k = (i + 1) if inharm is None else inharm[i]
        out += a * np.sin(2 * np.pi * f0 * k * t) * env_exp(t, d)
    return out


def place(buf, sig, at):
    i = int(at * RATE)
    n = min(len(sig), len(buf) - i)
    buf[i:i + n] += sig[:n]


def lowpass(x, cutoff):
    # one-pole filter, applied forwards: enough to soften noise bursts
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def finish(x, peak=0.85):
    x = x - np.mean(x)
    n = min(len(x) // 10, int(0.004 * RATE))
    if n:
        x[:n] *= np.linspace(0, 1, n)
        x[-n:] *= np.linspace(1, 0, n)
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def noise(rng, dur):
    return rng.uniform(-1, 1, int(dur * RATE))


def button(rng):
    t = t_axis(0.09)
    f = 900 * np.exp(-t * 12)
    phase = 2 * np.pi * np.cumsum(f) / RATE
    s = np.sin(phase) * env_exp(t, 0.025, 0.001)
    click = lowpass(noise(rng, 0.09), 3000) * env_exp(t, 0.004, 0.0005) * 0.6
    return finish(s + click, 0.8)


def wrong_buzzer(rng):
    out = np.zeros(int(0.62 * RATE))
    for start in (0.0, 0.3):
        t = t_axis(0.26)
        saw = np.zeros_like(t)
        for k in range(1, 14):
            saw += ((-1) ** (k + 1)) * np.sin(2 * np.pi * 123 * k * t) / k
            saw += 0.6 * ((-1) ** (k + 1)) * np.sin(2 * np.pi * 116.5 * k * t) / k
        e = np.clip(t / 0.01, 0, 1) * np.clip((0.26 - t) / 0.05, 0, 1)
        place(out, saw * e, start)
    return finish(out, 0.75)


def right_buzzer(rng):
    out = np.zeros(int(1.5 * RATE))
    notes = [523.25, 659.25, 783.99, 1046.5]
    for i, f in enumerate(notes):
        t = t_axis(1.5 - i * 0.09)
        bell = partials(t, f, [1, 0.5, 0.25, 0.12], [0.55, 0.3, 0.18, 0.1])
        place(out, bell * (0.8 if i < 3 else 1.0), i * 0.09)
    t = t_axis(1.2)
    chord = sum(partials(t, f, [0.5, 0.2], [0.6, 0.3]) for f in notes[1:])
    place(out, chord * 0.5, 0.36)
    return finish(out, 0.85)


def count_down(rng):
    """Ten seconds of ticking that speeds up and climbs in the last three, then a clear gong."""
    total = 10.0
    out = np.zeros(int((total + 1.6) * RATE))
    times = []
    t0 = 0.0
    while t0 < 7.0 - 1e-9:
        times.append((t0, 1400 if int(round(t0 * 2)) % 2 == 0 else 1100))
        t0 += 0.5
    while t0 < total - 1e-9:
        times.append((t0, 1500 + (t0 - 7.0) * 300))
        t0 += 0.25
    for at, f in times:
        t = t_axis(0.12)
        tick = np.sin(2 * np.pi * f * t) * env_exp(t, 0.018, 0.0008)
        knock = lowpass(noise(rng, 0.12), 2500) * env_exp(t, 0.006, 0.0005) * 0.7
        place(out, (tick + knock) * (0.55 if at < 7.0 else 0.7), at)
    t = t_axis(1.6)
    gong = partials(t, 220, [1, 0.7, 0.5, 0.35, 0.2], [1.0, 0.7, 0.5, 0.35, 0.25], [1, 2.0, 2.76, 3.0, 4.1])
    buzz = partials(t, 330, [0.4, 0.2], [0.5, 0.3])
    place(out, gong + buzz, total)
    return finish(out, 0.85)


def tile_collision(rng):
    t = t_axis(0.11)
    wood = partials(t, 820, [1, 0.5, 0.3], [0.03, 0.018, 0.01], [1, 2.3, 3.9])
    hit = lowpass(noise(rng, 0.11), 4000) * env_exp(t, 0.004, 0.0003)
    return finish(wood + 0.5 * hit, 0.8)


def tile_bounce(rng):
    t = t_axis(0.16)
    f = 260 * np.exp(-t * 4)
    thud = np.sin(2 * np.pi * np.cumsum(f) / RATE) * env_exp(t, 0.05, 0.001)
    soft = lowpass(noise(rng, 0.16), 1200) * env_exp(t, 0.01, 0.0005)
    return finish(thud + 0.6 * soft, 0.7)


def snap_in(rng):
    out = np.zeros(int(0.12 * RATE))
    for at, f in ((0.0, 2200), (0.035, 3100)):
        t = t_axis(0.06)
        place(out, np.sin(2 * np.pi * f * t) * env_exp(t, 0.008, 0.0004), at)
        place(out, lowpass(noise(rng, 0.06), 6000) * env_exp(t, 0.003, 0.0002) * 0.5, at)
    return finish(out, 0.75)


def sonar(pings, tail):
    out = np.zeros(int(tail * RATE))
    for at, f, amp in pings:
        t = t_axis(tail - at)
        p = partials(t, f, [1, 0.15], [0.35, 0.12]) * amp
        for k, (delay, gain) in enumerate(((0.0, 1.0), (0.28, 0.35), (0.56, 0.12))):
            place(out, p * gain, at + delay)
    return finish(out, 0.8)


SOUNDS = [
    ("button.mp3", button), ("WrongBuzzer.wav", wrong_buzzer), ("RightBuzzer.wav", right_buzzer),
    ("CountDown.wav", count_down), ("tileCollision.mp3", tile_collision), ("tileBounce.mp3", tile_bounce),
    ("snapIn.mp3", snap_in), ("sonar1.wav", lambda rng: sonar([(0.0, 1180, 1.0)], 1.2)),
    ("sonar2.wav", lambda rng: sonar([(0.0, 1320, 1.0), (0.16, 1760, 0.9)], 1.5)),
]


def write_wav(path, x):
    data = (np.clip(x, -1, 1) * 32767).astype("<i2").tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def render_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for i, (name, fn) in enumerate(SOUNDS):
        x = fn(np.random.default_rng(1000 + i))
        path = os.path.join(out_dir, name)
        if name.endswith(".wav"):
            write_wav(path, x)
        else:
            with tempfile.TemporaryDirectory() as tmp:
                src = os.path.join(tmp, "in.wav")
                write_wav(src, x)
                subprocess.run(["lame", "--quiet", "-m", "m", "-b", "96", "--noreplaygain", src, path], check=True)
