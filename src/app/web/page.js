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
  let lastError = "";
  const keep = (line, toConsole) => {
    window.gameLog.push(line);
    // A long game keeps only its latest lines.
    if (window.gameLog.length > 20000) window.gameLog.splice(0, 10000);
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
    printErr: (line) => {
      lastError = line;
      keep(line, console.error);
    },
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
        if (window.gameExit !== null && window.gameExit !== 0) return;  // it stopped at once: the reason stays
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
      offerRecording();
      // A game that could not run (no WebGL 2, say) tells the player why instead of leaving a blank page.
      if (status !== 0) {
        cover.hidden = true;
        loading.hidden = false;
        // (The desktop's advice to run without a window means nothing here.)
        const why = lastError.replace(/^eightslices: /, "").replace(/: run with --headless.*$/, "");
        loadingText.textContent = "The game stopped: " + (why || "exit status " + status);
      }
    },
    onAbort: (what) => {
      window.gameExit = "abort";
      loadingText.textContent = "The game stopped: " + what;
      loading.hidden = false;
    },
  };

  // A session recorded in the page (?args=--record%20/tmp/session.rec%20--seconds%2060) lives in the page's
  // memory: once the game ends, a link saves it, for the desktop game's --replay.
  function offerRecording() {
    const at = args.indexOf("--record");
    const file = at >= 0 ? args[at + 1] : null;
    if (!file || !FS.analyzePath(file).exists) return;
    const link = document.createElement("a");
    link.id = "recording";
    link.href = URL.createObjectURL(new Blob([FS.readFile(file)], { type: "application/octet-stream" }));
    link.download = file.split("/").pop();
    link.textContent = "Save the recording (" + link.download + ")";
    document.body.appendChild(link);
  }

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
  // On a touch screen the tap also asks for the whole screen, held in portrait where the browser allows it.
  function start(event) {
    cover.hidden = true;
    canvas.focus();
    if (event && event.type === "touchstart" && document.fullscreenEnabled && !document.fullscreenElement) {
      document.documentElement.requestFullscreen({ navigationUI: "hide" })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("portrait"))
        .catch(() => {});
    }
  }
  cover.addEventListener("click", start);
  cover.addEventListener("touchstart", start, { passive: true });
  document.addEventListener("keydown", () => {
    if (!cover.hidden) start(null);
  });

  // A hidden page draws no frames, so the game hears of it (and pauses) only when it is shown again; its
  // sound would play on meanwhile, and is held here.
  let soundHeld = false;
  document.addEventListener("visibilitychange", () => {
    const sound = Module.SDL2 && Module.SDL2.audioContext;
    if (document.visibilityState === "hidden") {
      syncProgress();
      if (sound && sound.state === "running") {
        soundHeld = true;
        sound.suspend();
      }
    } else if (soundHeld) {
      soundHeld = false;
      if (sound) sound.resume();
    }
  });
  window.addEventListener("pagehide", syncProgress);
  // A drag on the page never scrolls or zooms it.
  document.addEventListener("touchmove", (event) => event.preventDefault(), { passive: false });
  document.addEventListener("gesturestart", (event) => event.preventDefault());
})();
