#!/usr/bin/env python3
"""Make the group covariance library NEPT.COV of the demo.

Takes the relative covariance matrix of one reaction from the covariance
section (MF=33) of the shipped ENDF-6 tape: the first NI-type
sub-subsection of the section, which must be of type LB=5 (a matrix on the
NE-1 intervals of its NE energies; LS=1, the upper triangle stored row by
row).  The intervals of that table become the groups of the library: N = NE-1
groups, the NE energies (eV) as the N+1 boundaries, and the rows
M(K,1..K) of the lower triangle of the symmetric matrix.

Layout written (the one YELKAF reads):
    line 1      20A4       title
    line 2      I5         MAT
    line 3      I5         IREI = 1
    then        2A4,2X,I10 reaction name, N
    then        10F8.3     the N+1 boundaries, ten to a line
    then        10F8.3     row K (K values) for K = 1..N, each row on new lines

Each value takes 8 columns with a decimal point or an exponent, so that no
implied decimals apply: a spelling that reads back to the tape's value within
a part in 10^6, one that leaves a blank before it first, then fixed point
before an E exponent before a sign-only exponent, the shortest first; where
none fits that closely, the nearest.  Boundaries
above 9999999 eV keep five significant digits in 8 columns.

    python3 make_nept_cov.py --tape ../fe-vorn640.endf --mat 2625 --mt 103 \
        --name FE54NP --out ../NEPT.COV

Python 3 standard library only.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from endf_cards import endf_float, fields, section_cards  # noqa: E402


def ints(card):
    return [int(card[i:i + 11]) if card[i:i + 11].strip() else 0 for i in range(22, 66, 11)]


def lb5_matrix(cards):
    """Energies and the full symmetric matrix of the first NI-type
    sub-subsection (LB=5, LS=1) of the first sub-section."""
    _, _, nc, ni = ints(cards[1])
    if nc != 0 or ni < 1:
        raise SystemExit("the first sub-section has NC-type parts or no NI-type part")
    ls, lb, nt, ne = ints(cards[2])
    if lb != 5 or ls != 1:
        raise SystemExit(f"first NI-type sub-subsection is LB={lb}, LS={ls}, not LB=5, LS=1")
    values = []
    k = 3
    while len(values) < nt:
        card = cards[k]
        values += [endf_float(field) for field in fields(card)]
        k += 1
    values = values[:nt]
    energies = values[:ne]
    n = ne - 1
    m = [[0.0] * n for _ in range(n)]
    p = ne
    for i in range(n):
        for j in range(i, n):
            m[i][j] = m[j][i] = values[p]
            p += 1
    return energies, m


def field8(v):
    """The spelling of v in 8 columns: one that reads back to v within a
    part in 10^6 (the tape's seven digits), preferring fixed point, then an E
    exponent, then the shortest; where none is that close, the nearest."""
    if v == 0.0:
        return "     0.0"
    cands = []  # (spelling, kind: 0 fixed point, 1 E exponent, 2 sign exponent)
    for d in range(0, 8):
        s = f"{v:.{d}f}" if d else f"{v:.0f}."
        if len(s) > 8 and s.startswith(("0.", "-0.")):
            s = s.replace("0.", ".", 1)
        if len(s) <= 8:
            cands.append((s, 0))
    for d in range(0, 7):
        mant, exp = f"{v:.{d}E}".split("E")
        e = int(exp)
        if "." not in mant:
            mant += "."
        for spelled, kind in ((f"{mant}E{e}", 1), (f"{mant}{'+' if e >= 0 else '-'}{abs(e)}", 2)):
            if len(spelled) <= 8:
                cands.append((spelled, kind))

    def key(c):
        err = abs(endf_float(c[0]) - v)
        close = err <= 1e-6 * abs(v)
        return (not close, 0.0 if close else err, len(c[0]) > 7, c[1], len(c[0]))

    return min(cands, key=key)[0].rjust(8)


def lines10(values):
    fields = [field8(v) for v in values]
    return ["".join(fields[i:i + 10]) for i in range(0, len(fields), 10)]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tape", required=True)
    ap.add_argument("--mat", type=int, required=True)
    ap.add_argument("--mt", type=int, required=True)
    ap.add_argument("--name", required=True, help="reaction name, at most 8 characters")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    cards = [card[:66] for card in section_cards(a.tape, a.mat, 33, a.mt)]
    if not cards:
        raise SystemExit(f"section MAT {a.mat} MF 33 MT {a.mt} not on the tape")
    energies, m = lb5_matrix(cards)
    n = len(m)
    title = f"MF33 LB=5 MATRIX OF MAT {a.mat} MT {a.mt} FROM THE DEMO TAPE (ENDF INTERVALS)"
    out = [title[:80], f"{a.mat:5d}", f"{1:5d}", f"{a.name:<8.8}  {n:10d}"]
    out += lines10(energies)
    for k in range(n):
        out += lines10(m[k][:k + 1])
    with open(a.out, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
