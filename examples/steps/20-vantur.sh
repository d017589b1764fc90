#!/usr/bin/env bash
# VANTUR: the 640-group cross-section library of the four iron reactions
# from the shipped IRDFF-II tape, with reaction rates in the Cf-252 fission
# spectrum (spectrum-averaged cross sections, barns) in vantur.lst.
# Writes fe640.xslibf (formatted) and fe640.xslibb (binary, factor 1.0).
# The tape, the fluence file and the reaction-name file are copied in, since
# VANTUR takes file names of at most 20 characters.
set -euo pipefail
cp "$EX/fe-vorn640.endf" "$EX/cf252-vorn640.flu" "$EX/fe640.names" .
rm -f fe640.xslibf fe640.xslibb
"$BIN/vantur" < "$EX/vantur.answers" > vantur.console
if [ -f PLOTOB ]; then mv PLOTOB PLOTOB.vantur; fi
echo "vantur: fe640.xslibf and fe640.xslibb written, listing in vantur.lst"
grep -A1 -E '^ +[0-9]+ +FE5' vantur.lst | grep -v -- '--' || true
