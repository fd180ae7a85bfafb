#!/bin/bash
# A simulation study's selection table on a Slurm cluster: each task of the job
# array writes the shard of its share of the study's replication folders, and
# one run merges the shards into the table a single run gives.
#
#   STUDY=study SHARDS=shards sbatch --array=0-99 selection-array.sh
#   tarnex-cli selection --true-k 3 --format markdown shards/ > selection.md
#
# What you set, with the defaults this script says it uses:
#   STUDY    the study's folder (study)
#   FOLDERS  its replication folders, as a pattern under it (n*/sep*/rep*)
#   PATTERN  the fields of their paths, as --path takes them (n{n}/sep{sep}/rep{rep}/*)
#   SHARDS   where the shards go (shards)
# The tasks share the folders among them however many the array has; a task
# that gets none writes a shard of no data set, which the merge takes.
#SBATCH --array=0-99
#SBATCH --cpus-per-task=2
set -euo pipefail
study="${STUDY:-study}"
folders="${FOLDERS:-n*/sep*/rep*}"
pattern="${PATTERN:-"n{n}/sep{sep}/rep{rep}/*"}"
shards="${SHARDS:-shards}"
tasks="${SLURM_ARRAY_TASK_COUNT:-1}"
task="${SLURM_ARRAY_TASK_ID:-0}"
echo "selection-array.sh: task $task of $tasks; STUDY=$study FOLDERS=$folders" \
     "PATTERN=$pattern SHARDS=$shards" >&2
mine=()
i=0
for folder in "$study"/$folders; do
  [ -d "$folder" ] || continue
  if (( i % tasks == task )); then mine+=("$folder"); fi
  i=$((i + 1))
done
mkdir -p "$shards"
tarnex-cli selection --format jsonl --jobs "${SLURM_CPUS_PER_TASK:-2}" --path "$pattern" \
  "${mine[@]}" > "$shards/shard-$task.jsonl"
