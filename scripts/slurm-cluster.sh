#!/usr/bin/env bash
# A one-node Slurm cluster on this machine for the tests, without systemd: munged with a key and
# socket of its own, slurmctld and slurmd in the foreground, config, state and logs in one folder,
# the daemons on two free loopback ports, no accounting.
#
#   scripts/slurm-cluster.sh start DIR   start it (DIR is created); prints and writes DIR/env,
#                                        which sets SLURM_CONF for every Slurm command
#   scripts/slurm-cluster.sh stop DIR    cancel its jobs, wait for them, then stop the daemons,
#                                        each by its process id
#
# Needs Debian's slurmctld, slurmd, slurm-client and munge (scripts/packages.sh installs them).
# Process tracking is by /proc (proctrack/linuxproc) and tasks are not confined (task/none):
# cgroups are not available everywhere the tests run. Jobs outlive the daemons and ignore
# SIGTERM, hence the order of `stop`.
#
# A real cluster needs none of this. There, run the experiment on a login node with its output
# folder on a file system that every node shares (the worker role writes each run there), with
# ostrevan-experiment and the simulator program installed at the same path on every node:
#
#   ostrevan-experiment --database plant.mdb --cell 4 --types 3 --replications 10 \
#     --simulator /shared/bin/plant --out /shared/$USER/mix \
#     --slurm --partition batch --time 00:30:00 --runs-per-task 20
#
# SLURM_CONF and the site's own sbatch defaults apply as for any job; --slurm-option passes
# further sbatch options (an account, a QOS). Only squeue and scontrol are asked about jobs, so
# no accounting database is needed.
set -euo pipefail

command=${1:-}
dir=${2:-}
if [ -z "$command" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

stop_pid() {  # stop_pid FILE: stops the process whose id FILE holds, and waits for it
  local file=$1 pid
  [ -s "$file" ] || return 0
  pid=$(cat "$file")
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$file"
}

case "$command" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # munged refuses a socket whose folders others cannot pass through.
  chmod 755 "$dir"
  mkdir -p "$dir/munge" "$dir/state" "$dir/spool" "$dir/log"
  chmod 755 "$dir/munge"
  dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
  chmod 600 "$dir/munge/munge.key"
  host=$(hostname -s)
  cpus=$(nproc)
  ctld_port=$(free_port)
  slurmd_port=$(free_port)
  while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(free_port); done
  cat > "$dir/slurm.conf" <<CONF
ClusterName=ostrevan
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid.conf
SlurmdPidFile=$dir/slurmd.pid.conf
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
SchedulerParameters=batch_sched_delay=0
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/log/jobcomp.txt
SlurmdParameters=config_overrides
MpiDefault=none
ReturnToService=2
MinJobAge=600
MaxArraySize=100001
KillWait=2
NodeName=$host NodeAddr=127.0.0.1 NodeHostname=$host CPUs=$cpus State=UNKNOWN
PartitionName=debug Nodes=$host Default=YES MaxTime=INFINITE State=UP OverSubscribe=NO
CONF
  export SLURM_CONF=$dir/slurm.conf
  munged --foreground --force --socket="$dir/munge/munge.socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munge/munged.pid.own" --log-file="$dir/log/munged.log" \
    --seed-file="$dir/munge/munged.seed" >/dev/null 2>&1 &
  echo $! > "$dir/munged.pid"
  for _ in $(seq 100); do [ -S "$dir/munge/munge.socket" ] && break; sleep 0.02; done
  slurmctld -D -i -f "$SLURM_CONF" >"$dir/log/slurmctld.out" 2>&1 &
  echo $! > "$dir/slurmctld.pid"
  slurmd -D -N "$host" -f "$SLURM_CONF" >"$dir/log/slurmd.out" 2>&1 &
  echo $! > "$dir/slurmd.pid"
  echo "export SLURM_CONF=$dir/slurm.conf" > "$dir/env"
  # Ready when the node takes jobs.
  for _ in $(seq 300); do
    state=$(sinfo -h -n "$host" -o %T 2>/dev/null || true)
    case "$state" in idle|mixed|allocated) cat "$dir/env"; exit 0 ;; esac
    sleep 0.1
  done
  echo "the cluster did not come up; its logs are in $dir/log" >&2
  exit 1
  ;;
stop)
  dir=$(cd "$dir" && pwd)
  export SLURM_CONF=$dir/slurm.conf
  if [ -s "$dir/slurmctld.pid" ] && kill -0 "$(cat "$dir/slurmctld.pid")" 2>/dev/null; then
    jobs=$(squeue -h -o %A 2>/dev/null || true)
    if [ -n "$jobs" ]; then
      # shellcheck disable=SC2086
      scancel $jobs 2>/dev/null || true
      for _ in $(seq 300); do
        [ -z "$(squeue -h -o %A 2>/dev/null || true)" ] && break
        sleep 0.1
      done
    fi
    # What is left of the jobs once the daemons are gone would run on: end it by its ids.
    for pid in $(scontrol listpids 2>/dev/null | awk 'NR > 1 && $1 ~ /^[0-9]+$/ {print $1}'); do
      kill -KILL "$pid" 2>/dev/null || true
    done
  fi
  stop_pid "$dir/slurmd.pid"
  stop_pid "$dir/slurmctld.pid"
  stop_pid "$dir/munged.pid"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
