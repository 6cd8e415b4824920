#!/usr/bin/env python3
"""Compares what `ostrevan-mdb` reads with what two independent readers of the format read.

For every user table of every .mdb file given (files, or folders holding them), the table list
and then every row in table order, value by value, must agree with
  - mdb-reader (npm, through dump.mjs beside this script): the same JSON forms, exactly;
  - mdb-export (Debian's mdbtools): CSV, compared per column kind (numbers by value, dates to the
    second, binary as hex).
Exit code 0 when all agree, 1 on a difference, 77 when a reader is not installed (skipped).

With --known-differences, what the other readers are known to read otherwise is let pass:
dates before 1899-12-30 (the format counts the time of day forward from a negative day's
midnight; mdb-reader counts it backwards, mdb-export prints no such date), rows moved to an
overflow page (both list them where their data lies, not in table order), and a text holding
U+0000 (mdb-export ends it there).
"""
import argparse
import csv
import datetime
import decimal
import io
import json
import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NULL = "@@NULL@@"
SKIP = 77


def run(args):
    done = subprocess.run(args, capture_output=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(args), done.returncode,
                                                    done.stderr.decode(errors="replace")))
    return done.stdout.decode("utf-8")


def json_lines(text):
    # Lines end at "\n" only: a text may hold U+0085 or U+2028, which JSON leaves as they are
    # and str.splitlines() would take for line ends.
    return [json.loads(line) for line in text.split("\n") if line]


# Dates up to this day are read alike only by the engine: a negative day count keeps its time of
# day forward from the day's midnight, so 1899-12-30 itself may be a negative count.
EARLY_DATES_END = "1899-12-31"


def early_date(kind, value):
    return kind == "datetime" and isinstance(value, str) and value < EARLY_DATES_END


def known_csv_difference(kind, ours, theirs):
    if early_date(kind, ours):
        return True
    return kind in ("text", "memo") and isinstance(ours, str) and "\0" in ours and \
        theirs == ours.split("\0")[0]


def same_csv_value(kind, ours, theirs):
    """Whether mdb-export's text `theirs` is the value `ours` (our JSON form) of a `kind` column."""
    if ours is None or theirs == NULL:
        return ours is None and theirs == NULL
    if kind == "boolean":
        return theirs == ("1" if ours else "0")
    if kind in ("byte", "integer", "long"):
        return int(theirs) == ours
    if kind == "float":
        # mdb-export prints a Single at single precision; compare as singles.
        single = lambda x: struct.unpack("<f", struct.pack("<f", float(x)))[0]
        return single(ours) == single(theirs)
    if kind == "double":
        a, b = float(ours), float(theirs)
        return a == b or abs(a - b) <= 1e-9 * max(abs(a), abs(b))
    if kind in ("currency", "numeric"):
        return decimal.Decimal(ours) == decimal.Decimal(theirs)
    if kind == "datetime":
        try:
            a = datetime.datetime.fromisoformat(ours)
            b = datetime.datetime.fromisoformat(theirs)
        except ValueError:
            return False
        return abs((a - b).total_seconds()) < 1.0
    if kind in ("binary", "ole"):
        return ours == theirs.lower()
    if kind == "repid":
        # With -b hex, mdb-export writes the GUID's text form as hex.
        if not theirs.startswith("{"):
            try:
                theirs = bytes.fromhex(theirs).decode("ascii")
            except ValueError:
                return False
        # mdbtools leaves out the dash before the last group; compare the digits.
        return ours.upper().replace("-", "") == theirs.upper().strip().replace("-", "")
    if kind in ("text", "memo") and ours != theirs:
        # mdbtools writes a character outside the Basic Multilingual Plane (a UTF-16 surrogate
        # pair) as "??"; mdb-reader is the judge of those.
        return "".join("??" if ord(ch) > 0xFFFF else ch for ch in ours) == theirs
    return ours == theirs


def without_early_dates(kinds, rows):
    return rows[:1] + [[None if early_date(k, v) else v for k, v in zip(kinds, row)] for row in rows[1:]]


def reordered(rows, like, same):
    """`rows` (names first) in the order of `like` when each row of `like` is `same` as one of
    them; else `rows` as they are."""
    remaining = list(range(1, len(rows)))
    order = []
    for other in like[1:]:
        match = next((i for i in remaining if same(rows[i], other)), None)
        if match is None:
            return rows
        remaining.remove(match)
        order.append(rows[match])
    return rows[:1] + order if not remaining else rows


def compare_table(tool, path, table, problems, lenient):
    where = "%s: table %s" % (os.path.basename(path), table)
    ours = json_lines(run([tool, "dump", path, table]))
    reader = json_lines(run(["node", os.path.join(HERE, "dump.mjs"), path, table, "--types"]))
    kinds, reader_rows = reader[0], reader[1:]
    mine = ours
    if lenient:
        mine = without_early_dates(kinds, ours)
        reader_rows = without_early_dates(kinds, reader_rows)
        mine = reordered(mine, reader_rows, lambda a, b: a == b)
    if mine != reader_rows:
        if mine[0] != reader_rows[0]:
            problems.append("%s: columns differ from mdb-reader: %s vs %s" % (where, mine[0], reader_rows[0]))
        elif len(mine) != len(reader_rows):
            problems.append("%s: %d rows, mdb-reader %d" % (where, len(mine) - 1, len(reader_rows) - 1))
        else:
            for n, (a, b) in enumerate(zip(mine[1:], reader_rows[1:]), 1):
                if a != b:
                    problems.append("%s: row %d differs from mdb-reader:\n  ours %s\n  mdb-reader %s"
                                    % (where, n, a, b))
                    break

    text = run(["mdb-export", "-b", "hex", "-0", NULL, "-D", "%Y-%m-%dT%H:%M:%S",
                "-T", "%Y-%m-%dT%H:%M:%S", path, table])
    exported = list(csv.reader(io.StringIO(text, newline="")))
    if exported[0] != ours[0]:
        problems.append("%s: columns differ from mdb-export: %s vs %s" % (where, ours[0], exported[0]))
        return
    if len(exported) != len(ours):
        problems.append("%s: %d rows, mdb-export %d" % (where, len(ours) - 1, len(exported) - 1))
        return

    def same_row(row, their_row):
        return all(same_csv_value(kind, a, b) or (lenient and known_csv_difference(kind, a, b))
                   for kind, a, b in zip(kinds, row, their_row))

    if lenient:
        ours = reordered(ours, exported, same_row)
    for n, (row, their_row) in enumerate(zip(ours[1:], exported[1:]), 1):
        for kind, name, a, b in zip(kinds, ours[0], row, their_row):
            if lenient and known_csv_difference(kind, a, b):
                continue
            if not same_csv_value(kind, a, b):
                problems.append("%s: row %d column %s: ours %r, mdb-export %r" % (where, n, name, a, b))
                return


def compare_file(tool, path, problems, lenient):
    name = os.path.basename(path)
    ours = run([tool, "tables", path]).splitlines()
    reader = run(["node", os.path.join(HERE, "dump.mjs"), path]).splitlines()
    exported = run(["mdb-tables", "-1", path]).splitlines()
    if ours != reader:
        problems.append("%s: tables %s, mdb-reader %s" % (name, ours, reader))
    if ours != exported:
        problems.append("%s: tables %s, mdb-tables %s" % (name, ours, exported))
    for table in ours:
        compare_table(tool, path, table, problems, lenient)
    return len(ours)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="the ostrevan-mdb program")
    parser.add_argument("--known-differences", action="store_true",
                        help="let pass what the other readers are known to read otherwise")
    parser.add_argument("paths", nargs="+", help=".mdb files or folders of them")
    args = parser.parse_args()

    if not shutil.which("mdb-export") or not shutil.which("node"):
        print("SKIPPED: mdb-export (mdbtools) or node is not installed")
        return SKIP
    if not os.path.isdir(os.path.join(HERE, "node_modules", "mdb-reader")):
        print("SKIPPED: mdb-reader is not installed (npm ci in %s)" % HERE)
        return SKIP

    files = []
    for p in args.paths:
        if os.path.isdir(p):
            files += sorted(os.path.join(p, f) for f in os.listdir(p) if f.lower().endswith(".mdb"))
        elif os.path.exists(p):
            files.append(p)
    if not files:
        print("SKIPPED: no database files in %s" % " ".join(args.paths))
        return SKIP

    problems = []
    tables = 0
    for path in files:
        try:
            tables += compare_file(args.tool, path, problems, args.known_differences)
        except RuntimeError as e:
            problems.append("%s: %s" % (os.path.basename(path), e))
    for p in problems:
        print(p)
    print("%d files, %d tables compared, %d differences" % (len(files), tables, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
