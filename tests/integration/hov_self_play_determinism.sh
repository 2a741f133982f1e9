#!/usr/bin/env bash
# The same games with the same seeds give the same scores, places and lengths in a
# fresh process: the self-play's fingerprint of two runs, compared.
# Usage: hov_self_play_determinism.sh <path to hov_self_play> <gtest filter> [options...]
set -u
program="$1"
filter="$2"
shift 2

run() {
    "$program" --gtest_filter="$filter" "$@" | tee /dev/stderr | sed -n 's/^fingerprint: //p'
}

first=$(run "$@")
second=$(run "$@")
if [ -z "$first" ] || [ -z "$second" ]; then
    echo "no fingerprint: a run failed" >&2
    exit 1
fi
if [ "$first" != "$second" ]; then
    echo "the fingerprints differ: $first, then $second" >&2
    exit 1
fi
echo "both runs: fingerprint $first"
