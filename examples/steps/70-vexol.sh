#!/usr/bin/env bash
# VEXOL: the Monte Carlo estimation of the iron spectrum from the four
# activities (fe-cf252.act with its tail, step 45, and their covariance
# fe-cf252.actcov) with BRANOK's 15-group binary response matrix
# fe-branok.xslibb (step 47) and no cross-section covariances.  The walk starts from the 1/E
# spectrum normalised to the activities and records 10 loops of 50 states,
# 200 moves apart (about 1e5 moves; shift value 0.1, temperature parameter
# 1.0).  The four lowest groups have no response in any of the threshold
# reactions and keep their start values.  Writes the mean fluence vexol.flu
# (values per MeV with their standard deviations), its group covariance
# vexol.cov (unformatted), the listing vexol.lst, the console dialogue
# vexol.console and the plot data sets PLOTOB.vexol.
set -euo pipefail
rm -f vexol.flu vexol.cov
"$BIN/vexol" < "$EX/vexol.answers" > vexol.console
if [ -f PLOTOB ]; then mv PLOTOB PLOTOB.vexol; fi
echo "vexol: vexol.flu and vexol.cov written, listing in vexol.lst"
grep -E '^ L=' vexol.lst | tail -1
sed -n '/^ RESULTS:/,/^ CHI\*2=/p' vexol.lst | grep -v '^ *$'
