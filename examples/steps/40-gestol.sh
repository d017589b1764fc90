#!/usr/bin/env bash
# GESTOL: the measurement data file of the demo (four iron foils in the
# Cf-252 field, examples/fe-cf252.dat) becomes the input files of the solving
# programs: the activity file fe-gestol.act (no tail yet), the activity
# covariance fe-cf252.actcov, the prior fluence fe-prior.flu and its
# covariance fe-prior.flucov on the 15 coarse groups, and the 640-group
# weighting spectrum fe-weight.flu.  The listing is gestol.lst, the console
# dialogue gestol.console, the four plot data sets PLOTOB.gestol.
set -euo pipefail
cp "$EX/fe-cf252.dat" "$EX/fe-codes.txt" .
rm -f fe-gestol.act fe-cf252.actcov fe-prior.flu fe-prior.flucov fe-weight.flu
"$BIN/gestol" < "$EX/gestol.answers" > gestol.console
if [ -f PLOTOB ]; then mv PLOTOB PLOTOB.gestol; fi
echo "gestol: fe-gestol.act, fe-cf252.actcov, fe-prior.flu, fe-prior.flucov, fe-weight.flu written, listing in gestol.lst"
sed -n '3,6p' fe-gestol.act
