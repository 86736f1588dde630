// The browser test: headless Chromium plays the page from 127.0.0.1.
//  1. On the virtual clock, the demo's walkthrough for its first minutes: the screenshots at
//     fixed ticks are byte-identical to the desktop player's, and so is the state dump.
//  2. In real time: the title music and a sound effect reach the page's audio output; keys
//     tapped within one frame act; a new game is started and saved from the menu, the page
//     is reloaded, and the title's Continue loads the save.
// Run by scripts/web.sh --test (which builds everything first). Ends with "N passed, N failed".
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";
import { serve } from "./serve.mjs";

// playwright-core lives in the web build's cache folder (scripts/web.sh installs it there).
const { chromium } = createRequire(join(process.env.TALMOR_WEB_NODE || ".", "node_modules") + "/")("playwright-core");

const root = new URL("..", import.meta.url).pathname;
const site = join(root, "build-web/site");
const desktop = join(root, "build/talmor");
const game = join(root, "build/games/demo");
const walkthrough = join(root, "games/demo/walkthrough.txt");
const browserPath = process.env.CHROMIUM || "/usr/bin/chromium";

// Through the title, the opening, name entry, the inn and the shop, up to the puppet film:
// the page plays no movies, so from the film on its run is not the desktop's.
const kFrames = 3100;
const kShotTicks = [90, 628, 1228, 1458, 1800, 2302, 2600, 2928, 3100];

let passed = 0, failed = 0;
function check(name, ok, detail = "") {
  if (ok) { passed++; console.log(`ok   ${name}`); }
  else { failed++; console.log(`FAIL ${name}${detail ? ": " + detail : ""}`); }
}

async function waitForExit(page, timeout) {
  await page.waitForFunction(() => window.talmor && window.talmor.exitCode !== undefined, null, { timeout, polling: 250 });
  return page.evaluate(() => window.talmor.exitCode);
}

async function readPageFile(page, path) {
  return Buffer.from(await page.evaluate((p) => window.talmor.readFile(p), path));
}

// The parts of a state dump that are the game's, not the machine's (paths differ).
function comparable(json) {
  return JSON.stringify(JSON.parse(json), (key, value) =>
    typeof value === "string" && value.includes("/games/demo") ? value.replace(/^.*\/games\/demo/, "<game>") : value);
}

async function deterministic(browser, base, work) {
  const desktopArgs = ["--game", game, "--headless", "--seed", "7", "--input", walkthrough, "--frames", String(kFrames),
    "--dump-state", join(work, "state.json")];
  const query = new URLSearchParams([["headless", ""], ["seed", "7"], ["input", "/inputs/walkthrough.txt"],
    ["frames", String(kFrames)], ["dump-state", "/out/state.json"]]);
  for (const tick of kShotTicks) {
    desktopArgs.push("--screenshot", `${tick}:${join(work, `${tick}.png`)}`);
    query.append("screenshot", `${tick}:/out/${tick}.png`);
  }
  // A copy of the game, so that the walkthrough's save does not land in the build's.
  cpSync(game, join(work, "demo"), { recursive: true });
  desktopArgs[1] = join(work, "demo");
  const run = spawnSync(desktop, desktopArgs, { cwd: work, encoding: "utf8", env: { ...process.env, HOME: work } });
  check("the desktop player runs the walkthrough", run.status === 0, run.stderr);

  const context = await browser.newContext();
  const page = await context.newPage();
  page.on("pageerror", (error) => console.log("page error:", error.message));
  const started = Date.now();
  await page.goto(`${base}/?${query.toString().replace(/=&/g, "&").replace(/headless=/, "headless")}`);
  const code = await waitForExit(page, 600_000);
  console.log(`     (the page ran ${kFrames} ticks in ${((Date.now() - started) / 1000).toFixed(1)} s)`);
  check("the page runs the walkthrough to its end", code === 0,
    `exit ${code}: ${(await page.evaluate(() => window.talmor.output.join("\n"))).slice(-2000)}`);
  for (const tick of kShotTicks) {
    let same = false, detail = "";
    try {
      const web = await readPageFile(page, `/out/${tick}.png`);
      const mine = readFileSync(join(work, `${tick}.png`));
      same = web.equals(mine);
      detail = `${web.length} bytes in the page, ${mine.length} on the desktop`;
    } catch (error) { detail = String(error); }
    check(`the screenshot at tick ${tick} is the desktop's, byte for byte`, same, detail);
  }
  try {
    const web = (await readPageFile(page, "/out/state.json")).toString("utf8");
    const mine = readFileSync(join(work, "state.json"), "utf8");
    check("the state dump at the end is the desktop's", comparable(web) === comparable(mine));
  } catch (error) { check("the state dump at the end is the desktop's", false, String(error)); }
  await context.close();
}

// Real time: the page on the wall clock, watched through the state dump it rewrites every
// 15 ticks ("state-every"), and played with key presses.
const kField = 0, kMenu = 1, kSaveFile = 5, kTitle = 6;
// The title takes keys once its logos, fade and window are through: its music has started
// and its own frame count has run for a second and a half (game time, so a busy machine
// only makes the wait longer).
const titleReady = (s) => s.scene === kTitle && s.music === "Title" && s.frame_count >= 90;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function openRealTime(browser, base, options = "") {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.on("pageerror", (error) => console.log("page error:", error.message));
  const session = { context, page };
  session.state = async () => {
    try {
      return JSON.parse(Buffer.from(await page.evaluate(() => window.talmor.readFile("/out/now.json"))).toString("utf8"));
    } catch { return null; }
  };
  // A key held for `holdMs` (0: pressed and released at once, within one frame).
  session.press = async (key, holdMs = 120) => {
    if (holdMs) { await page.keyboard.down(key); await sleep(holdMs); await page.keyboard.up(key); }
    else await page.keyboard.press(key);
    await sleep(250);
  };
  // Presses `key` (or what `choose` picks for the state) until `done` holds for the state.
  session.until = async (done, choose, limitMs = 60_000) => {
    const end = Date.now() + limitMs;
    for (;;) {
      const now = await session.state();
      if (now && done(now)) return now;
      if (Date.now() > end) return null;
      const key = choose(now);
      if (key) await session.press(key); else await sleep(200);
    }
  };
  // The loudest sample the page sends to its audio output during the next `ms`, while
  // `action` (if any) runs.
  session.loudest = async (ms, action = async () => {}) => {
    if (!(await page.evaluate(() => window.talmor.listen()))) return { peak: 0, state: "no audio output" };
    await page.evaluate(() => window.talmor.takePeak());
    await action();
    await sleep(ms);
    return page.evaluate(() => window.talmor.takePeak());
  };
  session.started = Date.now();
  await page.goto(`${base}/?state-every=15${options}`);
  return session;
}

// New game, save, reload, Continue; and the title music is heard.
async function saveAndContinue(browser, base) {
  const savePath = "/home/web_user/.local/share/talmor/demo/Save01.qsv";
  const { context, page, until, press, loudest, started } = await openRealTime(browser, base);
  const logos = await until((s) => s.scene === kTitle, () => null);
  const logosShown = Date.now();
  const title = await until(titleReady, () => null);
  console.log(`     (the opening logos showed ${((logosShown - started) / 1000).toFixed(1)} s after the page was opened, ` +
    `the title's menu took keys after ${((Date.now() - started) / 1000).toFixed(1)} s)`);
  check("real time: the opening logos show", logos !== null);
  check("real time: the title screen shows", title !== null);
  const music = await loudest(3000);
  check("real time: the title music reaches the page's audio output", music.peak > 0.02,
    `peak ${music.peak.toFixed(4)}, audio ${music.state}`);
  // New Game, then through the opening's messages until the party can open the menu.
  const menu = await until((s) => s.scene === kMenu,
    (s) => (s && s.scene === kField && !s.message ? "Escape" : "Space"), 120_000);
  check("real time: a new game reaches the field and its menu", menu !== null);
  await press("ArrowDown"); await press("ArrowDown"); await press("ArrowDown");
  const saveScreen = await until((s) => s.scene === kSaveFile, () => "Space", 10_000);
  check("real time: the menu's Save opens the save screen", saveScreen !== null);
  const saved = await until((s) => s.scene === kMenu, () => "Space", 10_000);
  check("real time: the save screen saves into slot 1 and returns", saved !== null &&
    (await page.evaluate((p) => window.talmor.fileExists(p), savePath)));

  await page.reload();
  await page.waitForFunction(() => window.talmor && window.talmor.module && window.talmor.module.FS, null, { timeout: 60_000 });
  await until(titleReady, () => null);
  check("reloaded: the save is still there", await page.evaluate((p) => window.talmor.fileExists(p), savePath));
  await press("ArrowDown");
  const loadScreen = await until((s) => s.scene === kSaveFile, () => "Space", 10_000);
  check("reloaded: Continue opens the load screen", loadScreen !== null);
  const loaded = await until((s) => s.scene === kField, () => "Space", 20_000);
  // A new game would start on the same spot: the play time carried over tells a loaded one.
  check("reloaded: the save loads where the party was, with its play time", loaded !== null && saved !== null &&
    loaded.map_id === saved.map_id && loaded.party.x === saved.party.x && loaded.party.y === saved.party.y &&
    loaded.frame_count >= saveScreen.frame_count,
    loaded && saved ? `saved on map ${saved.map_id} at ${saved.party.x},${saved.party.y} after ${saveScreen.frame_count} frames; ` +
      `loaded on map ${loaded.map_id} at ${loaded.party.x},${loaded.party.y} with ${loaded.frame_count}` : "");
  await context.close();
}

// Without MIDI music the title is silent, so that a sound effect is heard on its own; keys
// pressed and released at once (within one frame) still act.
async function soundEffectAndTaps(browser, base) {
  const { context, until, press, loudest } = await openRealTime(browser, base, "&midi=off");
  const title = await until(titleReady, () => null);
  check("real time, no MIDI: the title screen shows", title !== null);
  const quiet = await loudest(1500);
  check("real time, no MIDI: the title is silent", quiet.peak < 0.001, `peak ${quiet.peak.toFixed(4)}, audio ${quiet.state}`);
  // The cursor sound plays only when the cursor moves, so it also shows the tap arrived.
  const cursor = await loudest(600, () => press("ArrowDown", 0));
  check("real time, no MIDI: a tapped key moves the cursor, and its sound effect reaches the page's audio output",
    cursor.peak > 0.05, `peak ${cursor.peak.toFixed(4)}, audio ${cursor.state}`);
  await press("ArrowUp", 0);
  await press("Space", 0);
  const field = await until((s) => s.scene !== kTitle, () => null, 5_000);
  check("real time: a tapped key starts a new game from the title", field !== null && field.scene === kField,
    field ? `scene ${field.scene}` : "still on the title");
  await context.close();
}

const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}`;
const work = mkdtempSync(join(tmpdir(), "talmor-web-test-"));
const browser = await chromium.launch({ executablePath: browserPath,
  args: ["--no-sandbox", "--autoplay-policy=no-user-gesture-required", "--mute-audio"] });
try {
  await deterministic(browser, base, work);
  await soundEffectAndTaps(browser, base);
  await saveAndContinue(browser, base);
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
