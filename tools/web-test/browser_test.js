// The web build in a real browser: headless Chromium (SwiftShader for WebGL 2) against the served page.
//   node browser_test.js URL NATIVE_GAME WORK_DIR
// NATIVE_GAME is the native build's executable: its pictures and logs are what the page must match.
"use strict";

const { chromium } = require("playwright-core");
const { execFileSync, spawnSync } = require("child_process");
const fs = require("fs");
const path = require("path");

const [url, nativeGame, workDir] = process.argv.slice(2);
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";
// WebGL 2 on the CPU; the browser's own autoplay policy (sound only after a gesture) stays as a phone's is.
const launchArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"];
const screen = { width: 540, height: 960 };

let failures = 0;
// ONLY=words runs the tests whose names hold them.
async function test(name, body) {
  if (process.env.ONLY && !name.includes(process.env.ONLY)) return;
  const started = Date.now();
  try {
    await body();
    console.log(`PASS ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function openPage(context, args) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(`${url}?args=${encodeURIComponent(args.join(" "))}`);
  await page.waitForFunction(() => window.gameStarted || window.gameExit !== null, null, { timeout: 60000 });
  check(errors.length === 0, `the page threw: ${errors.join("; ")}`);
  return page;
}
function launch() {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: launchArgs });
}
function phoneContext(browser) {
  return browser.newContext({ viewport: screen, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
}
// Waits for the page to have drawn a few more frames.
async function frames(page, count) {
  await page.evaluate((n) => new Promise((done) => {
    const next = () => (n-- > 0 ? requestAnimationFrame(next) : done());
    next();
  }), count);
}
async function lift(page) {
  await page.locator("#cover").click();
  check(await page.locator("#cover").isHidden(), "the cover stayed after a tap");
}

// Pictures are compared in the page: PNGs as data addresses, regions as [x, y, width, height] of 540 x 960.
async function pictureDifference(page, a, b, region) {
  return page.evaluate(async ({ a, b, region }) => {
    const pixels = async (png) => {
      const image = new Image();
      image.src = "data:image/png;base64," + png;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const g = canvas.getContext("2d");
      g.drawImage(image, 0, 0);
      return g.getImageData(region[0], region[1], region[2], region[3]).data;
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    let sum = 0;
    for (let i = 0; i < p.length; i += 4)
      sum += Math.abs(p[i] - q[i]) + Math.abs(p[i + 1] - q[i + 1]) + Math.abs(p[i + 2] - q[i + 2]);
    return sum / (3 * (p.length / 4));  // mean difference of a channel, 0..255
  }, { a, b, region });
}
async function brightness(page, png, region) {
  const black = await page.evaluate(() => {
    const canvas = document.createElement("canvas");
    canvas.width = 540;
    canvas.height = 960;
    canvas.getContext("2d").fillRect(0, 0, 540, 960);
    return canvas.toDataURL("image/png").split(",")[1];
  });
  return pictureDifference(page, png, black, region);
}
async function shot(page) {
  return (await page.screenshot({ clip: { x: 0, y: 0, ...screen } })).toString("base64");
}
function nativeShot(level, file) {
  fs.rmSync(path.join(workDir, `native-${level}`), { recursive: true, force: true });
  fs.mkdirSync(path.join(workDir, `native-${level}`), { recursive: true });
  const store = path.join(workDir, `native-${level}`, "progress.db");
  execFileSync(nativeGame, ["--level", String(level), "--store", store, "--seed", "1", "--frames", "30",
    "--screenshot", file], { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" } });
  return fs.readFileSync(file).toString("base64");
}
function nativeLog(args) {
  return execFileSync(nativeGame, ["--headless", ...args], { encoding: "utf8" }).trimEnd().split("\n");
}

const dayRegion = [0, 0, 200, 70];  // the HUD's "Day N"

(async () => {
  fs.mkdirSync(workDir, { recursive: true });
  const browser = await launch();

  await test("the first frame is drawn behind the cover, with the HUD's \"Day 1\"", async () => {
    const context = await phoneContext(browser);
    const page = await openPage(context, ["--level", "1", "--seed", "1", "--store", "/tmp/first.db"]);
    await frames(page, 3);
    check(await page.locator("#cover").isVisible(), "no \"tap to start\" cover once the game runs");
    await lift(page);
    await frames(page, 2);
    const web = await shot(page);
    fs.writeFileSync(path.join(workDir, "first-frame.png"), Buffer.from(web, "base64"));
    check(await brightness(page, web, [0, 0, 540, 960]) > 40, "the canvas is black");
    const day1 = nativeShot(1, path.join(workDir, "native-day1.png"));
    const day2 = nativeShot(12, path.join(workDir, "native-day12.png"));
    const same = await pictureDifference(page, web, day1, dayRegion);
    const other = await pictureDifference(page, web, day2, dayRegion);
    check(same < 6 && other > 1.5 * same, `the HUD does not read "Day 1" (difference ${same.toFixed(2)} from ` +
      `the desktop's "Day 1", ${other.toFixed(2)} from its "Day 12")`);
    await context.close();
  });

  await test("a tap on the cover starts the sound", async () => {
    // Nothing is evaluated in the page before the tap: the test driver's evaluations count as gestures.
    const context = await phoneContext(browser);
    const page = await context.newPage();
    if (process.env.DEBUG) page.on("console", (m) => console.log("console:", m.text()));
    const sound = (state) => page.waitForEvent("console", { predicate: (m) => m.text() === `sound: ${state}`,
      timeout: 60000 });
    const suspended = sound("suspended");
    await page.goto(`${url}?args=${encodeURIComponent("--store /tmp/sound.db")}`);
    await suspended;
    const running = sound("running");
    const cdp = await context.newCDPSession(page);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 270, y: 600 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await running;
    check(await page.locator("#cover").isHidden(), "the cover stayed after a tap");
    await context.close();
  });

  await test("a finger dragged across the screen walks the cook; two fingers do not break it", async () => {
    const context = await phoneContext(browser);
    const page = await openPage(context, ["--level", "1", "--seed", "1", "--store", "/tmp/drag.db"]);
    await lift(page);
    await frames(page, 10);
    const cdp = await context.newCDPSession(page);
    const cook = [170, 340, 100, 120];  // where the cook stands at the start
    const before = await shot(page);
    await frames(page, 30);
    const still = await pictureDifference(page, before, await shot(page), cook);
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    await touch("touchStart", [{ x: 270, y: 700, id: 1 }]);
    for (let i = 1; i <= 10; i++) {
      await touch("touchMove", [{ x: 270, y: 700 + 12 * i, id: 1 }]);
      await frames(page, 2);
    }
    // A second finger comes and goes while the first holds.
    await touch("touchMove", [{ x: 270, y: 820, id: 1 }, { x: 100, y: 200, id: 2 }]);
    await frames(page, 5);
    await touch("touchMove", [{ x: 270, y: 820, id: 1 }]);
    await frames(page, 40);
    const moved = await pictureDifference(page, before, await shot(page), cook);
    await touch("touchEnd", []);
    check(page.errors.length === 0, `the page threw: ${page.errors.join("; ")}`);
    check(moved > 4 * Math.max(still, 1), `the cook did not leave his place (difference ${moved.toFixed(2)}, ` +
      `${still.toFixed(2)} without a finger)`);
    const scroll = await page.evaluate(() => [window.scrollX, window.scrollY, visualViewport.scale]);
    check(scroll[0] === 0 && scroll[1] === 0 && scroll[2] === 1, `the drag scrolled or zoomed the page: ${scroll}`);
    await context.close();
  });

  await test("the canvas draws at the device's pixel ratio, in portrait, and follows the window's size", async () => {
    const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2,
      hasTouch: true, isMobile: true });
    const page = await openPage(context, ["--store", "/tmp/ratio.db"]);
    const size = () => page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      return [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight];
    });
    await frames(page, 3);
    check(JSON.stringify(await size()) === "[720,1280,360,640]", `a phone's screen gives a canvas of ${await size()}`);
    // A wide window: the game stands in a portrait column of the window's height.
    await page.setViewportSize({ width: 900, height: 600 });
    await frames(page, 5);
    const [w, h, cssW, cssH] = await size();
    check(cssH === 600 && Math.abs(cssW - 600 * 9 / 16) <= 1 && Math.abs(w - 2 * cssW) <= 2 && h === 2 * cssH,
      `a wide window gives a canvas of ${[w, h, cssW, cssH]}`);
    check(page.errors.length === 0, `the page threw: ${page.errors.join("; ")}`);
    await context.close();
  });

  await test("a hidden page pauses the game", async () => {
    const context = await phoneContext(browser);
    const page = await openPage(context, ["--level", "1", "--seed", "1", "--store", "/tmp/hidden.db"]);
    await lift(page);
    await frames(page, 10);
    const before = await brightness(page, await shot(page), [0, 0, 540, 960]);
    // What a phone's browser does when the player switches away and back.
    const setVisibility = (state) => page.evaluate((state) => {
      Object.defineProperty(document, "visibilityState", { value: state, configurable: true });
      Object.defineProperty(document, "hidden", { value: state === "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, state);
    await setVisibility("hidden");
    await frames(page, 5);
    await setVisibility("visible");
    await frames(page, 5);
    const paused = await brightness(page, await shot(page), [0, 0, 540, 960]);
    check(paused < 0.7 * before, `no pause overlay after the page was hidden (brightness ${before.toFixed(1)} ` +
      `before, ${paused.toFixed(1)} after)`);
    await page.touchscreen.tap(270, 480);
    await frames(page, 5);
    const resumed = await brightness(page, await shot(page), [0, 0, 540, 960]);
    check(resumed > 0.9 * before, "a tap did not resume the game");
    await context.close();
  });

  await test("the bot wins level 1 in the page with the headless game's log lines, and its recording is refused " +
    "on the desktop with the reason", async () => {
    const args = ["--autoplay", "--levels", "1", "--seed", "3"];
    // A small screen: the software renderer draws the 1650 frames of the level that much sooner.
    const context = await browser.newContext({ viewport: { width: 270, height: 480 }, hasTouch: true, isMobile: true });
    const page = await openPage(context, [...args, "--store", "/tmp/bot.db", "--record", "/tmp/bot.rec"]);
    await page.waitForFunction(() => window.gameExit !== null, null, { timeout: 420000, polling: 1000 });
    const status = await page.evaluate(() => window.gameExit);
    const log = await page.evaluate(() => window.gameLog);
    const recording = Buffer.from(await page.evaluate(() => Array.from(FS.readFile("/tmp/bot.rec"))));
    // A fresh folder for the native game's progress: the game makes no folder it is not given.
    fs.rmSync(path.join(workDir, "bot"), { recursive: true, force: true });
    fs.mkdirSync(path.join(workDir, "bot"), { recursive: true });
    const nativeStore = path.join(workDir, "bot", "progress.db");
    const expected = nativeLog([...args, "--store", nativeStore, "--record", path.join(workDir, "native.rec")]);
    check(status === 0, `the page's game ended with status ${status}`);
    check(log.some((line) => /^autoplay: level 1 finished/.test(line)), "no level finished in the page");
    // The end states differ in their last bits (the maths of the two builds' C libraries, and the screen the
    // bot's finger moves on): the state hash, last, is left out.
    check(/^state hash: /.test(log[log.length - 1]), "the page's recording did not end with its state hash");
    log.pop();
    expected.pop();
    check(JSON.stringify(log) === JSON.stringify(expected),
      `the page's log differs from the headless game's:\n  page:     ${log.join(" | ")}\n  headless: ${expected.join(" | ")}`);
    const file = path.join(workDir, "from-the-page.rec");
    fs.writeFileSync(file, recording);
    const replay = spawnSync(nativeGame, ["--replay", file, "--headless"], { encoding: "utf8" });
    check(replay.status === 1 && replay.stderr.includes("was made by the web build") && replay.stdout === "",
      `the desktop replayed the page's recording (status ${replay.status}): ${replay.stderr}`);
    await context.close();
  });

  await browser.close();

  await test("the stored level survives a browser restart", async () => {
    const profile = path.join(workDir, "profile");
    fs.rmSync(profile, { recursive: true, force: true });
    const persistent = () => chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath, headless: true, args: launchArgs, viewport: screen, hasTouch: true, isMobile: true,
    });
    let context = await persistent();
    let page = await openPage(context, ["--level", "7", "--frames", "30"]);
    await page.waitForFunction(() => window.gameExit !== null && window.progressSaves > 0, null, { timeout: 30000 });
    await context.close();
    context = await persistent();
    page = await openPage(context, []);
    await frames(page, 10);
    const log = await page.evaluate(() => window.gameLog);
    check(log.includes("Setting difficulty for: 7"), `the game did not start at the stored level 7: ${log.join(" | ")}`);
    await context.close();
  });

  console.log(failures ? `${failures} browser test(s) failed` : "all browser tests passed");
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.log(`FAIL ${e.stack}`);
  process.exit(1);
});
