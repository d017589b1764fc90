#!/usr/bin/env bash
# PRUVEK: the VORN-II unfolding of the demo's iron activities (fe-cf252.act,
# GESTOL's activity file with its tail, step 45) with VANTUR's 640-group
# binary library fe640.xslibb (step 20).  Start spectrum 1/E joined to the
# fission shape, no mono-energetic part; EPS 1.0E-3, at most 50 passes, every
# pass printed, plots per d ln E.  Writes the unfolded 640-group fluence
# pruvek.flu (group values per MeV), the listing pruvek.lst, the console
# dialogue pruvek.console and the plot data sets PLOTOB.pruvek.
set -euo pipefail
rm -f pruvek.flu
"$BIN/pruvek" < "$EX/pruvek.answers" > pruvek.console
if [ -f PLOTOB ]; then mv PLOTOB PLOTOB.pruvek; fi
echo "pruvek: pruvek.flu written, listing in pruvek.lst"
grep -E '^ MVORN=|^ ITERATIONS:' pruvek.lst
sed -n '/^ ACTIVITIES  CALCULATED/,/^ NORM=/p' pruvek.lst | grep -E '^ [A-Z0-9]{2}'
sed -n '/^ DOSE RESULTS/,$p' pruvek.lst | grep -v '^ *$'
