#!/usr/bin/env python3
"""Splits a `perf record -g` profile of the game into its threads and the work inside them.

Usage: perf script -i perf.data -F tid,time,ip,sym | tools/measure/perf_split.py [--from S] [--to S]

Each sample is given to a thread role by its call stack (game thread, computer players' think
thread, tick thread, other threads by their id) and, inside it, to the innermost of the work
categories below that its stack holds (a route search inside a fight counts as the search; the
fight's own share is listed inclusively as well).

Wall time: samples are bucketed by millisecond; a bucket in which no thread of the program ran is
waiting. --from/--to limit the window (seconds, as perf script prints them), e.g. to the steady
minutes after start-up; by default the window runs from the first troop pass to the last sample.
"""
import argparse
import collections
import re
import sys

ROLES = [
    ("game thread", re.compile(r"KRVCGameThread::run\b")),
    ("think thread", re.compile(r"KRVCThinkThread::run\b")),
    ("tick thread", re.compile(r"KRVCTickThread::run\b")),
]

# Outermost first; the innermost match in a stack names the sample's category.
CATEGORIES = [
    ("troop pass", re.compile(r"KRVCWorldTroopExecutor::runMinute")),
    ("orders applied", re.compile(r"applyOrders")),
    ("visibility/intercept/supply", re.compile(r"KRVCGame::(updateVisibility|updateInterceptJamMaps|updateSupplyLines)")),
    ("autosave", re.compile(r"saveGame")),
    ("think", re.compile(r"KRVCThinkProc::|KRVCComputerPlayers::|planProduction")),
    ("fights", re.compile(r"runBattle|startBattle|KRVCCombatRecord")),
    ("display hand-off", re.compile(r"requestDisplay")),
    ("troop step (other)", re.compile(r"KRVCWorldTroopExecutor::stepTroop")),
    ("route search: other", re.compile(r"KRVCOptimizeProc::")),
    ("route search: window set-up", re.compile(r"KRVCOptimizeProc::(openWindow|buildTerrainCosts|resetMaps|closeBridges)")),
    ("route search: flood", re.compile(r"KRVCOptimizeProc::flood")),
    ("route search: marking troops", re.compile(r"KRVCOptimizeProc::(markAllTroops|markTroop|completeMarks|markAdjacentTroops)")),
    ("hex scans", re.compile(r"KRVCHexScan::|KRVCTroopRangeScan::")),
    ("drawing", re.compile(r"[Pp]aint|[Dd]raw|[Bb]lit|Surface")),
    ("waiting in the kernel", re.compile(r"^\[unknown\]$|futex|nanosleep|epoll|poll")),
]


def read_samples(stream):
    """Yields (tid, time, frames leaf first) for each sample of `perf script -F tid,time,ip,sym`."""
    header = re.compile(r"^\s*(\d+)\s+([\d.]+):\s*$")
    tid = time = None
    frames = []
    for line in stream:
        line = line.rstrip("\n")
        if not line.strip():
            if tid is not None:
                yield tid, time, frames
            tid, frames = None, []
            continue
        m = header.match(line)
        if m:
            tid, time, frames = int(m.group(1)), float(m.group(2)), []
            continue
        parts = line.strip().split(None, 1)
        sym = parts[1] if len(parts) > 1 else "[unknown]"
        sym = re.sub(r"\+0x[0-9a-f]+$", "", sym)
        frames.append(sym)
    if tid is not None:
        yield tid, time, frames


def role_of(frames):
    for name, pattern in ROLES:
        if any(pattern.search(f) for f in frames):
            return name
    return None


def category_of(frames):
    best = None
    best_depth = None
    for index, (name, pattern) in enumerate(CATEGORIES):
        for depth, f in enumerate(frames):
            if pattern.search(f):
                if best is None or depth < best_depth or (depth == best_depth and index > best[0]):
                    best, best_depth = (index, name), depth
                break
    return best[1] if best else "other"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--from", dest="start", type=float)
    parser.add_argument("--to", dest="end", type=float)
    parser.add_argument("--top", type=int, default=15)
    args = parser.parse_args()

    samples = list(read_samples(sys.stdin))
    if not samples:
        sys.exit("no samples")
    start = args.start
    if start is None:
        first = [t for _, t, fr in samples if any("KRVCWorldTroopExecutor::runMinute" in f for f in fr)]
        start = first[0] if first else samples[0][1]
    end = args.end if args.end is not None else samples[-1][1]
    samples = [s for s in samples if start <= s[1] <= end]

    # A thread without a known role is named by the outermost program frame it runs most often.
    roots = collections.defaultdict(collections.Counter)
    for tid, _, frames in samples:
        if role_of(frames) is None:
            program = [f for f in frames if not f.startswith("[") and "libc" not in f and f not in ("_start", "start_thread", "clone3", "clone")]
            roots[tid][program[-1] if program else "?"] += 1
    names = {tid: f"thread {tid} ({c.most_common(1)[0][0]})" for tid, c in roots.items()}

    per_role = collections.Counter()
    per_role_cat = collections.defaultdict(collections.Counter)
    inclusive = collections.defaultdict(collections.Counter)
    self_time = collections.Counter()
    buckets = collections.defaultdict(set)
    for tid, time, frames in samples:
        role = role_of(frames) or names[tid]
        per_role[role] += 1
        per_role_cat[role][category_of(frames)] += 1
        for name, pattern in CATEGORIES:
            if any(pattern.search(f) for f in frames):
                inclusive[role][name] += 1
        self_time[frames[0] if frames else "?"] += 1
        buckets[int(time * 1000)].add(role)

    total = len(samples)
    wall_ms = (end - start) * 1000.0
    print(f"window {start:.3f}..{end:.3f} s: {wall_ms:.0f} ms wall, {total} samples")
    busy = collections.Counter()
    for roles in buckets.values():
        for r in roles:
            busy[r] += 1
    idle = wall_ms - len(buckets)
    print(f"\nwall milliseconds in which each thread ran (a ms may hold several threads):")
    for role, ms in busy.most_common():
        print(f"  {role:60s} {ms:7d} ms  {100.0 * ms / wall_ms:5.1f} %")
    print(f"  {'no thread of the program ran (waiting)':60s} {idle:7.0f} ms  {100.0 * idle / wall_ms:5.1f} %")

    print("\nsamples per thread, by innermost category (and inclusive share):")
    for role, n in per_role.most_common():
        print(f"  {role}: {n} samples ({100.0 * n / total:.1f} % of all)")
        for cat, m in per_role_cat[role].most_common():
            print(f"      {cat:34s} self {100.0 * m / n:5.1f} %   inclusive {100.0 * inclusive[role][cat] / n:5.1f} %")

    print(f"\ntop {args.top} functions by self samples (all threads):")
    for sym, n in self_time.most_common(args.top):
        print(f"  {100.0 * n / total:5.1f} %  {n:6d}  {sym}")


if __name__ == "__main__":
    main()
