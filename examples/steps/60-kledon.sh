#!/usr/bin/env bash
# KLEDON: the least-squares adjustment of the demo's prior fluence (GESTOL's
# 15-group fe-prior.flu with its covariance fe-prior.flucov, step 40) to the
# four iron activities (fe-cf252.act with its tail, step 45, and their
# covariance fe-cf252.actcov), with BRANOK's 15-group binary response matrix
# fe-branok.xslibb (step 47) and the cross-section covariances fe.xsccov
# that JURN7M collapsed on the same 15 groups (step 55, ICOVC = 1).  The
# normalisation factor is iterated (NGRIM = 0, at most 20 passes).  Writes
# the adjusted absolute fluence kledon.flu (values per MeV with their
# standard deviations), its group covariance kledon.cov (unformatted), the
# listing kledon.lst, the console dialogue kledon.console and the plot data
# sets PLOTOB.kledon.
set -euo pipefail
rm -f kledon.flu kledon.cov
"$BIN/kledon" < "$EX/kledon.answers" > kledon.console
if [ -f PLOTOB ]; then mv PLOTOB PLOTOB.kledon; fi
echo "kledon: kledon.flu and kledon.cov written, listing in kledon.lst"
grep -E '^ ITERATION NO\.:' kledon.lst
grep -E '^ CHI\*\*2=' kledon.lst
sed -n '/^ RESULTS:/,/^ NORM (PHI-OUT)/p' kledon.lst | grep -v '^ *$'
