#!/usr/bin/env bash
# FOSTEL: the coarse-group formatted iron library (examples/fe-coarse.xslibf)
# becomes the binary cross-section file fe-coarse.xslibb, factor 1.0.
# FOSTEL takes file names of at most 12 characters, so the library is copied
# in under a short name and the binary file renamed afterwards.
set -euo pipefail
cp "$EX/fe-coarse.xslibf" fe-coarse.f
rm -f fe-coarse.b
"$BIN/fostel" < "$EX/fostel.answers" > fostel.console
mv fe-coarse.b fe-coarse.xslibb
echo "fostel: fe-coarse.xslibb written, listing in fostel.lst"
