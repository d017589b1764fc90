#!/usr/bin/env bash
# JURN7M: the relative covariance matrices of the four iron cross sections on
# the 15 coarse groups of GESTOL's prior fe-prior.flu (step 40), collapsed
# from the MF=33 sections of the IRDFF-II iron tape fe-vorn640.endf (copied in
# by step 20) with VANTUR's 640-group library fe640.xslibb (step 20) and the
# Cf-252 weighting spectrum fe-weight.flu (step 40), for the reactions of
# fe-cf252.act (step 45).  Writes the cross-section covariance file
# fe.xsccov, which KLEDON reads in step 60, the coarse libraries
# fe-jurn7m.xslibf and fe-jurn7m.xslibb, the listing jurn7m.lst and the
# console dialogue jurn7m.console.
set -euo pipefail
rm -f fe.xsccov fe-jurn7m.xslibf fe-jurn7m.xslibb
"$BIN/jurn7m" < "$EX/jurn7m.answers" > jurn7m.console
echo "jurn7m: fe.xsccov, fe-jurn7m.xslibf and fe-jurn7m.xslibb written, listing in jurn7m.lst"
grep -E '^[A-Z0-9]{4}' fe.xsccov
grep -E 'REACTIONS HAVE BEEN TREATED' jurn7m.lst
