#!/usr/bin/env python3
"""Start-up time, peak memory and idle CPU of the game and the map editor, as built.

Usage: tools/measure/startup.py BUILD_DIR [--runs N] [--idle S] [--settle S] [--no-sdl] [--map FILE] [--threads]
                                [--against OTHER_BUILD_DIR] [--program game|mapeditor]

Builds nothing: BUILD_DIR must hold bin/game, bin/mapeditor and tools/krv_measure_game_map (and
tools/krv_make_full_map unless --map names a map). Each program is started headless
(KRV_BACKEND=headless) and, unless --no-sdl, with the SDL window under a private Xvfb display.

- start: from just before exec to the first drawn main window, which the backend reports by writing
  "first-frame <CLOCK_MONOTONIC ns>" to the file named by KRV_FIRST_FRAME_FILE;
- peak RSS: the child's ru_maxrss (getrusage of the ended child), the whole run to its exit;
- idle CPU: user + system time over --idle seconds, once the first frame is out and --settle
  seconds have passed (the game's opening logo, movie, title and its music are over, about 12 s,
  and its main window waits for a game), in % of one core;
- idle wake-ups: over the same seconds, the context switches of all the program's threads
  (voluntary and not, from /proc/PID/task/*/status) per second: how often it leaves its sleep;
- the game with a full map (headless): the game is started by krv_measure_game_map, which skips the
  opening, starts a new game on a 128 x 128 map with eight sides of 999 troops and runs its first game
  minute (--minutes more; battles are shown as they happen, so each takes a while); its peak RSS and
  wall time are reported.
Every program is ended with SIGTERM and must exit 0.

With --against, the same programs of OTHER_BUILD_DIR (another branch's build, say) are measured in
turn with these, run for run (the order alternating), and the median of the run-for-run start
differences is reported beside each side's figures: on a shared, busy machine the load changes
from second to second, and runs taken together see about the same load.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def thread_switches(pid):
    """{thread id: context switches so far} of every thread of the process."""
    switches = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return switches
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                switches[task] = sum(int(line.split(":")[1]) for line in f
                                     if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return switches


def wait_child(proc, timeout):
    """Waits for the child; returns (exit code, peak RSS in MB) or raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            proc.returncode = os.waitstatus_to_exitcode(status)
            return proc.returncode, usage.ru_maxrss / 1024.0
        if time.monotonic() > deadline:
            proc.kill()
            pid, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(status)
            raise TimeoutError("the program did not end")
        time.sleep(0.01)


def run_once(program, env, idle_seconds, settle_seconds, workdir, show_threads=False):
    signal_file = os.path.join(workdir, "first-frame.txt")
    if os.path.exists(signal_file):
        os.remove(signal_file)
    env = dict(env, KRV_FIRST_FRAME_FILE=signal_file)
    start = time.monotonic_ns()
    err_file = open(os.path.join(workdir, "stderr.txt"), "w+b")
    proc = subprocess.Popen([program], env=env, cwd=os.path.dirname(program), stdout=subprocess.DEVNULL, stderr=err_file)
    shown = None
    deadline = time.monotonic() + 30
    while shown is None and time.monotonic() < deadline and proc.poll() is None:
        try:
            with open(signal_file) as f:
                for line in f:
                    if line.startswith("first-frame "):
                        shown = int(line.split()[1])
                        break
        except FileNotFoundError:
            pass
        time.sleep(0.002)
    result = {"start_s": None, "idle_cpu_pct": None, "idle_wakeups": None}
    if shown is not None:
        result["start_s"] = (shown - start) / 1e9
        if idle_seconds > 0:
            time.sleep(settle_seconds)
            before = cpu_seconds(proc.pid)
            switches = thread_switches(proc.pid)
            t0 = time.monotonic()
            time.sleep(idle_seconds)
            used = cpu_seconds(proc.pid) - before
            switched = {task: count - switches.get(task, 0) for task, count in thread_switches(proc.pid).items()}
            elapsed = time.monotonic() - t0
            result["idle_cpu_pct"] = 100.0 * used / elapsed
            result["idle_wakeups"] = sum(switched.values()) / elapsed
            if show_threads:
                busy = [f"{task - proc.pid:+d}:{count / elapsed:.1f}" for task, count in
                        sorted((int(t), c) for t, c in switched.items()) if count]
                print(f"    wake-ups/s by thread (id - process id): {' '.join(busy) or 'none'}", flush=True)
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    try:
        code, peak = wait_child(proc, 20)
    except TimeoutError:
        code, peak = "timeout", float("nan")
    result["exit"] = code
    result["peak_rss_mb"] = peak
    if shown is None:
        err_file.seek(0)
        result["error"] = "no first frame: " + err_file.read().decode(errors="replace")[-500:]
    err_file.close()
    return result


def start_xvfb(workdir):
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            return None, None, f"{tool} is not installed"
    for n in range(171, 220):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            break
    else:
        return None, None, "no free display number"
    display = f":{n}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=workdir)
    for _ in range(100):
        if subprocess.run(["xdotool", "getmouselocation"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return xvfb, display, None
        time.sleep(0.1)
    xvfb.kill()
    xvfb.wait()
    return None, None, "Xvfb did not start"


def summarise(name, runs):
    starts = [r["start_s"] for r in runs if r["start_s"] is not None]
    idles = [r["idle_cpu_pct"] for r in runs if r["idle_cpu_pct"] is not None]
    wakeups = [r["idle_wakeups"] for r in runs if r["idle_wakeups"] is not None]
    peaks = [r["peak_rss_mb"] for r in runs]
    exits = sorted({str(r["exit"]) for r in runs})
    line = f"{name:26s}"
    if starts:
        line += f" start median {statistics.median(starts):.3f} s (min {min(starts):.3f}, max {max(starts):.3f})"
    else:
        line += " start -"
    line += f"  peak RSS max {max(peaks):.1f} MB"
    if idles:
        line += f"  idle CPU median {statistics.median(idles):.2f} % (max {max(idles):.2f})"
    if wakeups:
        line += f"  wake-ups median {statistics.median(wakeups):.1f}/s"
    line += f"  exit {','.join(exits)}"
    print(line, flush=True)
    for r in runs:
        if "error" in r:
            print("   ", r["error"].strip(), flush=True)


def compare(name, path, other_path, env, args, workdir):
    """Runs the program of both builds in turn and prints both summaries and the paired difference."""
    runs, other_runs = [], []
    for i in range(args.runs):
        pair = [(path, runs), (other_path, other_runs)]
        for program, into in (pair if i % 2 == 0 else pair[::-1]):
            into.append(run_once(program, env, args.idle, args.settle, workdir, args.threads))
    summarise(f"{name}", runs)
    summarise(f"{name} (against)", other_runs)
    differences = [a["start_s"] - b["start_s"] for a, b in zip(runs, other_runs)
                   if a["start_s"] is not None and b["start_s"] is not None]
    if differences:
        faster = sum(1 for d in differences if d < 0)
        print(f"{'':26s} start minus against: median {statistics.median(differences):+.3f} s"
              f" ({faster} of {len(differences)} runs faster)", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=5.0, help="seconds of idle CPU measurement per run")
    parser.add_argument("--settle", type=float, default=16.0,
                        help="seconds after the first frame before idle CPU is measured (the game's opening plays first)")
    parser.add_argument("--no-sdl", action="store_true", help="headless only")
    parser.add_argument("--map", help="the full map to play (made with krv_make_full_map when not given)")
    parser.add_argument("--minutes", type=int, default=1, help="game minutes to run on the full map")
    parser.add_argument("--threads", action="store_true", help="print each run's idle wake-ups per thread")
    parser.add_argument("--against", help="another build folder whose programs are measured in turn with these")
    parser.add_argument("--program", choices=("game", "mapeditor"), help="measure this program only")
    args = parser.parse_args()

    build = os.path.abspath(args.build_dir)
    names = (args.program,) if args.program else ("game", "mapeditor")
    programs = {name: os.path.join(build, "bin", name) for name in names}
    others = {}
    if args.against:
        others = {name: os.path.join(os.path.abspath(args.against), "bin", name) for name in programs}
    for path in list(programs.values()) + list(others.values()):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build it first")

    def measure(label, name, env):
        if others:
            compare(label, programs[name], others[name], env, args, workdir)
        else:
            summarise(label, [run_once(programs[name], env, args.idle, args.settle, workdir, args.threads)
                              for _ in range(args.runs)])

    with tempfile.TemporaryDirectory(prefix="krv-measure-") as workdir:
        # A runtime folder of our own: the programs' one-copy-at-a-time rule looks there, so copies
        # that run elsewhere on the machine neither stop nor disturb these.
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "KRV_BACKEND")}
        base["XDG_RUNTIME_DIR"] = workdir
        headless = dict(base, KRV_BACKEND="headless")
        print(f"build {build}, {args.runs} runs each, idle over {args.idle:g} s after {args.settle:g} s", flush=True)
        for name in programs:
            measure(f"{name} headless", name, headless)

        if not args.no_sdl:
            xvfb, display, why = start_xvfb(workdir)
            if not xvfb:
                print(f"SDL window: skipped ({why})")
            else:
                try:
                    sdl = dict(base, DISPLAY=display)
                    for name in programs:
                        measure(f"{name} SDL (Xvfb)", name, sdl)
                finally:
                    xvfb.terminate()
                    xvfb.wait()

        driver = os.path.join(build, "tools", "krv_measure_game_map")
        if not os.access(driver, os.X_OK):
            print("game with the full map: skipped (tools/krv_measure_game_map is not built)")
            return
        map_path = args.map
        if not map_path:
            maker = os.path.join(build, "tools", "krv_make_full_map")
            map_path = os.path.join(workdir, "full.krm")
            subprocess.run([maker, os.path.join(build, "bin"), map_path], check=True)
        start = time.monotonic()
        with open(os.path.join(workdir, "driver.txt"), "w+b") as output:
            proc = subprocess.Popen([driver, map_path, str(args.minutes)], env=headless, stdout=output, stderr=output)
            code, peak = wait_child(proc, 300)
            output.seek(0)
            out = output.read().decode(errors="replace").strip()
        print(f"{'game full map headless':26s} {args.minutes} game minutes in {time.monotonic() - start:.2f} s"
              f"  peak RSS {peak:.1f} MB  exit {code}  ({out})", flush=True)


if __name__ == "__main__":
    main()
