#!/usr/bin/env bash
# The value network's recipe end to end at a tiny scale, in seconds: self-play
# data, training twice (the exports must match byte for byte), and the C++
# inference test built against the fresh export.
# Usage: training/tiny_run.sh BIN_DIR CXX [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$1
cxx=$2
if [ $# -ge 3 ]; then
    work=$3
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
python=/usr/bin/python3

"$bin/curling-selfplay-data" --out "$work/data.npy" --games 16 --jobs 2 --nodes 400 --seed 5
for run in 1 2; do
    "$python" "$root/training/train_value_net.py" "$work/data.npy" --epochs 2 --threads 1 \
        --case-count 16 --weights "$work/weights$run.cpp" --cases "$work/cases$run.h" >"$work/train$run.log"
done
cmp "$work/weights1.cpp" "$work/weights2.cpp"
cmp "$work/cases1.h" "$work/cases2.h"
tail -n +4 "$work/train1.log" | head -3

# The test reads value_net_cases.h from its own folder: both go to the work folder.
cp "$root/tests/test_value_net.cpp" "$work/"
cp "$work/cases1.h" "$work/value_net_cases.h"
"$cxx" -std=c++20 -O2 -ffp-contract=off -I"$root/player" -I"$root/physics/include" \
    "$work/test_value_net.cpp" "$root/player/eval/value_net.cpp" \
    "$root/player/model/end_rules.cpp" "$work/weights1.cpp" \
    -lgtest -lgtest_main -pthread -o "$work/value_net_tests"
"$work/value_net_tests"
