// The browser build's figures beside the native game's, in one run on loopback: what a first visit
// transfers (scale 2: a 540x960 page at device pixel ratio 1), navigation to the game scene in a
// cold browser against the native game's cold start to the same scene (a window on Xvfb, the same
// server), and the browser's frame cost on the game scene. Needs scripts/test-web.sh's builds.
// usage: node bench/web/measure.mjs [RUNS]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium } from '../../tests/web/node_modules/playwright-core/index.mjs';

const ROOT = path.resolve(import.meta.dirname, '../..');
const SITE = process.env.WEB_SITE || path.join(ROOT, 'build-web/site');
const SERVER = process.env.TESSARUNE_SERVER || path.join(ROOT, 'build/gameserver/tessarune-server');
const GAME = process.env.TESSARUNE_GAME || path.join(ROOT, 'build/src/app/tessarune');
const RUNS = Number(process.argv[2] || 3);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tessarune-web-bench-'));
const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = ms => new Promise(r => setTimeout(r, ms));
const port = await new Promise(res => { const s = net.createServer().listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => res(p)); }); });

const server = spawn(SERVER, ['serve', '--listen', `127.0.0.1:${port}`, '--db', `sqlite:${work}/game.sqlite`, '--web', SITE], { stdio: 'ignore' });
const xvfb = spawn('Xvfb', [':77', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
const children = [server, xvfb];
try {
  await sleep(1000);
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const web = [], transfers = [];
  let frameMs = [];
  for (let i = 0; i < RUNS; i++) {
    // A browser of its own each time: one browser keeps compiled wasm for the next context, which
    // then transfers nothing of it.
    const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
    const ctx = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
    const page = await ctx.newPage();
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Network.enable');
    // A first visit: nothing from a cache (Chromium served the wasm from one to a fresh profile).
    await cdp.send('Network.clearBrowserCache');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    const bytes = new Map(), open = new Set(), urls = new Map();
    cdp.on('Network.requestWillBeSent', e => { open.add(e.requestId); urls.set(e.requestId, e.request.url); });
    cdp.on('Network.loadingFinished', e => { bytes.set(e.requestId, e.encodedDataLength); open.delete(e.requestId); });
    cdp.on('Network.loadingFailed', e => open.delete(e.requestId));
    await page.goto(`http://127.0.0.1:${port}/`);
    // A first visit shows the how-to-play card, which holds the loading back until it is closed:
    // closed with its OK at once, and the time it stood left out of the figure.
    let cardMs = 0;
    for (const until = Date.now() + 30000; Date.now() < until;) {
      const state = await page.evaluate(() => ({
        game: ((window.Module && Module.trScenes) || []).find(s => s[1] === 'sceneGame'),
        card: ((window.Module && Module.trOverlays) || []).find(o => o[1] === 'popup'),
      }));
      if (state.game) {
        web.push(state.game[0] - cardMs);
        break;
      }
      if (state.card && !cardMs) {
        const closedAt = await page.evaluate(() => {
          // The OK's place from the display tree, tapped through the driver's command.
          const lines = [];
          const log = console.log;
          console.log = t => lines.push(t);
          Module.trCommand('dump');
          console.log = log;
          const ok = lines.map(l => l.match(/ dump (\{.*\})$/)).filter(Boolean).map(m => JSON.parse(m[1]))
            .find(o => o.frame === 'ok2' || o.name === 'ok2');
          if (!ok) return 0;
          Module.trCommand(`tap ${ok.x + ok.width / 2} ${ok.y + ok.height / 2}`);
          return performance.now();
        });
        if (closedAt) cardMs = closedAt - state.card[0];
      }
      await sleep(20);
    }
    if (web.length !== i + 1) throw new Error('no game scene in the browser');
    // Everything the first visit asked for, counted once it has all arrived.
    for (const until = Date.now() + 10000; open.size && Date.now() < until;) await sleep(50);
    // The page's own account of what came over the network (Resource Timing's transferSize: headers
    // and the compressed body). CDP's loadingFinished sometimes reports 0 for the wasm its
    // streaming compile read.
    transfers.push(await page.evaluate(() => [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
      .reduce((sum, e) => sum + e.transferSize, 0)));
    if (process.env.SHOW_FILES) {
      console.error([...bytes].map(([id, n]) => `cdp ${n} ${urls.get(id)}`).join('\n'));
      console.error((await page.evaluate(() => [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
        .map(e => `timing ${e.transferSize} ${e.encodedBodySize} ${e.deliveryType} ${e.responseStatus} ${e.name}`))).join('\n'));
    }
    if (i === 0) {
      await sleep(4000);
      frameMs = await page.evaluate(() => Module.trFrameMs.slice(-90));
    }
    await ctx.close();
    await browser.close();
  }

  const native = [];
  for (let i = 0; i < RUNS; i++) {
    const data = fs.mkdtempSync(path.join(work, 'native-'));
    fs.writeFileSync(path.join(data, 'settings'), 'howToPlaySeen##1\n');  // no card: the browser's is left out too
    const t0 = performance.now();
    const game = spawn(GAME, ['--server', `http://127.0.0.1:${port}/`, '--screen', '540x960', '--data-dir', data],
                       { env: { ...process.env, DISPLAY: ':77', TESSARUNE_TRACE: '1', SDL_AUDIODRIVER: 'dummy' }, stdio: ['ignore', 'pipe', 'ignore'] });
    children.push(game);
    native.push(await new Promise((resolve, reject) => {
      let text = '';
      game.stdout.on('data', d => {
        text += d;
        if (/ scene sceneGame/.test(text)) resolve(performance.now() - t0);
      });
      game.on('exit', () => reject(new Error('the native game stopped: ' + text)));
    }));
    game.kill();
  }
  const f = [...frameMs].sort((a, b) => a - b);
  // The program's files as served: raw and their gzip twins.
  const sizes = ext => {
    const name = fs.readdirSync(SITE).find(n => new RegExp(`^tessarune\\.[0-9a-f]+\\.${ext}$`).test(n));
    return { raw: fs.statSync(path.join(SITE, name)).size, gzip: fs.statSync(path.join(SITE, name + '.gz')).size };
  };
  console.log(JSON.stringify({
    firstVisitBytesAtScale2: median(transfers),
    wasmBytes: sizes('wasm'),
    jsBytes: sizes('js'),
    navigationToGameSceneMs: { runs: web.map(Math.round), median: Math.round(median(web)) },
    nativeColdStartToGameSceneMs: { runs: native.map(Math.round), median: Math.round(median(native)) },
    ratio: +(median(web) / median(native)).toFixed(2),
    browserFrameMs540x960: { median: +median(f).toFixed(2), p90: +f[Math.floor(f.length * 0.9)].toFixed(2), frames: f.length },
  }, null, 1));
} finally {
  for (const c of children) if (c.exitCode === null) c.kill();
  await sleep(300);
  fs.rmSync(work, { recursive: true, force: true });
}
