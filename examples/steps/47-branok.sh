#!/usr/bin/env bash
# BRANOK: DOLMIR's 640-group response library fe-resp.xslibb (step 46)
# collapsed onto the 15 groups of GESTOL's prior fe-prior.flu (step 40,
# MMODE 1), each fine group weighted with DOLMIR's Cf-252 group fluence
# fe-resp640.flu (step 46, MFEIN 1).  The reactions come from the shipped
# examples/branok.act: the four iron reactions of 0.1 mm foils (atoms per
# barn of the target isotope, beam incidence, no cover) and, in its tail, the
# total fluence PHI-TOT*, whose coarse values must all be 1.  Writes the
# coarse library fe-branok.xslibf (formatted, which FOSTEL converts in step
# 49) and fe-branok.xslibb (unformatted, which KLEDON and VEXOL read in steps
# 60 and 70), the coarse fluence fe-branok.flu, the listing branok.lst, the
# console dialogue branok.console and the plot data sets PLOTOB.branok.
# (The independent check of BRANOK's collapse, VANTUR's library against
# examples/fe-coarse.xslibf, is one of BRANOK's tests.)
set -euo pipefail
cp "$EX/branok.act" .
rm -f fe-branok.xslibf fe-branok.xslibb fe-branok.flu
"$BIN/branok" < "$EX/branok.answers" > branok.console
if [ -f PLOTOB ]; then mv PLOTOB PLOTOB.branok; fi
echo "branok: fe-branok.xslibf, fe-branok.xslibb and fe-branok.flu written, listing in branok.lst"
grep -E '^ KG=|^ NORM OF COARSE' branok.lst
grep -A1 -E '^ \*\*\* COARSE SPECTRUM' branok.lst | grep -E '<SIG>|COARSE' | paste -d' ' - -
