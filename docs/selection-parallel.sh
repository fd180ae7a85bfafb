#!/bin/bash
# A simulation study's selection table on one machine with GNU parallel: a
# shard for every PER replication folders, as many at once as there are cores,
# then one run merges them.
#
#   STUDY=study SHARDS=shards PER=500 ./selection-parallel.sh
#   tarnex-cli selection --true-k 3 --format markdown shards/ > selection.md
#
# STUDY, FOLDERS, PATTERN and SHARDS as in selection-array.sh; PER (500) folders a shard.
set -euo pipefail
study="${STUDY:-study}"
folders="${FOLDERS:-n*/sep*/rep*}"
pattern="${PATTERN:-"n{n}/sep{sep}/rep{rep}/*"}"
shards="${SHARDS:-shards}"
per="${PER:-500}"
echo "selection-parallel.sh: STUDY=$study FOLDERS=$folders PATTERN=$pattern SHARDS=$shards" \
     "PER=$per" >&2
mkdir -p "$shards"
# shellcheck disable=SC2086 # the folders' pattern is a glob
printf '%s\n' "$study"/$folders | parallel --halt now,fail=1 -N "$per" \
  tarnex-cli selection --format jsonl --jobs 1 --path "'$pattern'" {} ">" "$shards/shard-{#}.jsonl"
