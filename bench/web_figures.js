// The web build's figures in headless Chromium: how long the page takes to its first game frame, and the
// game's frames per second at 540 x 960 (the bot playing, fixed frames). Prints one JSON line; with SHOT, also
// writes a screenshot of the page at the end (the cover lifted).
//   node web_figures.js URL SECONDS [SHOT]
"use strict";
const { chromium } = require("playwright-core");

(async () => {
  const [url, seconds, shot] = [process.argv[2], Number(process.argv[3] || 10), process.argv[4]];
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"] });
  const page = await browser.newPage({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
  await page.goto(`${url}?args=${encodeURIComponent("--autoplay --levels 50 --seed 3 --store /tmp/figures.db")}`);
  await page.waitForFunction(() => window.firstFrameAt !== null, null, { timeout: 120000 });
  const firstFrame = await page.evaluate(() => window.firstFrameAt);
  await page.waitForTimeout(2000);  // past the start's one-off work
  const [frames0, t0] = await page.evaluate(() => [window.gameFrames, performance.now()]);
  await page.waitForTimeout(seconds * 1000);
  const [frames1, t1] = await page.evaluate(() => [window.gameFrames, performance.now()]);
  if (shot) {
    await page.locator("#cover").click();
    await page.waitForTimeout(500);
    await page.screenshot({ path: shot });
  }
  console.log(JSON.stringify({ firstFrameMs: Math.round(firstFrame), fps: (frames1 - frames0) / ((t1 - t0) / 1000) }));
  await browser.close();
})();
