# SPDX-License-Identifier: GPL-2.0-or-later
"""Compares two recordings of a tune (raw stereo frames at 44.1 kHz): does the second sound like
the first to a listener? It prints, and asserts nothing:
  - the peak and the clipped samples of each (|x| at full scale),
  - the lag that lines them up best (by their loudness over time),
  - the loudness over time (RMS in 50 ms steps, in dB): how closely it follows, and the mean and
    largest difference where the tune is not silent,
  - the spectrum (the mean power in third-octave bands from 50 Hz to 16 kHz, over windows a
    second apart): the difference in each band, in dB.

    python3 bench/music/compare_sound.py before.s16 s16 after.f32 f32 [SECONDS]

Each is taken from its first sound on. Formats: s16 (signed 16-bit little-endian, as SDL's disk audio driver writes an S16 device) or
f32 (32-bit float, as tamblix-render-tune writes). Plain Python, no packages needed.
"""

import array
import cmath
import math
import sys

RATE = 44100


def load(path, kind, seconds):
    """The recording from its first sound on (a device records silence before the tune starts)."""
    data = array.array("h" if kind == "s16" else "f")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    scale = 32768.0 if kind == "s16" else 1.0
    first = next((i for i, x in enumerate(data) if abs(x) / scale > 1e-4), 0) & ~1
    data = data[first:first + int(seconds * RATE) * 2]
    peak = max(abs(x) for x in data) / scale
    clipped = sum(1 for x in data if abs(x) / scale >= 0.99997)
    mono = [(data[i] + data[i + 1]) / (2 * scale) for i in range(0, len(data) - 1, 2)]
    return mono, peak, clipped


def envelope(mono, step):
    out = []
    for i in range(0, len(mono) - step + 1, step):
        s = 0.0
        for x in mono[i:i + step]:
            s += x * x
        out.append(math.sqrt(s / step))
    return out


def db(x):
    return 20 * math.log10(max(x, 1e-9))


def fft(x):
    n = len(x)
    if n == 1:
        return x
    even, odd = fft(x[0::2]), fft(x[1::2])
    out = [0j] * n
    for k in range(n // 2):
        t = cmath.exp(-2j * math.pi * k / n) * odd[k]
        out[k] = even[k] + t
        out[k + n // 2] = even[k] - t
    return out


def bands():
    edges, f = [], 50.0
    while f < 16000:
        edges.append(f)
        f *= 2 ** (1 / 3)
    return edges


def spectrum(mono, size=4096):
    """Mean power in third-octave bands over windows a second apart (Hann window)."""
    edges = bands()
    power = [0.0] * (len(edges) - 1)
    windows = 0
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * i / size) for i in range(size)]
    for start in range(RATE // 2, len(mono) - size, RATE):
        spec = fft([complex(mono[start + i] * hann[i]) for i in range(size)])
        windows += 1
        for k in range(1, size // 2):
            f = k * RATE / size
            for b in range(len(edges) - 1):
                if edges[b] <= f < edges[b + 1]:
                    power[b] += abs(spec[k]) ** 2
                    break
    return edges, [p / max(windows, 1) for p in power]


def main():
    a_path, a_kind, b_path, b_kind = sys.argv[1:5]
    seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 60
    a, a_peak, a_clip = load(a_path, a_kind, seconds + 1)
    b, b_peak, b_clip = load(b_path, b_kind, seconds + 1)
    print("peak: %.3f and %.3f of full scale; clipped samples: %d and %d" % (a_peak, b_peak, a_clip, b_clip))

    step = RATE // 100  # 10 ms
    ea, eb = envelope(a, step), envelope(b, step)
    best, best_lag = -2.0, 0
    for lag in range(-50, 51):
        pairs = [(ea[i], eb[i + lag]) for i in range(60, min(len(ea), len(eb)) - 60)]
        ma = sum(p[0] for p in pairs) / len(pairs)
        mb = sum(p[1] for p in pairs) / len(pairs)
        cov = sum((p[0] - ma) * (p[1] - mb) for p in pairs)
        va = sum((p[0] - ma) ** 2 for p in pairs)
        vb = sum((p[1] - mb) ** 2 for p in pairs)
        r = cov / math.sqrt(va * vb) if va > 0 and vb > 0 else 0
        if r > best:
            best, best_lag = r, lag
    print("lined up with the second %d ms %s; loudness over time (10 ms steps) correlates %.4f"
          % (abs(best_lag) * 10, "later" if best_lag > 0 else "earlier", best))

    shift = best_lag * step
    if shift >= 0:
        b = b[shift:]
    else:
        a = a[-shift:]
    n = min(len(a), len(b), int(seconds * RATE))
    a, b = a[:n], b[:n]
    la = [db(x) for x in envelope(a, RATE // 20)]
    lb = [db(x) for x in envelope(b, RATE // 20)]
    loud = [(x, y) for x, y in zip(la, lb) if x > -50]
    diffs = [abs(x - y) for x, y in loud]
    print("loudness in 50 ms steps over %d s: mean difference %.2f dB, 95th percentile %.2f dB, largest %.2f dB "
          "(%d steps of %d above -50 dB)" % (n // RATE, sum(diffs) / len(diffs), sorted(diffs)[int(0.95 * len(diffs))],
                                              max(diffs), len(loud), len(la)))
    print("overall level: %.2f dB and %.2f dB" % (db(math.sqrt(sum(x * x for x in a) / n)),
                                                 db(math.sqrt(sum(x * x for x in b) / n))))
    edges, pa = spectrum(a)
    _, pb = spectrum(b)
    total = sum(pa)
    print("spectrum, third-octave bands (band: share of the first's power, difference in dB):")
    line = []
    for i in range(len(pa)):
        share = pa[i] / total
        diff = 10 * math.log10(max(pb[i], 1e-20) / max(pa[i], 1e-20))
        line.append("%5.0f Hz %4.1f%% %+5.2f" % (edges[i], 100 * share, diff))
    for i in range(0, len(line), 4):
        print("  " + " | ".join(line[i:i + 4]))
    weighted = sum(abs(10 * math.log10(max(pb[i], 1e-20) / max(pa[i], 1e-20))) * pa[i] for i in range(len(pa))) / total
    print("power-weighted mean band difference: %.2f dB" % weighted)


if __name__ == "__main__":
    main()
