#!/usr/bin/env python3
"""Writes the demo's measurement data file for GESTOL (examples/fe-cf252.dat).

Four iron foils irradiated in the Cf-252 spontaneous-fission neutron field:
the activities (reaction rates) are computed from the shipped 640-group data,

    A_r = sum over the 640 groups g of sigma_rg * phi_g

with sigma_rg the MF3 group value of reaction r on the tape (barns; a
histogram with one point per group boundary, the value at the lower boundary
holding for the group) and phi_g the Cf-252 group fluence of the fluence file
(640 groups summing to 1000).  The uncertainties, correlations, the prior
fluence and its covariance are plausible choices for the demo, made as the
comments below say.  Python 3, standard library only:

    python3 make_fe_cf252.py --tape ../fe-vorn640.endf --flu ../cf252-vorn640.flu \
        --out ../fe-cf252.dat
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from endf_cards import mf3_tab1  # noqa: E402

REACTIONS = [  # code of the activity file, MAT, MT, per-cent counting deviation
    ("FE54N2N", 2625, 16, 5.6),
    ("FE54NP", 2625, 103, 1.5),
    ("FE54NA", 2625, 107, 3.5),
    ("FE56NP", 2631, 103, 2.2),
]
COMMON = 2.0  # per cent, fully correlated between the foils (detector efficiency)

COARSE = [1.0e-10, 1.0e-6, 1.0e-3, 0.1, 0.5, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 20]
# The prior's covariance on five energy bands: lower boundaries in MeV and
# per-cent deviations; band correlations exp(-0.7 |i-j|).
BANDS = [1.0e-10, 0.1, 1.0, 4.0, 10.0, 20.0]
BAND_SD = [50.0, 20.0, 10.0, 15.0, 25.0]


def mf3_groups(path, mat, mt, ngroups):
    """The group values of MF3/MT of a material on the ngroups groups."""
    _, y = mf3_tab1(path, mat, mt)
    np_ = len(y)
    # The points stand at the top np_ boundaries; the last point ends the
    # histogram and holds no group.
    sigma = [0.0] * (ngroups + 1 - np_) + y
    return sigma[:ngroups]


def fluence(path):
    """Lower boundaries (MeV), top energy and group fluences of a fluence file."""
    lines = open(path).read().splitlines()
    counts = [p for p in lines[2].split(",") if p.strip()]
    ng, top = int(counts[2]), float(counts[3])
    el, phi = [], []
    for line in lines[3:3 + ng]:
        parts = [p for p in line.split(",") if p.strip()]
        el.append(float(parts[0]))
        phi.append(float(parts[1]))
    return el + [top], phi


def fields(values, fmt, per_line):
    out = []
    for i in range(0, len(values), per_line):
        out.append("".join(fmt % v for v in values[i:i + per_line]))
    return out


def triangle(corr):
    ints = [int(round(1000 * corr[r][c])) for r in range(len(corr)) for c in range(r + 1)]
    return fields(ints, "%5d", 16)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tape", required=True)
    ap.add_argument("--flu", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()

    el, phi = fluence(a.flu)
    ng = len(phi)
    acts = []
    for code, mat, mt, _ in REACTIONS:
        sigma = mf3_groups(a.tape, mat, mt, ng)
        acts.append(sum(s * p for s, p in zip(sigma, phi)))

    # Activity deviations: counting part and the common efficiency part in
    # quadrature; the common part alone correlates the foils.
    sd = [math.sqrt(c * c + COMMON * COMMON) for _, _, _, c in REACTIONS]
    corr = [[1.0 if i == j else COMMON * COMMON / (sd[i] * sd[j]) for j in range(4)]
            for i in range(4)]

    # The prior: the Cf-252 group fluences summed onto the 15 coarse groups
    # and tilted by up to +-10 % (a calculated guess of the right shape but
    # not the measured field): factor 1 + 0.1 tanh(ln(E/2 MeV)) at the
    # geometric midpoint of each coarse group.
    def index_of(e):
        return min(range(len(el)), key=lambda k: abs(el[k] / e - 1.0))
    prior = []
    for lo, hi in zip(COARSE[:-1], COARSE[1:]):
        s = sum(phi[index_of(lo):index_of(hi)])
        mid = math.sqrt(lo * hi)
        prior.append(s * (1.0 + 0.1 * math.tanh(math.log(mid / 2.0))))
    band_corr = [[math.exp(-0.7 * abs(i - j)) for j in range(5)] for i in range(5)]

    L = []
    L.append("FE FOILS IN THE CF-252 FIELD, ACTIVITIES FROM IRDFF-II 640-GROUP DATA (DEMO)")
    L.append("    4")
    pairs = ["%10.3E %-8s  " % (v, c) for v, (c, _, _, _) in zip(acts, REACTIONS)]
    L += [l.rstrip() for l in fields(pairs, "%s", 3)]
    L.append("ACTIVITIES: REACTION RATES PER TARGET NUCLEUS FOR 1000 SOURCE UNITS (BARN)")
    L.append("ACTIVITY COVARIANCE: COUNTING 1.5-5.6 PER CENT, COMMON EFFICIENCY 2 PER CENT")
    L.append("    4")
    L += fields(sd, "%10.3E", 8)
    L += triangle(corr)
    L.append("PRIOR FLUENCE FOLLOWS")
    L.append("PRIOR FLUENCE: CF-252 (IRDFF-II) ON 15 GROUPS, TILTED BY UP TO 10 PER CENT")
    L.append("GROUP FLUENCES (MODE=2) ON 15 GROUPS FROM 1.0E-10 TO 20 MEV")
    L.append("   15")
    L += fields(COARSE, "%10.3E", 8)
    L += fields(prior, "%10.3E", 8)
    L.append("KEY=FLUC FLUENCE COVARIANCE PART (ITS END KEY IS IN COLUMNS 5-8)")
    L.append("PRIOR FLUENCE COVARIANCE: 5 ENERGY BANDS, 10 TO 50 PER CENT")
    L.append("    5")
    L += fields(BANDS, "%10.3E", 8)
    L += fields(BAND_SD, "%10.3E", 8)
    L += triangle(band_corr)
    L.append("BANDS 1.0E-10-0.1, 0.1-1, 1-4, 4-10, 10-20 MEV; CORRELATION EXP(-0.7 DISTANCE)")
    L.append("GESTOL MAPS THE BANDS ONTO THE 15 GROUPS OF THE PRIOR FLUENCE")
    L.append("END=FLUC OF THE FLUENCE COVARIANCE PART")
    L.append("WEIGHTING SPECTRUM: CF-252 (IRDFF-II) ON THE 640 GROUPS")
    L.append("GROUP FLUENCES SUMMING TO 1000")
    L.append("THE NUMBER OF GROUPS, 640, IS GIVEN ON THE CONSOLE")
    L += fields(el, "%11.4E", 7)
    L.append("GROUP FLUENCES (MODE=2)")
    L += fields(phi, "%11.4E", 7)
    with open(a.out, "w") as f:
        f.write("\n".join(L) + "\n")


if __name__ == "__main__":
    main()
