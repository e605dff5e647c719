"""How the benchmark scripts measure a running program: what they read from
/proc, and the one way they all take a share of the processor over a stretch
of time and average their rounds."""
import os
import signal
import subprocess
import sys
import time
from contextlib import contextmanager

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import stop_process  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """Processor time used so far (user + system), in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def _used(pids):
    """{pid: processor seconds so far} of those still running."""
    used = {}
    for pid in set(pids):  # a process named twice counts once
        try:
            used[pid] = cpu_seconds(pid)
        except OSError:
            pass
    return used


def cpu_shares(groups, seconds):
    """Each group's processor time over the next `seconds`, in % of one core.

    `groups`: {name: [pid, ...]}; a group may be empty (0 %). A process that
    ends meanwhile counts 0: what it used is gone with it. Nothing else is
    asked of the processes meanwhile, so the measuring costs them nothing."""
    start = {name: _used(pids) for name, pids in groups.items()}
    t0 = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - t0
    shares = {}
    for name, pids in groups.items():
        end = _used(pids)
        spent = sum(end[pid] - start[name][pid] for pid in end if pid in start[name])
        shares[name] = 100 * spent / elapsed
    return shares


def mean(runs):
    """The rounds' results ({key: number} each) averaged key by key."""
    return {key: sum(run[key] for run in runs) / len(runs) for key in runs[0]}


@contextmanager
def running(command, env):
    """The program started with no input and its output dropped (its errors
    kept for a message), ended with SIGTERM afterwards as an idle tool would."""
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        yield process
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            stop_process(process)
