#!/usr/bin/env bash
# DOLMIR: the four iron reactions as pointwise response functions at 90
# energies (examples/fe-resp.rsp, made by examples/response/make_fe_resp.py)
# brought to the 640 groups (MVORN = 1), with GESTOL's Cf-252 weighting
# spectrum fe-weight.flu (step 40, MODE 1) as the point fluence.  Writes the
# formatted and binary response libraries fe-resp.xslibf and fe-resp.xslibb
# (the four responses and the 13 pseudo-responses), the group fluence
# fe-resp640.flu normalised to 1000, the listing dolmir.lst, the console
# dialogue dolmir.console and the plot data sets PLOTOB.dolmir.  BRANOK
# collapses the binary library, weighted with the group fluence, in step 47.
set -euo pipefail
cp "$EX/fe-resp.rsp" .
rm -f fe-resp.xslibf fe-resp.xslibb fe-resp640.flu
"$BIN/dolmir" < "$EX/dolmir.answers" > dolmir.console
if [ -f PLOTOB ]; then mv PLOTOB PLOTOB.dolmir; fi
echo "dolmir: fe-resp.xslibf, fe-resp.xslibb and fe-resp640.flu written, listing in dolmir.lst"
grep -A1 -E '^ +[0-9]+     (FE5|PHI-TOT|< E >)' dolmir.lst | grep -v '^--'
