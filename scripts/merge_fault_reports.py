#!/usr/bin/env python3
"""Merges the JSON fault reports of the shards of one fault list into the
report of the whole list, as one run without --fault-shard writes it.

    merge_fault_reports.py [-o MERGED] SHARD_REPORT...

Every shard 0/N to N-1/N of the same network, fault list and vector file
(the reports' "shard_of") must be given once; the faults come back in the
order of the whole list (fault i from shard i mod N), and the counts and
coverages are those of the whole list. Anything it cannot merge exactly (a
text report, a missing or repeated shard, shards of other inputs, a report
whose parts do not add up) is refused: exit status 1 with a message naming
the report at fault, and nothing written. Exit status 0 otherwise.

MERGED is written whole or not at all: the report goes to a temporary file
beside it (.MERGED.XXXXXXXX) that replaces MERGED only once written, so a
full disk or any other failure leaves an earlier MERGED as it was and
removes the temporary.
"""
import argparse
import json
import os
import re
import sys
import tempfile

STATUSES = {"detected": "detected", "possibly detected": "possibly_detected",
            "undetected": "undetected"}


def fail(message):
    print(f"merge_fault_reports: {message}", file=sys.stderr)
    sys.exit(1)


def counts_of(entries):
    counts = {"total": 0, "detected": 0, "possibly_detected": 0, "undetected": 0}
    for entry in entries:
        for key in counts:
            counts[key] += entry[key]
    counts["coverage"] = counts["detected"] / counts["total"] if counts["total"] else 0.0
    return counts


def report_text(merged):
    head = {key: merged[key] for key in merged if key != "list"}
    text = json.dumps(head, indent=1, ensure_ascii=False)[:-2]
    text += ',\n "list": ['
    entries = [json.dumps(entry, separators=(",", ":"), ensure_ascii=False)
               for entry in merged["list"]]
    text += ("\n  " + ",\n  ".join(entries) + "\n ]") if entries else "]"
    return text + "\n}\n"


def whole_number(value):
    return isinstance(value, int) and not isinstance(value, bool) and value >= 0


def read_report(path):
    """The report's shard (K, N) and its contents, or a refusal."""
    try:
        with open(path, "rb") as file:
            report = json.loads(file.read().decode("utf-8"))
    except OSError as error:
        fail(f"{path}: {error.strerror or error}")
    except ValueError:
        fail(f"{path}: not a JSON fault report (only the JSON form merges, not "
             "--faults-format text)")
    keys = ("vector_file", "vectors", "faults", "collapsed", "list")
    if not isinstance(report, dict) or any(key not in report for key in keys):
        fail(f"{path}: not a JSON fault report (no {', '.join(keys)})")
    shard = report.get("shard", "0/1")
    match = re.fullmatch(r"([0-9]+)/([0-9]+)", shard) if isinstance(shard, str) else None
    if not match or int(match[1]) >= int(match[2]):
        fail(f"{path}: shard {shard!r} is not K/N with K < N")
    index, total = int(match[1]), int(match[2])
    if total > 1 and not isinstance(report.get("shard_of"), str):
        fail(f"{path}: shard {shard} has no \"shard_of\" (written by an older gatesim?)")
    # The counts are those of the list; the collapsed ones at most.
    found = {"total": len(report["list"]), "detected": 0, "possibly_detected": 0,
             "undetected": 0}
    for entry in report["list"]:
        status = entry.get("status") if isinstance(entry, dict) else None
        if status not in STATUSES:
            fail(f"{path}: a fault of the list has no known status")
        found[STATUSES[status]] += 1
    faults, collapsed = report["faults"], report["collapsed"]
    for counts in (faults, collapsed):
        if not isinstance(counts, dict) or not all(
                whole_number(counts.get(key)) for key in found):
            fail(f"{path}: counts that are not whole numbers")
    if any(faults[key] != found[key] for key in found) or any(
            collapsed[key] > faults[key] for key in found) or collapsed["total"] != sum(
            collapsed[key] for key in ("detected", "possibly_detected", "undetected")):
        fail(f"{path}: the counts do not match the list of faults")
    return index, total, report


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("reports", nargs="+", metavar="SHARD_REPORT")
    parser.add_argument("-o", "--output", help="write the merged report here (default: stdout)")
    options = parser.parse_args()
    shards = {}
    count = None
    for path in options.reports:
        index, total, report = read_report(path)
        if count is None:
            count, first, first_path = total, report, path
        if total != count:
            fail(f"{path}: shard {index}/{total} is not one of {count} "
                 f"(as in {first_path})")
        same = ("vector_file", "vectors", "shard_of")
        if any(report.get(key) != first.get(key) for key in same):
            fail(f"{path}: a shard of another network, fault list or vector file than "
                 f"{first_path}")
        if index in shards:
            fail(f"{path}: shard {index}/{count} is given twice")
        shards[index] = report
    if len(shards) < count:
        # The first few: N may be as large as 2^64 - 1.
        missing = []
        for k in range(count):
            if k not in shards:
                missing.append(f"{k}/{count}")
            if len(missing) == 5:
                break
        more = ", ..." if count - len(shards) > len(missing) else ""
        fail("missing shards: " + ", ".join(missing) + more)
    # Shard k of a list of `size` faults holds faults k, k + N, ...
    size = sum(len(shards[k]["list"]) for k in range(count))
    for k in range(count):
        if len(shards[k]["list"]) != (size - k + count - 1) // count:
            fail(f"shard {k}/{count} holds {len(shards[k]['list'])} faults, but the shards "
                 f"of one list of {size} faults hold {(size - k + count - 1) // count}")
    merged = {"vector_file": first["vector_file"], "vectors": first["vectors"],
              "faults": counts_of(shards[k]["faults"] for k in range(count)),
              "collapsed": counts_of(shards[k]["collapsed"] for k in range(count)),
              "list": [shards[i % count]["list"][i // count] for i in range(size)]}
    text = report_text(merged).encode("utf-8")
    if not options.output:
        try:
            sys.stdout.buffer.write(text)
            sys.stdout.flush()
        except OSError as error:
            fail(f"standard output: {error.strerror or error}")
        return
    for path in options.reports:
        try:
            if os.path.samefile(path, options.output):
                fail(f"{options.output}: Is also a report to merge; left as it was")
        except OSError:
            pass  # not there yet
    write_whole(options.output, text)


def write_whole(output, text):
    """Writes text to output so that output is either its earlier self or
    the whole of text, never a cut file: a regular file (or a new name) gets
    a temporary beside it that is renamed into place only once written. A
    device, FIFO or other file that is not a regular file is written as it
    stands: renaming over /dev/full would replace the device, not fill it."""
    if os.path.isdir(output):
        fail(f"{output}: Is a directory")
    if os.path.exists(output) and not os.path.isfile(output):
        try:
            with open(output, "wb") as file:
                file.write(text)
        except OSError as error:
            fail(f"{output}: {error.strerror or error}")
        return
    target = os.path.realpath(output)  # a link stays a link to the new report
    folder, name = os.path.split(target)
    temporary = None
    try:
        handle, temporary = tempfile.mkstemp(dir=folder, prefix=f".{name}.")
        with os.fdopen(handle, "wb") as file:
            file.write(text)
            os.fchmod(file.fileno(), mode_for(target))
        os.replace(temporary, target)
        temporary = None
    except OSError as error:
        fail(f"{output}: {error.strerror or error}")
    finally:
        if temporary is not None:  # also when interrupted
            try:
                os.unlink(temporary)
            except OSError:
                pass

def mode_for(target):
    """The permissions open() would leave: the earlier file's, or those a
    new file gets under the umask (mkstemp makes its file private)."""
    try:
        return os.stat(target).st_mode & 0o7777
    except FileNotFoundError:
        umask = os.umask(0)
        os.umask(umask)
        return 0o666 & ~umask


if __name__ == "__main__":
    main()
