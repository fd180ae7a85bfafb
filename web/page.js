// The page around the core: the calculator, the models and their grid, the
// paste preview, the plot, the exports and the session. Every number comes
// from the core (the same C++ as the desktop program); this only shows it.
"use strict";

const storageKey = "tarnex.session";
const criteriaKey = "tarnex.criteria";
const columnsKey = "tarnex.columns";
// Far beyond any fit table; a larger paste is refused before it is shown.
const largestPaste = 16 * 1024 * 1024;

const $ = (id) => document.getElementById(id);

const state = {
  core: null,
  table: null,     // the core's table of models, with its undo: the page holds no rows
  criteria: [],    // the criteria on request that are computed
  columnChoices: {}, // the columns the user showed (true) or hid (false), by key
  view: null,      // the core's comparison of the models
  plotRow: null,   // the row in hand, whose data set and N the plot shows
  plotGroup: "",   // and that data set and N, as typed
  classRow: -1,    // the row whose classes are shown: the row in hand's
  plotWidth: 0,    // the plot's width on screen, kept by a ResizeObserver (reading it would lay the page out)
  plotPoints: [],  // the plot's points: x, y and tooltip
  shownKey: "",    // the columns and rows the grid was built for
  drawnFirst: -1,  // the first row drawn; the rows out of view are not drawn
  drawn: [],       // what each drawn row shows, to redraw only what changed
  rowHeight: 0,    // a row's height on screen, measured once
  ticked: new Set(), // the rows whose box is ticked, drawn or not
  sort: null,        // the column the grid is sorted by: {key, ascending}; none: the table's order
  scrollPending: false,
  storageLost: false, // damaged storage that could not be kept aside: not saved over
  storePending: false, // an edit waits to be kept
  writing: 0,          // writes to the storage under way
};

const decoder = new TextDecoder();

// The core's comparison of its table: the text is read straight from the
// module's memory by the browser's own decoder (embind's conversions go
// character by character).
function comparison() {
  const [first, count] = rowsInView();
  return JSON.parse(decoder.decode(state.table.view(state.plotRow, plotWidth(), first, count)));
}

// ----- the calculator ------------------------------------------------------

const fieldIds = ["nFld", "clasFld", "bicFld", "entropyFld"];

function calculate(event) {
  event.preventDefault();
  const texts = fieldIds.map((id) => $(id).value);
  const outcome = JSON.parse(state.core.calculate(texts[0], texts[1], texts[2], texts[3]));
  if (outcome.message !== undefined) {
    $("calcMessage").textContent = outcome.message;
    $(outcome.field).focus();
    return;
  }
  $("calcMessage").textContent = "";
  $("TarnexFld").textContent = outcome.result;
  $("resultLine").hidden = false;
  // Every calculated model is kept for the comparison; the same four texts once.
  if (state.table.addCalculated(texts[0], texts[1], texts[2], texts[3]))
    changed();
}

function clearCalculator() {
  for (const id of fieldIds)
    $(id).value = "";
  $("calcMessage").textContent = "";
  $("resultLine").hidden = true;
  $("nFld").focus();
}

// The fields take the keys the desktop's fields take; a refused key is no input.
function filterKey(event) {
  if (event.ctrlKey || event.metaKey || event.altKey || event.key.length !== 1)
    return;
  const field = fieldIds.indexOf(event.target.id);
  if (!state.core.keyAccepted(field, event.key.codePointAt(0)))
    event.preventDefault();
}

// A result no longer belongs to fields that changed.
function withdrawResult() {
  $("resultLine").hidden = true;
}

// ----- the models ------------------------------------------------------------

// After every change of the table: shown, then kept.
function changed() {
  refresh();
  store();
}

function undo() {
  if (!state.table.canUndo())
    return;
  state.table.undo();
  changed();
}

function setStatus(text, error) {
  $("status").textContent = text;
  $("status").classList.toggle("error", Boolean(error));
}

// ----- keeping the models between visits ----------------------------------------

// The browser's IndexedDB holds the models (localStorage holds about 5 MB, too
// little for large tables); where the page cannot open it, localStorage serves.
const kept = {
  db: null,

  open() {
    return new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open("tarnex", 1);
      } catch (problem) {
        resolve(false);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore("kept");
      request.onsuccess = () => {
        kept.db = request.result;
        // Another page deleting or upgrading the store is not kept waiting.
        kept.db.onversionchange = () => kept.db.close();
        resolve(true);
      };
      request.onerror = () => resolve(false);
      request.onblocked = () => resolve(false);
    });
  },

  // The request's result, or a rejection with the browser's reason.
  run(mode, act) {
    if (!kept.db) {
      return new Promise((resolve) => resolve(act(null)));
    }
    return new Promise((resolve, reject) => {
      let result;
      try {
        const transaction = kept.db.transaction("kept", mode);
        const request = act(transaction.objectStore("kept"));
        request.onsuccess = () => (result = request.result);
        transaction.oncomplete = () => resolve(result);
        transaction.onabort = transaction.onerror = () => reject(transaction.error || request.error);
      } catch (problem) {
        reject(problem);
      }
    });
  },

  get(key) {
    return kept.run("readonly", (store) => store ? store.get(key) : localStorage.getItem(key) ?? undefined);
  },

  set(key, value) {
    return kept.run("readwrite", (store) => store ? store.put(value, key) : localStorage.setItem(key, value));
  },

  keys() {
    return kept.run("readonly", (store) => store ? store.getAllKeys() : Object.keys(localStorage));
  },
};

// Keeps the models once the page is idle after an edit (the frame that shows
// it painted first), one write for a burst of edits. A failure stays shown,
// apart from the status line, until the models are kept again; what was kept
// before stays.
function store() {
  if (!keeping.keeper || state.storageLost || state.storePending)
    return;
  state.storePending = true;
  if (window.requestIdleCallback)
    requestIdleCallback(storeNow, {timeout: 2000});
  else
    requestAnimationFrame(() => setTimeout(storeNow));
}

async function storeNow() {
  let problem = "";
  try {
    state.storePending = false;
    state.writing += 1;
    await kept.set(storageKey, state.table.session());
  } catch (failure) {
    problem = "The models are not kept in this browser's storage (" + (failure && failure.message) +
              "): a reload would lose what changed since they last were. Save them with Save as.";
  }
  if (!state.storePending) {
    $("storageProblem").textContent = problem;
    $("storageProblem").hidden = !problem;
  }
  state.writing -= 1;
}

// A storage key for a damaged copy that holds none yet: copies are numbered,
// never written over.
async function asideKey() {
  const keys = new Set(await kept.keys());
  let key = storageKey + ".damaged";
  for (let i = 2; keys.has(key); ++i)
    key = storageKey + ".damaged-" + i;
  return key;
}

// What earlier visits kept in localStorage moves to IndexedDB once, and leaves
// localStorage only when it is safely there.
async function moveFromLocalStorage() {
  if (!kept.db || !keeping.keeper)
    return;
  for (const key of Object.keys(localStorage)) {
    if (key !== storageKey && !key.startsWith(storageKey + ".damaged"))
      continue;
    const text = localStorage.getItem(key);
    let target = key;
    if (key.startsWith(storageKey + ".damaged")) {
      target = await asideKey();
    } else if (await kept.get(key) !== undefined) {
      target = await asideKey(); // never over what IndexedDB already holds
    }
    try {
      await kept.set(target, text);
      localStorage.removeItem(key);
    } catch (problem) {
      return; // left where it was, read from there next time
    }
  }
}

// ----- the grid --------------------------------------------------------------

function headerCell(column) {
  const th = document.createElement("th");
  th.scope = "col";
  th.textContent = column.name;
  // Sorted by a click or Enter, as the window's header sorts: smallest first, then last.
  th.dataset.key = column.key;
  th.tabIndex = 0;
  if (state.sort && state.sort.key === column.key)
    th.setAttribute("aria-sort", state.sort.ascending ? "ascending" : "descending");
  if (column.criterion) {
    const note = document.createElement("small");
    note.textContent = "smaller is better";
    th.append(note);
  }
  th.title = column.tip;
  return th;
}

// Builds the grid for the shown columns, or, when the columns and rows are the
// same as before, only puts the new figures into the cells it has.
// At a phone's width the label, K, the Tarnex value and its rank come first,
// so that the answer is in view without scrolling sideways.
const phone = window.matchMedia("(max-width: 600px)");

function displayOrder(view) {
  if (!phone.matches)
    return view.shown;
  const front = ["label", "K", "tarnex", "rank"]
    .map((key) => view.shown.find((c) => view.columns[c].key === key))
    .filter((c) => c !== undefined);
  return [...front, ...view.shown.filter((c) => !front.includes(c))];
}

// A long table is drawn a screenful at a time: the rows in view and these many
// on either side, with the rest stood in for by two empty rows of their height.
const overscan = 20;

// The rows the grid's box shows (reading the box lays the page out, so it is
// read once, before anything is written).
function rowsInView() {
  const box = $("gridBox");
  const height = state.rowHeight || 26;
  const first = Math.max(0, Math.floor(box.scrollTop / height) - overscan);
  return [first, Math.ceil(Math.max(box.clientHeight, 400) / height) + 2 * overscan];
}

function buildRow(view, shown, typedAt, row) {
  const r = row.row; // its place in the table, whatever the order shown
  const tr = document.createElement("tr");
  const select = document.createElement("td");
  select.className = "select";
  const box = document.createElement("input");
  box.type = "checkbox";
  box.dataset.row = r;
  box.checked = state.ticked.has(r);
  box.setAttribute("aria-label", "Select row " + (r + 1));
  select.append(box, " " + (r + 1));
  tr.append(select);
  for (const c of shown) {
    const column = view.columns[c];
    const td = document.createElement("td");
    td.dataset.column = c;
    if (!column.text)
      td.classList.add("number");
    if (column.key === "label")
      td.classList.add("label");
    if (column.key === "N" || column.key === "K")
      td.classList.add("count");
    if (column.key === "rank")
      td.classList.add("rank");
    if (!column.computed) {
      const input = document.createElement("input");
      input.value = row.texts[typedAt.get(c)];
      input.dataset.row = r;
      input.dataset.key = column.key;
      input.setAttribute("aria-label", column.name + ", row " + (r + 1));
      td.append(input);
    }
    tr.append(td);
  }
  return tr;
}

// An empty row as tall as the rows it stands for; none where there are none.
function spacer(rows, columns) {
  if (rows <= 0)
    return [];
  const tr = document.createElement("tr");
  tr.className = "spacer";
  tr.setAttribute("aria-hidden", "true");
  const td = document.createElement("td");
  td.colSpan = columns;
  tr.append(td);
  tr.style.height = rows * (state.rowHeight || 26) + "px";
  return [tr];
}

// Builds the grid for the shown columns and the rows in view, or, when those
// are the ones it has, only puts the new figures into its cells.
function drawGrid() {
  const view = state.view;
  const grid = view.grid;
  const shown = displayOrder(view);
  // A row's cells are those of the shown computed columns, and its texts those
  // of the typed ones, in the core's order of the columns.
  const computedAt = new Map(view.shown.filter((c) => view.columns[c].computed).map((c, i) => [c, i]));
  const typedAt = new Map(view.shown.filter((c) => !view.columns[c].computed).map((c, i) => [c, i]));
  const key = shown.join(",") + "/" + grid.total + "/" + JSON.stringify(state.sort);
  const body = $("grid").tBodies[0];
  if (key !== state.shownKey) {
    state.shownKey = key;
    state.ticked.clear();
    state.drawnFirst = -1;
    const head = $("grid").tHead.rows[0];
    head.replaceChildren();
    const pick = document.createElement("th");
    pick.scope = "col";
    pick.textContent = "Row";
    head.append(pick);
    for (const c of shown)
      head.append(headerCell(view.columns[c]));
  }
  // Another row in a place (the order sorted anew) is another row of the grid.
  const moved = grid.rows.some((row, i) => state.drawn[i] && state.drawn[i].row !== row.row);
  if (grid.first !== state.drawnFirst || grid.rows.length !== state.drawn.length || moved) {
    state.drawnFirst = grid.first;
    const rows = grid.rows.map((row) => buildRow(view, shown, typedAt, row));
    body.replaceChildren(...rows);
    // Measured once, so that the empty rows stand for the right height.
    if (!state.rowHeight && rows.length)
      state.rowHeight = rows[0].getBoundingClientRect().height || 26;
    body.prepend(...spacer(grid.first, shown.length + 1));
    body.append(...spacer(grid.total - grid.first - rows.length, shown.length + 1));
    state.drawn = new Array(grid.rows.length).fill(null);
  }
  // Only the rows whose figures, marks or texts changed are touched: an edit
  // changes the rows of one N.
  const offset = grid.first > 0 ? 1 : 0;
  grid.rows.forEach((row, i) => {
    if (sameRow(state.drawn[i], row))
      return;
    state.drawn[i] = row;
    const tr = body.rows[i + offset];
    tr.classList.toggle("preferred", row.preferred);
    const problems = new Map(row.problems);
    for (const td of tr.cells) {
      if (td.dataset.column === undefined)
        continue;
      const c = Number(td.dataset.column);
      let text;
      if (computedAt.has(c)) {
        text = row.cells[computedAt.get(c)];
        if (td.textContent !== text)
          td.textContent = text;
      } else {
        const input = td.firstChild;
        text = row.texts[typedAt.get(c)];
        if (input.value !== text && document.activeElement !== input)
          input.value = text;
      }
      const problem = problems.get(c);
      td.classList.toggle("problem", problem !== undefined);
      td.title = problem !== undefined ? problem : c === 0 ? row.tip
        : view.columns[c].key === "data_set" ? row.dataSet : "";
      td.classList.toggle("best", text !== "" && row.best.includes(c));
    }
  });
}

// Scrolled: the rows now in view are drawn. A cell being typed in that would
// go is committed first.
function drawScrolled() {
  state.scrollPending = false;
  const [first, count] = rowsInView();
  if (first === state.drawnFirst)
    return;
  const focused = document.activeElement;
  if (focused && focused.dataset && focused.dataset.row !== undefined && $("grid").contains(focused)) {
    const r = Number(focused.dataset.row);
    if (r < first || r >= first + count)
      focused.blur();
  }
  state.view.grid = JSON.parse(decoder.decode(state.table.rows(first, count)));
  drawGrid();
}

// Scrolls the grid's box so that the row is in view, and draws it.
function showRow(row) {
  const r = state.table.placeOf(row);
  const box = $("gridBox");
  const height = state.rowHeight || 26;
  const head = $("grid").tHead.getBoundingClientRect().height;
  if (r * height < box.scrollTop)
    box.scrollTop = r * height;
  else if ((r + 1) * height + head > box.scrollTop + box.clientHeight)
    box.scrollTop = (r + 1) * height + head - box.clientHeight;
  drawScrolled();
}

// The input of a row and column, when the row is drawn.
function cellInput(r, key) {
  const row = `input[data-row="${r}"]`;
  return $("grid").querySelector(key ? `${row}[data-key="${key}"]` : `${row}[data-key]`);
}

function sameArray(a, b, same = (x, y) => x === y) {
  return a.length === b.length && a.every((x, i) => same(x, b[i]));
}

// Whether a row of the grid already shows these figures, marks and texts.
function sameRow(drawn, row) {
  return drawn !== null && drawn.preferred === row.preferred && drawn.tip === row.tip &&
         sameArray(drawn.texts, row.texts) && sameArray(drawn.cells, row.cells) &&
         sameArray(drawn.best, row.best) &&
         sameArray(drawn.problems, row.problems, (x, y) => x[0] === y[0] && x[1] === y[1]);
}

// One element per line, and only the lines that changed are touched: an edit
// changes the lines of its N, and a long table has hundreds (laying out all
// of them again took longer than the rest of the edit).
function drawLines(element, lines) {
  const children = element.children;
  lines.forEach((line, i) => {
    if (i >= children.length) {
      const div = document.createElement("div");
      div.textContent = line;
      element.append(div);
    } else if (children[i].textContent !== line) {
      children[i].textContent = line;
    }
  });
  while (children.length > lines.length)
    element.lastElementChild.remove();
}

function drawSummary() {
  drawLines($("summary"), state.view.summary);
  const check = state.view.reportCheck;
  drawLines($("reportCheck"), check.length ? ["Before reporting:", ...check] : []);
}

// ----- the plot --------------------------------------------------------------

// The point under the pointer, if one is within a few units: its tooltip shows.
function plotTip(event) {
  const tip = $("plotTip");
  const matrix = $("plot").getScreenCTM();
  let nearest = null, distance = 8;
  if (matrix) {
    const at = new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix.inverse());
    for (const point of state.plotPoints) {
      const d = Math.hypot(point[0] - at.x, point[1] - at.y);
      if (d <= distance)
        [nearest, distance] = [point, d];
    }
  }
  tip.hidden = !nearest;
  if (nearest) {
    tip.textContent = nearest[2];
    const figure = $("plotFigure").getBoundingClientRect();
    tip.style.left = event.clientX - figure.left + 12 + "px";
    tip.style.top = event.clientY - figure.top + 12 + "px";
  }
}

// The plot is drawn at the width it is shown at (within 400 to 640 units), its
// text at least 11.5 pixels high however narrow the screen.
function plotWidth() {
  return Math.max(400, Math.min(640, Math.min(state.plotWidth || 640, 760)));
}

// The core draws the plot; the page puts it in as one text, which the browser
// parses far faster than it builds a thousand elements one by one.
function drawPlot() {
  const plot = state.view.plot;
  const svgRoot = $("plot");
  svgRoot.hidden = !plot.drawn;
  state.plotPoints = plot.spots;
  if (svgRoot.hidden) {
    svgRoot.replaceChildren();
    $("plotTip").hidden = true;
    $("plotCaption").textContent = "The plot shows each criterion against K once models can be compared.";
    return;
  }
  const shownWidth = Math.min(state.plotWidth || 640, 760);
  svgRoot.style.setProperty("--plot-font", Math.max(12, 11.5 * plot.width / shownWidth).toFixed(1) + "px");
  svgRoot.innerHTML = decoder.decode(state.table.plotContent());
  svgRoot.setAttribute("viewBox", `0 0 ${plot.width} ${plot.height}`);
  $("plotCaption").textContent = `${plot.title}: each criterion against K; the smallest of each line ringed` +
      (plot.lines > plot.named ? `; ${plot.lines - plot.named} more lines not in the legend` : "") +
      (plot.severalN ? "; the table holds models of other data sets or N too (choose one of their rows to see them)" : "") + ".";
}

// The comparison again, and everything that shows it.
function refresh() {
  state.view = comparison();
  drawGrid();
  drawSummary();
  drawPlot();
  drawClasses();
  drawColumnsMenu();
  $("deleteBtn").disabled = state.table.size() === 0;
  $("undoBtn").disabled = !state.table.canUndo();
}

function gridInput(event) {
  const input = event.target;
  if (input.dataset.key === undefined)
    return;
  if (state.table.setCell(Number(input.dataset.row), input.dataset.key, input.value))
    changed();
}

function selectedRows() {
  if (state.ticked.size)
    return [...state.ticked].sort((a, b) => a - b);
  const focused = document.activeElement;
  return focused && focused.dataset && focused.dataset.row !== undefined && $("grid").contains(focused)
    ? [Number(focused.dataset.row)] : [];
}

function deleteRows() {
  const rows = new Set(selectedRows());
  if (!rows.size) {
    setStatus("Tick the rows to delete, or put the cursor in one.", true);
    return;
  }
  state.table.remove([...rows]);
  changed();
  setStatus(`${rows.size} row(s) deleted; Undo brings them back.`);
}

// The row in hand one place up or down, the cursor going with it.
function moveRow(by) {
  const focused = document.activeElement;
  const rows = selectedRows();
  if (rows.length !== 1) {
    setStatus("Put the cursor in the row to move, or tick it alone.", true);
    return;
  }
  // A cell being typed in is committed first, and every cell then redrawn.
  focused.blur();
  if (!state.table.moveBy(rows[0], by)) {
    focused.focus();
    return;
  }
  changed();
  showRow(rows[0] + by);
  const target = cellInput(rows[0] + by, focused && focused.dataset ? focused.dataset.key : undefined);
  if (target)
    target.focus();
}

// Every row with the text of the row in hand in a column (its label, its data
// set) gets another, as one step.
function renameAll(key, what, rename) {
  const rows = selectedRows();
  if (rows.length !== 1) {
    setStatus(`Put the cursor in a row of the ${what} to rename.`, true);
    return;
  }
  const focused = document.activeElement;
  focused.blur();
  const from = state.table.cell(rows[0], key);
  const to = prompt(`Rename the ${what} \u201c${from}\u201d to:`, from);
  if (to !== null && to !== from && rename(from, to)) {
    changed();
    setStatus(`The ${what} \u201c${from}\u201d is now \u201c${to}\u201d; Undo brings the old name back.`);
  }
  focused.focus();
}

const renameSeries = () => renameAll("label", "series", (from, to) => state.table.renameSeries(from, to));
const renameDataSet = () => renameAll("data_set", "data set", (from, to) => state.table.renameDataSet(from, to));

function addRow() {
  state.table.addTyped();
  changed();
  showRow(state.table.size() - 1);
  const input = cellInput(state.table.size() - 1);
  if (input)
    input.focus();
}

// The plot follows the data set and N of the row in hand; a data set is edited whole.
function followRow(event) {
  const row = event.target.dataset ? event.target.dataset.row : undefined;
  if (row === undefined)
    return;
  if (event.target.dataset.key === "data_set")
    event.target.value = state.table.cell(Number(row), "data_set");
  if (Number(row) !== state.classRow) {
    state.classRow = Number(row);
    drawClasses();
  }
  const group = state.table.cell(Number(row), "data_set") + "\u001f" + state.table.cell(Number(row), "N");
  state.plotRow = Number(row);
  if (group !== state.plotGroup) {
    state.plotGroup = group;
    state.view = comparison();
    drawPlot();
  }
}

// ----- the criteria on request -----------------------------------------------

function buildCriteriaMenu() {
  const list = $("criteriaList");
  for (const criterion of JSON.parse(state.core.criteria())) {
    const label = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.value = criterion.key;
    box.checked = state.criteria.includes(criterion.key);
    label.title = criterion.tip;
    label.append(box, " " + criterion.name);
    list.append(label);
  }
  list.addEventListener("change", () => {
    state.criteria = [...list.querySelectorAll("input:checked")].map((box) => box.value);
    localStorage.setItem(criteriaKey, JSON.stringify(state.criteria));
    state.table.setCriteria(state.criteria);
    refresh();
  });
}

// The columns a user may show or hide, each ticked while the grid shows it.
function drawColumnsMenu() {
  const list = $("columnsList");
  const view = state.view;
  if (!list.querySelector("input")) {
    for (const column of view.columns.filter((c) => c.hideable)) {
      const label = document.createElement("label");
      const box = document.createElement("input");
      box.type = "checkbox";
      box.value = column.key;
      label.title = column.tip;
      label.append(box, " " + column.name);
      list.append(label);
    }
  }
  const shown = new Set(view.shown.map((c) => view.columns[c].key));
  for (const box of list.querySelectorAll("input"))
    box.checked = shown.has(box.value);
}

function chooseColumn(event) {
  state.columnChoices[event.target.value] = event.target.checked;
  localStorage.setItem(columnsKey, JSON.stringify(state.columnChoices));
  state.table.setColumnChoices(state.columnChoices);
  refresh();
}

// The plot as a picture of its own, as the Models window saves it.
function exportPlot() {
  if ($("plot").hidden) {
    setStatus("There is no plot yet: it shows once models can be compared.", true);
    return;
  }
  download("criteria.svg", state.table.plotFile(state.plotRow, plotWidth()), "image/svg+xml");
  setStatus("Exported the plot as criteria.svg.");
}

// ----- paste -----------------------------------------------------------------

const paste = {reading: null, text: "", meanings: new Map()};

function openPaste(text) {
  paste.meanings = new Map();
  $("decimalMark").value = "automatic";
  $("mclustScale").checked = false;
  $("mclustScale").dataset.asked = "";
  $("pasteN").value = "";
  $("addAgain").checked = false;
  setPasteText(text || "");
  if (!$("pasteDlg").open)
    $("pasteDlg").showModal();
  $("pasteText").focus();
}

// A paste too large for any fit table is refused before the page holds it.
function pasteInto(event) {
  const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
  event.preventDefault();
  if (text.length > largestPaste) {
    $("pasteProblems").textContent = `The clipboard holds ${(text.length / 1e6).toFixed(1)} million ` +
      "characters of text, more than a fit table could hold; nothing was read.";
    return;
  }
  setPasteText(text);
}

function setPasteText(text) {
  paste.text = text;
  $("pasteText").value = text;
  readPaste();
}

function readPaste() {
  const options = {
    decimalMark: $("decimalMark").value,
    bicScale: $("mclustScale").dataset.asked || "automatic",
    n: $("pasteN").value,
    meanings: [...paste.meanings].map(([header, meaning]) => ({header, meaning})),
  };
  const reading = JSON.parse(state.table.readPaste(paste.text, options, $("addAgain").checked));
  paste.reading = reading;
  $("mclustScale").checked = reading.mclust;

  const columns = $("pasteColumns").tBodies[0];
  columns.replaceChildren();
  reading.columns.forEach((column) => {
    const tr = document.createElement("tr");
    const name = document.createElement("td");
    name.textContent = column.header;
    const choice = document.createElement("select");
    choice.setAttribute("aria-label", "Read column \u201c" + column.header + "\u201d as");
    for (const meaning of reading.meaningNames)
      choice.add(new Option(meaning, meaning, false, meaning === column.meaning));
    choice.addEventListener("change", () => {
      paste.meanings.set(column.key, choice.value); // its header, or "#2" where it has none
      readPaste();
    });
    const cell = document.createElement("td");
    cell.append(choice);
    const why = document.createElement("td");
    why.textContent = column.why + (column.unclear ? " (check this)" : "");
    tr.append(name, cell, why);
    columns.append(tr);
  });

  const head = $("pasteRows").tHead;
  const body = $("pasteRows").tBodies[0];
  const typed = state.view.columns.filter((column) => !column.computed);
  head.replaceChildren();
  body.replaceChildren();
  const headRow = head.insertRow();
  for (const name of [...typed.map((column) => column.name), "Conversions"]) {
    const th = document.createElement("th");
    th.textContent = name;
    headRow.append(th);
  }
  for (const row of reading.rows) {
    const tr = body.insertRow();
    for (const column of typed)
      tr.insertCell().textContent = row[column.key] || "";
    tr.insertCell().textContent = (row.conversions || []).join("; ");
  }

  // The notes and whether the models may be added are the core's, as in the desktop's preview.
  $("againLabel").hidden = !reading.held;
  $("pasteProblems").textContent = reading.notes.join("\n");
  $("pasteOk").textContent = `Add ${reading.adding} model(s)`;
  $("pasteOk").disabled = !reading.acceptable;
}

function acceptPaste() {
  const added = state.table.addPasted($("addAgain").checked);
  changed();
  $("pasteDlg").close();
  setStatus(`${added} model(s) added from the pasted table.`);
  $("pasteBtn").focus();
}

// ----- copy, export, methods text ------------------------------------------

async function copyTable() {
  const html = state.table.exportTable("html", false);
  const text = state.table.exportTable("tsv", true);
  try {
    await navigator.clipboard.write([new ClipboardItem({
      "text/html": new Blob([html], {type: "text/html"}),
      "text/plain": new Blob([text], {type: "text/plain"}),
    })]);
    setStatus("The table is on the clipboard, as a table and as tab-separated text.");
  } catch (problem) {
    copyByHand(text, html);
  }
}

// Where the browser keeps the clipboard from a page opened from disk, the
// copy command of a selection still works.
function copyByHand(text, html) {
  const listener = (event) => {
    event.clipboardData.setData("text/plain", text);
    if (html)
      event.clipboardData.setData("text/html", html);
    event.preventDefault();
  };
  document.addEventListener("copy", listener);
  const done = document.execCommand("copy");
  document.removeEventListener("copy", listener);
  setStatus(done ? "Copied to the clipboard." : "This browser keeps the clipboard from the page; use Export instead.", !done);
}

function copyMethods() {
  const text = state.table.methodsText("Tarnex " + document.body.dataset.version);
  navigator.clipboard.writeText(text).then(
    () => setStatus("The methods paragraph is on the clipboard."),
    () => copyByHand(text));
}

const endings = {md: ["md", "text/markdown"], tex: ["tex", "text/x-tex"], csv: ["csv", "text/csv"],
                 html: ["html", "text/html"], json: ["json", "application/json"]};

function download(name, text, type) {
  const url = URL.createObjectURL(new Blob([text], {type: type + ";charset=utf-8"}));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function exportTable() {
  const format = $("exportFormat").value;
  const [ending, type] = endings[format];
  download("models." + ending, state.table.exportTable(format, false), type);
  setStatus(`Exported as models.${ending}.`);
}

// ----- sessions ------------------------------------------------------------

// Mplus outputs, read by the core as the window reads them, with the save
// files chosen with them; what it says of each file is shown.
async function openOutputs(files) {
  if (!files.length)
    return;
  // A file of a folder comes with its path in it, which resolves the data file its input names.
  const chosen = await Promise.all(files.map(async (file) => ({name: file.webkitRelativePath || file.name, bytes: new Uint8Array(await file.arrayBuffer())})));
  const read = JSON.parse(state.table.addOutputs(chosen));
  changed();
  const lines = read.lines.slice(0, 20);
  if (read.lines.length > lines.length)
    lines.push(`\u2026 and ${read.lines.length - lines.length} more.`);
  setStatus([`${read.added} model(s) added from Mplus outputs.`, ...lines].join("\n"), read.added === 0);
}

// Which of several models a file of posteriors belongs to, asked as the window asks.
function askModel(question, choices) {
  return new Promise((resolve) => {
    $("chooseText").textContent = question;
    $("chooseModel").replaceChildren(...choices.map((choice, i) => new Option(choice, String(i))));
    $("chooseDlg").addEventListener("close", () => {
      resolve($("chooseDlg").returnValue === "ok" ? Number($("chooseModel").value) : -1);
    }, {once: true});
    $("chooseDlg").returnValue = "";
    $("chooseDlg").showModal();
  });
}

// Files of posterior probabilities, each to the model of its N and K (asking
// when several have them), read by the core as the window reads them.
async function openPosteriors(files) {
  const lines = [], notes = [];
  let attached = 0;
  for (const file of files) {
    const read = JSON.parse(state.table.readPosteriorFile(file.name, new Uint8Array(await file.arrayBuffer())));
    lines.push(...read.lines);
    notes.push(...read.notes);
    let row = read.rows.length === 1 ? read.rows[0] : -1;
    if (read.rows.length > 1) {
      const chosen = await askModel(read.question, read.choices);
      row = chosen >= 0 ? read.rows[chosen] : -1;
    }
    if (row >= 0) {
      const warning = state.table.attachPosteriors(row);
      if (warning)
        lines.push(warning);
      state.classRow = row;
      ++attached;
    }
  }
  changed();
  // A file given to no model for a reason that is no fault (one class) is a note, not an error.
  setStatus([`${attached} file(s) of posterior probabilities attached.`, ...lines, ...notes].join("\n"),
            attached === 0 && lines.length > 0);
}

// The class table of the model in hand, where it has posteriors.
function drawClasses() {
  const table = JSON.parse(state.table.classes(state.classRow));
  $("classes").hidden = !table;
  if (!table)
    return;
  const head = $("classes").tHead.rows[0];
  head.replaceChildren(...table.headers.map((name) => {
    const th = document.createElement("th");
    th.scope = "col";
    th.textContent = name;
    return th;
  }));
  $("classes").tBodies[0].replaceChildren(...table.rows.map((cells) => {
    const tr = document.createElement("tr");
    for (const cell of cells) {
      const td = tr.insertCell();
      td.textContent = cell.text;
      td.classList.toggle("flagged", Boolean(cell.flag));
      td.title = cell.flag;
    }
    return tr;
  }));
  $("classes").title = table.summary;
}

function openSession(file) {
  const reader = new FileReader();
  reader.onload = () => {
    // The desktop's reader and its verdict: nothing changes when there is a problem.
    const read = JSON.parse(state.table.openSession(new Uint8Array(reader.result), file.name));
    if (read.problem) {
      setStatus(read.problem, true);
      return;
    }
    const held = state.table.size();
    if (held && !confirm(`Replace the ${held} models in the table by the ${read.models} of ${file.name}? (Undo brings them back.)`))
      return;
    state.storageLost = false;
    state.table.acceptSession();
    changed();
    setStatus(`${file.name}: ${read.models} model(s) opened.`);
  };
  reader.onerror = () => setStatus(file.name + ": cannot be read.", true);
  reader.readAsArrayBuffer(file);
}

async function restore() {
  await kept.open();
  await moveFromLocalStorage();
  let text;
  try {
    text = await kept.get(storageKey);
  } catch (problem) {
    text = undefined;
  }
  if (text) {
    const problem = state.table.restore(text, "the storage");
    if (problem) {
      // Kept aside before anything is saved over it: nothing is lost unasked.
      let aside = "";
      try {
        aside = await asideKey();
        await kept.set(aside, text);
      } catch (failure) {
        aside = "";
      }
      setStatus("The models kept in this browser could not be read back: " + problem +
                (aside ? ` It is kept aside in this browser's storage as “${aside}”.`
                       : " It could not be kept aside, so nothing is saved over it until you save or open a session."), true);
      state.storageLost = !aside;
    }
  }
  try {
    const criteria = JSON.parse(localStorage.getItem(criteriaKey) || "[]");
    state.criteria = Array.isArray(criteria) ? criteria.filter((c) => typeof c === "string") : [];
  } catch (problem) {
    state.criteria = [];
  }
  try {
    const choices = JSON.parse(localStorage.getItem(columnsKey) || "{}");
    for (const [key, shown] of Object.entries(choices && typeof choices === "object" ? choices : {})) {
      if (typeof shown === "boolean")
        state.columnChoices[key] = shown;
    }
  } catch (problem) {
    state.columnChoices = {};
  }
}

// ----- help --------------------------------------------------------------------

function showHelp() {
  const box = $("helpText");
  if (!box.childElementCount) {
    const lines = state.core.helpText().split("\r\n");
    lines.shift(); // the title is the dialog's own
    for (const line of lines) {
      if (!line)
        continue;
      const block = document.createElement(/^\s|\t/.test(line) ? "pre" : "p");
      block.textContent = line;
      box.append(block);
    }
  }
  $("helpDlg").showModal();
}

// ----- start -------------------------------------------------------------------

function wire() {
  $("calcForm").addEventListener("submit", calculate);
  $("clearBtn").addEventListener("click", clearCalculator);
  for (const id of fieldIds) {
    $(id).addEventListener("keydown", filterKey);
    $(id).addEventListener("input", withdrawResult);
  }
  $("addBtn").addEventListener("click", addRow);
  $("deleteBtn").addEventListener("click", deleteRows);
  // Pressed with the mouse, a button would take the focus from the row in hand.
  for (const [id, action] of [["moveUpBtn", () => moveRow(-1)], ["moveDownBtn", () => moveRow(1)], ["renameBtn", renameSeries], ["renameDataSetBtn", renameDataSet]]) {
    $(id).addEventListener("mousedown", (event) => event.preventDefault());
    $(id).addEventListener("click", action);
  }
  $("undoBtn").addEventListener("click", undo);
  $("undoBtn").disabled = true;
  $("pasteBtn").addEventListener("click", () => openPaste(""));
  $("pasteText").addEventListener("paste", pasteInto);
  $("pasteText").addEventListener("input", () => {
    if ($("pasteText").value.length > largestPaste) {
      $("pasteText").value = "";
      $("pasteProblems").textContent = "The text is more than a fit table could hold; nothing was read.";
      return;
    }
    paste.text = $("pasteText").value;
    readPaste();
  });
  $("decimalMark").addEventListener("change", readPaste);
  $("mclustScale").addEventListener("change", () => {
    $("mclustScale").dataset.asked = $("mclustScale").checked ? "mclust" : "usual";
    readPaste();
  });
  $("pasteN").addEventListener("input", readPaste);
  $("addAgain").addEventListener("change", readPaste);
  $("pasteOk").addEventListener("click", acceptPaste);
  $("grid").addEventListener("change", (event) => {
    if (event.target.type !== "checkbox")
      gridInput(event);
    else if (event.target.checked)
      state.ticked.add(Number(event.target.dataset.row));
    else
      state.ticked.delete(Number(event.target.dataset.row));
  });
  const sortByHeader = (event) => {
    const th = event.target.closest("thead th");
    if (!th || th.dataset.key === undefined || (event.type === "keydown" && event.key !== "Enter"))
      return;
    const ascending = !(state.sort && state.sort.key === th.dataset.key && state.sort.ascending);
    state.sort = {key: th.dataset.key, ascending};
    state.table.sortBy(th.dataset.key, ascending);
    refresh();
    const again = $("grid").tHead.querySelector(`th[data-key="${th.dataset.key}"]`);
    if (again)
      again.focus();
  };
  $("grid").tHead.addEventListener("click", sortByHeader);
  $("grid").tHead.addEventListener("keydown", sortByHeader);
  $("plot").addEventListener("mousemove", plotTip);
  $("plot").addEventListener("mouseleave", () => ($("plotTip").hidden = true));
  $("gridBox").addEventListener("scroll", () => {
    if (!state.scrollPending) {
      state.scrollPending = true;
      requestAnimationFrame(drawScrolled);
    }
  }, {passive: true});
  $("grid").addEventListener("focusin", followRow);
  // A data set left unchanged shows its short name again.
  $("grid").addEventListener("focusout", (event) => {
    if (event.target.dataset && event.target.dataset.key === "data_set")
      setTimeout(drawGrid);
  });
  $("grid").addEventListener("keydown", (event) => {
    if (event.key === "Enter" && event.target.dataset.key !== undefined)
      event.target.blur(), event.target.focus();
  });
  // A table pasted anywhere but in a field goes to the preview.
  document.addEventListener("paste", (event) => {
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement)
      return;
    openPaste("");
    pasteInto(event);
  });
  document.addEventListener("keydown", (event) => {
    const editing = event.target instanceof HTMLInputElement || event.target instanceof HTMLTextAreaElement;
    if ((event.ctrlKey || event.metaKey) && event.key === "z" && !editing) {
      event.preventDefault();
      undo();
    }
  });
  $("copyBtn").addEventListener("click", copyTable);
  $("copyMethodsBtn").addEventListener("click", copyMethods);
  $("exportBtn").addEventListener("click", exportTable);
  $("exportPlotBtn").addEventListener("click", exportPlot);
  $("columnsList").addEventListener("change", chooseColumn);
  $("saveAsBtn").addEventListener("click", () => {
    download("models.json", state.table.session(), "application/json");
    state.storageLost = false;
    setStatus("Saved as models.json.");
  });
  $("openBtn").addEventListener("click", () => $("openFile").click());
  $("openOutputsBtn").addEventListener("click", () => $("outputFiles").click());
  $("openPosteriorsBtn").addEventListener("click", () => $("posteriorFiles").click());
  $("posteriorFiles").addEventListener("change", () => {
    openPosteriors([...$("posteriorFiles").files]);
    $("posteriorFiles").value = "";
  });
  $("openFolderBtn").addEventListener("click", () => $("folderFiles").click());
  $("folderFiles").addEventListener("change", () => {
    openOutputs([...$("folderFiles").files].filter((file) => /\.out$/i.test(file.name)));
    $("folderFiles").value = "";
  });
  $("outputFiles").addEventListener("change", () => {
    openOutputs([...$("outputFiles").files]);
    $("outputFiles").value = "";
  });
  $("openFile").addEventListener("change", () => {
    const file = $("openFile").files[0];
    if (file)
      openSession(file);
    $("openFile").value = "";
  });
  $("helpBtn").addEventListener("click", showHelp);
  wireKeeping();
}

createTarnexCore().then(async (core) => {
  state.core = core;
  state.table = new core.Table();
  document.body.dataset.version = document.getElementById("about").textContent.match(/Tarnex ([0-9.]+)/)[1];
  await startKeeping();
  await restore();
  state.table.setCriteria(state.criteria);
  state.table.setColumnChoices(state.columnChoices);
  wire();
  phone.addEventListener("change", () => {
    state.shownKey = "";
    refresh();
  });
  new ResizeObserver((entries) => {
    const width = Math.round(entries[0].contentRect.width);
    if (width && width !== state.plotWidth) {
      state.plotWidth = width;
      drawPlot();
    }
  }).observe($("plotFigure"));
  buildCriteriaMenu();
  // Leaving the page keeps an edit that still waits to be kept.
  window.addEventListener("pagehide", () => {
    if (state.storePending)
      storeNow();
  });
  refresh();
  document.body.dataset.ready = String(performance.now());
}, (problem) => {
  $("calcMessage").textContent = "This browser cannot run the page's WebAssembly (" + problem + ").";
});
