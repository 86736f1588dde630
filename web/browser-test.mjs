// The browser test: headless Chromium plays the page from 127.0.0.1.
//  1. On the virtual clock, the demo's walkthrough for its first minutes: the screenshots at
//     fixed ticks are byte-identical to the desktop player's, and so is the state dump.
//  2. In real time: the title music and a sound effect reach the page's audio output; keys
//     tapped within one frame act; a new game is started and saved from the menu, the page
//     is reloaded, and the title's Continue loads the save.
//  3. Stalls: a busy main thread of 100 ms to 2 s at the title, during a fade, on the field
//     and in a battle; each time the canvas picture moves again within a second after it.
//  4. The title's Shut Down: the page says the game has ended and starts it again.
// Run by scripts/web.sh --test (which builds everything first). Ends with "N passed, N failed".
// node web/browser-test.mjs PART... runs only those parts (deterministic, sound, saves,
// stalls, shut-down).
import { spawnSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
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
const kFrames = 2640;
const kShotTicks = [90, 628, 1228, 1458, 1800, 2302, 2470, 2600, 2640];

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
const kField = 0, kMenu = 1, kBattle = 2, kSaveFile = 5, kTitle = 6;
// The title takes keys once its logos, fade and window are through: its music has started
// and its own frame count has run for a second and a half (game time, so a busy machine
// only makes the wait longer).
const titleReady = (s) => s.scene === kTitle && s.music === "Title" && s.frame_count >= 90;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Counts the page's draws: the time of every WebGL (or 2D canvas) draw call, in
// window.talmorDraws. Runs in the page before its own scripts.
function countDraws() {
  const draws = (window.talmorDraws = []);
  const prototypes = [window.WebGLRenderingContext, window.WebGL2RenderingContext, window.CanvasRenderingContext2D];
  for (const type of prototypes) {
    if (!type) continue;
    for (const name of ["drawArrays", "drawElements", "putImageData", "drawImage"]) {
      const original = type.prototype[name];
      if (!original) continue;
      type.prototype[name] = function (...args) {
        draws.push(performance.now());
        return original.apply(this, args);
      };
    }
  }
}

async function openRealTime(browser, base, options = "") {
  const context = await browser.newContext();
  await context.addInitScript(countDraws);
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

// A busy loop of `ms` on the page's main thread; then, for a second, the canvas as the
// screen shows it and the page's draws. The picture must move again within that second.
// `move` (if any) is pressed during the second, for a scene whose picture stands still.
const kStalls = [100, 200, 300, 500, 2000];
async function stallAndWatch(session, where, ms, move = null) {
  const { page } = session;
  const end = await page.evaluate((length) => {
    const start = performance.now();
    while (performance.now() - start < length) { /* busy */ }
    return performance.now();
  }, ms);
  if (move) await page.keyboard.down(move);
  const watched = Date.now();
  const pictures = new Set();
  while (Date.now() - watched < 1000) pictures.add((await page.locator("#canvas").screenshot()).toString("base64"));
  if (move) await page.keyboard.up(move);
  const first = await page.evaluate((after) => window.talmorDraws.find((time) => time > after), end);
  const delay = first === undefined ? Infinity : first - end;
  const figures = `first draw ${delay === Infinity ? "never" : delay.toFixed(0) + " ms"} after the stall, ` +
    `${pictures.size} different pictures in the second`;
  check(`stall: ${where}, after ${ms} ms of a busy page the picture moves again within a second`,
    delay <= 1000 && pictures.size > 1, figures);
  console.log(`     (${figures})`);
  return pictures.size;
}

// Draws since the page opened.
const drawCount = (page) => page.evaluate(() => window.talmorDraws.length);

async function stalls(browser, base) {
  const session = await openRealTime(browser, base, "&midi=off");
  const { context, page, until, press } = session;
  check("stall: the title screen shows", (await until(titleReady, () => null)) !== null);
  for (const ms of kStalls) await stallAndWatch(session, "at the title", ms);
  await page.screenshot({ path: join(shots, "web-title-after-stall.png") });
  // F12 starts the game over: the title fades in again from black. The stall comes a few
  // frames into that fade.
  for (const ms of kStalls) {
    await page.keyboard.down("F12");
    await sleep(60);
    await page.keyboard.up("F12");
    // The board is black for 20 frames after the key is let go, then the fade draws a
    // new picture at every frame.
    await sleep(400);
    const before = await drawCount(page);
    await page.waitForFunction((count) => window.talmorDraws.length >= count + 5, before, { timeout: 10_000, polling: "raf" });
    await stallAndWatch(session, "during the title's fade-in", ms);
    await until(titleReady, () => null);
  }
  // A new game, through the opening's messages to the field.
  const field = await until((s) => s.scene === kField && !s.message && s.frame_count > 0,
    (s) => (s && s.scene === kMenu ? "Escape" : "Space"), 120_000);
  check("stall: a new game reaches the field", field !== null);
  const moves = ["ArrowLeft", "ArrowRight"];
  for (const [i, ms] of kStalls.entries()) await stallAndWatch(session, "on the field", ms, moves[i % 2]);
  await context.close();

  const battle = await openRealTime(browser, base, "&midi=off&battle-test=1");
  check("stall: the battle test shows its battle", (await battle.until((s) => s.scene === kBattle && s.frame_count > 120, () => null)) !== null);
  const keys = ["ArrowDown", "ArrowUp"];
  for (const [i, ms] of kStalls.entries()) await stallAndWatch(battle, "in a battle", ms, keys[i % 2]);
  await battle.page.screenshot({ path: join(shots, "web-battle-after-stall.png") });
  await battle.context.close();
}

// The title's Shut Down: the page says so and offers to start again, which does.
async function shutDown(browser, base) {
  const { context, page, until, press } = await openRealTime(browser, base, "&midi=off");
  await until(titleReady, () => null);
  await press("ArrowDown"); await press("ArrowDown"); await press("Space");
  let code;
  try { code = await waitForExit(page, 20_000); } catch { code = "none"; }
  check("shut down: the title's Shut Down ends the game", code === 0, `exit ${code}`);
  const shown = await page.locator("#ended").isVisible();
  const text = shown ? await page.locator("#ended-text").textContent() : "";
  check("shut down: the page says the game has ended", shown && text === "The game has ended.", `"${text}"`);
  await page.screenshot({ path: join(shots, "web-shut-down.png") });
  check("shut down: the page offers to start again, with the button in focus",
    await page.evaluate(() => document.activeElement && document.activeElement.id === "restart"));
  await Promise.all([page.waitForEvent("load"), press("Enter", 0)]);
  const title = await until(titleReady, () => null);
  check("shut down: Start again starts the game again at its title", title !== null);
  check("shut down: the message is gone once the game runs again", !(await page.locator("#ended").isVisible()));
  await context.close();
}

const shots = process.env.TALMOR_WEB_SHOTS || join(root, "build-web/shots");
mkdirSync(shots, { recursive: true });
const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}`;
const work = mkdtempSync(join(tmpdir(), "talmor-web-test-"));
const browser = await chromium.launch({ executablePath: browserPath,
  args: ["--no-sandbox", "--autoplay-policy=no-user-gesture-required", "--mute-audio"] });
try {
  // The parts named on the command line, else all of them.
  const parts = { deterministic: () => deterministic(browser, base, work), sound: () => soundEffectAndTaps(browser, base),
    saves: () => saveAndContinue(browser, base), stalls: () => stalls(browser, base), "shut-down": () => shutDown(browser, base) };
  const chosen = process.argv.slice(2);
  for (const name of chosen) if (!parts[name]) throw new Error(`no part ${name}: ${Object.keys(parts).join(", ")}`);
  for (const [name, run] of Object.entries(parts)) if (!chosen.length || chosen.includes(name)) await run();
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
