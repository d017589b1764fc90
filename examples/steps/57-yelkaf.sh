#!/usr/bin/env bash
# YELKAF: the direct-access covariance file XSC1 from the group covariance
# library examples/NEPT.COV (the Fe-54(n,p) LB=5 matrix of the shipped tape's
# MF33 section on its own 59 ENDF intervals, made once by
# examples/xsc1/make_nept_cov.py, see examples/xsc1/README.md).  YELKAF asks
# nothing: it reads NEPT.COV and writes XSC1 in the working folder and lists
# on the console (yelkaf.console).
set -euo pipefail
rm -f XSC1
cp "$EX/NEPT.COV" NEPT.COV
"$BIN/yelkaf" > yelkaf.console
echo "yelkaf: XSC1 written from NEPT.COV, listing in yelkaf.console"
grep -E "^ (LAST RECORD|RECORD FOR LENIJ)" yelkaf.console
grep -E "^     (NUMBER OF|REACTION CODE)" yelkaf.console
