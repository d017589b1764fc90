#!/usr/bin/env bash
# SOPRIN: the Watt fission spectrum of U-235 on the 640 groups, as group
# fluences (MODE 2) with energies in MeV (MEV 1), normalised to 1000.
# Writes watt.flu, the listing soprin.lst and two plot data sets (kept as
# PLOTOB.soprin so that the next program does not write over them).
set -euo pipefail
rm -f watt.flu
"$BIN/soprin" < "$EX/soprin.answers" > soprin.console
if [ -f PLOTOB ]; then mv PLOTOB PLOTOB.soprin; fi
echo "soprin: watt.flu written (Watt spectrum, group fluences, MeV), listing in soprin.lst"
head -3 watt.flu
