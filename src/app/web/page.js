// The page around the game: its command line from the address (?args=--autoplay%20--levels%201), the loading
// bar, the "tap to start" cover (the game already runs its first frames behind it; the tap lets the browser
// start the sound), the progress folder kept in IndexedDB, and the game's log kept for whoever reads the page.
"use strict";

(function () {
  const progressFolder = "/home/web_user/.local/share/eightslices";
  const params = new URLSearchParams(location.search);
  const args = (params.get("args") || "").split(/\s+/).filter((a) => a.length > 0);
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const loadingText = document.getElementById("loading-text");
  const cover = document.getElementById("cover");
  const canvas = document.getElementById("canvas");

  // Everything the game printed, one line each, and its exit status once it ended.
  window.gameLog = [];
  window.gameExit = null;
  window.gameStarted = false;
  // The game's frames so far, and when the first one ended (ms since the page began to load).
  window.gameFrames = 0;
  window.firstFrameAt = null;
  const keep = (line, toConsole) => {
    window.gameLog.push(line);
    toConsole(line);
  };

  // The progress folder is copied to IndexedDB a moment after the game writes to it (many writes at a level's
  // end become one copy), and at once when the page is hidden or left.
  let syncing = false;
  let syncAgain = false;
  let syncTimer = null;
  function syncProgress() {
    if (typeof FS === "undefined" || !Module.progressMounted) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.warn("progress not saved to IndexedDB:", error);
      window.progressSaves = (window.progressSaves || 0) + 1;
      if (syncAgain) {
        syncAgain = false;
        syncProgress();
      }
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (line) => keep(line, console.log),
    printErr: (line) => keep(line, console.error),
    preRun: [
      () => {
        // The stored progress comes back from IndexedDB before the game starts.
        FS.mkdirTree(progressFolder);
        FS.mount(IDBFS, {}, progressFolder);
        Module.addRunDependency("progress");
        FS.syncfs(true, (error) => {
          if (error) console.warn("no stored progress read from IndexedDB:", error);
          Module.progressMounted = true;
          Module.removeRunDependency("progress");
        });
      },
    ],
    storeWritten: () => {
      clearTimeout(syncTimer);
      syncTimer = setTimeout(syncProgress, 200);
    },
    // emscripten reports the data's download as "Downloading data... (done/total)".
    setStatus: (text) => {
      const parts = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (parts) fill.style.width = (100 * Number(parts[1])) / Number(parts[2]) + "%";
      if (text) loadingText.textContent = text.replace(/\s*\(.*\)$/, "").replace("...", "…");
    },
    onRuntimeInitialized: () => {
      fill.style.width = "100%";
      window.gameStarted = true;
      reportSound();
      // The game is drawing behind the cover from here on.
      requestAnimationFrame(() => {
        loading.hidden = true;
        cover.hidden = false;
      });
    },
    postMainLoop: () => {
      if (window.gameFrames++ === 0) window.firstFrameAt = performance.now();
    },
    onExit: (status) => {
      window.gameExit = status;
      syncProgress();
    },
    onAbort: (what) => {
      window.gameExit = "abort";
      loadingText.textContent = "The game stopped: " + what;
      loading.hidden = false;
    },
  };

  // Says on the console whether the browser lets the game's sound play ("sound: suspended" until a gesture,
  // then "sound: running"), once the game has opened its sound device.
  function reportSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return requestAnimationFrame(reportSound);
    console.log("sound: " + context.state);
    context.addEventListener("statechange", () => console.log("sound: " + context.state));
  }

  // The tap that lifts the cover is the gesture the browser waits for before it lets the sound start (the
  // game's sound resumes on it by itself); it does not reach the game.
  function start() {
    cover.hidden = true;
    canvas.focus();
  }
  cover.addEventListener("click", start);
  cover.addEventListener("touchstart", start, { passive: true });
  document.addEventListener("keydown", () => {
    if (!cover.hidden) start();
  });

  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") syncProgress();
  });
  window.addEventListener("pagehide", syncProgress);
  // A drag on the page never scrolls or zooms it.
  document.addEventListener("touchmove", (event) => event.preventDefault(), { passive: false });
  document.addEventListener("gesturestart", (event) => event.preventDefault());
})();
