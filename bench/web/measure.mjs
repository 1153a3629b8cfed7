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
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });

  const web = [], transfers = [];
  let frameMs = [];
  for (let i = 0; i < RUNS; i++) {
    const ctx = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
    const page = await ctx.newPage();
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Network.enable');
    const bytes = new Map();
    cdp.on('Network.loadingFinished', e => bytes.set(e.requestId, e.encodedDataLength));
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => ((window.Module && Module.trScenes) || []).some(s => s[1] === 'sceneGame'), null, { timeout: 30000 });
    web.push(await page.evaluate(() => Module.trScenes.find(s => s[1] === 'sceneGame')[0]));
    transfers.push([...bytes.values()].reduce((a, b) => a + b, 0));
    if (i === 0) {
      await sleep(4000);
      frameMs = await page.evaluate(() => Module.trFrameMs.slice(-90));
    }
    await ctx.close();
  }
  await browser.close();

  const native = [];
  for (let i = 0; i < RUNS; i++) {
    const data = fs.mkdtempSync(path.join(work, 'native-'));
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
  console.log(JSON.stringify({
    firstVisitBytesAtScale2: median(transfers),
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
