#!/usr/bin/env bash
# Summary of the three solutions of the demo: per solver the integral of its
# resulting spectrum, computed here from its fluence file (MODE 1, energies
# in MeV: the sum of the values per MeV times the group widths, the top
# energy of line 3 closing the last group), and its final chi-square as its
# listing gives it:
#   PRUVEK  chi-square of its last pass ("ITERATIONS:" line of pruvek.lst);
#   KLEDON  chi-square per degree of freedom after the adjustment (the last
#           "CHI**2=" line of kledon.lst);
#   VEXOL   the mean chi-square of the recorded states ("CHI*2=" of vexol.lst).
# PRUVEK's spectrum is on the 640 groups of VANTUR's library, KLEDON's and
# VEXOL's on BRANOK's 15 groups; all three are absolute (activities per
# atom divided by cross sections in barns).
set -euo pipefail

integral() {
  awk -F'[ ,]+' '
    { sub(/^[ ,]+/, "") }
    NR == 2 { if ($1 != 1) { print "MODE " $1 " is not 1"; exit 1 } }
    NR == 3 { n = $3; top = $4 }
    NR > 3 && NR <= n + 3 { e[NR - 3] = $1; v[NR - 3] = $2 }
    END {
      if (n == 0) exit 1
      e[n + 1] = top; s = 0
      for (k = 1; k <= n; k++) s += v[k] * (e[k + 1] - e[k])
      printf "%4d groups, integral %.5E", n, s
    }' "$1"
}

# The last value a pattern of sed picks from a listing, D exponents as E.
last() { sed -n "$2" "$1" | tail -1 | tr D E; }

row() { printf '%-7s %-11s %-38s %s\n' "$@"; }
row solver file spectrum "final chi-square"
row PRUVEK pruvek.flu "$(integral pruvek.flu)" \
  "$(last pruvek.lst 's/^ ITERATIONS: .*CHI= *\([^ ]*\).*/\1/p')"
row KLEDON kledon.flu "$(integral kledon.flu)" \
  "$(last kledon.lst 's/^ CHI\*\*2= *\([^ ]*\) .*/\1/p') per degree of freedom"
row VEXOL vexol.flu "$(integral vexol.flu)" \
  "$(last vexol.lst 's/^ CHI\*2= *\([^ ]*\) .*/\1/p') mean of the recorded states"
