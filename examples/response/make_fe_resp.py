#!/usr/bin/env python3
"""Make the response matrix file fe-resp.rsp of the demo.

The four iron dosimetry reactions of the demo as pointwise response
functions (cross sections in barns) at 90 energies from 1.0E-5 eV to 20 MeV,
taken from the production cross sections of the natural-iron evaluation
(MF10/MT5, one subsection per product nuclide), each divided by the
abundance fraction of the main target isotope:

    Fe-54(n,2n)Fe-53  IZAP 26053 / 0.05845      Fe-54(n,p)Mn-54  IZAP 25054 / 0.05845
    Fe-54(n,a)Cr-51   IZAP 24051 / 0.05845      Fe-56(n,p)Mn-56  IZAP 25056 / 0.91754

Each value is the evaluation's table at that energy under its own
interpolation laws (zero below the table).  Writes the file in the layout
the converter reads: headline, NP, NP energies in eV, NR, and per response
its short name, long name and NP values, one number to a line.

    python3 make_fe_resp.py --endf fe-nat-irdff2.endf --out ../fe-resp.rsp

Python 3 standard library only.
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from endf_cards import endf_float, fields, section_cards  # noqa: E402

MAT, MF, MT = 2600, 10, 5

# (IZAP, abundance fraction, short name of 8 characters, long name of 16)
RESPONSES = [
    (26053, 0.05845, "FE54N2N", "FE-54(N,2N)FE-53"),
    (25054, 0.05845, "FE54NP", "FE-54(N,P)MN-54"),
    (24051, 0.05845, "FE54NA", "FE-54(N,A)CR-51"),
    (25056, 0.91754, "FE56NP", "FE-56(N,P)MN-56"),
]


def grid():
    """90 energies in eV: 11 decades from 1.0E-5 eV to 1.0E5 eV, 0.2 to 0.4
    MeV, then steps of 0.1 MeV to 4 MeV, 0.25 MeV to 8 MeV, 0.5 MeV to 20 MeV
    (the thresholds of the four reactions lie between 0.7 and 13.7 MeV)."""
    e = [10.0 ** k for k in range(-5, 6)]
    e += [2.0e5, 3.0e5, 4.0e5]
    e += [round(0.5 + 0.1 * i, 1) * 1.0e6 for i in range(36)]      # 0.5 .. 4.0
    e += [(4.25 + 0.25 * i) * 1.0e6 for i in range(16)]             # 4.25 .. 8.0
    e += [(8.5 + 0.5 * i) * 1.0e6 for i in range(24)]               # 8.5 .. 20.0
    assert len(e) == 90 and all(b > a for a, b in zip(e, e[1:]))
    return e


def tables(cards):
    """IZAP -> (ranges [(NBT, INT)], points [(x, y)]) of every subsection."""
    ns = int(cards[0][44:55])
    pos, out = 1, {}
    for _ in range(ns):
        c = cards[pos]
        izap, nr, np_ = int(c[22:33]), int(c[44:55]), int(c[55:66])
        pos += 1
        ints = []
        while len(ints) < 2 * nr:
            ints += [int(field) for field in fields(cards[pos]) if field.strip()]
            pos += 1
        vals = []
        while len(vals) < 2 * np_:
            vals += [endf_float(field) for field in fields(cards[pos]) if field.strip()]
            pos += 1
        ranges = [(ints[2 * i], ints[2 * i + 1]) for i in range(nr)]
        points = [(vals[2 * i], vals[2 * i + 1]) for i in range(np_)]
        out[izap] = (ranges, points)
    return out


def value(ranges, points, e):
    """The table at energy e under its interpolation laws; 0 outside it.
    Points after the first fall of energy are not used (a few tables end
    with a repeat of their last points far above 20 MeV)."""
    n = 1
    while n < len(points) and points[n][0] >= points[n - 1][0]:
        n += 1
    if e < points[0][0] or e > points[n - 1][0]:
        return 0.0
    for i in range(1, n):
        x1, y1 = points[i - 1]
        x2, y2 = points[i]
        if x1 <= e <= x2:
            if x2 == x1:
                return y2
            law = next(l for nbt, l in ranges if i + 1 <= nbt)
            t = (e - x1) / (x2 - x1)
            if law == 1:
                return y1
            if law == 2:
                return y1 + t * (y2 - y1)
            if law == 3:
                return y1 + (y2 - y1) * math.log(e / x1) / math.log(x2 / x1)
            if law == 4:
                return y1 * math.exp(t * math.log(y2 / y1))
            return y1 * math.exp(math.log(e / x1) / math.log(x2 / x1) * math.log(y2 / y1))
    return 0.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--endf", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    tabs = tables(section_cards(a.endf, MAT, MF, MT))
    e = grid()
    lines = ["IRON DOSIMETRY REACTIONS (IRDFF-II), POINTWISE, BARNS".ljust(80), str(len(e))]
    lines += ["%.6E" % x for x in e]
    lines.append(str(len(RESPONSES)))
    for izap, frac, short, long_ in RESPONSES:
        ranges, points = tabs[izap]
        lines += [short, long_]
        lines += ["%.6E" % (value(ranges, points, x) / frac) for x in e]
    with open(a.out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
