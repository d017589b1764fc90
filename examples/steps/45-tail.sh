#!/usr/bin/env bash
# The tail of the activity file: GESTOL writes none, and the solving programs
# read it after the reaction lines.  As a user does by hand, the shipped tail
# (examples/demo-tail.txt: ND = 3 dose reactions FE56NP, FE54N2N and FE54NP, then the
# reference reaction FE54NP that KLEDON reads) is appended to GESTOL's
# activity file, giving fe-cf252.act, the file PRUVEK and KLEDON read.
set -euo pipefail
cat fe-gestol.act "$EX/demo-tail.txt" > fe-cf252.act
echo "tail: fe-cf252.act = fe-gestol.act + demo-tail.txt"
