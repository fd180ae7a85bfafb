#!/usr/bin/env bash
# The README's ways of running a study larger than one machine, run for real:
# a one-node Slurm cluster (munged, slurmctld and slurmd started here, with
# their state and logs in a temporary folder) runs docs/selection-array.sh as a
# job array with sbatch --wait, GNU parallel runs docs/selection-parallel.sh,
# and each merge of their shards must equal the single run's table. The README
# must show those two scripts as they are. The daemons are stopped at the end,
# whatever happened, by the process ids started here.
#   test_cluster.sh TARNEX_CLI STUDY_TREE     (the tree the study tests make)
set -euo pipefail
cli="$(realpath "$1")"
tree="$(realpath "$2")"
root="$(cd "$(dirname "$0")/../.." && pwd)"
pattern='n{n}/sep{sep}/rep{rep}/*'
work="$(mktemp -d)"
chmod 755 "$work"
pids=()
stop() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ] && [ -d "$work/log" ]; then
    tail -n 20 "$work"/log/*.log >&2 || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap stop EXIT
failures=0
check() { # check WHAT: compares the merged table with the single run's
  if cmp -s "$work/single.json" "$work/merged.json"; then
    echo "ok: $1"
  else
    echo "FAILED: $1: the merged table differs from the single run's" >&2
    diff "$work/single.json" "$work/merged.json" | head -20 >&2 || true
    failures=$((failures + 1))
  fi
}

# The README's blocks are the scripts' texts.
for script in selection-array.sh selection-parallel.sh; do
  if python3 - "$root/README.md" "$root/docs/$script" <<'PYTHON'
import sys
readme, script = open(sys.argv[1]).read(), open(sys.argv[2]).read()
block = "".join("    " + line if line.strip() else "\n" for line in script.splitlines(True))
sys.exit(0 if block in readme else 1)
PYTHON
  then echo "ok: the README shows docs/$script as it is"
  else echo "FAILED: the README does not show docs/$script as it is" >&2; failures=$((failures + 1))
  fi
done

"$cli" selection --format json --true-k 3 --path "$pattern" "$tree/outputs" >"$work/single.json" \
  2>/dev/null

# GNU parallel on this machine.
mkdir -p "$work/bin" && ln -s "$cli" "$work/bin/tarnex-cli"
export PATH="$work/bin:$PATH"
(cd "$work" && STUDY="$tree/outputs" SHARDS=parallel-shards PER=7 "$root/docs/selection-parallel.sh")
"$cli" selection --format json --true-k 3 "$work/parallel-shards" >"$work/merged.json"
check "GNU parallel's shards merged"

# A one-node Slurm cluster.
mkdir -p "$work/log" "$work/state" "$work/spool" "$work/munge"
chmod 711 "$work/munge" # its socket is reached by every user's jobs
mungekey --create --keyfile="$work/munge/munge.key" --force 2>/dev/null ||
  dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 2>/dev/null
chmod 400 "$work/munge/munge.key"
munged --foreground --force --socket="$work/munge/socket" --key-file="$work/munge/munge.key" \
  --pid-file="$work/munge/pid" --seed-file="$work/munge/seed" --log-file="$work/log/munged.log" \
  >>"$work/log/munged.log" 2>&1 &
pids+=($!)
host="$(hostname -s)"
cat >"$work/slurm.conf" <<CONF
ClusterName=tarnex-test
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
SlurmctldPort=16917
SlurmdPort=16918
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$work/slurm.conf"
for _ in $(seq 100); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done
slurmctld -D -i -f "$SLURM_CONF" >>"$work/log/slurmctld.log" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" >>"$work/log/slurmd.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  sinfo -h -o %T 2>/dev/null | grep -qx idle && break
  sleep 0.2
done
sinfo -h -o %T | grep -qx idle || { echo "FAILED: the cluster did not start" >&2; exit 1; }
echo "ok: a one-node Slurm cluster is up ($(sinfo -h -o '%N %c CPUs'))"

# More tasks than a share of the folders would need for some: those get none.
tasks=$(($(find "$tree/outputs" -mindepth 3 -maxdepth 3 -type d | wc -l) + 3))
(cd "$work" && STUDY="$tree/outputs" SHARDS=array-shards \
  sbatch --wait --quiet --array="0-$((tasks - 1))" --cpus-per-task=1 \
    --output="$work/log/task-%a.out" "$root/docs/selection-array.sh")
[ "$(find "$work/array-shards" -name '*.jsonl' | wc -l)" -eq "$tasks" ] ||
  { echo "FAILED: the job array did not write a shard for each of its $tasks tasks" >&2; exit 1; }
find "$work/array-shards" -name '*.jsonl' >"$work/shard-list"
"$cli" selection --format json --true-k 3 --shards-from "$work/shard-list" >"$work/merged.json"
check "the Slurm job array's $tasks shards merged (--shards-from)"
"$cli" selection --format json --true-k 3 "$work/array-shards" >"$work/merged.json"
check "the Slurm job array's shards merged (a folder of shards)"

[ "$failures" -eq 0 ] && echo "cluster tests: 5 passed, 0 failed" || {
  echo "cluster tests: $((5 - failures)) passed, $failures failed"
  exit 1
}
