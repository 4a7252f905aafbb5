// The browser build's test: the site (build-web/site) served on a local
// port and played in Debian's headless chromium through playwright-core,
// with real key presses into the page.
//
//   node web/site_test.mjs [SITE_DIR]
//
// Acceptance (on the page's own clock, faked so that every frame is run on
// purpose: the game's ticks and key presses line up exactly):
//   the title appears; New game opens the star map; Return starts level 1;
//   an arrow moves the player (the score changes); P pauses (the level
//   stands, dimmed) and P plays on; level 1 is won with keys (its committed
//   solution, key by key), "Progress saved" shows; after a reload the title
//   offers "Continue" and the star map opens on level 2; ?replay=01
//   reports a win; no error in the browser console.
// Measures (on the real clock, printed): the site's size gzipped, the time
// from navigation to the title's first frame, and the frame function's
// cost in the page on the title and in a level.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = fileURLToPath(new URL('.', import.meta.url));
const siteDir = resolve(process.argv[2] || join(here, '..', 'build-web', 'site'));
const chromiumPath = process.env.QM_CHROMIUM || '/usr/bin/chromium';
const FramePeriod = 1000 / 60;

// ---- a static server for the site
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const server = createServer((request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = join(siteDir, path === '/' ? 'index.html' : path);
  if (!file.startsWith(siteDir) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
  response.end(readFileSync(file));
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const site = `http://127.0.0.1:${server.address().port}/`;

// ---- results
let passed = 0, failed = 0;
function check(what, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'}: ${what}${detail ? ` (${detail})` : ''}`);
}
const consoleErrors = [];
function watchConsole(page) {
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
}

// ---- the canvas
// The canvas' pixels as [r, g, b] reads.
async function pixels(page) {
  const data = Buffer.from(await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }), 'base64');
  return {
    at: (x, y) => [...data.subarray((y * 640 + x) * 4, (y * 640 + x) * 4 + 3)],
    // A short text of a rectangle's pixels, to compare two frames.
    region(x1, y1, x2, y2) {
      let h = 0;
      for (let y = y1; y < y2; ++y)
        for (let x = x1; x < x2; ++x) {
          const i = (y * 640 + x) * 4;
          h = (Math.imul(h, 31) + data[i] * 65536 + data[i + 1] * 256 + data[i + 2]) | 0;
        }
      return h;
    },
    count(x1, y1, x2, y2, test) {
      let n = 0;
      for (let y = y1; y < y2; ++y)
        for (let x = x1; x < x2; ++x) if (test(data[(y * 640 + x) * 4], data[(y * 640 + x) * 4 + 1], data[(y * 640 + x) * 4 + 2])) n++;
      return n;
    },
    brightness(x1, y1, x2, y2) {
      let sum = 0;
      for (let y = y1; y < y2; ++y)
        for (let x = x1; x < x2; ++x) {
          const i = (y * 640 + x) * 4;
          sum += data[i] + data[i + 1] + data[i + 2];
        }
      return sum / ((x2 - x1) * (y2 - y1));
    },
  };
}

// What the frame shows, told by pixels the game always draws there.
// The big logo (orange letters at the top) on the title and the star maps.
const hasLogo = (p) => p.count(180, 10, 620, 100, (r, g, b) => r > 200 && g > 100 && b < 110) > 1500;
// The star map's sky fills the middle of the frame; the title's is black.
const hasSky = (p) => p.count(10, 140, 630, 430, (r, g, b) => r + g + b > 24) > 0.5 * 620 * 290;
const isTitle = (p) => hasLogo(p) && !hasSky(p);
// The title menu's items: bands of lit rows in the menu column (a gap of a
// few rows, as under a descender, does not end a band).
function menuItems(p) {
  let bands = 0, dark = 99;
  for (let y = 118; y < 410; ++y) {
    const lit = p.count(220, y, 420, y + 1, (r, g, b) => r + g + b > 300) > 3;
    if (lit && dark >= 4) bands++;
    dark = lit ? 0 : dark + 1;
  }
  return bands;
}
const isStarMap = (p) => hasLogo(p) && hasSky(p);
// A level: the panel's frame lines at x 480..483 (grey 255, 191, 127, 63).
const isLevel = (p) => [255, 191, 127, 63].every((grey, i) => p.at(480 + i, 300).every((c) => c === grey));
const scoreRegion = (p) => p.region(484, 160, 636, 180);
const timeRegion = (p) => p.region(484, 256, 636, 276);
const levelLabel = (p) => p.region(484, 116, 636, 136);
const viewRegion = (p) => p.region(0, 0, 480, 480);

// ---- the faked clock: frames run only when the test says so
// Runs exactly n more frames of the program (the page counts them): the
// browser's timer rounds each period to whole milliseconds, so a span of
// time alone does not make a fixed number of frames.
async function frames(page, n) {
  const shown = () => page.evaluate(() => (window.Module && Module.qmStats ? Module.qmStats.frames : 0));
  const target = (await shown()) + n;
  for (let spins = 0; spins < 40 * n + 100; ++spins) {
    if ((await shown()) >= target) return;
    await page.clock.runFor(4);
  }
}
async function press(page, key, heldFrames = 3) {
  await page.keyboard.down(key);
  await frames(page, heldFrames);
  await page.keyboard.up(key);
}
// Runs frames (and real time, for downloads and IndexedDB) until test holds.
async function until(page, test, what, limitFrames = 1200) {
  for (let n = 0; n < limitFrames; n += 6) {
    if (await test()) return true;
    await frames(page, 6);
    await page.waitForTimeout(5);
  }
  check(what, false, 'timed out');
  await page.screenshot({ path: join(siteDir, '..', 'site-test-failure.png') });
  return false;
}
const status = (page) => page.textContent('#status');
// The page's clock, faked and standing (across reloads too): only frames()
// moves it.
async function stopClock(page) {
  const start = new Date('2026-01-01T00:00:00Z').getTime();
  await page.clock.install({ time: start });
  await page.clock.pauseAt(start + 1000);
}

const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
try {
  // ================================================= acceptance
  {
    const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    const page = await context.newPage();
    watchConsole(page);
    await stopClock(page);
    await page.goto(site);
    if (await until(page, async () => isTitle(await pixels(page)), 'the title appears')) {
      const p = await pixels(page);
      check('the title appears', true);
      check('without progress the title offers New game, Instructions, Controls, Level editor, Quit', menuItems(p) === 5, `${menuItems(p)} items`);
      check('the canvas has the keyboard focus', await page.evaluate(() => document.activeElement.id === 'canvas'));
      const scale = await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).width);
      check('the canvas is scaled by a whole factor that fits (1000 x 760: 1)', scale === '640px', scale);
    }

    const audioBefore = await page.evaluate(() => Module.qmAudioState());
    await press(page, 'Enter');
    await until(page, async () => isStarMap(await pixels(page)), 'New game opens the star map');
    await until(page, async () => (await page.evaluate(() => Module.qmAudioState())) === 'running', 'the audio runs after the first key', 300);
    check('the audio starts at the first key (none before it, running after it)',
          audioBefore === 'none' && (await page.evaluate(() => Module.qmAudioState())) === 'running', audioBefore);
    check('New game opens the star map', isStarMap(await pixels(page)));

    // The level's first frame, found frame by frame: its first game tick
    // comes nine frames later and must see the solution's first key.
    await press(page, 'Enter', 1);
    let p;
    for (let n = 0; n < 300 && !isLevel(p = await pixels(page)); ++n) await frames(page, 1);
    check('Return starts level 1', isLevel(p));
    const level1Label = levelLabel(p);

    // Level 1 played with keys: its committed solution, one key press held
    // for exactly one game tick (ten frames) each, then the wait for its end.
    const solution = ['ArrowRight', 'ArrowRight', ' ', 'ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowRight', ' '];
    const scoreBefore = scoreRegion(p);
    const viewBefore = viewRegion(p);
    for (const [i, key] of solution.entries()) {
      await page.keyboard.down(key);
      await frames(page, 10);
      await page.keyboard.up(key);
      if (i === 1) {
        p = await pixels(page);
        check('an arrow moves the player: the score changes', scoreRegion(p) !== scoreBefore);
        check('an arrow moves the player: the view changes', viewRegion(p) !== viewBefore);
      }
    }
    await until(page, async () => (await status(page)) === 'Progress saved', 'level 1 won: "Progress saved" shows', 1500);
    check('level 1 won with keys: "Progress saved" in the status line', (await status(page)) === 'Progress saved');
    await until(page, async () => isStarMap(await pixels(page)), 'after the win the star map shows');

    // A reload keeps the progress: Continue, and the star map on level 2.
    await page.reload();
    await until(page, async () => isTitle(await pixels(page)), 'the title after a reload');
    p = await pixels(page);
    check('after a reload the title offers Continue, New game, Instructions, Controls, Level editor, Quit', menuItems(p) === 6, `${menuItems(p)} items`);
    await press(page, 'Enter');
    await until(page, async () => isStarMap(await pixels(page)), 'Continue opens the star map');
    await press(page, 'Enter');
    await until(page, async () => isLevel(await pixels(page)), 'the star map opens a level');
    p = await pixels(page);
    check('Continue: the star map opened on the next level (the panel says another level)',
          isLevel(p) && levelLabel(p) !== level1Label);
    await frames(page, 20);

    // P pauses: the level stands (its time too), dimmed; P plays on.
    p = await pixels(page);
    const before = { view: viewRegion(p), light: p.brightness(0, 0, 480, 480) };
    await press(page, 'p');
    await frames(page, 5);
    const paused = await pixels(page);
    await frames(page, 60);
    const later = await pixels(page);
    check('P pauses: the view is dimmed', paused.brightness(0, 0, 480, 480) < 0.8 * before.light,
          `${paused.brightness(0, 0, 480, 480).toFixed(1)} < 0.8 x ${before.light.toFixed(1)}`);
    check('P pauses: nothing moves for a second, the time stands',
          viewRegion(paused) === viewRegion(later) && timeRegion(paused) === timeRegion(later));
    await press(page, 'p');
    await frames(page, 30);
    p = await pixels(page);
    check('P again plays on: the time goes on', timeRegion(p) !== timeRegion(later));

    // A picture dropped on the page takes the archive's place: an empty
    // logobig.tga leaves the title without its logo once it opens again.
    await press(page, 'Escape');
    await until(page, async () => isStarMap(await pixels(page)), 'Escape leaves the level');
    await press(page, 'Escape');
    await until(page, async () => isTitle(await pixels(page)), 'Escape goes back to the title');
    await page.evaluate(() => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(0)], 'logobig.tga'));
      document.getElementById('canvas').dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    });
    await until(page, async () => (await status(page)).startsWith('logobig.tga laid beside the game'), 'the dropped file is taken');
    await press(page, 'ArrowDown');
    await press(page, 'ArrowDown');
    await press(page, 'Enter');  // Instructions
    await frames(page, 30);

    await press(page, 'Enter');  // back to the title
    await frames(page, 30);
    p = await pixels(page);
    check('a dropped picture replaces the archive\'s copy (the title without its logo)', !hasLogo(p) && menuItems(p) === 6);
    await page.reload();
    await until(page, async () => isTitle(await pixels(page)), 'after a reload the dropped picture is gone');
    p = await pixels(page);
    check('after a reload the dropped picture is gone and the progress kept', isTitle(p) && menuItems(p) === 6);

    await context.close();
  }

  // ?replay=01 plays level 1's solution in the page and reports the win.
  {
    const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    const page = await context.newPage();
    watchConsole(page);
    await stopClock(page);
    await page.goto(site + '?replay=01');
    await until(page, async () => /^Replay 01: (won|lost)/.test(await status(page)), '?replay=01 reports', 1500);
    const text = await status(page);
    check('?replay=01 reports a win', /^Replay 01: won in [0-9]+ ticks$/.test(text), text);
    await context.close();
  }

  // The level editor from the title: its check runs in the page (the browser
  // build has no threads, so at once) and its verdict shows in the panel.
  {
    const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    const page = await context.newPage();
    watchConsole(page);
    await stopClock(page);
    await page.goto(site);
    await until(page, async () => isTitle(await pixels(page)), 'the title appears for the editor');
    for (let i = 0; i < 3; ++i) await press(page, 'ArrowDown');
    await press(page, 'Enter');  // Level editor
    await frames(page, 20);
    let p = await pixels(page);
    check('Level editor opens from the title', !isTitle(p) && !isStarMap(p) && !isLevel(p));
    const verdictRegion = (p) => p.region(432, 330, 640, 420);
    const before = verdictRegion(p);
    await press(page, 'c');
    await frames(page, 20);
    p = await pixels(page);
    check('the editor\'s check gives its verdict in the page', verdictRegion(p) !== before);

    // A wall placed and saved: the pack is kept in IndexedDB, so the editor
    // opened after a reload shows the level as saved.
    const gridRegion = (p) => p.region(0, 0, 428, 428);
    await press(page, '3');
    await press(page, ' ');
    await frames(page, 5);
    const edited = gridRegion(await pixels(page));
    check('a placed wall shows in the editor', edited !== gridRegion(p));
    await press(page, 's');
    await until(page, async () => (await status(page)) === 'Quillmoor.mpk saved: the game plays its levels',
                'the editor\'s save is kept in the page');
    await page.reload();
    await until(page, async () => isTitle(await pixels(page)), 'the title after the editor\'s save');
    for (let i = 0; i < 3; ++i) await press(page, 'ArrowDown');
    await press(page, 'Enter');
    await frames(page, 20);
    check('after a reload the editor opens the saved level', gridRegion(await pixels(page)) === edited);
    await context.close();
  }

  // ================================================= measures (real clock)
  {
    let gzipped = 0, plain = 0;
    for (const name of readdirSync(siteDir)) {
      const bytes = readFileSync(join(siteDir, name));
      plain += bytes.length;
      gzipped += gzipSync(bytes, { level: 9 }).length;
    }
    console.log(`MEASURE site size: ${(plain / 1024).toFixed(0)} KiB, gzipped ${(gzipped / 1024).toFixed(0)} KiB (goal <= 1024 KiB)`);

    const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    const page = await context.newPage();
    watchConsole(page);
    await page.goto(site);
    await page.waitForFunction(() => window.Module && Module.qmStats.firstFrame >= 0, null, { timeout: 20000 });
    const first = await page.evaluate(() => Module.qmStats.firstFrame);
    console.log(`MEASURE navigation to the title's first frame: ${first.toFixed(0)} ms (goal <= 2000 ms)`);
    const cost = async (seconds) => {
      const a = await page.evaluate(() => ({ ...Module.qmStats }));
      await page.waitForTimeout(seconds * 1000);
      const b = await page.evaluate(() => ({ ...Module.qmStats }));
      const ms = (b.frameMs - a.frameMs) / (b.frames - a.frames);
      return { ms, fps: (b.frames - a.frames) / seconds };
    };
    const title = await cost(3);
    console.log(`MEASURE frame function on the title: ${title.ms.toFixed(2)} ms a frame, ${(100 * title.ms / FramePeriod).toFixed(1)} % of 16.7 ms (goal <= 25 %), ${title.fps.toFixed(1)} frames a second`);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(500);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(500);
    const level = await cost(3);
    const hide = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await hide(true);
    const hiddenAt = await page.evaluate(() => Module.qmStats.frames);
    await page.waitForTimeout(500);
    const hiddenFrames = (await page.evaluate(() => Module.qmStats.frames)) - hiddenAt;
    await hide(false);
    await page.waitForTimeout(500);
    const shownFrames = (await page.evaluate(() => Module.qmStats.frames)) - hiddenAt - hiddenFrames;
    check('a hidden page stands (no frames while hidden, frames again once shown)', hiddenFrames <= 1 && shownFrames > 10,
          `${hiddenFrames} frames hidden, ${shownFrames} shown`);
    console.log(`MEASURE frame function in level 1: ${level.ms.toFixed(2)} ms a frame, ${(100 * level.ms / FramePeriod).toFixed(1)} % of 16.7 ms (goal <= 25 %), ${level.fps.toFixed(1)} frames a second`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}

check('no error in the browser console', consoleErrors.length === 0, consoleErrors.slice(0, 5).join(' | '));
console.log(`site test: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
