#!/usr/bin/env python3
"""The player's conformance movies: each movie of the suite folder is played
by kelpo-play for its frame count, with its scripted input, and its trace
output is compared with the output recorded from the original player.

The movies that still fail are listed in known-failures.txt, each with its
cause in a word. The run fails when a movie not on the list fails, or when a
listed movie passes (it must then leave the list, so the list only shrinks).

usage: run-conformance.py KELPO_PLAY SUITE_FOLDER [--list FILE] [--jobs N]
                          [--only NAME...] [--update] [--show NAME]
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tomllib

HERE = os.path.dirname(os.path.abspath(__file__))
TIME_LIMIT = 30  # seconds per movie
NUMBER = re.compile(r"-?(?:\d+\.?\d*(?:e[-+]?\d+)?|\.\d+(?:e[-+]?\d+)?|Infinity|NaN)")


def read_list(path):
    causes = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    name, _, cause = line.partition(" ")
                    causes[name] = cause.strip() or "unknown"
    return causes


def write_list(path, causes):
    with open(path, encoding="utf-8") as f:
        header = [line for line in f if line.startswith("#")]
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(header)
        width = max((len(n) for n in causes), default=0)
        for name in sorted(causes):
            f.write(f"{name.ljust(width)}  {causes[name]}\n")


def numbers_close(expected, actual, epsilon):
    """Lines equal but for numbers, which may differ by epsilon."""
    e_parts, a_parts = NUMBER.split(expected), NUMBER.split(actual)
    if e_parts != a_parts:
        return False
    for e, a in zip(NUMBER.findall(expected), NUMBER.findall(actual)):
        if e == a:
            continue
        try:
            if abs(float(e) - float(a)) > epsilon:
                return False
        except ValueError:
            return False
    return True


def same_output(expected, actual, approximations):
    if expected == actual:
        return True
    if approximations is None:
        return False
    e_lines, a_lines = expected.split("\n"), actual.split("\n")
    if len(e_lines) != len(a_lines):
        return False
    epsilon = approximations.get("epsilon", 0)
    return all(e == a or numbers_close(e, a, epsilon) for e, a in zip(e_lines, a_lines))


def read_settings(path):
    """The test's settings; a file newer TOML rules than the reader knows
    (inline tables over several lines) gives its frame count and epsilon."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    try:
        return tomllib.loads(text)
    except tomllib.TOMLDecodeError:
        settings = {}
        for key in ("num_frames", "num_ticks"):
            found = re.search(rf"^{key}\s*=\s*(\d+)", text, re.M)
            if found:
                settings[key] = int(found.group(1))
        found = re.search(r"^\[approximations\][^\[]*?^epsilon\s*=\s*([\d.e-]+)", text, re.M | re.S)
        if found:
            settings["approximations"] = {"epsilon": float(found.group(1))}
        return settings


def run_movie(kelpo_play, folder):
    """(passed, detail) for one test folder."""
    settings = read_settings(os.path.join(folder, "test.toml"))
    frames = settings.get("num_frames", settings.get("num_ticks", 1))
    command = [kelpo_play, os.path.join(folder, "test.swf"), "--frames", str(frames)]
    if os.path.exists(os.path.join(folder, "input.json")):
        command += ["--input", os.path.join(folder, "input.json")]
    try:
        run = subprocess.run(command, capture_output=True, timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        return False, "timed out"
    actual = run.stdout.decode("utf-8", "replace")
    with open(os.path.join(folder, "output.txt"), "rb") as f:
        # Some recordings were kept with Windows line ends.
        expected = f.read().decode("utf-8", "replace").replace("\r\n", "\n")
    if run.returncode != 0:
        return False, f"exit status {run.returncode}: {run.stderr.decode(errors='replace')[-300:]}"
    # The recorded files end with or without a line end after the last trace,
    # and lost the spaces that ended lines.
    def trimmed(text):
        return "\n".join(line.rstrip(" ") for line in text.rstrip("\n").split("\n"))
    expected, actual = trimmed(expected), trimmed(actual)
    if same_output(expected, actual, settings.get("approximations")):
        return True, ""
    e_lines, a_lines = expected.split("\n"), actual.split("\n")
    for i in range(max(len(e_lines), len(a_lines))):
        e = e_lines[i] if i < len(e_lines) else "<end>"
        a = a_lines[i] if i < len(a_lines) else "<end>"
        if e != a:
            return False, f"line {i + 1}: expected {e!r}, got {a!r}"
    return False, "differs"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kelpo_play")
    parser.add_argument("suite")
    parser.add_argument("--list", default=os.path.join(HERE, "known-failures.txt"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--update", action="store_true",
                        help="rewrite the list: passing movies leave, new failures join")
    parser.add_argument("--verbose", action="store_true", help="say why each movie fails")
    args = parser.parse_args()

    if not os.path.isdir(args.suite):
        print(f"conformance: no suite at {args.suite}: skipped")
        return 77
    names = sorted(n for n in os.listdir(args.suite)
                   if os.path.exists(os.path.join(args.suite, n, "test.toml")))
    if args.only:
        names = [n for n in names if n in args.only]
    listed = read_list(args.list)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = dict(zip(names, pool.map(
            lambda n: run_movie(args.kelpo_play, os.path.join(args.suite, n)), names)))

    passed = [n for n in names if results[n][0]]
    unexpected = [n for n in names if not results[n][0] and n not in listed]
    fixed = [n for n in passed if n in listed]
    for n in names:
        ok, detail = results[n]
        if args.verbose and not ok:
            print(f"FAIL {n} [{listed.get(n, 'not listed')}]: {detail}")
    print(f"conformance: {len(passed)} of {len(names)} movies give the recorded output")
    if args.update:
        for n in fixed:
            del listed[n]
        for n in unexpected:
            listed[n] = "unknown"
        write_list(args.list, listed)
        print(f"list updated: {len(fixed)} left, {len(unexpected)} joined")
        return 0
    for n in unexpected:
        print(f"FAIL {n}: {results[n][1]}")
    for n in fixed:
        print(f"PASSES NOW {n}: take it off {os.path.basename(args.list)}")
    return 1 if unexpected or fixed else 0


if __name__ == "__main__":
    sys.exit(main())
