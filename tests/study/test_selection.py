#!/usr/bin/python3
"""tarnex-cli's selection table held against a computation of its own: a study
tree made by make_study.py (models fitted by scikit-learn, written as Mplus
outputs and as a long table) is decided here, data set by data set, from the
figures as they were printed, and the shares are compared with tarnex-cli's
JSON, from the outputs, from the table, and from shards merged in a shuffled
order.

    test_selection.py TARNEX_CLI TREE_FOLDER
The tree is made (once, and again when its generator changes) in TREE_FOLDER.
"""

import hashlib
import json
import math
import random
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
CLI = None
TREE = None
PATTERN = "n{n}/sep{sep}/rep{rep}/*"
CRITERIA = ["tarnex", "BIC", "SABIC", "AIC", "LMR", "BLRT"]
Z = 1.959964


def make_tree(folder):
    stamp = hashlib.sha256(b"".join((HERE / name).read_bytes()
                                    for name in ("make_study.py", "mplusshape.py"))).hexdigest()
    marker = folder / "made-by"
    if marker.exists() and marker.read_text() == stamp:
        print(f"study tree: reused {folder}", file=sys.stderr)
        return
    start = time.monotonic()
    subprocess.run(["/usr/bin/python3", str(HERE / "make_study.py"), str(folder), "20"], check=True)
    marker.write_text(stamp)
    print(f"study tree: made in {time.monotonic() - start:.1f} s", file=sys.stderr)


def run(*arguments, expect=0, stdin=None):
    result = subprocess.run([CLI, *arguments], capture_output=True, text=True, input=stdin)
    if result.returncode != expect:
        raise AssertionError(f"exit {result.returncode} for {arguments}: {result.stderr[:2000]}")
    return result


# ----- the computation of our own ---------------------------------------------

def walk(steps, alpha=0.05):
    """The K a likelihood-ratio test chooses: steps are (K, p text) by K."""
    if len(steps) < 2 or all(not p for _, p in steps[1:]):
        return None
    for (k0, _), (k1, p) in zip(steps, steps[1:]):
        if k1 != k0 + 1 or not p:
            return None
        if not float(p) < alpha:
            return k0
    return steps[-1][0]


def decide(models):
    """Each criterion's K for one data set's models (each a record of models.json)."""
    chosen = {}
    for key, value in (("tarnex", tarnex), ("BIC", lambda m: float(m["BIC"])),
                       ("SABIC", lambda m: float(m["SABIC"])), ("AIC", lambda m: float(m["AIC"]))):
        values = [(value(m), m["K"]) for m in models]
        chosen[key] = min(values)[1] if len({k for _, k in values}) > 1 else None
    for test in ("LMR", "BLRT"):
        if any(m[test] for m in models):
            chosen[test] = walk(sorted((m["K"], m[test] or "") for m in models))
    return chosen


def tarnex(model):
    bic = float(model["BIC"])
    if model["K"] == 1:
        return bic
    return bic + 2 * (1 - float(model["entropy"])) * model["N"] * math.log(model["K"])


def expected(source, true_k, excluded=("incomplete", "not-replicated", "not-terminated")):
    """The selection table of the study as its figures give it: source is
    "outputs" (which flag what the outputs say) or "table"."""
    records = json.loads((TREE / "models.json").read_text())["models"]
    data_sets = {}
    for record in records:
        condition = tuple(sorted(record["condition"].items()))
        data_set = data_sets.setdefault((condition, record["rep"]),
                                        {"models": [], "flags": set()})
        special = record["special"]
        if special == "missing":
            continue
        if special == "not terminated":
            if source == "outputs":
                data_set["flags"].add("not-terminated")
            continue
        if special == "not replicated" and source == "outputs":
            data_set["flags"].add("not-replicated")
        data_set["models"].append(record)
    conditions = {}
    for (condition, rep), data_set in data_sets.items():
        ks = sorted(m["K"] for m in data_set["models"])
        if ks != [1, 2, 3, 4]:
            data_set["flags"].add("incomplete")
        entry = conditions.setdefault(condition, {"data_sets": 0, "excluded": {
            "incomplete": 0, "not-replicated": 0, "not-terminated": 0}, "chosen": {}})
        entry["data_sets"] += 1
        for flag in data_set["flags"]:
            entry["excluded"][flag] += 1
        if data_set["flags"] & set(excluded):
            continue
        for key, k in decide(data_set["models"]).items():
            entry["chosen"].setdefault(key, []).append(k)
    for entry in conditions.values():
        entry["criteria"] = {}
        for key, ks in entry["chosen"].items():
            counted = [k for k in ks if k is not None]
            shares = {str(k): sum(1 for c in counted if c == k) / len(counted) for k in range(1, 5)}
            row = {"chosen": shares, "counted": len(counted)}
            if true_k:
                correct = sum(1 for c in counted if c == true_k)
                row.update(correct=correct / len(counted),
                           under=sum(1 for c in counted if c < true_k) / len(counted),
                           over=sum(1 for c in counted if c > true_k) / len(counted),
                           correct_ci=wilson(correct, len(counted)))
            entry["criteria"][key] = row
    return conditions


def wilson(successes, n):
    p = successes / n
    denominator = 1 + Z * Z / n
    centre = (p + Z * Z / (2 * n)) / denominator
    half = Z * math.sqrt(p * (1 - p) / n + Z * Z / (4 * n * n)) / denominator
    return [0.0 if successes == 0 else centre - half, 1.0 if successes == n else centre + half]


class Selection(unittest.TestCase):

    def same(self, got, want, fields):
        """The JSON's conditions against the computation, the condition's fields renamed."""
        self.assertEqual(len(got["conditions"]), len(want))
        for condition in got["conditions"]:
            key = tuple(sorted((fields.get(f, f), v) for f, v in condition["condition"].items()))
            mine = want[key]
            self.assertEqual(condition["data_sets"], mine["data_sets"], key)
            self.assertEqual(condition["excluded"], mine["excluded"], key)
            self.assertEqual(sorted(condition["criteria"]), sorted(mine["criteria"]), key)
            for criterion, row in condition["criteria"].items():
                expected_row = mine["criteria"][criterion]
                self.assertEqual(row["counted"], expected_row["counted"], (key, criterion))
                for k, share in expected_row["chosen"].items():
                    self.assertAlmostEqual(row["chosen"][k], share, places=12, msg=(key, criterion, k))
                for name in ("correct", "under", "over"):
                    if name in expected_row:
                        self.assertAlmostEqual(row[name], expected_row[name], places=12)
                    else:
                        self.assertIsNone(row[name])
                if "correct_ci" in expected_row:
                    for got_bound, want_bound in zip(row["correct_ci"], expected_row["correct_ci"]):
                        self.assertAlmostEqual(got_bound, want_bound, places=12)

    def test_1_outputs_with_and_without_a_true_k(self):
        outputs = str(TREE / "outputs")
        for true_k in (3, None):
            arguments = ["selection", "--format", "json", "--path", PATTERN, outputs]
            if true_k:
                arguments[1:1] = ["--true-k", str(true_k)]
            got = json.loads(run(*arguments).stdout)
            self.assertEqual(got["true_k"], true_k)
            self.assertEqual(got["excluded_rule"], ["incomplete", "not-replicated", "not-terminated"])
            self.same(got, expected("outputs", true_k), {})
        # Every data set counted when none is left out.
        got = json.loads(run("selection", "--format", "json", "--exclude", "none", "--true-k", "3",
                             "--path", PATTERN, outputs).stdout)
        self.assertEqual(got["excluded_rule"], [])
        self.same(got, expected("outputs", 3, excluded=()), {})

    def test_2_the_long_table(self):
        got = json.loads(run("selection", "--format", "json", "--true-k", "3", "--condition",
                             "n,separation", str(TREE / "study.csv")).stdout)
        self.same(got, expected("table", 3), {"separation": "sep"})

    def test_3_shards_merged_in_any_order(self):
        outputs = TREE / "outputs"
        single = run("selection", "--format", "json", "--true-k", "3", "--path", PATTERN,
                     str(outputs)).stdout
        folders = sorted(str(p) for p in outputs.glob("n*/sep*/rep*"))
        random.Random(7).shuffle(folders)
        with tempfile.TemporaryDirectory() as temporary:
            shards = []
            for i in range(3):
                lines = run("selection", "--format", "jsonl", "--jobs", str(i + 1), "--path",
                            PATTERN, *folders[i::3]).stdout.splitlines()
                head, body = lines[:1], lines[1:]
                random.Random(i).shuffle(body)
                shard = Path(temporary) / f"shard-{i}.jsonl"
                shard.write_text("\n".join(head + body) + "\n")
                shards.append(str(shard))
            random.Random(3).shuffle(shards)
            merged = run("selection", "--format", "json", "--true-k", "3", *shards).stdout
            self.assertEqual(json.loads(merged), json.loads(single))
            # The alpha acts at the merge: the tests' decisions follow it.
            strict = json.loads(run("selection", "--format", "json", "--alpha", "0.0001", *shards).stdout)
            loose = json.loads(run("selection", "--format", "json", *shards).stdout)
            tests = [c for c in loose["conditions"] if "LMR" in c["criteria"]]
            self.assertTrue(tests)
            self.assertNotEqual([c["criteria"]["LMR"] for c in strict["conditions"] if "LMR" in c["criteria"]],
                                [c["criteria"]["LMR"] for c in tests])

    def test_4_each_data_set_for_re_analysis(self):
        with tempfile.TemporaryDirectory() as temporary:
            table = Path(temporary) / "per.csv"
            run("selection", "--per-data-set", str(table), "--path", PATTERN, str(TREE / "outputs"))
            lines = table.read_text().splitlines()
            header = lines[0].split(",")
            self.assertEqual(header[:2], ["n", "sep"])
            self.assertIn("tarnex", header)
            records = json.loads((TREE / "models.json").read_text())["models"]
            data_sets = {(r["condition"]["n"], r["condition"]["sep"], r["rep"]) for r in records}
            self.assertEqual(len(lines) - 1, len(data_sets))
            incomplete = [line for line in lines[1:] if ",TRUE," in line.split("data.dat", 1)[1][:30]]
            self.assertGreaterEqual(len(incomplete), 2)

    def test_5_formats_and_pictures(self):
        outputs = str(TREE / "outputs")
        csv = run("selection", "--format", "csv", "--true-k", "3", "--path", PATTERN, outputs).stdout
        header = csv.splitlines()[0].split(",")
        self.assertEqual(header[:3], ["n", "sep", "criterion"])
        self.assertIn("correct_high", header)
        markdown = run("selection", "--format", "markdown", "--path", PATTERN, outputs).stdout
        self.assertTrue(markdown.startswith("| n | sep | Criterion | K = 1 |"))
        latex = run("selection", "--format", "latex", "--path", PATTERN, outputs).stdout
        self.assertIn("\\toprule", latex)
        table = run("selection", "--true-k", "3", "--path", PATTERN, outputs).stdout
        self.assertIn("Condition n = 200, sep = 1.5: 20 data sets (1 incomplete", table)
        with tempfile.TemporaryDirectory() as temporary:
            for name in ("plot.svg", "plot.png"):
                picture = Path(temporary) / name
                run("selection", "--true-k", "3", "--plot", str(picture), "--path", PATTERN, outputs)
                data = picture.read_bytes()
                self.assertTrue(data.startswith(b"\x89PNG") if name.endswith("png")
                                else data.startswith(b"<svg"))

    def test_6_refusals(self):
        table = str(TREE / "study.csv")
        run("selection", "--format", "yaml", table, expect=2)
        run("selection", "--exclude", "some", table, expect=2)
        run("selection", "--alpha", "5", table, expect=2)
        with tempfile.TemporaryDirectory() as temporary:
            with_true_k = Path(temporary) / "truth.csv"
            text = (TREE / "study.csv").read_text().splitlines()
            with_true_k.write_text("\n".join([text[0] + ",true_k"] + [line + ",3" for line in text[1:]]) + "\n")
            run("selection", "--true-k", "3", "--condition", "n", str(with_true_k), expect=2)
            got = json.loads(run("selection", "--format", "json", "--condition", "n,separation",
                                 str(with_true_k)).stdout)
            self.assertEqual(got["true_k"], 3)
            # A Monte Carlo summary is no model.
            monte = Path(temporary) / "mc.out"
            source = (TREE / "outputs/n200/sep3/rep001/lpa_c2.out").read_text()
            monte.write_text(source.replace("  ANALYSIS: TYPE = MIXTURE;",
                                            "  MONTECARLO: NAMES = y1-y4;\n    NREPS = 500;\n"
                                            "  ANALYSIS: TYPE = MIXTURE;"))
            said = run(str(monte), expect=1).stderr
            self.assertIn("Monte Carlo", said)

    def test_7_two_samples_of_one_n_in_a_table(self):
        records = [r for r in json.loads((TREE / "models.json").read_text())["models"]
                   if r["condition"] == {"n": "200", "sep": "3"} and r["rep"] in ("001", "002")]
        lines = ["Sample\tK\tN\tBIC\tEntropy"]
        for r in records:
            lines.append(f"{'girls' if r['rep'] == '001' else 'boys'}\t{r['K']}\t{r['N']}\t{r['BIC']}"
                         f"\t{r['entropy'] or ''}")
        got = json.loads(run("--format", "json", stdin="\n".join(lines) + "\n").stdout)
        self.assertNotIn("preferred", got)
        decisions = {d["data_set"]: d["preferred"]["tarnex"]["K"] for d in got["decisions"]}
        for sample, rep in (("girls", "001"), ("boys", "002")):
            mine = decide([r for r in records if r["rep"] == rep])
            self.assertEqual(decisions[sample], mine["tarnex"])


if __name__ == "__main__":
    CLI, TREE = sys.argv[1], Path(sys.argv[2])
    make_tree(TREE)
    sys.argv[1:] = sys.argv[3:]
    started = time.monotonic()
    result = unittest.main(exit=False, verbosity=2).result
    print(f"selection tests: {time.monotonic() - started:.1f} s", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() else 1)
