#!/usr/bin/python3
"""The page in headless Chromium from a file:// address, used as a person
would (keys, clicks, pastes, files) and cross-checked against tarnex-cli.

    test_page.py PAGE TARNEX_CLI SESSION_FIXTURE [SCREENSHOT_DIR]

Prints the page's size, how soon it is ready for input, and how long an edit
of 1,000 models takes to recompute and redraw; exits non-zero on any failure.
"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

PAGE, CLI, SESSION_FIXTURE = sys.argv[1:4]
SHOTS = sys.argv[4] if len(sys.argv) > 4 else None
DOWNLOADS = tempfile.mkdtemp(prefix="tarnex-page-")

# Thousands separators, Unicode minus signs and footnote marks, as papers print them.
PAPER_TABLE = ("Model\tK\tN\tBIC\tEntropy\tLL\tp\n"
               "equal\t1\t1377\t32,374\t\t\u221216,158.09\t8\n"
               "equal\t2\t1377\t32,062\t.747\t\u221215,969.56\t17\n"
               "equal\t3\t1377\t31,892a\t.774\t\u221215,852.04\t26\n"
               "equal\t4\t1377\t31,832*\t.794\t\u221215,789.52\t35\n")

TABLES = {
    "paper": PAPER_TABLE,
    "mclust-like": ("model,G,N,BIC,entropy\nVVV,1,272,-2322.2,\nVVV,2,272,-2354.4,0.99\n"
                    "VVV,3,272,-2346.1,0.93\nEEE,2,272,-2365.0,0.98\n"),
    "bad cells": ("K\tN\tBIC\tEntropy\n1\t500\t4000\t\n2\t500\t3900\t13\n3\t500\t3890\t.81\n"
                  "3\t500\t3890\t.81\n4\t500.5\t3880\t.8\n"),
    # No entropy column; R's row names; mclust's scale proven by LL and p.
    "no entropy": ("Label\tN\tK\tLL\tp\tBIC\nx\t500\t2\t-2000\t10\t4062.1\n"
                   "x\t500\t3\t-1950\t15\t3993.2\n"),
    "R row names": ("      G   N        LL npar       BIC   Entropy\n"
                    "VVV,1 1 272 -1289.797    5 -2607.623       NaN\n"
                    "VVV,2 2 272 -1130.264   11 -2322.192 0.9963387\n"
                    "VVV,3 3 272 -1127.199   17 -2349.696 0.8810480\n"),
}


def browser(width=1280, height=800):
    options = Options()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     f"--window-size={width},{height}", "--lang=en-US"):
        options.add_argument(argument)
    options.binary_location = "/usr/bin/chromium"
    options.add_experimental_option("prefs", {"download.default_directory": DOWNLOADS,
                                              "download.prompt_for_download": False})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": DOWNLOADS})
    return driver


def cli(fmt, text, *options):
    with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False, encoding="utf-8") as table:
        table.write(text)
    result = subprocess.run([CLI, "--format", fmt, *options, table.name], capture_output=True,
                            text=True, env=dict(os.environ, LC_ALL="C"))
    os.unlink(table.name)
    return result.stdout


def without_sources(report):
    """A report without what depends on where the files were: the page knows a
    file by its name (and its folder's, where one was chosen), the command line
    by its whole path."""
    report = json.loads(report)
    for model in report["models"]:
        model.pop("source")
        if model.get("data_set"):
            model["data_set"] = os.path.basename(model["data_set"])
    for decision in report.get("decisions", []):
        if decision.get("data_set"):
            decision["data_set"] = os.path.basename(decision["data_set"])
    report.pop("columns_left_out")
    return report


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.d = browser()

    @classmethod
    def tearDownClass(cls):
        errors = [e for e in cls.d.get_log("browser") if e["level"] == "SEVERE"]
        cls.d.quit()
        if errors:
            raise AssertionError(f"the browser reported errors: {errors}")

    def open(self, fresh=True):
        if fresh:
            self.d.get("file://" + PAGE)
            WebDriverWait(self.d, 10).until(lambda d: d.execute_script("return document.body.dataset.ready"))
            self.forget()
        else:
            self.wait_until_kept()
        self.d.get("file://" + PAGE)
        WebDriverWait(self.d, 10).until(lambda d: d.execute_script("return document.body.dataset.ready"))

    def forget(self):
        """Empties the page's storage: the models and the criteria asked for."""
        self.wait_until_kept()
        self.d.execute_async_script(
            "const done = arguments[arguments.length - 1]; localStorage.clear();"
            "if (!kept.db) return done();"
            "const t = kept.db.transaction('kept', 'readwrite'); t.objectStore('kept').clear(); t.oncomplete = done;")

    def wait_until_kept(self):
        """Until no edit waits to be kept in the browser's storage."""
        WebDriverWait(self.d, 60).until(lambda d: d.execute_script(
            "return typeof state === 'undefined' || !document.body.dataset.ready ||"
            " (!state.storePending && !state.writing)"))

    def kept(self, key):
        """What the page keeps under a key in the browser's storage, or None."""
        self.wait_until_kept()
        return self.d.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "kept.get(arguments[0]).then((v) => done(v === undefined ? null : v), () => done(null));", key)

    def keep(self, key, value):
        """Puts text into the page's storage, as an earlier visit would have left it."""
        self.wait_until_kept()
        self.d.execute_async_script(
            "const done = arguments[arguments.length - 1]; kept.set(arguments[0], arguments[1]).then(done);",
            key, value)

    def el(self, id_):
        return self.d.find_element(By.ID, id_)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def paste(self, text, target="pasteText"):
        """A paste as the browser delivers it: a paste event with the text."""
        self.js("const dt = new DataTransfer(); dt.setData('text/plain', arguments[1]);"
                "arguments[0].dispatchEvent(new ClipboardEvent('paste', {clipboardData: dt, bubbles: true, cancelable: true}));",
                self.el(target) if target else self.d.find_element(By.TAG_NAME, "body"), text)

    def paste_table(self, text):
        self.el("pasteBtn").click()
        self.paste(text)
        self.el("pasteOk").click()

    def downloaded(self, name):
        path = os.path.join(DOWNLOADS, name)
        for _ in range(100):
            if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                os.unlink(path)
                return text
            time.sleep(0.05)
        self.fail(f"{name} was not downloaded")

    def summary(self):
        return self.el("summary").text

    def test_1_calculator_by_keyboard(self):
        self.open()
        self.el("nFld").click()
        for key in "1377\t4\t31832\t.794":
            self.d.switch_to.active_element.send_keys(key)
        self.d.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertEqual(self.el("TarnexFld").text, "32618.5")
        # A letter never reaches a number field; an empty one is named.
        self.el("clearBtn").click()
        self.el("nFld").send_keys("1a3")
        self.assertEqual(self.el("nFld").get_attribute("value"), "13")
        self.el("calcBtn").click()
        self.assertEqual(self.el("calcMessage").text, "Please enter the number of classes/profiles.")
        self.assertEqual(self.d.switch_to.active_element.get_attribute("id"), "clasFld")
        self.el("clasFld").send_keys("2")
        self.el("bicFld").send_keys("100")
        self.el("entropyFld").send_keys("..")
        self.el("calcBtn").click()
        self.assertEqual(self.el("calcMessage").text, "Please enter a valid entropy value.")
        self.assertFalse(self.el("resultLine").is_displayed())

    def test_2_paste_preview_and_the_decision(self):
        self.open()
        self.el("pasteBtn").click()
        self.paste(PAPER_TABLE)
        preview = self.el("pasteRows").text
        for shown in ("32374", "-16158.09", "31892", "\u201c31,892a\u201d read as 31892",
                      "\u201c\u221215,969.56\u201d read as -15969.56"):
            self.assertIn(shown, preview)
        self.assertEqual(self.el("pasteOk").text, "Add 4 model(s)")
        self.el("pasteOk").click()
        rows = self.el("grid").find_elements(By.CSS_SELECTOR, "tbody tr")
        self.assertEqual(len(rows), 4)
        # The star, the band and the warnings, as tarnex-cli gives them.
        self.assertIn("1 \u2605 preferred", rows[0].text)
        self.assertIn("\u00b12.4", rows[3].text)
        table = cli("table", PAPER_TABLE)
        expected = [line.replace("Warning: ", "\u26a0 ") for line in table.splitlines()
                    if line.startswith("N = ") or line.startswith("Warning: ")]
        self.assertEqual(self.summary().splitlines(), expected)
        self.assertIn("Before reporting", self.el("reportCheck").text)
        # The plot: a line and ringed minimum for each criterion, drawn from the core's data.
        self.assertGreaterEqual(len(self.d.find_elements(By.CSS_SELECTOR, "#plot polyline")), 2)
        # Named, coloured and dashed as the desktop's plot names them, by the same core.
        legend = self.js("return [...document.querySelectorAll('#plot > text')].map((t) => t.textContent)")
        self.assertIn("Tarnex, equal", legend)
        self.assertIn("#d55e00", self.js("return document.querySelector('#plot polyline').getAttribute('stroke')"))
        # A point's tooltip, as the window's: the series, K and the value.
        self.js("const svg = document.getElementById('plot'), p = state.plotPoints[1];"
                "const at = new DOMPoint(p[0], p[1]).matrixTransform(svg.getScreenCTM());"
                "svg.dispatchEvent(new MouseEvent('mousemove', {clientX: at.x, clientY: at.y, bubbles: true}));")
        self.assertTrue(self.el("plotTip").is_displayed())
        self.assertEqual(self.el("plotTip").text, self.js("return state.plotPoints[1][2]"))
        self.assertRegex(self.el("plotTip").text, r"^Tarnex.*\nK = 2: ")

    def test_2b_rows_moved_and_series_renamed(self):
        self.open()
        self.paste_table(PAPER_TABLE)
        k = lambda: [box.get_attribute("value") for box in self.d.find_elements(By.CSS_SELECTOR, "#grid input[data-key=K]")]
        self.assertEqual(k(), ["1", "2", "3", "4"])
        self.d.find_elements(By.CSS_SELECTOR, "#grid input[data-key=BIC]")[1].click()
        self.el("moveUpBtn").click()
        self.assertEqual(k(), ["2", "1", "3", "4"])
        # The cursor went with the row: down again brings it back.
        self.assertEqual(self.js("return document.activeElement.dataset.row"), "0")
        self.el("moveDownBtn").click()
        self.assertEqual(k(), ["1", "2", "3", "4"])
        self.el("undoBtn").click()
        self.assertEqual(k(), ["2", "1", "3", "4"])
        self.js("window.prompt = () => 'equal variances';")
        self.d.find_elements(By.CSS_SELECTOR, "#grid input[data-key=label]")[2].click()
        self.el("renameBtn").click()
        labels = [box.get_attribute("value") for box in self.d.find_elements(By.CSS_SELECTOR, "#grid input[data-key=label]")]
        self.assertEqual(labels, ["equal variances"] * 4)
        self.el("undoBtn").click()
        labels = [box.get_attribute("value") for box in self.d.find_elements(By.CSS_SELECTOR, "#grid input[data-key=label]")]
        self.assertEqual(labels, ["equal"] * 4)

    def test_3_exports_equal_tarnex_cli(self):
        self.open()
        for name, text in TABLES.items():
            self.forget()
            self.open(fresh=False)
            self.paste_table(text)
            for fmt, ending in (("md", "md"), ("tex", "tex"), ("csv", "csv"), ("html", "html"),
                                ("json", "json")):
                Select(self.el("exportFormat")).select_by_value(fmt)
                self.el("exportBtn").click()
                page = self.downloaded("models." + ending)
                expected = cli(fmt, text)
                with self.subTest(table=name, format=fmt):
                    if fmt == "json":
                        self.assertEqual(without_sources(page), without_sources(expected))
                    else:
                        self.assertEqual(page, expected)

    def test_3b_mplus_outputs_as_the_desktop_reads_them(self):
        self.open()
        output = os.path.normpath(os.path.join(os.path.dirname(SESSION_FIXTURE), "..", "three-classes.out"))
        stray = os.path.join(DOWNLOADS, "notes.txt")
        with open(stray, "w") as f:
            f.write("not an output")
        self.el("outputFiles").send_keys(output + "\n" + stray)
        WebDriverWait(self.d, 5).until(lambda d: "added from Mplus outputs" in self.el("status").text)
        self.assertIn("1 model(s) added", self.el("status").text)
        self.assertIn("notes.txt: neither an Mplus output", self.el("status").text)
        Select(self.el("exportFormat")).select_by_value("json")
        self.el("exportBtn").click()
        page = self.downloaded("models.json")
        expected = subprocess.run([CLI, "--format", "json", output], capture_output=True, text=True,
                                  env=dict(os.environ, LC_ALL="C")).stdout
        self.assertEqual(without_sources(page), without_sources(expected))
        # Undo takes them back, as any edit.
        self.el("undoBtn").click()
        self.assertEqual(len(self.el("grid").find_elements(By.CSS_SELECTOR, "tbody tr")), 0)

        # A folder of two replications of one enumeration: each output's data set is
        # the data file it names, in its own folder, so each is compared on its own.
        study = tempfile.mkdtemp(prefix="tarnex-study-")
        with open(output, encoding="utf-8") as f:
            three = f.read()
        for rep in ("rep1", "rep2"):
            os.makedirs(os.path.join(study, rep))
            for k, bic in ((2, "8450.000"), (3, "8396.164")):
                text = three.replace("CLASSES = c(3);", f"CLASSES = c({k});").replace("8396.164", bic)
                with open(os.path.join(study, rep, f"lca_c{k}.out"), "w", encoding="utf-8") as f:
                    f.write(text)
        self.el("folderFiles").send_keys(study)
        WebDriverWait(self.d, 5).until(lambda d: "4 model(s) added" in self.el("status").text)
        summary = self.el("summary").text
        for rep in ("rep1", "rep2"):
            self.assertIn(f"Data set {rep}/survey.dat (N = 850): Tarnex prefers K = ", summary)
        self.assertNotIn("is in the table twice", summary)
        heads = [th.text for th in self.el("grid").find_elements(By.CSS_SELECTOR, "thead th")]
        self.assertTrue(any(h.startswith("Data set") for h in heads), heads)
        # The cell shows the short name; the whole path is its tooltip and what is edited.
        cell = self.d.find_element(By.CSS_SELECTOR, "input[aria-label='Data set, row 1']")
        self.assertRegex(cell.get_attribute("value"), r"^rep[12]/survey\.dat$")
        whole = cell.find_element(By.XPATH, "..").get_attribute("title")
        self.assertTrue(whole.endswith(cell.get_attribute("value")) and len(whole) > len(cell.get_attribute("value")))
        cell.click()
        self.assertEqual(cell.get_attribute("value"), whole)
        # Renamed as a series is: every model of the data set at once.
        self.el("grid").find_element(By.CSS_SELECTOR, "tbody tr input").click()
        self.d.execute_script("window.prompt = () => 'girls.dat';")
        self.el("renameDataSetBtn").click()
        WebDriverWait(self.d, 5).until(lambda d: "Data set girls.dat" in self.el("summary").text)
        self.el("undoBtn").click()
        self.el("undoBtn").click()
        self.assertEqual(len(self.el("grid").find_elements(By.CSS_SELECTOR, "tbody tr")), 0)

        # An output whose SAVEDATA describes a file of posteriors, chosen with it.
        folder = tempfile.mkdtemp(prefix="tarnex-output-")
        z = [[0.9 if c == i % 3 else 0.05 for c in range(3)] for i in range(300)]
        entropy = 1 - sum(-sum(v * math.log(v) for v in row) for row in z) / (300 * math.log(3))
        with open(output, encoding="utf-8") as f:
            text = f.read()
        text = text.replace("Number of observations                                         850",
                            "Number of observations                                         300")
        text = text.replace("0.774", f"{entropy:.3f}") + (
            "\nSAVEDATA INFORMATION\n\n  Order and format of variables\n\n"
            "    Y1             F10.3\n    CPROB1         F10.3\n    CPROB2         F10.3\n"
            "    CPROB3         F10.3\n    C              F10.3\n    ID             I6\n\n"
            "  Save file\n    C:\\analyses\\cprobs.dat\n\n  Save file format\n    5F10.3 I6\n\n"
            "  Save file record length    10000\n\n  Save missing symbol        *\n\n")
        with open(os.path.join(folder, "lca3.out"), "w", encoding="utf-8") as f:
            f.write(text)
        with open(os.path.join(folder, "cprobs.dat"), "w") as f:
            for i, row in enumerate(z):
                f.write("".join(f"{v:10.3f}" for v in [i / 100, *row, i % 3 + 1]) + f"{i + 1:6d}\r\n")
        self.el("outputFiles").send_keys(os.path.join(folder, "lca3.out"))
        WebDriverWait(self.d, 5).until(lambda d: "lca3.out" in self.el("status").text)
        self.assertIn("the save file cprobs.dat was not chosen with the output", self.el("status").text)
        self.el("undoBtn").click()
        self.el("outputFiles").send_keys(os.path.join(folder, "lca3.out") + "\n" + os.path.join(folder, "cprobs.dat"))
        WebDriverWait(self.d, 5).until(lambda d: "1 model(s) added" in self.el("status").text)
        self.assertNotIn("cprobs.dat", self.el("status").text)
        self.el("exportBtn").click()
        page = json.loads(self.downloaded("models.json"))
        expected = json.loads(subprocess.run([CLI, "--format", "json", os.path.join(folder, "lca3.out")],
                                             capture_output=True, text=True, env=dict(os.environ, LC_ALL="C")).stdout)
        self.assertEqual(page["models"][0]["classification"], expected["models"][0]["classification"])
        self.assertEqual(page["models"][0]["classification"]["source"], "cprobs.dat")

    def test_3c_posteriors_as_tarnex_cli_attaches_them(self):
        self.open()
        fixture = os.path.normpath(os.path.join(os.path.dirname(SESSION_FIXTURE), "..", "posteriors",
                                                "mclust-faithful-z.csv"))
        table = "Label\tN\tK\tBIC\nVVV\t272\t2\t2322.2\nVVV\t272\t3\t2346.1\nEEE\t272\t3\t2350.0\n"
        self.paste_table(table)
        # Two models have N = 272 and K = 3: the page asks, as the window does.
        self.el("posteriorFiles").send_keys(fixture)
        WebDriverWait(self.d, 5).until(lambda d: self.el("chooseDlg").is_displayed())
        self.assertIn("2 models have N = 272 and K = 3, as mclust-faithful-z.csv has", self.el("chooseText").text)
        Select(self.el("chooseModel")).select_by_visible_text("Row 2: VVV, K = 3, BIC 2346.1")
        self.el("chooseOk").click()
        WebDriverWait(self.d, 5).until(lambda d: "attached" in self.el("status").text)
        self.assertIn("1 file(s) of posterior probabilities attached", self.el("status").text)
        # The class table of the model in hand, and the JSON that tarnex-cli gives.
        self.assertTrue(self.el("classes").is_displayed())
        self.assertEqual(len(self.el("classes").find_elements(By.CSS_SELECTOR, "tbody tr")), 3)
        Select(self.el("exportFormat")).select_by_value("json")
        self.el("exportBtn").click()
        page = json.loads(self.downloaded("models.json"))
        with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False) as f:
            f.write(table)
        expected = json.loads(subprocess.run([CLI, "--format", "json", "--posteriors", fixture + "=2", f.name],
                                             capture_output=True, text=True, env=dict(os.environ, LC_ALL="C")).stdout)
        os.unlink(f.name)
        self.assertEqual(without_sources(json.dumps(page)), without_sources(json.dumps(expected)))

    def test_4_criteria_kept_and_equal(self):
        self.open()
        # Asked for where no model has an LL: the column is there, empty.
        self.paste_table(TABLES["mclust-like"])
        self.el("criteriaMenu").click()
        self.d.find_element(By.CSS_SELECTOR, "#criteriaList input[value=AIC3]").click()
        self.assertIn("AIC3", self.el("grid").text)
        self.d.find_element(By.CSS_SELECTOR, "#criteriaList input[value=AIC3]").click()
        self.el("criteriaMenu").click()
        self.forget()
        self.open(fresh=False)
        self.paste_table(PAPER_TABLE)
        self.el("criteriaMenu").click()
        for key in ("CAIC", "NEC"):
            self.d.find_element(By.CSS_SELECTOR, f"#criteriaList input[value={key}]").click()
        self.assertIn("CAIC", self.el("grid").text)
        Select(self.el("exportFormat")).select_by_value("json")
        self.el("exportBtn").click()
        self.assertEqual(without_sources(self.downloaded("models.json")),
                         without_sources(cli("json", PAPER_TABLE, "--criteria", "CAIC,NEC")))
        # Kept between visits, with the models.
        self.open(fresh=False)
        self.assertEqual(len(self.el("grid").find_elements(By.CSS_SELECTOR, "tbody tr")), 4)
        self.assertIn("CAIC", self.el("grid").text)

    def test_4b_columns_shown_or_hidden_and_the_plot_exported(self):
        """The window's header menu as the Columns menu: the rule of the core, then the user's choice, kept."""
        self.open()
        self.paste_table(PAPER_TABLE)
        headers = lambda: [th.text.split("\n")[0] for th in self.el("grid").find_elements(By.CSS_SELECTOR, "thead th")]
        self.assertIn("LL", headers())
        self.assertNotIn("Notes", headers())
        self.el("columnsMenu").click()
        self.d.find_element(By.CSS_SELECTOR, "#columnsList input[value=LL]").click()
        self.d.find_element(By.CSS_SELECTOR, "#columnsList input[value=notes]").click()
        self.assertNotIn("LL", headers())
        self.assertIn("Notes", headers())
        self.d.find_element(By.CSS_SELECTOR, "input[aria-label='Notes, row 2']").send_keys("rerun", Keys.ENTER)
        self.assertEqual(self.js("return state.table.cell(1, 'notes')"), "rerun")
        self.open(fresh=False)
        self.assertNotIn("LL", headers())
        self.assertFalse(self.d.find_element(By.CSS_SELECTOR, "#columnsList input[value=LL]").is_selected())
        # The plot as an SVG picture of its own, its lines and legend included.
        self.el("exportPlotBtn").click()
        picture = self.downloaded("criteria.svg")
        self.assertTrue(picture.startswith("<svg"))
        self.assertIn('xmlns="http://www.w3.org/2000/svg"', picture)
        self.assertEqual(picture.count("<polyline"), 2)
        self.assertIn(">Tarnex, equal<", picture)

    def test_4c_sorted_by_a_header_as_the_window_sorts(self):
        self.open()
        self.paste_table(PAPER_TABLE)
        ks = lambda: [i.get_attribute("value") for i in self.d.find_elements(By.CSS_SELECTOR, "#grid tbody input[data-key=K]")]
        bic = self.d.find_element(By.CSS_SELECTOR, "#grid thead th[data-key=BIC]")
        bic.click()
        self.assertEqual(ks(), ["4", "3", "2", "1"])
        self.assertEqual(self.d.find_element(By.CSS_SELECTOR, "#grid thead th[data-key=BIC]").get_attribute("aria-sort"), "ascending")
        # By keyboard, the other way.
        self.d.find_element(By.CSS_SELECTOR, "#grid thead th[data-key=BIC]").send_keys(Keys.ENTER)
        self.assertEqual(ks(), ["1", "2", "3", "4"])
        # A row keeps its number and its cells' names wherever it is shown, and
        # an edit sorts it anew.
        cell = self.d.find_element(By.CSS_SELECTOR, "input[aria-label='BIC, row 4']")
        cell.send_keys(Keys.CONTROL, "a")
        cell.send_keys("40000", Keys.ENTER)
        self.assertEqual(ks(), ["4", "1", "2", "3"])
        self.assertEqual(self.js("return state.table.cell(3, 'BIC')"), "40000")
        self.assertEqual(self.d.find_element(By.CSS_SELECTOR, "#grid tbody tr:first-child input[type=checkbox]").get_attribute("aria-label"), "Select row 4")

    def test_5_bad_input(self):
        self.open()
        self.el("pasteBtn").click()
        self.paste(TABLES["bad cells"])
        # A row whose N is not whole is not read; the preview says why.
        self.assertIn("Line 6", self.el("pasteProblems").text)
        self.assertIn("500.5", self.el("pasteProblems").text)
        self.assertEqual(self.el("pasteOk").text, "Add 4 model(s)")
        self.el("pasteOk").click()
        summary = self.summary()
        self.assertIn("the entropy 13 lies outside 0 to 1", summary)
        self.assertIn("is in the table twice", summary)
        # A cell typed that is not a number: red, with the reason, and its row left out.
        cell = self.d.find_element(By.CSS_SELECTOR, "#grid tbody tr:nth-child(3) input[data-key=BIC]")
        cell.send_keys(Keys.CONTROL, "a")
        cell.send_keys("38x90", Keys.ENTER)
        self.el("calcBtn").click()  # leaves the cell as a person would
        problem = self.d.find_element(By.CSS_SELECTOR, "#grid tbody tr:nth-child(3) td.problem")
        self.assertIn("is not a plain number", problem.get_attribute("title"))
        self.assertIn("row 3, \u201c38x90\u201d is not a plain number", self.summary())
        # Undo brings the number back.
        self.el("undoBtn").click()
        self.assertNotIn("38x90", self.summary())
        # 50 MB pasted: refused with a word, and the page answers at once.
        started = time.time()
        # (made in the page: fifty megabytes do not cross the driver's connection)
        self.js("const dt = new DataTransfer(); dt.setData('text/plain', '1\\t2\\t3\\n'.repeat(50 * 1024 * 1024 / 6));"
                "document.body.dispatchEvent(new ClipboardEvent('paste', {clipboardData: dt, bubbles: true, cancelable: true}));")
        self.assertIn("more than a fit table could hold", self.el("pasteProblems").text)
        self.el("pasteCancel").click()
        self.assertLess(time.time() - started, 20)
        self.el("nFld").send_keys("1377")
        self.assertEqual(self.el("nFld").get_attribute("value"), "1377")
        # A session file that is none changes nothing.
        rows = len(self.el("grid").find_elements(By.CSS_SELECTOR, "tbody tr"))
        damaged = os.path.join(DOWNLOADS, "damaged.json")
        with open(damaged, "w") as f:
            f.write('{"format": "Tarnex session", "version": 7, "models": []}')
        self.el("openFile").send_keys(damaged)
        WebDriverWait(self.d, 5).until(lambda d: "newer Tarnex" in self.el("status").text)
        self.assertEqual(len(self.el("grid").find_elements(By.CSS_SELECTOR, "tbody tr")), rows)

    def test_5b_damaged_storage_is_kept_aside(self):
        self.open()
        self.keep("tarnex.session", '{"format": "Tarnex session", "models": [')
        self.open(fresh=False)
        self.assertIn("could not be read back", self.el("status").text)
        self.el("nFld").send_keys("1377\t2\t32062\t.747\n")
        self.assertEqual(self.kept("tarnex.session.damaged"), '{"format": "Tarnex session", "models": [')
        self.assertEqual(len(json.loads(self.kept("tarnex.session"))["models"]), 1)

    def test_5e_models_kept_by_an_earlier_page_move_over(self):
        """What the page kept in localStorage before it used IndexedDB is read, moved and kept."""
        self.open()
        with open(SESSION_FIXTURE, encoding="utf-8") as f:
            earlier = f.read()
        self.js("localStorage.setItem('tarnex.session', arguments[0]);"
                "localStorage.setItem('tarnex.session.damaged', 'an old damaged copy')", earlier)
        self.open(fresh=False)
        self.assertEqual(self.js("return state.table.size()"), len(json.loads(earlier)["models"]))
        self.assertEqual(self.kept("tarnex.session"), earlier)
        self.assertEqual(self.kept("tarnex.session.damaged"), "an old damaged copy")
        self.assertIsNone(self.js("return localStorage.getItem('tarnex.session')"))
        # Read from IndexedDB from then on.
        self.open(fresh=False)
        self.assertEqual(self.js("return state.table.size()"), len(json.loads(earlier)["models"]))

    def test_5c_storage_that_fails_is_said_until_it_works(self):
        self.open()
        self.el("nFld").send_keys("1377\t2\t32062\t.747\n")
        kept = self.kept("tarnex.session")
        # The browser's storage is full: the models stay in the page, the notice stays up.
        self.js("window.realPut = IDBObjectStore.prototype.put;"
                "IDBObjectStore.prototype.put = function () { throw new DOMException('the quota is exceeded', 'QuotaExceededError'); };")
        self.el("nFld").send_keys(Keys.CONTROL, "a")
        self.el("nFld").send_keys("500\t2\t9000\t.9\n")
        WebDriverWait(self.d, 5).until(lambda d: self.el("storageProblem").is_displayed())
        self.assertIn("not kept in this browser's storage", self.el("storageProblem").text)
        self.el("exportBtn").click()
        self.downloaded("models.md")
        self.assertIn("Exported", self.el("status").text)
        self.assertTrue(self.el("storageProblem").is_displayed())
        self.js("IDBObjectStore.prototype.put = window.realPut;")
        self.assertEqual(self.kept("tarnex.session"), kept)
        # Room again: the next change keeps every model, and the notice goes.
        self.el("addBtn").click()
        WebDriverWait(self.d, 5).until(lambda d: not self.el("storageProblem").is_displayed())
        self.assertEqual(len(json.loads(self.kept("tarnex.session"))["models"]), 3)

    def test_5d_damaged_copies_are_numbered(self):
        self.open()
        for damage in ('{"format": "Tarnex session", "models": [', '{"format": "Tarnex session", "version": 9}'):
            self.keep("tarnex.session", damage)
            self.open(fresh=False)
            self.el("nFld").send_keys(Keys.CONTROL, "a")
            self.el("nFld").send_keys("1377\t2\t32062\t.747\n")
        self.assertIn("tarnex.session.damaged-2", self.el("status").text)
        self.assertEqual(self.kept("tarnex.session.damaged"), '{"format": "Tarnex session", "models": [')
        self.assertEqual(self.kept("tarnex.session.damaged-2"), '{"format": "Tarnex session", "version": 9}')

    def calculate_in(self, n, k, bic, entropy):
        self.el("nFld").send_keys(Keys.CONTROL, "a")
        self.el("nFld").send_keys(f"{n}\t{k}\t{bic}\t{entropy}\n")

    def open_tab(self, without_locks):
        """The page in the current tab, where asked as in a browser without Web Locks."""
        if without_locks:
            self.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                   {"source": "delete Navigator.prototype.locks;"})
        self.d.get("file://" + PAGE)
        WebDriverWait(self.d, 10).until(lambda d: d.execute_script("return document.body.dataset.ready"))
        self.assertEqual(self.js("return Boolean(navigator.locks)"), not without_locks)

    def test_5f_two_tabs_lose_no_model(self):
        """One tab keeps the models; a second says as it opens that it keeps
        nothing, and when the first closes it takes over, shows what was kept
        and offers the models it showed unkept: with Web Locks, and with the
        BroadcastChannel a browser without them has."""
        for without_locks in (False, True):
            with self.subTest(without_locks=without_locks):
                self.two_tabs(without_locks)
        # The tests after this one in a tab of their own, with Web Locks.
        injected = self.d.current_window_handle
        self.d.switch_to.new_window("tab")
        fresh = self.d.current_window_handle
        self.d.switch_to.window(injected)
        self.d.close()
        self.d.switch_to.window(fresh)

    def two_tabs(self, without_locks):
        self.open()
        self.d.switch_to.new_window("tab")
        self.d.switch_to.window(self.d.window_handles[0])
        self.d.close()  # a tab of its own, with or without locks from its start
        self.d.switch_to.window(self.d.window_handles[0])
        self.open_tab(without_locks)
        first = self.d.current_window_handle
        self.calculate_in(1377, 2, 32062, ".747")
        self.calculate_in(1377, 4, 31832, ".794")
        self.wait_until_kept()
        self.assertFalse(self.el("keepNote").is_displayed())
        self.d.switch_to.new_window("tab")
        second = self.d.current_window_handle
        self.open_tab(without_locks)
        self.assertTrue(self.el("keepNote").is_displayed())
        self.assertIn("this tab keeps nothing", self.el("keepText").text)
        self.assertTrue(self.el("keepSaveBtn").is_displayed())
        self.assertEqual(self.js("return state.table.size()"), 2)  # what the first tab kept, shown
        self.calculate_in(1377, 3, 31892, ".774")
        self.el("addBtn").click()
        self.assertEqual(self.js("return state.table.size()"), 4)
        # The second tab wrote nothing: the storage holds the first tab's models.
        self.assertEqual([m["K"] for m in json.loads(self.kept("tarnex.session"))["models"]], ["2", "4"])
        self.d.switch_to.window(first)
        self.calculate_in(500, 2, 9000, ".9")
        self.wait_until_kept()
        self.d.close()
        self.d.switch_to.window(second)
        WebDriverWait(self.d, 10).until(lambda d: "not among them" in self.el("keepText").text)
        self.assertIn("The 2 model(s) this tab showed unkept", self.el("keepText").text)
        self.assertEqual(self.js("return state.table.size()"), 3)  # what was kept, as kept
        self.assertEqual(len(json.loads(self.kept("tarnex.session"))["models"]), 3)
        self.el("keepSaveBtn").click()
        self.assertEqual(len(json.loads(self.downloaded("models-unkept.json"))["models"]), 2)
        self.el("keepAddBtn").click()
        self.assertFalse(self.el("keepNote").is_displayed())
        self.assertEqual(self.js("return state.table.size()"), 5)
        self.assertEqual(len(json.loads(self.kept("tarnex.session"))["models"]), 5)

    def test_6_sessions_shared_with_the_desktop(self):
        self.open()
        self.el("openFile").send_keys(SESSION_FIXTURE)
        WebDriverWait(self.d, 5).until(lambda d: "opened" in self.el("status").text)
        with open(SESSION_FIXTURE, encoding="utf-8") as f:
            desktop = json.load(f)
        self.assertEqual(len(self.el("grid").find_elements(By.CSS_SELECTOR, "tbody tr")),
                         len(desktop["models"]))
        # The stored classification takes part, as in the desktop's grid.
        self.assertIn("Min AvePP", self.el("grid").text)
        self.el("saveAsBtn").click()
        self.assertEqual(json.loads(self.downloaded("models.json")), desktop)

    def test_6b_every_session_of_the_table(self):
        """The one table of sessions the desktop and tarnex-cli are held against:
        the page opens the same models or gives the same problem, and changes nothing."""
        folder = os.path.dirname(SESSION_FIXTURE)
        with open(os.path.join(folder, "sessions.tsv"), encoding="utf-8") as f:
            cases = [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]
        for name, models, problem in cases:
            with self.subTest(session=name):
                self.open()
                self.el("openFile").send_keys(os.path.join(folder, name))
                WebDriverWait(self.d, 5).until(lambda d: self.el("status").text)
                status = self.el("status").text
                if problem:
                    self.assertIn(os.path.basename(name) + ": " , status)
                    self.assertIn(problem, status)
                else:
                    self.assertIn("opened", status)
                self.assertEqual(len(self.el("grid").find_elements(By.CSS_SELECTOR, "tbody tr")),
                                 int(models))

    def test_7b_a_phone_shows_the_answer(self):
        """At 390 x 844 (mobile emulation) the top row's label, K, Tarnex value
        and the star with its word are in the grid's view without scrolling
        sideways, and the plot's text is at least 11 px high."""
        phone = browser(500, 844)
        try:
            phone.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                  {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
            phone.get("file://" + PAGE)
            phone.execute_script("localStorage.clear()")
            phone.get("file://" + PAGE)
            WebDriverWait(phone, 10).until(lambda d: d.execute_script("return document.body.dataset.ready"))
            phone.execute_script("openPaste(''); setPasteText(arguments[0]); acceptPaste();", PAPER_TABLE)
            places = phone.execute_script("""
                const width = document.documentElement.clientWidth;
                const row = document.querySelector('#grid tbody tr');
                const cell = (key) => [...row.cells].find((td) => td.dataset.column !== undefined &&
                    state.view.columns[Number(td.dataset.column)].key === key).getBoundingClientRect();
                const rank = [...row.cells].find((td) => td.textContent.includes('\u2605'));
                const range = document.createRange();
                const text = rank.firstChild;
                const star = text.textContent.indexOf('\u2605');
                // The mark with its word, "\u2605 preferred", wrapped or not.
                range.setStart(text, star); range.setEnd(text, text.textContent.length);
                const box = document.getElementById('gridBox');
                const visible = Math.min(width, box.getBoundingClientRect().left + box.clientWidth);
                const plotText = [...document.querySelectorAll('#plot text')].map((t) => t.getBoundingClientRect().height);
                return {width: visible, label: cell('label').right, k: cell('K').right, tarnex: cell('tarnex').right,
                        star: range.getBoundingClientRect().right, smallest: Math.min(...plotText),
                        word: text.textContent.slice(star), scrolled: box.scrollLeft};
            """)
            self.assertEqual(places["word"], "\u2605 preferred")
            self.assertEqual(places["scrolled"], 0)
            for what in ("label", "k", "tarnex", "star"):
                self.assertLessEqual(places[what], places["width"], f"{what} is out of view: {places}")
            self.assertGreaterEqual(places["smallest"], 11, places)
        finally:
            phone.quit()

    def test_7_keyboard_alone(self):
        self.open()
        body = self.d.find_element(By.TAG_NAME, "body")
        body.click()
        reached = []
        for _ in range(40):
            self.d.switch_to.active_element.send_keys(Keys.TAB)
            reached.append(self.d.switch_to.active_element.get_attribute("id"))
            if reached[-1] == "pasteBtn":
                break
        for wanted in ("helpBtn", "nFld", "clasFld", "bicFld", "entropyFld", "calcBtn", "addBtn",
                       "pasteBtn"):
            self.assertIn(wanted, reached)
        self.d.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertTrue(self.el("pasteDlg").get_attribute("open"))
        self.assertEqual(self.d.switch_to.active_element.get_attribute("id"), "pasteText")
        self.d.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.assertFalse(self.el("pasteDlg").get_attribute("open"))
        self.el("helpBtn").send_keys(Keys.ENTER)
        self.assertIn("Biernacki", self.el("helpText").text)
        self.d.switch_to.active_element.send_keys(Keys.ESCAPE)

    def clipboard(self):
        return self.d.execute_async_script(
            "const done = arguments[0]; navigator.clipboard.read().then(async (items) => {"
            "  const out = {}; for (const item of items) for (const type of item.types)"
            "    out[type] = await (await item.getType(type)).text(); done(out); },"
            "  (e) => done({error: String(e)}));")

    def test_9_copy_puts_a_table_and_text_on_the_clipboard(self):
        self.open()
        self.d.execute_cdp_cmd("Browser.grantPermissions",
                               {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.paste_table(PAPER_TABLE)
        self.el("copyBtn").click()
        WebDriverWait(self.d, 5).until(lambda d: "clipboard" in self.el("status").text)
        copied = self.clipboard()
        # The table's rows as the HTML export writes them (the clipboard rewrites
        # the markup around them); the text tab-separated, a line a model.
        rows = re.compile(r"<tr>.*?</tr>", re.S)
        self.assertEqual(rows.findall(copied["text/html"]), rows.findall(cli("html", PAPER_TABLE)))
        lines = copied["text/plain"].splitlines()
        self.assertEqual(len(lines), 5)
        self.assertTrue(lines[0].startswith("Label\tN\tK\tBIC\tEntropy"))
        self.el("copyMethodsBtn").click()
        WebDriverWait(self.d, 5).until(lambda d: "methods" in self.el("status").text)
        self.assertIn("Biernacki et al., 2000", self.clipboard()["text/plain"])

    def benchmark_session(self, count):
        """A session shaped like the desktop benchmark's: 10 labels, K = 1 to 25, 250 models per N."""
        models = []
        for i in range(count):
            k, variant, n = 1 + (i // 10) % 25, i % 10, 500 + 250 * (i // 250)
            ll = -14000 + 400.0 * (1 - 1.0 / k) - variant
            bic = -2 * ll + (10 * k + variant) * math.log(n)
            models.append({"label": f"series {variant}", "N": str(n), "K": str(k), "BIC": f"{bic:.2f}",
                           "entropy": f".{700 + i % 250}", "LL": f"{ll:.2f}", "source": "typed"})
        path = os.path.join(DOWNLOADS, f"session-{count}.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump({"format": "Tarnex session", "version": 1, "models": models}, f)
        return path

    # Times an event to the first frame painted once the status line says a
    # text (any, when empty): at the event, the page's clock is read and frames
    # are watched until it does; the task after that frame's painting stops it.
    TIMED = ("window.timed = window.timed || {};"
             "arguments[0].addEventListener(arguments[1], (event) => {"
             "  if (arguments[1] === 'keydown' && event.key !== 'Enter') return;"
             "  const start = performance.now(), name = arguments[2];"
             "  delete window.timed[name];"
             "  const check = () => document.getElementById('status').textContent.includes(arguments[3]) ?"
             "    setTimeout(() => window.timed[name] = performance.now() - start) : requestAnimationFrame(check);"
             "  requestAnimationFrame(check);"
             "}, {capture: true});")

    def timed(self, name):
        WebDriverWait(self.d, 60).until(lambda d: self.js("return window.timed && window.timed[arguments[0]] !== undefined", name))
        return self.js("return window.timed[arguments[0]]", name)

    def renderer_mb(self):
        """The largest resident size of a renderer process of the browser, in MB."""
        sizes = []
        for pid in os.listdir("/proc"):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if b"--type=renderer" not in f.read():
                        continue
                with open(f"/proc/{pid}/status") as f:
                    sizes += [int(line.split()[1]) / 1024 for line in f if line.startswith("VmRSS:")]
            except OSError:
                continue
        return max(sizes, default=0)

    def opened_and_edited(self, count):
        """Opens a session of count models and edits a cell far down; the times to the painted frame."""
        path = self.benchmark_session(count)
        self.forget()
        self.open(fresh=False)
        self.js(self.TIMED, self.el("openFile"), "change", "opened", "opened")
        self.el("openFile").send_keys(path)
        opened = self.timed("opened")
        self.assertIn(f"{count} model(s) opened", self.el("status").text)
        # A row in the middle, scrolled to as a person would, found by its accessible name.
        row = count // 2
        self.js("document.getElementById('gridBox').scrollTop = arguments[0] * state.rowHeight", row - 5)
        WebDriverWait(self.d, 5).until(lambda d: d.find_elements(By.CSS_SELECTOR, f"input[aria-label='BIC, row {row}']"))
        self.js(self.TIMED, self.el("grid"), "keydown", "edited", "")
        edits = []
        for value in ("29000", "29001", "29002", "29003", "29004"):
            cell = self.d.find_element(By.CSS_SELECTOR, f"input[aria-label='BIC, row {row}']")
            cell.send_keys(Keys.CONTROL, "a")
            cell.send_keys(value, Keys.ENTER)
            edits.append(self.timed("edited"))
            self.assertEqual(self.js("return state.table.cell(arguments[0], 'BIC')", row - 1), value)
        edits.sort()
        self.assertIn("Tarnex prefers", self.summary())
        return opened, edits[len(edits) // 2], self.renderer_mb()

    def test_8_figures(self):
        size = os.path.getsize(PAGE)
        readies = []
        for _ in range(5):
            self.open(fresh=False)
            readies.append(float(self.js("return document.body.dataset.ready")))
        readies.sort()
        figures = {count: self.opened_and_edited(count) for count in (1000, 10000, 100000)}
        print(f"\npage: {size / 1024 / 1024:.2f} MB; ready for input {readies[len(readies) // 2]:.0f} ms "
              f"after opening (median of 5, {readies[0]:.0f} to {readies[-1]:.0f})", file=sys.stderr)
        for count, (opened, edit, memory) in figures.items():
            print(f"page, {count:,} models: session opened and painted in {opened:.0f} ms; one edit "
                  f"(Enter to the painted frame) {edit:.1f} ms, median of 5; renderer {memory:.0f} MB",
                  file=sys.stderr)
        if SHOTS:
            self.forget()
            self.open(fresh=False)
            self.paste_table(PAPER_TABLE)
            self.d.save_screenshot(os.path.join(SHOTS, "web-page.png"))
            phone = browser(500, 844)
            try:
                phone.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                      {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
                phone.get("file://" + PAGE)
                WebDriverWait(phone, 10).until(lambda d: d.execute_script("return document.body.dataset.ready"))
                phone.execute_script("openPaste(''); setPasteText(arguments[0]); acceptPaste();"
                                     "document.getElementById('models').scrollIntoView();", PAPER_TABLE)
                phone.save_screenshot(os.path.join(SHOTS, "web-page-phone.png"))
            finally:
                phone.quit()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
