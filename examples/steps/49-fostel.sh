#!/usr/bin/env bash
# FOSTEL: BRANOK's formatted coarse response matrix fe-branok.xslibf (step 47)
# becomes the binary cross-section file fe-fostel.xslibb, factor 1.0: the same
# matrix as BRANOK's own unformatted fe-branok.xslibb to the four digits of
# the formatted text.  FOSTEL takes file names of at most 12 characters, so
# the matrix is copied in under a short name and the binary file renamed
# afterwards.
set -euo pipefail
cp fe-branok.xslibf fe-branok.f
rm -f fe-fostel.b fe-fostel.xslibb
"$BIN/fostel" < "$EX/fostel.answers" > fostel.console
mv fe-fostel.b fe-fostel.xslibb
echo "fostel: fe-fostel.xslibb written, listing in fostel.lst"
