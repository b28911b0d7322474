#!/usr/bin/env python3
"""Merges the JSON fault reports of the shards of one fault list into the
report of the whole list, as one run without --fault-shard writes it.

    merge_fault_reports.py [-o MERGED] SHARD_REPORT...

Every shard 0/N to N-1/N of the same vector file and vector count must be
given once; the faults come back in the order of the whole list (fault i
from shard i mod N), and the counts and coverages are those of the whole
list. Exit status 0, or 1 with a message naming the report at fault.
"""
import argparse
import json
import sys


def fail(message):
    print(f"merge_fault_reports: {message}", file=sys.stderr)
    sys.exit(1)


def counts_of(entries):
    counts = {"total": 0, "detected": 0, "possibly_detected": 0, "undetected": 0}
    for entry in entries:
        counts["total"] += entry["total"]
        for key in ("detected", "possibly_detected", "undetected"):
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("reports", nargs="+", metavar="SHARD_REPORT")
    parser.add_argument("-o", "--output", help="write the merged report here (default: stdout)")
    options = parser.parse_args()
    shards = {}
    count = None
    for path in options.reports:
        try:
            with open(path, encoding="utf-8") as file:
                report = json.load(file)
        except (OSError, ValueError) as error:
            fail(f"{path}: {error}")
        shard = report.get("shard", "0/1")
        try:
            index, total = (int(part) for part in shard.split("/"))
        except ValueError:
            fail(f"{path}: shard {shard!r} is not K/N")
        if count is None:
            count, first = total, report
        if total != count:
            fail(f"{path}: shard {shard} is not one of {count}")
        if (report["vector_file"], report["vectors"]) != (first["vector_file"], first["vectors"]):
            fail(f"{path}: another vector file or vector count than {options.reports[0]}")
        if index in shards:
            fail(f"{path}: shard {shard} is given twice")
        shards[index] = report
    missing = [f"{k}/{count}" for k in range(count) if k not in shards]
    if missing:
        fail("missing shards: " + ", ".join(missing))
    size = sum(len(shards[k]["list"]) for k in range(count))
    merged = {"vector_file": first["vector_file"], "vectors": first["vectors"],
              "faults": counts_of(shards[k]["faults"] for k in range(count)),
              "collapsed": counts_of(shards[k]["collapsed"] for k in range(count)),
              "list": [shards[i % count]["list"][i // count] for i in range(size)]}
    text = report_text(merged)
    if options.output:
        with open(options.output, "w", encoding="utf-8") as file:
            file.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
