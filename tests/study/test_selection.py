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
import os
import random
import shutil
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


REASONS = ("incomplete", "not-replicated", "not-terminated", "conflicting", "cut-short")


def expected(source, true_k, excluded=REASONS):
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
        entry = conditions.setdefault(condition, {"data_sets": 0, "excluded": dict.fromkeys(REASONS, 0),
                                                  "chosen": {}})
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
            self.assertEqual(got["excluded_rule"], list(REASONS))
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
                head, body, trailer = lines[:1], lines[1:-1], lines[-1:]
                random.Random(i).shuffle(body)
                shard = Path(temporary) / f"shard-{i}.jsonl"
                shard.write_text("\n".join(head + body + trailer) + "\n")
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


# ----- attacks: every data set once, every file accounted for -------------------

def small_study(root, reps=("001", "002", "003", "004")):
    """Four replications of one condition (their outputs carry LMR and BLRT), copied."""
    for rep in reps:
        shutil.copytree(TREE / "outputs/n600/sep3" / f"rep{rep}", root / "n600/sep3" / f"rep{rep}")
    return root


def shares(result):
    return {c["criteria"]["tarnex"]["counted"]: c["criteria"]["tarnex"]["chosen"]
            for c in json.loads(result.stdout)["conditions"]}


def as_user(arguments):
    """Runs as nobody where the tests run as root, who reads every folder."""
    if os.geteuid() == 0:
        return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *arguments]
    return arguments


class Attacks(unittest.TestCase):

    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory()
        self.root = Path(self.temporary.name)
        os.chmod(self.root, 0o755)
        self.study = small_study(self.root / "study")
        self.single = run("selection", "--format", "json", "--path", PATTERN, str(self.study))

    def tearDown(self):
        for folder in self.root.rglob("*"):
            if folder.is_dir() and not folder.is_symlink():
                folder.chmod(0o755)
        self.temporary.cleanup()

    def shard(self, name, *folders, options=()):
        path = self.root / name
        path.write_text(run("selection", "--format", "jsonl", "--path", PATTERN, *options,
                            *map(str, folders)).stdout)
        return path

    def test_a_data_set_is_counted_once_however_it_is_reached(self):
        s1 = self.shard("s1.jsonl", self.study / "n600/sep3/rep001", self.study / "n600/sep3/rep002")
        s2 = self.shard("s2.jsonl", self.study / "n600/sep3/rep003", self.study / "n600/sep3/rep004")
        copy = self.root / "copy.jsonl"
        shutil.copy(s1, copy)
        (self.root / "link").symlink_to(self.study)
        (self.study / "n600/sep3/rep001/shard-saved-here.jsonl").write_text(s1.read_text())
        single = json.loads(self.single.stdout)
        # Reached twice by path: read once, and no word.
        for arguments in ([str(self.study), str(self.root / "link")],
                          [str(self.study), str(self.study / "n600/../n600")],
                          [str(s1), str(s1), str(s2)]):
            with self.subTest(arguments=arguments):
                got = run("selection", "--format", "json", "--path", PATTERN, *arguments)
                self.assertEqual(json.loads(got.stdout)["conditions"], single["conditions"])
        # A shard inside the study is not data: said in one line, not counted.
        self.assertIn("shard files (.jsonl) inside folders", self.single.stderr + run(
            "selection", "--path", PATTERN, str(self.study)).stderr)
        # A copy of a shard repeats its data sets: counted once, each repeat named.
        repeated = run("selection", "--format", "json", str(s1), str(copy), str(s2), expect=1)
        self.assertEqual(json.loads(repeated.stdout)["conditions"], single["conditions"])
        self.assertEqual(repeated.stderr.count("it is counted once"), 2, repeated.stderr)
        # Met twice with other decisions, it is left out and named.
        lines = copy.read_text().splitlines()
        line = json.loads(lines[1])
        line["chosen"]["tarnex"] = 1 if line["chosen"]["tarnex"] != 1 else 2
        copy.write_text("\n".join([lines[0], json.dumps(line), *lines[2:]]) + "\n")
        differing = run("selection", "--format", "json", str(s1), str(copy), str(s2), expect=1)
        self.assertIn("with other decisions; it is left out", differing.stderr)
        self.assertEqual(json.loads(differing.stdout)["conditions"][0]["data_sets"], 3)

    def test_shards_that_cannot_be_checked_are_refused(self):
        s1 = self.shard("s1.jsonl", self.study / "n600/sep3/rep001", self.study / "n600/sep3/rep002")
        s2 = self.shard("s2.jsonl", self.study / "n600/sep3/rep003", self.study / "n600/sep3/rep004")
        text = s1.read_text().splitlines()
        header = json.loads(text[0])
        self.assertEqual(header["tarnex_selection_shard"]["version"], 2)
        self.assertEqual(json.loads(text[-1]), {"tarnex_selection_shard_end": {"data_sets": 2}})
        cases = {
            "cut at a line": ("\n".join(text[:2]) + "\n", "ends before its trailer"),
            "empty": ("", "is empty"),
            "another count": ("\n".join(text[:2] + text[-1:]) + "\n", "where its trailer counts 2"),
            "newer": ("\n".join([text[0].replace('"version":2', '"version":9')] + text[1:]) + "\n",
                      "newer Tarnex"),
        }
        for name, (content, said) in cases.items():
            with self.subTest(name):
                bad = self.root / "bad.jsonl"
                bad.write_text(content)
                got = run("selection", "--format", "json", str(bad), str(s2), expect=1)
                self.assertIn(said, got.stderr)
                self.assertEqual(json.loads(got.stdout)["conditions"][0]["data_sets"], 2)
        # Made with other options: refused, naming the option.
        other = self.shard("other.jsonl", self.study / "n600/sep3/rep003", options=("--criteria", "caic"))
        got = run("selection", str(s1), str(other), expect=1)
        self.assertIn("--criteria", got.stderr)
        self.assertEqual(got.stdout, "")
        # Written before shards had a version: merged, with a line saying so.
        old = self.root / "old.jsonl"
        old_header = {"tarnex_selection_shard": {k: v for k, v in header["tarnex_selection_shard"].items()
                                                 if k not in ("version", "made_with")}}
        old.write_text("\n".join([json.dumps(old_header)] + text[1:-1]) + "\n")
        got = run("selection", "--format", "json", str(old), str(s2))
        self.assertIn("cannot be checked", got.stderr)
        self.assertEqual(json.loads(got.stdout)["conditions"], json.loads(self.single.stdout)["conditions"])
        # An option that acts at the merge: the merge's own settles a difference, else it refuses.
        strict = self.shard("strict.jsonl", self.study / "n600/sep3/rep003",
                            self.study / "n600/sep3/rep004", options=("--alpha", "0.01"))
        refused = run("selection", str(s1), str(strict), expect=1)
        self.assertIn("--alpha", refused.stderr)
        settled = run("selection", "--format", "json", "--alpha", "0.01", str(s1), str(strict))
        self.assertEqual(json.loads(settled.stdout)["alpha"], 0.01)
        self.assertIn("s1.jsonl: was made with --alpha 0.05", settled.stderr)
        # A task that got no folder writes a valid shard of no data set; a merge of such alone has none.
        nothing = self.root / "nothing.jsonl"
        nothing.write_text(run("selection", "--format", "jsonl").stdout)
        self.assertEqual(json.loads(nothing.read_text().splitlines()[-1]),
                         {"tarnex_selection_shard_end": {"data_sets": 0}})
        run("selection", "--format", "json", str(nothing), str(s1), str(s2))
        self.assertIn("no data set", run("selection", str(nothing), expect=1).stderr)

    def test_what_the_walk_cannot_take_is_named(self):
        reps = self.study / "n600/sep3"
        bad_name = os.fsencode(reps) + b"/rep\xff005"
        shutil.copytree(reps / "rep004", os.fsdecode(bad_name))
        moved = self.root / "elsewhere"
        shutil.move(str(reps / "rep003"), moved)
        (reps / "rep003").symlink_to(moved)
        got = run("selection", "--format", "json", "--path", PATTERN, str(self.study))
        self.assertEqual(json.loads(got.stdout)["conditions"][0]["data_sets"], 5)
        self.assertIn("rep\\xff005", run("selection", "--format", "csv", "--per-data-set",
                                           str(self.root / "per.csv"), str(self.study)).stdout +
                      (self.root / "per.csv").read_text())
        for mode in (0o000, 0o311):
            with self.subTest(mode=oct(mode)):
                (reps / "rep002").chmod(mode)
                result = subprocess.run(as_user([CLI, "selection", "--path", PATTERN, str(self.study)]),
                                        capture_output=True, text=True)
                (reps / "rep002").chmod(0o755)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("rep002: cannot be listed (Permission denied)", result.stderr)
        # A --path that matches nothing, and a folder with nothing to read.
        self.assertIn("--path matches no file",
                      run("selection", "--path", "x{n}/*", str(self.study), expect=1).stderr)
        empty = self.root / "empty"
        empty.mkdir()
        (empty / "data.dat").write_text("1 2 3\n")
        self.assertIn("holds no Mplus output", run("selection", str(empty), expect=1).stderr)

    def test_conflicts_are_flagged_counted_apart_and_listed(self):
        rep = self.study / "n600/sep3/rep001"
        shutil.copy(rep / "lpa_c3.out", rep / "lpa_c3_rerun.out")
        cut = self.study / "n600/sep3/rep002/lpa_c4.out"
        cut.write_bytes(cut.read_bytes()[:7000])
        got = run("selection", "--format", "json", "--per-data-set", str(self.root / "per.csv"),
                  "--path", PATTERN, str(self.study))
        condition = json.loads(got.stdout)["conditions"][0]
        self.assertEqual(condition["excluded"]["conflicting"], 1)
        self.assertEqual(condition["excluded"]["cut-short"], 1)
        self.assertEqual(condition["criteria"]["tarnex"]["counted"], 2)
        self.assertIn("lpa_c3_rerun.out", got.stderr)
        self.assertIn("ends before Mplus finished writing it", got.stderr)
        per = (self.root / "per.csv").read_text()
        self.assertIn("lpa_c3_rerun.out", per)
        self.assertIn("conflicting", per.splitlines()[0])
        counted = run("selection", "--format", "json", "--exclude", "none", "--path", PATTERN,
                      str(self.study))
        self.assertEqual(json.loads(counted.stdout)["conditions"][0]["criteria"]["tarnex"]["counted"], 4)
        # Outside a study, a cut-short output is a warning on a model still compared.
        plain = run("--format", "json", str(cut))
        self.assertIn("ends before Mplus finished writing it", plain.stderr)
        # Replications whose inputs all name one absolute file stay apart by folder.
        for output in self.study.rglob("*.out"):
            output.write_text(output.read_text().replace('FILE = "data.dat"', 'FILE = "/scratch/job/data.dat"'))
        scratch = run("selection", "--format", "json", "--exclude", "none", str(self.study))
        self.assertEqual(json.loads(scratch.stdout)["conditions"][0]["data_sets"], 4)
        self.assertIn("kept apart by folder", scratch.stderr)
        with_rep = run("selection", "--format", "json", "--exclude", "none", "--path", PATTERN,
                       str(self.study))
        self.assertEqual(json.loads(with_rep.stdout)["conditions"][0]["data_sets"], 4)
        self.assertNotIn("kept apart by folder", with_rep.stderr)

    def test_counts_past_the_limit_and_damaged_lines_are_refused(self):
        table = self.root / "big.csv"
        table.write_text("K,N,BIC,Entropy\n1,1377,32374,\n2,1377,32062,.747\n3,1377,31892,.774\n"
                         "1000000000,1377,31832,.794\n")
        got = run("selection", "--format", "json", str(table), expect=1)
        self.assertIn("big.csv:5: K = 1000000000 is past the limit of 1,000 classes", got.stderr)
        for value in ("1001", "1e300", "0"):
            run("selection", "--true-k", value, str(table), expect=2)
        s1 = self.shard("s1.jsonl", self.study / "n600/sep3/rep001")
        lines = s1.read_text().splitlines()
        line = json.loads(lines[1])
        for name, change, said in (
                ("huge K", {"ks": [1, 2, 3, 20000000]}, "past the limit"),
                ("K beyond 64 bits", {"ks": [1, 18446744073709551615]}, "past the limit"),
                ("K below 1", {"ks": [-9223372036854775808, 9223372036854775807]}, "no number of classes"),
                ("a choice not among its K", {"chosen": {**line["chosen"], "tarnex": 7}}, "not among its K"),
                ("a test given as a choice too", {"chosen": {**line["chosen"], "LMR": 3}}, "which is no criterion"),
                ("a test's K twice", {"tests": {"LMR": [[2, "0.01"], [2, "0.5"]]}}, "a K twice"),
        ):
            with self.subTest(name):
                s1.write_text("\n".join([lines[0], json.dumps({**line, **change}), lines[2]]) + "\n")
                got = run("selection", "--format", "json", str(s1), expect=1)
                self.assertIn(said, got.stderr)
                self.assertIn("s1.jsonl:2:", got.stderr)

    def test_problems_come_in_a_stable_order(self):
        for rep in ("001", "002", "003"):
            (self.study / "n600/sep3" / f"rep{rep}" / "notes.txt").write_text("not a table\n")
        first = run("selection", "--jobs", "3", "--path", PATTERN, str(self.study), expect=1).stderr
        for _ in range(3):
            self.assertEqual(run("selection", "--jobs", "3", "--path", PATTERN, str(self.study),
                                 expect=1).stderr, first)
        self.assertLess(first.index("rep001"), first.index("rep002"))


if __name__ == "__main__":
    CLI, TREE = sys.argv[1], Path(sys.argv[2])
    make_tree(TREE)
    sys.argv[1:] = sys.argv[3:]
    started = time.monotonic()
    result = unittest.main(exit=False, verbosity=2).result
    print(f"selection tests: {time.monotonic() - started:.1f} s", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() else 1)
