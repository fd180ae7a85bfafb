#!/usr/bin/python3
"""Shards of a large simulation study, as the job array of a cluster writes
them (the format tarnex-cli selection --format jsonl writes), for measuring
the merge: SHARDS files of LINES data sets each, in four conditions, K = 1 to
6, four criteria and the two tests.

    make_shards.py FOLDER SHARDS LINES
"""
import json
import random
import sys
from pathlib import Path

CRITERIA = ["AIC", "BIC", "SABIC", "tarnex"]


def header():
    made = {"--criteria": "", "--bic-scale": "", "--column": "", "-n": "", "--decimal-comma": "",
            "--decimal-point": "", "--condition": "", "--path": "n{n}/sep{sep}/rep{rep}/*"}
    return {"tarnex_selection_shard": {"version": 2, "alpha": 0.05, "criteria": [],
                                       "excluded_rule": ["incomplete", "not-replicated", "not-terminated",
                                                         "conflicting", "cut-short"],
                                       "true_k": None, "made_with": made}}


def line(rng, shard, i):
    n, sep = rng.choice(["200", "600"]), rng.choice(["1.5", "3"])
    rep = f"{shard:05d}-{i:03d}"
    folder = f"/study/n{n}/sep{sep}/rep{rep}"
    ks = [1, 2, 3, 4, 5, 6] if rng.random() > 0.02 else [1, 2, 3, 5, 6]
    chosen = {c: rng.choice(ks[1:]) for c in CRITERIA}
    tests = {t: [[k, "" if k == 1 else f"{rng.random():.4f}"] for k in ks] for t in ("BLRT", "LMR")}
    return {"condition": [["n", n], ["sep", sep]], "data_set": folder + "/data.dat", "rep": rep,
            "files": [f"{folder}/lpa_c{k}.out" for k in ks], "ks": ks,
            "not_replicated": rng.random() < 0.01, "not_terminated": False, "conflicting": False,
            "cut_short": False, "flagged_files": [], "true_k": None, "chosen": chosen, "tests": tests}


def main():
    folder, shards, lines = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(35)
    for s in range(shards):
        rows = [json.dumps(header(), separators=(",", ":"))]
        rows += [json.dumps(line(rng, s, i), separators=(",", ":")) for i in range(lines)]
        rows.append(json.dumps({"tarnex_selection_shard_end": {"data_sets": lines}}, separators=(",", ":")))
        (folder / f"shard-{s:05d}.jsonl").write_text("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
