#!/usr/bin/env python3
"""Plants one fault at a time in the game code and checks that a test fails.

Reads the mutant table (mutants.toml beside this file), copies the source tree
to a scratch folder (build/mutants by default), one copy per worker (later runs
copy only what changed), configures a debug build in each copy once, and for
each mutant, in the next free copy: replaces its exact original text (which
must occur exactly once in its file), rebuilds incrementally, runs the game,
end-to-end and reliability suites, each stopping at its first failure, and
puts the file back. The working tree is never touched.

Each mutant ends as one of:
  caught      a test failed, crashed or hung; the first one is named
  survived    every test passed: a hole in the suite
  equivalent  marked so in the table, with the reason no one can see it; it is
              still built and run, and fails the run if a test catches it
              after all (then it is not equivalent and the mark must go)
  stale       its original text is not in its file exactly once, or the
              mutant no longer builds: the table must follow the code

Exits 0 only when no mutant survived or is stale and every equivalent one
survived.
"""

import argparse
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import tomllib
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE_ROOT = HERE.parent.parent
# Cheapest first: a mutant caught in-process costs well under a second.
SUITES = ("game_tests", "e2e_tests", "reliability_tests")
# A suite still running this many times its unmutated time (plus a margin for
# a busy machine) is taken as hung by the mutant.
HANG_FACTOR = 6
HANG_MARGIN = 30
# Cases that check the layer's own handling of a machine short of memory and
# of stop signals, which no game code takes part in: they cost tens of
# seconds a run and would take most of the check's time. The debug suite
# runs them.
LAYER_ONLY_CASES = {
    "e2e_tests": "-ShellRun.MemoryThatRunsOutIsSaidInOneLine:ShellRun.StopSignalsEndTheRunPromptly",
}
GAME_DIRS = ("app/", "win/", "display/", "world/", "screens/")


def log(text=""):
    print(text, flush=True)


def load_table(path):
    with open(path, "rb") as table_file:
        table = tomllib.load(table_file)
    mutants = table.get("mutant", [])
    seen = set()
    problems = []
    for index, mutant in enumerate(mutants, 1):
        where = f"{path.name}: mutant {index} ({mutant.get('id', 'no id')})"
        for key in ("id", "file", "original", "reason"):
            if not isinstance(mutant.get(key), str) or not mutant.get(key):
                problems.append(f"{where}: '{key}' missing or empty")
        if not isinstance(mutant.get("replacement"), str):
            problems.append(f"{where}: 'replacement' missing (an empty one deletes the original)")
        if mutant.get("id") in seen:
            problems.append(f"{where}: id used twice")
        seen.add(mutant.get("id"))
        if not str(mutant.get("file", "")).startswith(GAME_DIRS):
            problems.append(f"{where}: '{mutant.get('file')}' is not game code")
        if mutant.get("original") == mutant.get("replacement"):
            problems.append(f"{where}: replacement equals the original")
        if "equivalent" in mutant and not str(mutant["equivalent"]).strip():
            problems.append(f"{where}: 'equivalent' needs its reason")
    return mutants, problems


def tree_files(root):
    """The files of the tree as git sees them (tracked and new, not ignored)."""
    try:
        top = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=root, check=True,
                             capture_output=True, text=True).stdout.strip()
        if Path(top).resolve() != root.resolve():
            raise OSError("not the top of a git tree")
        listing = subprocess.run(
            ["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            cwd=root, check=True, capture_output=True).stdout
        names = [name for name in listing.decode().split("\0") if name]
        return [name for name in names if (root / name).is_file()]
    except (OSError, subprocess.CalledProcessError):
        names = []
        for path in root.rglob("*"):
            relative = path.relative_to(root).as_posix()
            if path.is_file() and not relative.startswith(("build/", ".git")):
                names.append(relative)
        return names


def sync_tree(source, target):
    """Makes `target` a copy of `source` without its build folders.

    Files whose content is unchanged keep their time stamps, so the scratch
    build only recompiles what really changed since the last run."""
    wanted = set(tree_files(source))
    copied = 0
    for name in sorted(wanted):
        src, dst = source / name, target / name
        if dst.is_file() and dst.read_bytes() == src.read_bytes():
            continue
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(src, dst)
        shutil.copymode(src, dst)
        copied += 1
    removed = 0
    for path in sorted(target.rglob("*"), reverse=True):
        relative = path.relative_to(target).as_posix()
        if relative == "build" or relative.startswith("build/"):
            continue
        if path.is_file() and relative not in wanted:
            path.unlink()
            removed += 1
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()
    return copied, removed


def run_quietly(command, cwd, time_limit=None, env=None):
    """Runs a command in its own process group; (status, output, hung)."""
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=time_limit)
        return process.returncode, output.decode(errors="replace"), False
    except subprocess.TimeoutExpired:
        # The end-to-end suites start the game as child processes: all must go.
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        return None, output.decode(errors="replace"), True


def configure(tree):
    build = tree / "build" / "debug"
    if not (build / "build.ninja").exists():
        command = ["cmake", "--preset", "debug"]
        if shutil.which("ccache"):
            command += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
        # Every mutant relinks a suite and the game: lld does it in a third
        # of the processor time of the default linker, from the same objects.
        if shutil.which("ld.lld"):
            command += ["-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld"]
        status, output, _ = run_quietly(command, tree)
        if status != 0:
            sys.exit(f"configuring the scratch build failed:\n{output}")
    return build


def build(build_dir, jobs, targets=SUITES):
    command = ["cmake", "--build", str(build_dir), "-j", str(jobs), "--target", *targets]
    # Paths relative to the scratch folder, and no build folder in the hash:
    # the copies then share one compile cache, and a file put back costs no
    # second compile.
    scratch = build_dir.parents[2]
    env = dict(os.environ, CCACHE_BASEDIR=str(scratch), CCACHE_NOHASHDIR="1")
    status, output, _ = run_quietly(command, build_dir, env=env)
    return status == 0, output


def first_failure(output):
    """The test a suite's output names as failed, or the one that was running."""
    failed = re.search(r"^\[  FAILED  \] ([^\s,]+)", output, re.MULTILINE)
    if failed:
        return failed.group(1)
    started = re.findall(r"^\[ RUN      \] (\S+)", output, re.MULTILINE)
    return started[-1] if started else "start-up"


def build_error(output):
    errors = [line for line in output.splitlines() if "error:" in line]
    return "does not build: " + (errors[0].strip() if errors else "see the build output")


def run_suites(build_dir, jobs, time_limits):
    """(caught_by, unbuilt): both None when every suite passes; otherwise
    what caught the fault, or why a suite did not build.

    Each suite is built just before it runs, so that a fault the cheap suite
    catches costs no link of the others. Fills `time_limits` (suite: seconds)
    on the first, unmutated, run."""
    # The suites choose the game's settings themselves.
    env = {key: value for key, value in os.environ.items() if not key.startswith(("CORVANEL_", "GTEST_"))}
    for suite in SUITES:
        built, output = build(build_dir, jobs, (suite,))
        if not built:
            return None, build_error(output)
        command = [str(build_dir / "tests" / suite), "--gtest_fail_fast", "--gtest_color=no"]
        if suite in LAYER_ONLY_CASES:
            command.append("--gtest_filter=" + LAYER_ONLY_CASES[suite])
        started = time.monotonic()
        status, output, hung = run_quietly(command, build_dir, time_limits.get(suite), env)
        time_limits.setdefault(suite, HANG_FACTOR * (time.monotonic() - started) + HANG_MARGIN)
        if hung:
            return f"{suite}: {first_failure(output)} (hung)", None
        if status != 0:
            crashed = " (crashed)" if status < 0 else ""
            return f"{suite}: {first_failure(output)}{crashed}", None
    return None, None


def try_mutant(mutant, tree, build_dir, jobs, time_limits):
    """(outcome, detail) for one mutant; the file is always put back."""
    path = tree / mutant["file"]
    if not path.is_file():
        return "stale", "file not found"
    original = path.read_bytes()
    text = original.decode()
    count = text.count(mutant["original"])
    if count != 1:
        return "stale", f"original text occurs {count} times"
    try:
        path.write_text(text.replace(mutant["original"], mutant["replacement"]))
        caught_by, unbuilt = run_suites(build_dir, jobs, time_limits)
        if unbuilt:
            return "stale", unbuilt
    finally:
        path.write_bytes(original)
    if caught_by is None:
        return ("equivalent", "survived as expected") if "equivalent" in mutant else ("survived", "")
    if "equivalent" in mutant:
        return "wrongly-equivalent", caught_by
    return "caught", caught_by


def prepare(tree, jobs):
    """Copies the tree and builds it; the build folder."""
    tree.mkdir(parents=True, exist_ok=True)
    copied, removed = sync_tree(SOURCE_ROOT, tree)
    log(f"scratch tree {tree}: {copied} files copied, {removed} removed")
    build_dir = configure(tree)
    built, output = build(build_dir, jobs)
    if not built:
        sys.exit(f"the unmutated tree does not build:\n{output[-4000:]}")
    return build_dir


def describe(mutant, outcome, detail):
    """The report line's label and text, and the failure it counts as (or None)."""
    if outcome == "wrongly-equivalent":
        return "CAUGHT?", f"by {detail}: marked equivalent, drop the mark", \
            f"{mutant['id']}: marked equivalent but caught by {detail}"
    if outcome == "caught":
        return "caught", f"by {detail}", None
    if outcome == "equivalent":
        return "equivalent", mutant["equivalent"], None
    if outcome == "survived":
        return "SURVIVED", mutant["reason"], f"{mutant['id']}: survived"
    return "STALE", detail, f"{mutant['id']}: stale, {detail}"


def main():
    cores = os.cpu_count() or 2
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--table", type=Path, default=HERE / "mutants.toml")
    parser.add_argument("--scratch", type=Path, default=SOURCE_ROOT / "build" / "mutants",
                        help="where the copies of the tree and their builds live (default: build/mutants)")
    parser.add_argument("--only", action="append", default=[], metavar="ID",
                        help="run only these mutants (repeatable)")
    parser.add_argument("--workers", type=int, default=min(cores, 4),
                        help="mutants tried at once, each in a copy of its own (default: the cores, at most 4)")
    parser.add_argument("--jobs", type=int, default=0, help="compile jobs of each build (default: cores / workers)")
    parser.add_argument("--list", action="store_true", help="list the table and stop")
    args = parser.parse_args()

    started = time.monotonic()
    mutants, problems = load_table(args.table)
    if problems:
        sys.exit("\n".join(problems))
    if args.only:
        unknown = set(args.only) - {m["id"] for m in mutants}
        if unknown:
            sys.exit("no such mutant: " + ", ".join(sorted(unknown)))
        mutants = [m for m in mutants if m["id"] in args.only]
    if args.list:
        for mutant in mutants:
            mark = "  [equivalent]" if "equivalent" in mutant else ""
            log(f"{mutant['id']:32} {mutant['file']}{mark}\n    {mutant['reason']}")
        return 0

    workers = max(1, min(args.workers, len(mutants)))
    jobs = args.jobs or max(1, cores // workers)
    # The first copy builds cold; the others then mostly hit ccache.
    scratch = args.scratch.resolve()
    trees = [scratch / ("tree" if n == 0 else f"tree-{n + 1}") for n in range(workers)]
    build_dirs = [prepare(tree, cores) for tree in trees]
    time_limits = {}
    baseline, _ = run_suites(build_dirs[0], cores, time_limits)
    if baseline is not None:
        sys.exit(f"the suites fail without any mutant ({baseline}); nothing can be judged")
    log(f"baseline built and passing after {time.monotonic() - started:.0f} s; "
        f"{len(mutants)} mutants, {workers} at a time\n")

    # Each worker takes the next mutant in its own copy; lines come out in
    # table order.
    pending = queue.Queue()
    for index in range(len(mutants)):
        pending.put(index)
    results = [None] * len(mutants)
    printed = 0
    lock = threading.Lock()

    def work(tree, build_dir):
        nonlocal printed
        while True:
            try:
                index = pending.get_nowait()
            except queue.Empty:
                return
            mutant_started = time.monotonic()
            outcome, detail = try_mutant(mutants[index], tree, build_dir, jobs, time_limits)
            with lock:
                results[index] = (outcome, detail, time.monotonic() - mutant_started)
                while printed < len(results) and results[printed] is not None:
                    outcome, detail, seconds = results[printed]
                    label, text, _ = describe(mutants[printed], outcome, detail)
                    log(f"{label:10} {mutants[printed]['id']:34} {seconds:5.1f} s  {text}")
                    printed += 1

    threads = [threading.Thread(target=work, args=pair) for pair in zip(trees, build_dirs)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    counts = {"caught": 0, "survived": 0, "equivalent": 0, "stale": 0}
    failures = []
    for mutant, (outcome, detail, _) in zip(mutants, results):
        counts["caught" if outcome == "wrongly-equivalent" else outcome] += 1
        failure = describe(mutant, outcome, detail)[2]
        if failure:
            failures.append(failure)
    total = time.monotonic() - started
    log()
    log(f"caught {counts['caught']}, survived {counts['survived']}, equivalent {counts['equivalent']}, "
        f"stale {counts['stale']} ({len(mutants)} mutants, {total / 60:.1f} min)")
    for failure in failures:
        log(f"  {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
