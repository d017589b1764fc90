#!/usr/bin/env bash
# YELKAF: the direct-access covariance file XSC1 from the group covariance
# library examples/NEPT.COV (the Fe-54(n,p) LB=5 matrix of the shipped tape's
# MF33 section on its own 59 ENDF intervals, made once by
# examples/xsc1/make_nept_cov.py, see examples/xsc1/README.md).  YELKAF asks
# nothing: it reads NEPT.COV and writes XSC1 in the working folder and lists
# on the console (yelkaf.console).
#
# Then a second JURN7M run with the answers of step 55 but IXSC1 = 1 and
# files of its own (fe-xsc1.xsccov, fe-xsc1.xslibf, fe-xsc1.xslibb, listing
# jurn7m-xsc1.lst): it adds the XSC1 matrix to the matrix of the same tape
# section, so Fe-54(n,p)'s LB=5 part counts twice.  A check of the XSC1 path,
# not a physics result; KLEDON (step 60) reads step 55's fe.xsccov.
set -euo pipefail
rm -f XSC1 fe-xsc1.xsccov fe-xsc1.xslibf fe-xsc1.xslibb
cp "$EX/NEPT.COV" NEPT.COV
"$BIN/yelkaf" > yelkaf.console
echo "yelkaf: XSC1 written from NEPT.COV, listing in yelkaf.console"
grep -E "^ (LAST RECORD|RECORD FOR LENIJ)" yelkaf.console
grep -E "^     (NUMBER OF|REACTION CODE)" yelkaf.console

"$BIN/jurn7m" < "$EX/jurn7m-xsc1.answers" > jurn7m-xsc1.console
echo "jurn7m with IXSC1=1: fe-xsc1.xsccov written, listing in jurn7m-xsc1.lst"
grep -E "SEARCH COMPLETED|ARE NOT AVAILABLE|SEARCH FOR" jurn7m-xsc1.lst
echo "FE54NP, first row without and with XSC1 (fe.xsccov, fe-xsc1.xsccov):"
for f in fe.xsccov fe-xsc1.xsccov; do
  sed -n '/^FE54NP /{n;p;}' "$f"
done
