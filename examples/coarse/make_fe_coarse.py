#!/usr/bin/env python3
"""Make the coarse-group formatted library fe-coarse.xslibf.

Collapses the 640-group cross sections (MF3 histograms) of the four iron
reactions on the shipped tape to 15 coarse groups, with the Cf-252 group
fluences as weights:

    sigma_G = sum(sigma_g * phi_g) / sum(phi_g)   over the fine groups g in G,

and, in a coarse group whose fluence is zero, the average weighted by the
fine group widths.  Writes the library in the formatted layout (I10 counts,
1P 8E10.3 values, A8,2X,A16 names, 1P E10.3,A8,2X,2I10 headers), no covers.

    python3 make_fe_coarse.py --tape fe-vorn640.endf --flu cf252-vorn640.flu \
        --out fe-coarse.xslibf

Python 3 standard library only.
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from endf_cards import mf3_tab1  # noqa: E402

# Coarse boundaries in MeV; every one is a boundary of the 640-group structure.
COARSE = [1.0E-10, 1.0E-6, 1.0E-3, 0.1, 0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0,
          8.0, 10.0, 12.0, 14.0, 20.0]

# (MAT, MT, short name of 8 characters, long name of 16 characters)
REACTIONS = [
    (2625, 16, "FE54N2N", "FE-54(N,2N)FE-53"),
    (2625, 103, "FE54NP", "FE-54(N,P)MN-54"),
    (2625, 107, "FE54NA", "FE-54(N,A)CR-51"),
    (2631, 103, "FE56NP", "FE-56(N,P)MN-56"),
]


def read_fluence(path):
    """Lower boundaries (MeV) and group fluences of a 3-line-header fluence file."""
    with open(path) as f:
        lines = f.read().splitlines()
    ng = int(lines[2].split(",")[1])
    el, phi = [], []
    for line in lines[3:3 + ng]:
        parts = [p for p in line.split(",") if p.strip()]
        el.append(float(parts[0]))
        phi.append(float(parts[1]))
    return el, phi


def e10_3(v):
    """One value as written by 1P E10.3: d.dddE+ee right-aligned in 10 columns."""
    s = "%.3E" % v
    mant, exp = s.split("E")
    if abs(int(exp)) > 99:
        raise SystemExit(f"value {v} needs a three-digit exponent")
    return ("%sE%+03d" % (mant, int(exp))).rjust(10)


def values_lines(vals):
    return ["".join(e10_3(v) for v in vals[i:i + 8]) for i in range(0, len(vals), 8)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ex = os.path.dirname(here)
    ap = argparse.ArgumentParser()
    ap.add_argument("--tape", default=os.path.join(ex, "fe-vorn640.endf"))
    ap.add_argument("--flu", default=os.path.join(ex, "cf252-vorn640.flu"))
    ap.add_argument("--out", default=os.path.join(ex, "fe-coarse.xslibf"))
    a = ap.parse_args()

    _, phi = read_fluence(a.flu)
    ng = len(phi)
    out = ["%10d" % len(COARSE)] + values_lines(COARSE) + ["%10d" % 0, "%10d" % len(REACTIONS)]
    for mat, mt, short, long_ in REACTIONS:
        x, y = mf3_tab1(a.tape, mat, mt)
        if len(x) != ng + 1:
            raise SystemExit(f"MAT {mat} MT {mt}: {len(x) - 1} groups, fluence has {ng}")
        e = [v * 1.0E-6 for v in x]  # boundaries in MeV
        # index of each coarse boundary among the fine ones
        idx = []
        for b in COARSE:
            k = min(range(len(e)), key=lambda i: abs(e[i] - b))
            if abs(e[k] - b) > 1.0E-5 * b:
                raise SystemExit(f"coarse boundary {b} MeV is not a fine boundary")
            idx.append(k)
        sig = []
        for g in range(len(COARSE) - 1):
            fine = range(idx[g], idx[g + 1])
            wsum = sum(phi[k] for k in fine)
            if wsum > 0.0:
                s = sum(y[k] * phi[k] for k in fine) / wsum
            else:
                widths = [e[k + 1] - e[k] for k in fine]
                s = sum(y[k] * w for k, w in zip(fine, widths)) / sum(widths)
            if not math.isfinite(s):
                raise SystemExit("non-finite group value")
            sig.append(s)
        out.append(short.ljust(8) + "  " + long_.ljust(16))
        out.append(e10_3(0.0) + " " * 8 + "  " + "%10d%10d" % (mat, mt))
        out.extend(values_lines(sig))
    with open(a.out, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
