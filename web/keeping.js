// ----- one tab keeps the models ----------------------------------------------
// As on the desktop, one copy keeps the models: two tabs that each wrote what
// they show would each keep only their own, and the last to write would win.
// The first tab holds the browser's lock on keeping while it is open; another
// tab shows what was kept, keeps nothing and says so, and takes over when the
// keeping tab closes, never writing over what that one kept.

const keeperLock = "tarnex.keeper";

const keeping = {
  keeper: true,  // this tab keeps the models in the browser's storage
  unkept: "",    // the session of the models this tab showed unkept, offered on taking over
  channel: null, // where the browser has no Web Locks: tabs ask each other
};

// Whether this tab keeps the models: it does when no other tab holds the lock.
function claimKeeping() {
  if (navigator.locks)
    return claimByLock();
  if (window.BroadcastChannel)
    return claimByChannel();
  return Promise.resolve(true); // a browser with neither: as before, every tab keeps
}

function claimByLock() {
  return new Promise((resolve) => {
    navigator.locks.request(keeperLock, {ifAvailable: true}, (lock) => {
      resolve(Boolean(lock));
      // Held while the tab is open.
      return lock ? new Promise(() => {}) : undefined;
    }).catch(() => resolve(true));
  });
}

// Without Web Locks: the keeping tab answers those that ask, and says when it goes.
function claimByChannel() {
  keeping.channel = new BroadcastChannel(keeperLock);
  keeping.channel.addEventListener("message", (event) => {
    if (event.data === "who keeps?" && keeping.keeper)
      keeping.channel.postMessage("I keep");
    else if (event.data === "released" && !keeping.keeper)
      setTimeout(() => askWhoKeeps().then((taken) => taken || takeOver()), Math.random() * 200);
  });
  window.addEventListener("pagehide", () => {
    if (keeping.keeper)
      keeping.channel.postMessage("released");
  });
  return askWhoKeeps().then((taken) => !taken);
}

// Whether another tab answers, within a moment, that it keeps the models.
function askWhoKeeps() {
  return new Promise((resolve) => {
    const answered = (event) => {
      if (event.data === "I keep") {
        keeping.channel.removeEventListener("message", answered);
        resolve(true);
      }
    };
    keeping.channel.addEventListener("message", answered);
    keeping.channel.postMessage("who keeps?");
    setTimeout(() => {
      keeping.channel.removeEventListener("message", answered);
      resolve(false);
    }, 300);
  });
}

// A tab that keeps nothing waits for the lock, and takes over once it has it.
function waitToKeep() {
  if (!navigator.locks)
    return; // the channel's "released" says when
  navigator.locks.request(keeperLock, () => {
    takeOver();
    return new Promise(() => {});
  }).catch(() => {});
}

// Said as the tab opens, before any model is added to it.
function sayKeptElsewhere() {
  showKeepNote("Another tab of Tarnex keeps the models in this browser, and the last to keep " +
               "them would win: this tab keeps nothing. Close the other tab, or keep what you " +
               "change here with Save as\u2026", {save: "Save as\u2026"});
}

async function takeOver() {
  keeping.keeper = true;
  let text;
  try {
    text = await kept.get(storageKey);
  } catch (failure) {
    text = undefined;
  }
  if (!text) {
    // Nothing was kept: what this tab shows is all there is.
    showKeepNote("The tab that kept the models was closed: this tab keeps them now.");
    store();
    return;
  }
  const unkept = JSON.parse(state.table.unkeptModels(text));
  const problem = state.table.restore(text, "the storage");
  if (problem) {
    // Never written over: the other tab's models may yet be read by a later Tarnex.
    state.storageLost = true;
    showKeepNote("The tab that kept the models was closed, but what it kept could not be read " +
                 "back: " + problem + " Nothing is saved over it until you save or open a " +
                 "session.", {save: "Save as\u2026"});
    return;
  }
  state.shownKey = "";
  refresh();
  if (unkept.models === 0) {
    showKeepNote("The tab that kept the models was closed: this tab keeps them now, and shows " +
                 "what it kept.");
    return;
  }
  keeping.unkept = unkept.session;
  showKeepNote(`The tab that kept the models was closed: this tab keeps them now, and shows what ` +
               `it kept. The ${unkept.models} model(s) this tab showed unkept are not among ` +
               `them: add them to the table, or save them as a file.`,
               {add: "Add them", save: "Save them as\u2026"});
}

// The note, and the buttons it offers: {add, save} name those shown.
function showKeepNote(text, buttons = {}) {
  $("keepText").textContent = text;
  $("keepAddBtn").hidden = !buttons.add;
  $("keepAddBtn").textContent = buttons.add || "";
  $("keepSaveBtn").hidden = !buttons.save;
  $("keepSaveBtn").textContent = buttons.save || "";
  $("keepNote").hidden = false;
}

function wireKeeping() {
  $("keepAddBtn").addEventListener("click", () => {
    const added = JSON.parse(state.table.addSession(keeping.unkept, "the models shown unkept"));
    if (added.problem) {
      setStatus(added.problem, true);
      return;
    }
    keeping.unkept = "";
    $("keepNote").hidden = true;
    changed();
    setStatus(`${added.added} model(s) added.`);
  });
  $("keepSaveBtn").addEventListener("click", () => {
    if (keeping.unkept) {
      download("models-unkept.json", keeping.unkept, "application/json");
      setStatus("The models shown unkept are saved as models-unkept.json.");
    } else {
      download("models.json", state.table.session(), "application/json");
      setStatus("Saved as models.json.");
    }
  });
}

// At the start: claims the keeping, or says that another tab keeps the models.
async function startKeeping() {
  keeping.keeper = await claimKeeping();
  if (!keeping.keeper) {
    sayKeptElsewhere();
    waitToKeep();
  }
}
