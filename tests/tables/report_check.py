#!/usr/bin/python3
"""Reads gatesim's test reports as their consumers do: the JUnit XML with
xml.etree (the structure CI test reporters read: testsuites > testsuite >
testcase > failure, with consistent counts) and the JSON against the schema
in docs/ (python3-jsonschema). Exit status 77 (skipped) without jsonschema.

usage: report_check.py GATESIM SOURCE_DIR"""

import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def gatesim(binary, folder, *args):
    return subprocess.run([binary, "-q", *args], cwd=folder, capture_output=True, text=True,
                          timeout=60)


def check_junit(path, expect_failures):
    root = ElementTree.parse(path).getroot()
    assert root.tag == "testsuites", root.tag
    cases = failures = 0
    for suite in root:
        assert suite.tag == "testsuite" and suite.get("name"), suite.attrib
        suite_cases = suite.findall("testcase")
        suite_failures = [c for c in suite_cases if c.find("failure") is not None]
        assert int(suite.get("tests")) == len(suite_cases), suite.attrib
        assert int(suite.get("failures")) == len(suite_failures), suite.attrib
        for case in suite_cases:
            assert case.get("classname") and case.get("name"), case.attrib
            failure = case.find("failure")
            if failure is not None:
                assert failure.get("message") and "expected" in failure.text, failure.text
        cases += len(suite_cases)
        failures += len(suite_failures)
    assert int(root.get("tests")) == cases and int(root.get("failures")) == failures
    # CI tools merge suites and cases of one name: every one is named once.
    names = [suite.get("name") for suite in root]
    assert len(set(names)) == len(names), names
    ids = [(c.get("classname"), c.get("name")) for c in root.iter("testcase")]
    assert len(set(ids)) == len(ids), ids
    assert (failures > 0) == expect_failures, (path, failures)


def check_names(binary, folder, schema, jsonschema):
    """Names that messages show as they are but XML does not allow (U+FFFE,
    U+FFFF), and bytes that are not UTF-8, which both forms show escaped."""
    noncharacter, other = "o\ufffe".encode(), b"p\xff"
    with open(os.path.join(folder, "names.txt"), "wb") as f:
        for name in (noncharacter, other):
            f.write(b"<output id='%s'/>\n<gate type='not'>\n<input id='a'/>\n"
                    b"<output id='%s'/>\n</gate>\n" % (name, name))
    table = "t\uffff.tbl".encode()
    with open(os.path.join(os.fsencode(folder), table), "wb") as f:
        f.write(b"a '%s' '%s'\n0 0 0\n" % (noncharacter, other))
    for form in ("junit", "json"):
        report = os.path.join(folder, "names." + form)
        run = subprocess.run([binary, "-q", "-l", "names.txt", "-t", table, "--report", report,
                              "--report-format", form], cwd=folder, capture_output=True,
                             timeout=60)
        assert run.returncode == 3, run.stderr
        if form == "junit":
            check_junit(report, True)
            continue
        with open(report, encoding="utf-8") as f:
            data = json.load(f)
        jsonschema.validate(data, schema, cls=jsonschema.Draft7Validator)
        outputs = [m["output"] for m in data["tests"][0]["failing_rows"][0]["mismatches"]]
        assert outputs == ["o\ufffe", "p\\xff"], outputs


def main():
    binary, source = sys.argv[1], sys.argv[2]
    try:
        import jsonschema
    except ImportError:
        print("python3-jsonschema is not installed (scripts/setup.sh installs it)")
        return 77
    with open(os.path.join(source, "docs", "test-report.schema.json")) as f:
        schema = json.load(f)
    jsonschema.Draft7Validator.check_schema(schema)
    examples = os.path.join(source, "examples", "adder4")
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "wrong.bench"), "w") as f:
            with open(os.path.join(examples, "adder.bench")) as right:
                f.write(right.read().replace("x0 = NAND", "x0 = NOR"))
        # A name that needs escaping in XML and in messages.
        with open(os.path.join(folder, "a&<'b\".tbl"), "w") as f:
            f.write("a[4] b[4] c0 s[4] c4\n* 1 0 (a+1) x\n3 4 1 8 0\n")
        runs = {
            "pass": ["-l", os.path.join(examples, "description.txt"), "-t",
                     os.path.join(examples, "table.txt"), "--reference",
                     os.path.join(examples, "adder.bench"), "--test-all"],
            "fail": ["--import", "wrong.bench", "-t", "a&<'b\".tbl", "--reference",
                     os.path.join(examples, "adder.bench"), "--seed", "3", "--test-random",
                     "1000", "--test-all"],
        }
        for name, args in runs.items():
            for form in ("junit", "json"):
                report = os.path.join(folder, name + "." + form)
                run = gatesim(binary, folder, *args, "--report", report, "--report-format", form)
                assert run.returncode == (0 if name == "pass" else 3), run.stderr
                if form == "junit":
                    check_junit(report, name == "fail")
                    continue
                with open(report) as f:
                    data = json.load(f)
                jsonschema.validate(data, schema, cls=jsonschema.Draft7Validator)
                totals = data["totals"]
                assert totals["rows"] == sum(t["rows"] for t in data["tests"]), totals
                assert totals["passed"] + totals["failed"] == totals["rows"], totals
                assert (totals["failed"] > 0) == (name == "fail"), totals
                assert abs(totals["score"] - totals["passed"] / totals["rows"]) < 1e-9, totals
                kinds = [t["kind"] for t in data["tests"]]
                assert kinds == (["table", "all"] if name == "pass" else
                                 ["table", "random", "all"]), kinds
        check_names(binary, folder, schema, jsonschema)
    print("JUnit reports read by xml.etree, JSON reports valid against the schema")
    return 0


if __name__ == "__main__":
    sys.exit(main())
