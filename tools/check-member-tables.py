#!/usr/bin/env python3
"""Fails when a class's member enum and its table of rows disagree.

A class made with the class kit names its members in a table of rows
(`const MemberRow kMethods[] = {{"load", ...}, ...}`) indexed by the enum
declared just before it (`enum Method { kLoad, ... }`): the kit hands the
class a row's index, and the class reads it as the enum. A row moved,
added or dropped without its enumerator sends every call after it to the
wrong member. Each enumerator must name its row: k + the member's name
(case and underscores aside; a leading Boolean "b" prefix of the name, as
in "bAutoPlay", may be left out, and "Member", "Method" or "Property" may
follow where the plain name is taken). An enumerator kFirst... ends the
matched part (the rows after it follow another table's order).
"""
import pathlib
import re
import sys

ENUM = re.compile(r"enum\s*\w*\s*(?::\s*\w+\s*)?\{([^}]*)\}\s*;")
TABLE = re.compile(r"(?:const|constexpr)\s+MemberRow\s+(\w+)\[\]\s*=\s*\{")
ROW_NAME = re.compile(r'\{\s*"([^"]*)"')
FOLDERS = ["corelib", "syslib", "netlib", "medialib", "devices", "hostobjects", "runtime"]


def normal(text):
    return re.sub(r"[^a-z0-9]", "", text.lower())


def names_match(enumerator, name):
    wanted = normal(enumerator[1:] if enumerator.startswith("k") else enumerator)
    wanted = re.sub(r"(?<=.)(member|method|property)$", "", wanted)
    if wanted == normal(name):
        return True
    boolean = re.match(r"b([A-Z].*)", name)
    return boolean is not None and wanted == normal(boolean.group(1))


def check(path, text):
    faults = []
    code = re.sub(r"//[^\n]*", "", text)
    for table in TABLE.finditer(code):
        before = code[:table.start()]
        enums = list(ENUM.finditer(before))
        # Only a table right after its enum is indexed by it.
        if not enums or before[enums[-1].end():].strip():
            continue
        enumerators = [e.split("=")[0].strip() for e in enums[-1].group(1).split(",") if e.strip()]
        body = code[table.end():]
        rows = ROW_NAME.findall(body[:body.find("};")])
        open_ended = False
        for i, enumerator in enumerate(enumerators):
            if enumerator.startswith("kFirst"):
                open_ended = True
                break
            if i >= len(rows):
                faults.append(f"{path}: {table.group(1)} has no row for {enumerator}")
                break
            if not names_match(enumerator, rows[i]):
                faults.append(f'{path}: {table.group(1)} row {i} is "{rows[i]}" but the enum '
                              f"says {enumerator}")
                break
        else:
            if len(rows) > len(enumerators) and not open_ended:
                faults.append(f'{path}: {table.group(1)} row "{rows[len(enumerators)]}" has no '
                              f"enumerator")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    faults = []
    checked = 0
    for folder in FOLDERS:
        for file in sorted((root / folder).rglob("*.cpp")):
            text = file.read_text(errors="replace")
            if "MemberRow" not in text:
                continue
            checked += 1
            faults += check(file.relative_to(root).as_posix(), text)
    for fault in faults:
        print(fault)
    print(f"member tables: {checked} files, {len(faults)} tables out of step with their enums")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
