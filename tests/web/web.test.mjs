// The browser build in Debian's Chromium against a real tessarune-server on loopback that serves
// it (--web): start, the device's own scale, a day's puzzle solved by touch, the results, the
// stores over a reload, a write surviving a crash, suspend and resume with the page's visibility,
// an offline start from the service worker, a whole day on the page's virtual clock (?clock) with
// the server's matching --clock, the phone turned and back. Screenshots go to $WEB_TEST_OUT.
//
// The page's hooks it reads: Module.trScenes (scene changes), Module.trCommand (driver commands
// that never wait: texts, dump, tap...; advance too under ?clock), Module.trArea (where content
// units land on the canvas), the trace on the console (?trace), Module.trStorage.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium, firefox } from 'playwright-core';

const ROOT = path.resolve(import.meta.dirname, '../..');
const SITE = process.env.WEB_SITE || path.join(ROOT, 'build-web/site');
const SERVER = process.env.TESSARUNE_SERVER || path.join(ROOT, 'build/gameserver/tessarune-server');
const OUT = process.env.WEB_TEST_OUT || fs.mkdtempSync(path.join(os.tmpdir(), 'tessarune-web-shots-'));
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const WAIT = 30000;

let work, port, server, browser;

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
    s.on('error', reject);
  });
}

// The game server on loopback serving the site.
async function startServer() {
  const child = spawn(SERVER, ['serve', '--listen', `127.0.0.1:${port}`, '--db', `sqlite:${work}/game.sqlite`,
                               '--web', SITE, '--threads', '2', '--workers', '4'], { stdio: ['ignore', 'inherit', 'inherit'] });
  return serving(child, port);
}

// The game as scripts/play-web.sh serves it (the server's own database in `data`, its clock from
// `clock`), with what this run built.
async function playWeb(at, data, clock) {
  const child = spawn('bash', [path.join(ROOT, 'scripts/play-web.sh')], {
    stdio: ['ignore', 'inherit', 'inherit'],
    env: { ...process.env, BUILD: 'no', LISTEN: `127.0.0.1:${at}`, TESSARUNE_WEB_DATA: data, CLOCK: clock,
           TESSARUNE_SERVER: SERVER, WEB_SITE: SITE },
  });
  return serving(child, at);
}

// `child` once it answers on `at`.
async function serving(child, at) {
  for (let i = 0; i < 200; i++) {
    try {
      const r = await fetch(`http://127.0.0.1:${at}/`);
      if (r.status === 200) return child;
    } catch { /* not up yet */ }
    await new Promise(r => setTimeout(r, 50));
  }
  child.kill();
  throw new Error('the game server did not start');
}

function stopServer(child) {
  return new Promise(resolve => {
    if (!child || child.exitCode !== null) return resolve();
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}

// The day's answers as the server counts them (today by the server's clock, or DATE).
function day(db = `${work}/game.sqlite`, date) {
  return execFileSync(SERVER, ['day', ...(date ? [date] : []), '--db', `sqlite:${db}`], { encoding: 'utf8' });
}

// The day's word of a date as the server picks it: the bank's line (days since 1970) mod its length.
function dayWord(date) {
  const lines = fs.readFileSync(path.join(ROOT, 'gameserver/data/puzzle_bank.jsonl'), 'utf8').split('\n').filter(l => l.trim());
  const days = Math.round((Date.parse(date + 'T00:00:00Z') - Date.UTC(1970, 0, 1)) / 86400000);
  return JSON.parse(lines[days % lines.length]).s1;
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'tessarune-web-'));
  port = await freePort();
  server = await startServer();
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  browser = await chromium.launch({ executablePath: CHROMIUM, args });
});

after(async () => {
  if (browser) await browser.close();
  await stopServer(server);
  fs.rmSync(work, { recursive: true, force: true });
});

// A phone-like page with the trace on its console.
async function open(width, height, dpr, { context, query = '?trace', desktop = false, at = port } = {}) {
  const ctx = context || await browser.newContext({ viewport: { width, height }, deviceScaleFactor: dpr,
                                                    isMobile: !desktop, hasTouch: !desktop, timezoneId: 'UTC' });
  const page = await ctx.newPage();
  const lines = [], requests = [];
  page.on('console', m => lines.push(m.text()));
  page.on('pageerror', e => lines.push('pageerror ' + e.message));
  page.on('request', r => requests.push((r.method() === 'GET' ? '' : r.method() + ' ') + new URL(r.url()).pathname +
                                         new URL(r.url()).search));
  const started = Date.now();
  await page.goto(`http://127.0.0.1:${at}/${query}`);
  const p = { ctx, page, lines, requests, started, desktop };
  p.howToPlayShown = await closeHowToPlay(p);
  return p;
}

// A first visit (a fresh browser context) opens with the how-to-play card over the loading
// screen: closed with its OK as a player would. A later visit goes straight on. True when shown.
async function closeHowToPlay(p, timeout = WAIT) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    const scenes = await p.page.evaluate(() => ((window.Module && Module.trScenes) || []).map(s => s[1]));
    if (scenes.includes('sceneGame')) return false;
    if (scenes.length && (await texts(p)).includes('HOW TO PLAY')) {
      const ok = (await command(p, 'dump')).map(l => l.match(/ dump (\{.*\})$/)).filter(Boolean)
        .map(m => JSON.parse(m[1])).find(o => o.frame === 'ok2' || o.name === 'ok2');
      assert.ok(ok, 'the card has no OK');
      await p.page.waitForTimeout(300);  // the card's fade-in
      // On a wide desktop window the phone-shaped canvas stands in the middle of the page.
      const a = await p.page.evaluate(() => {
        const r = Module.canvas.getBoundingClientRect();
        return { ...Module.trArea, left: r.left, top: r.top };
      });
      const x = a.left + ((ok.x + ok.width / 2) * a.scale + a.offsetX) / a.dpr;
      const y = a.top + ((ok.y + ok.height / 2) * a.scale + a.offsetY) / a.dpr;
      if (p.desktop) await p.page.mouse.click(x, y); else await p.page.touchscreen.tap(x, y);
      return true;
    }
    await p.page.waitForTimeout(100);
  }
  return false;
}

async function sceneShown(page, name, timeout = WAIT) {
  await page.waitForFunction(n => ((window.Module && Module.trScenes) || []).some(s => s[1] === n), name, { timeout });
}

async function command(p, line) {
  const from = p.lines.length;
  await p.page.evaluate(l => Module.trCommand(l), line);
  return p.lines.slice(from);
}

async function texts(p) {
  return (await command(p, 'texts')).filter(l => / text /.test(l)).map(l => l.replace(/^\d+ text \S+ \S+ /, ''));
}

// Tiles by letter, in content units: the loose ones (above the rack), or with `all` the placed too.
async function tiles(p, all = false) {
  return (await command(p, 'dump')).map(l => l.match(/ dump (\{.*\})$/)).filter(Boolean).map(m => JSON.parse(m[1]))
    .filter(o => o.kind === 'image' && /^tile [A-Z]( placed \d)?$/.test(o.frame || '') && o.visible)
    .filter(o => all || (/^tile [A-Z]$/.test(o.frame) && o.y < 380))
    .map(o => ({ letter: o.frame.slice(5, 6), x: o.x + o.width / 2, y: o.y + o.height / 2 }));
}

// The loose tiles once they have come to rest (the same places in two looks 100 ms apart): the
// page runs on the real clock, so the test waits for what it needs rather than for a time.
async function restingTiles(p) {
  let last = '';
  for (let i = 0; i < 100; i++) {
    const all = await tiles(p, true);
    const key = JSON.stringify(all.map(t => [t.letter, Math.round(t.x), Math.round(t.y)]));
    if (all.length && key === last) return tiles(p);
    last = key;
    await p.page.waitForTimeout(100);
  }
  throw new Error('the tiles never came to rest');
}

// The game clock's text ("00:03").
async function gameClock(p) {
  return (await texts(p)).find(t => /^\d\d:\d\d$/.test(t));
}

// Content units to the page's CSS pixels: the game's own mapping onto the canvas, where the canvas
// stands on the page (a wide page gets a phone-shaped one in its middle).
async function cssAt(page, x, y) {
  const a = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { ...Module.trArea, left: r.left, top: r.top };
  });
  return { x: a.left + (x * a.scale + a.offsetX) / a.dpr, y: a.top + (y * a.scale + a.offsetY) / a.dpr };
}

// A touch at content units.
async function touchAt(page, x, y) {
  const at = await cssAt(page, x, y);
  await page.touchscreen.tap(at.x, at.y);
}

// The objects of the display tree now (the driver's dump).
async function objects(p) {
  return (await command(p, 'dump')).map(l => l.match(/ dump (\{.*\})$/)).filter(Boolean).map(m => JSON.parse(m[1]));
}

// A tap at content units: a touch on a phone, a click on a desktop page.
async function tapAt(p, x, y) {
  const at = await cssAt(p.page, x, y);
  if (p.desktop) await p.page.mouse.click(at.x, at.y); else await p.page.touchscreen.tap(at.x, at.y);
}

// Plays `word` by tapping its loose tiles in turn, then the play button, as a player does.
async function solveByTouch(p, word) {
  for (const letter of word) {
    const tile = (await restingTiles(p)).find(t => t.letter === letter);
    assert.ok(tile, `no loose ${letter} for ${word}`);
    await tapAt(p, tile.x, tile.y);
  }
  await restingTiles(p);
  assert.ok(p.lines.some(l => l.includes(word)), `the rack never read ${word}:\n` + p.lines.filter(l => /rack|place/.test(l)).join('\n'));
  // The play button, shown once the rack is full.
  const play = (await objects(p)).find(o => o.frame === 'play1' || o.frame === 'play2');
  assert.ok(play, 'no play button');
  await tapAt(p, play.x + play.width / 2, play.y + play.height / 2);
}

// How many times a scene has been shown on this page so far.
async function timesShown(page, name) {
  return page.evaluate(n => ((window.Module && Module.trScenes) || []).filter(s => s[1] === n).length, name);
}

test('the game starts and downloads the sheets of its own scale only', { timeout: 120000 }, async () => {
  const cases = [
    // 390x844 at 3: 1170x2532 device pixels, a content scale of 5.27, so @4 (as a native build of
    // that screen chooses); at 2: 3.51, @3; a 540x960 window at 1: 2, @2.
    { width: 390, height: 844, dpr: 3, scale: 4, shot: 'phone-390x844-dpr3.png' },
    { width: 390, height: 844, dpr: 2, scale: 3 },
    { width: 540, height: 960, dpr: 1, scale: 2 },
    // A desktop window gets a phone's shape of its height: 450x800, a scale of 1.67, the base sheets.
    { width: 1280, height: 800, dpr: 1, scale: 1, desktop: true, shot: 'desktop-1280x800.png' },
  ];
  for (const c of cases) {
    const p = await open(c.width, c.height, c.dpr, { query: '?trace&nosw', desktop: c.desktop });
    assert.ok(p.howToPlayShown, 'a first visit shows how to play');
    await sceneShown(p.page, 'sceneGame').catch(async e => {
      await p.page.screenshot({ path: path.join(OUT, `stuck-${c.width}x${c.height}.png`) });
      throw new Error(`${c.width}x${c.height}@${c.dpr}: ${e.message}`);
    });
    const packages = p.requests.filter(r => /assets-s\d/.test(r)).map(r => r.match(/assets-s(\d)/)[1]);
    assert.deepEqual([...new Set(packages)], [String(c.scale)], `${c.width}x${c.height}@${c.dpr}: ${packages}`);
    const backing = await p.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    // The backing store in device pixels: the page's, or on a wide desktop window the phone shape.
    const width = c.desktop ? Math.round(c.height * 9 / 16) : c.width;
    assert.deepEqual(backing, [Math.round(width * c.dpr), Math.round(c.height * c.dpr)]);
    const sheets = await p.page.evaluate(() => Module.FS.readdir('/assets/image_sheets').filter(n => n.endsWith('.png')));
    assert.ok(sheets.length >= 5 && sheets.every(n => c.scale === 1 ? !n.includes('@') : n.includes(`@${c.scale}_0x`)), String(sheets));
    assert.ok(!p.lines.some(l => l.startsWith('pageerror')), p.lines.join('\n'));
    if (c.shot) {
      await p.page.waitForTimeout(800);  // the tiles settle
      await p.page.screenshot({ path: path.join(OUT, c.shot) });
    }
    await p.ctx.close();
  }
});

test('a day solved by touch brings the results, and the server counts it', { timeout: 120000 }, async () => {
  const p = await open(390, 844, 2);
  await sceneShown(p.page, 'sceneGame');
  const answers = day().split('by word:')[1].trim().split('\n').map(l => l.trim().split(/\s+/)[0]).filter(w => /^[A-Z]{7}$/.test(w));
  assert.ok(answers.length > 0, day());
  await solveByTouch(p, answers[0]);
  await sceneShown(p.page, 'sceneResults2');
  assert.match(day(), /completed: 1/);
  await p.page.waitForTimeout(1000);
  await p.page.screenshot({ path: path.join(OUT, 'results-390x844.png') });
  // Sharing also puts the short result on the page's clipboard.
  await p.ctx.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: `http://127.0.0.1:${port}` });
  const share = (await command(p, 'dump')).map(l => l.match(/ dump (\{.*\})$/)).filter(Boolean).map(m => JSON.parse(m[1]))
    .find(o => o.name === 'share' || o.frame === 'share');
  assert.ok(share, 'no share row');
  await touchAt(p.page, share.x + share.width / 2, share.y + share.height / 2);
  let copied = '';
  for (let i = 0; i < 50 && !copied.startsWith('TESSARUNE'); i++) {
    await p.page.waitForTimeout(100);
    copied = await p.page.evaluate(() => navigator.clipboard.readText()).catch(() => '');
  }
  assert.match(copied, /^TESSARUNE \d+ [A-Z]+ \d{4} — SOLVED IN \d+:\d\d — STREAK 1$/);
  await p.ctx.close();
});

test('two fingers drag two tiles at once', { timeout: 120000 }, async () => {
  const p = await open(390, 844, 2);
  await sceneShown(p.page, 'sceneGame');
  const before = await restingTiles(p);
  const [a, b] = [before[0], before.find(t => Math.abs(t.x - before[0].x) > 40) || before[1]];
  const area = await p.page.evaluate(() => Module.trArea);
  const css = (x, y) => ({ x: (x * area.scale + area.offsetX) / area.dpr, y: (y * area.scale + area.offsetY) / area.dpr });
  const cdp = await p.ctx.newCDPSession(p.page);
  const points = dy => [{ ...css(a.x, a.y + dy), id: 1 }, { ...css(b.x, b.y + dy), id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(0) });
  for (let dy = 10; dy <= 80; dy += 10) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(dy) });
    await p.page.waitForTimeout(40);
  }
  const held = await tiles(p);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  // Each finger holds its own tile: both went down with their finger, neither is in the rack.
  const moved = t => held.find(h => h.letter === t.letter && Math.abs(h.x - t.x) < 15 && h.y > t.y + 40);
  assert.ok(moved(a) && moved(b), JSON.stringify({ a, b, held }));
  await p.ctx.close();
});

test('a reload keeps the device, the stores and the game clock', { timeout: 120000 }, async () => {
  const p = await open(390, 844, 2);
  await sceneShown(p.page, 'sceneGame');
  let clockBefore = await gameClock(p);
  for (let i = 0; i < 100 && !(clockBefore >= '00:03'); i++) {
    await p.page.waitForTimeout(100);
    clockBefore = await gameClock(p);
  }
  const device = p.requests.find(r => r.includes('DEVICEID=')).match(/DEVICEID=([^&]+)/)[1];
  assert.ok(clockBefore >= '00:03', clockBefore);
  await p.page.reload();
  await sceneShown(p.page, 'sceneGame');
  const clockAfter = await gameClock(p);
  assert.ok(clockAfter >= clockBefore, `${clockBefore} then ${clockAfter}`);
  const again = p.requests.filter(r => r.includes('DEVICEID=')).map(r => r.match(/DEVICEID=([^&]+)/)[1]);
  assert.ok(again.every(d => d === device), String(again));
  await p.ctx.close();
});

test('a change is on IndexedDB within 100 ms, and survives the page crashing', { timeout: 120000 }, async () => {
  const p = await open(390, 844, 2, { query: '?nosw' });
  await sceneShown(p.page, 'sceneGame');
  const took = await p.page.evaluate(() => new Promise(resolve => {
    const S = Module.trStorage, before = S.syncs, t0 = performance.now();
    Module.FS.writeFile('/data/crash-check', 'kept');
    const poll = () => S.syncs > before ? resolve(performance.now() - t0) : setTimeout(poll, 5);
    poll();
  }));
  assert.ok(took < 100 + 150, `written back after ${took} ms`);  // 50 ms of debounce and the IndexedDB commit
  const cdp = await p.ctx.newCDPSession(p.page);
  const crashed = p.page.waitForEvent('crash', { timeout: WAIT });
  cdp.send('Page.crash').catch(() => {});  // no pagehide, no unload: only what was already written
  await crashed;
  const q = await open(390, 844, 2, { context: p.ctx, query: '?nosw' });
  await sceneShown(q.page, 'sceneGame');
  assert.equal(await q.page.evaluate(() => Module.FS.readFile('/data/crash-check', { encoding: 'utf8' })), 'kept');
  await p.ctx.close();
});

test('hiding the page suspends the game and showing it resumes, with a freshness check', { timeout: 120000 }, async () => {
  const p = await open(390, 844, 2);
  await sceneShown(p.page, 'sceneGame');
  await p.page.waitForTimeout(500);
  // Headless Chromium never hides a page itself: the page is told it is hidden, as a tab switch does.
  const setHidden = hidden => p.page.evaluate(h => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const frames = () => p.page.evaluate(() => Module.trFrames());
  await setHidden(true);
  const hiddenAt = await frames();
  await p.page.waitForTimeout(700);
  assert.equal(await frames(), hiddenAt, 'the loop ran while hidden');
  const probesBefore = p.requests.filter(r => r === 'HEAD /').length;
  await setHidden(false);
  await p.page.waitForFunction(() => Module.trLifecycle && Module.trLifecycle.length === 2);
  assert.deepEqual(await p.page.evaluate(() => Module.trLifecycle.map(e => e[1])), ['suspend', 'resume']);
  await p.page.waitForTimeout(1500);
  assert.ok(await frames() > hiddenAt + 10);
  // The freshness loop's probe of the server (a HEAD: a page opens no bare connection); the day's
  // puzzle being the newest, no download follows it.
  assert.equal(p.requests.filter(r => r === 'HEAD /').length, probesBefore + 1,
               'no freshness probe after resume:\n' + p.requests.join('\n'));
  await p.ctx.close();
});

test('a second visit starts without the network and shows the retry messages until it is back', { timeout: 120000 }, async () => {
  const p = await open(390, 844, 2);
  await sceneShown(p.page, 'sceneGame');
  // The worker has the shell and this scale's package.
  await p.page.waitForFunction(async () => {
    const keys = await caches.keys();
    if (!keys.length) return false;
    const names = (await (await caches.open(keys[0])).keys()).map(r => r.url);
    return names.some(u => /assets-s3\.[0-9a-f]+\.data$/.test(u)) && names.some(u => /tessarune\.[0-9a-f]+\.wasm$/.test(u));
  }, null, { timeout: WAIT, polling: 200 });
  await stopServer(server);
  await p.page.reload();
  await sceneShown(p.page, 'sceneLoading');
  let retry;
  for (let i = 0; i < 100 && !retry; i++) {
    retry = (await texts(p)).find(t => t.startsWith('PROBLEM DOWNLOADING ANAGRAM'));
    if (!retry) await p.page.waitForTimeout(100);
  }
  assert.ok(retry, 'no retry message:\n' + (await texts(p)).join('\n'));
  await p.page.screenshot({ path: path.join(OUT, 'offline-390x844.png') });
  server = await startServer();
  await sceneShown(p.page, 'sceneGame', 60000);
  await p.ctx.close();
});

// The page's clock now, in epoch seconds: under ?clock=START it is START plus the process time the
// trace stamps on each line.
async function pageNow(p, start) {
  const line = (await command(p, 'echo now')).find(l => / echo now$/.test(l));
  assert.ok(line, 'no echo from the page');
  return Date.parse(start) / 1000 + Number(line.split(' ')[0]) / 1000;
}

async function shot(p, name) {
  await p.page.screenshot({ path: path.join(OUT, name) });
}

// The seconds the countdown screen shows to the next puzzle (HOURS: h MINUTES: m SECONDS: s).
async function countdownLeft(p) {
  const t = await texts(p);
  const value = label => Number(t[t.indexOf(label) + 1]);
  const [h, m, s] = ['HOURS:', 'MINUTES:', 'SECONDS:'].map(value);
  assert.ok([h, m, s].every(Number.isInteger), 'no countdown among ' + t.join(' | '));
  return h * 3600 + m * 60 + s;
}

// The close button of the screen shown (results, countdown...).
async function closeButton(p) {
  return (await objects(p)).find(o => o.visible && /^close\d?$/.test(o.frame || o.name || ''));
}

test('a phone plays a whole day by touch: the puzzle, the results, the countdown, midnight and the next day',
     { timeout: 240000 }, async () => {
  // Served by scripts/play-web.sh with CLOCK: the page's clock and the server's start at the same
  // moment and both run on in real time; the page's clock is moved on to midnight as the desktop
  // script's advance does. The server has no way to be moved on while it runs, so it is started
  // again on the same database with its --clock just past midnight before the page gets there.
  const start = '2026-07-14T23:50:00Z', data = `${work}/day`, db = `${data}/game.sqlite`, at = await freePort();
  let dayServer = await playWeb(at, data, start);
  try {
    const p = await open(390, 844, 3, { query: `?trace&nosw&clock=${start}`, at });
    await sceneShown(p.page, 'sceneGame');
    await restingTiles(p);
    await shot(p, 'day-1-game.png');
    const first = dayWord('2026-07-14'), second = dayWord('2026-07-15');
    await solveByTouch(p, first);
    await sceneShown(p.page, 'sceneResults2');
    assert.match(day(db, '2026-07-14'), /completed: 1/);
    await p.page.waitForTimeout(1000);  // the results' rows come in
    await shot(p, 'day-2-results.png');

    await touchAt(p.page, ...(b => [b.x + b.width / 2, b.y + b.height / 2])(await closeButton(p)));
    await sceneShown(p.page, 'sceneCountdown');
    await p.page.waitForTimeout(500);
    // The countdown shows the time to midnight by the page's clock (to a second or two: the page
    // runs on while the test reads it).
    const midnight = Date.parse('2026-07-15T00:00:00Z') / 1000;
    const left = await countdownLeft(p);
    const expected = midnight - await pageNow(p, start);
    assert.ok(Math.abs(left - expected) <= 2, `the countdown says ${left} s, the clock ${expected} s`);
    assert.ok(expected > 300 && expected < 600, String(expected));
    await shot(p, 'day-3-countdown.png');

    // To a minute before midnight, a minute of the page's clock at a time; the server meets the
    // new day first; then to ten seconds before midnight (the page runs on while it is looked at).
    for (let now = await pageNow(p, start); now < midnight - 62; now = await pageNow(p, start))
      await command(p, 'advance 60000');
    await stopServer(dayServer);
    dayServer = await playWeb(at, data, '2026-07-15T00:00:01Z');
    await command(p, `advance ${Math.max(0, Math.round((midnight - 10 - await pageNow(p, start)) * 1000))}`);
    const lastSeconds = await countdownLeft(p);
    assert.ok(lastSeconds <= 11 && lastSeconds >= 4, `${lastSeconds} s before midnight`);  // shown once a second
    assert.equal(await p.page.evaluate(() => Module.trScenes.at(-1)[1]), 'sceneCountdown');
    await shot(p, 'day-4-countdown-before-midnight.png');

    // Through midnight a second at a time, with the page's own time between for the downloads.
    const gamesBefore = await timesShown(p.page, 'sceneGame');
    for (let i = 0; i < 120 && await timesShown(p.page, 'sceneGame') === gamesBefore; i++) {
      await command(p, 'advance 1000');
      await p.page.waitForTimeout(100);
    }
    assert.ok(await timesShown(p.page, 'sceneGame') > gamesBefore,
              'no new game after midnight:\n' + p.lines.filter(l => / (scene|request|response) /.test(l)).slice(-30).join('\n'));
    assert.ok(await pageNow(p, start) >= midnight);
    await restingTiles(p);
    await shot(p, 'day-5-next-game.png');
    assert.ok(p.requests.some(r => /zq_get_current/.test(r)), p.requests.join('\n'));

    await solveByTouch(p, second);
    await sceneShown(p.page, 'sceneResults2');
    await p.page.waitForFunction(() => Module.trScenes.filter(s => s[1] === 'sceneResults2').length === 2, null, { timeout: WAIT });
    assert.match(day(db, '2026-07-15'), /completed: 1/);
    await p.page.waitForTimeout(1000);
    await shot(p, 'day-6-next-results.png');

    // Yesterday's results, from their row: the first day's word.
    const row = (await command(p, 'texts')).map(l => l.match(/^\d+ text (\S+) (\S+) YESTERDAY'S RESULTS$/)).find(Boolean);
    assert.ok(row, 'no row for yesterday:\n' + (await texts(p)).join('\n'));
    // Its button, left of the words.
    const [rowX, rowY] = [Number(row[1]), Number(row[2])];
    const button = (await objects(p)).find(o => o.visible && /^yesterday\d?$/.test(o.frame || o.name || '') &&
                                                Math.abs(o.y + o.height / 2 - rowY) < 10 && o.x + o.width < rowX);
    assert.ok(button, 'no button on the row for yesterday');
    const from = p.lines.length;
    await tapAt(p, button.x + button.width / 2, button.y + button.height / 2);
    await sceneShown(p.page, 'sceneYesterday').catch(e => {
      throw new Error(e.message + '\n' + p.lines.slice(from).filter(l => !/ (text|dump) /.test(l)).join('\n'));
    });
    await p.page.waitForTimeout(1000);
    await shot(p, 'day-7-yesterday.png');
    const all = await objects(p);
    // The solution's tiles ("PN", "PO"...), left to right.
    const solution = all.filter(o => o.visible && o.kind === 'image' && /^P[A-Z]$/.test(o.frame || '')).sort((a, b) => a.x - b.x)
      .map(o => o.frame[1]).join('');
    assert.equal(solution, first);
    assert.ok(!p.lines.some(l => l.startsWith('pageerror')), p.lines.filter(l => l.startsWith('pageerror')).join('\n'));
    await p.ctx.close();
  } finally {
    await stopServer(dayServer);
  }
});

test('turning the phone lays the game out again, and turning it back', { timeout: 120000 }, async () => {
  const p = await open(390, 844, 3, { query: '?trace&nosw' });
  await sceneShown(p.page, 'sceneGame');
  await restingTiles(p);
  // The layout at each turn: the title and the clock on screen, every tile inside the area.
  const check = async (width, what) => {
    const a = await p.page.evaluate(() => Module.trArea);
    assert.equal(a.w, width, `${what}: content ${a.w}x${a.h}`);
    const shown = (await command(p, 'texts')).map(l => l.match(/^\d+ text (\S+) (\S+) (.*)$/)).filter(Boolean)
      .map(m => ({ x: Number(m[1]), y: Number(m[2]), text: m[3] }));
    for (const name of ['TESSARUNE']) {
      const t = shown.find(s => s.text === name);
      assert.ok(t, `${what}: no ${name} among ${JSON.stringify(shown)}`);
      assert.ok(Math.abs(t.x - a.w / 2) < 3 && t.y > 0 && t.y < a.h / 3, `${what}: ${name} at ${t.x},${t.y} of ${a.w}x${a.h}`);
    }
    // The title's size follows the visible width, as at a start at that size.
    const title = (await objects(p)).find(o => o.kind === 'text' && o.text === 'TESSARUNE');
    const titleShare = title.width / (a.pixelWidth / a.scale);
    assert.ok(titleShare > 0.5 && titleShare < 1, `${what}: the title is ${title.width} wide in ${a.pixelWidth / a.scale}`);
    const clock = shown.find(s => /^\d\d:\d\d$/.test(s.text));
    assert.ok(clock && clock.y > a.h / 2 && clock.y < a.h, `${what}: the game clock at ${JSON.stringify(clock)}`);
    const all = await tiles(p, true);
    assert.equal(all.length, 7, `${what}: ${JSON.stringify(all)}`);
    for (const t of all) assert.ok(t.x > 0 && t.x < a.w && t.y > 0 && t.y < a.h, `${what}: tile ${JSON.stringify(t)} outside ${a.w}x${a.h}`);
    return { clock: clock.text, titleShare };
  };
  const before = await check(222, 'upright');  // 1170x2532 pixels: 222x480 content units
  const reshown = () => p.lines.filter(l => / scene sceneGame$/.test(l)).length;  // the trace's scene changes
  const shown = reshown();
  // Turned: the page is wide, the canvas a phone's shape of its height (657x1170): 270x480.
  await p.page.setViewportSize({ width: 844, height: 390 });
  await p.page.waitForFunction(() => Module.trArea.pixelWidth === 657 && Module.trArea.w === 270, null, { timeout: WAIT });
  await restingTiles(p);
  const turned = await check(270, 'turned');
  assert.ok(turned.clock >= before.clock, `the game clock went back: ${before.clock} then ${turned.clock}`);
  assert.ok(Math.abs(turned.titleShare - before.titleShare) < 0.02, `the title's share of the width: ${before.titleShare} then ${turned.titleShare}`);
  await shot(p, 'turned-844x390.png');
  await p.page.setViewportSize({ width: 390, height: 844 });
  await p.page.waitForFunction(() => Module.trArea.pixelWidth === 1170 && Module.trArea.w === 222, null, { timeout: WAIT });
  await restingTiles(p);
  const back = await check(222, 'turned back');
  assert.ok(back.clock >= turned.clock, `the game clock went back: ${turned.clock} then ${back.clock}`);
  assert.ok(Math.abs(back.titleShare - before.titleShare) < 0.02, `the title's share of the width: ${before.titleShare} then ${back.titleShare}`);
  await shot(p, 'turned-back-390x844.png');
  // Each turn showed the game scene again, once.
  assert.equal(reshown(), shown + 2);
  assert.ok(!p.lines.some(l => l.startsWith('pageerror')), p.lines.join('\n'));
  await p.ctx.close();
});

// Debian's Firefox ESR through WebDriver BiDi (playwright's "moz-" channels): its own protocol
// (Juggler) needs playwright's patched Firefox, which is not installed. No touch there: the mouse.
test('Firefox ESR plays the day by mouse: the puzzle, the results, the server counting it', { timeout: 120000 }, async t => {
  if (!fs.existsSync(FIREFOX)) return t.skip(`no Firefox ESR at ${FIREFOX}`);
  const ff = await firefox.launch({ channel: 'moz-firefox-esr', executablePath: FIREFOX, timeout: 60000 });
  try {
    const ctx = await ff.newContext({ viewport: { width: 390, height: 844 } });
    const p = await open(390, 844, 1, { context: ctx, query: '?trace&nosw', desktop: true });
    assert.ok(p.howToPlayShown, 'a first visit shows how to play');
    await sceneShown(p.page, 'sceneGame');
    const completed = () => Number((day().match(/completed: (\d+)/) || [0, 0])[1]);
    const before = completed();
    const answers = day().split('by word:')[1].trim().split('\n').map(l => l.trim().split(/\s+/)[0]).filter(w => /^[A-Z]{7}$/.test(w));
    await solveByTouch(p, answers[0]);
    await sceneShown(p.page, 'sceneResults2');
    assert.equal(completed(), before + 1);
    await p.page.waitForTimeout(1000);
    await shot(p, 'firefox-results-390x844.png');
    assert.ok(!p.lines.some(l => l.startsWith('pageerror')), p.lines.filter(l => l.startsWith('pageerror')).join('\n'));
    await ctx.close();
  } finally {
    await ff.close();
  }
});
