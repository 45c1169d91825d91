// The web build's figures in headless Chromium on 127.0.0.1, each beside its goal (tools/measure-web).
// Times come from the page's own clock: a wrapper around requestAnimationFrame, put in before the
// page's scripts, notes when each of the app's frames ran and how long its callback took, and
// the memory WebAssembly hands the app. Run on a tablet's page (1280x800 at twice the pixel
// ratio), as the tests are.
import {gzipSync} from 'node:zlib';
import {existsSync, readFileSync, realpathSync, statSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import * as app from './lib/app.js';
import {launch, tablet} from './lib/browser.js';
import {buildFolder, serve} from './lib/site.js';

const results = [];
function report(what, value, unit, goal, note = '') {
  const ok = goal === null ? '' : value <= goal ? 'ok  ' : 'OVER';
  const shown = unit === 'MB' ? value.toFixed(2) : unit === 's' ? value.toFixed(3) : value.toFixed(1);
  const aim = goal === null ? '' : `(goal <= ${goal} ${unit})`;
  const line = `${ok.padEnd(4)} ${what.padEnd(58)} ${shown.padStart(8)} ${unit.padEnd(2)} ${aim}${note ? '  ' + note : ''}`;
  results.push({what, value, unit, goal, ok: goal === null || value <= goal});
  console.log(line);
}

// Before any of the page's scripts: the frame wrapper and the app's wasm memory.
function instrument() {
  const frames = [];
  window.__mbFrames = frames;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((stamp) => {
    const start = performance.now();
    callback(stamp);
    const end = performance.now();
    const hooks = window.musicbox;
    if (hooks && hooks.ready) frames.push({start, end, scene: hooks.scene(), drawn: hooks.framesDrawn()});
  });
  // The memory is exported or imported, under whatever name the optimiser gave it.
  const memoryIn = (table) => {
    for (const value of Object.values(table || {})) {
      if (value instanceof WebAssembly.Memory) return value;
      if (value && typeof value === 'object' && !(value instanceof WebAssembly.Module)) {
        const inner = Object.values(value).find((v) => v instanceof WebAssembly.Memory);
        if (inner) return inner;
      }
    }
    return null;
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    if (!original) continue;
    WebAssembly[name] = (source, imports) => original.call(WebAssembly, source, imports).then((result) => {
      const memory = memoryIn((result.instance || result).exports) || memoryIn(imports);
      if (memory) window.__mbMemory = memory;
      return result;
    });
  }
  window.__mbTouches = [];
  window.addEventListener('touchstart', () => {
    const audio = window.musicbox && window.musicbox.audio;
    window.__mbTouches.push({at: performance.now(), audio: audio ? audio.contextTime() : -1});
  }, {capture: true});
}

async function page(context, url) {
  await context.addInitScript(instrument);
  return app.open(context, url);
}

// Navigation start to the first frame the app drew, and to the first it drew in `scene`, with
// the tap made as soon as the page shows its cover.
async function startTimes(p, scene) {
  await app.tapToPlay(p);
  await p.waitForFunction((s) => window.__mbFrames.some((f) => f.drawn > 0 && f.scene === s),
                          scene, {polling: 'raf', timeout: 60_000});
  return p.evaluate((s) => {
    const drawn = window.__mbFrames.filter((f) => f.drawn > 0);
    return {first: drawn[0].end / 1000, scene: drawn.find((f) => f.scene === s).end / 1000};
  }, scene);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
function p95(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))];
}

async function main() {
  const folder = buildFolder();
  console.log(`measure-web: ${folder}, ${os.cpus().length} cores, load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  const site = await serve(folder);
  const browser = await launch(['--enable-precise-memory-info']);
  try {
    // First visit: a fresh browser profile, with nothing kept.
    const context = await browser.newContext(tablet);
    const downloaded = new Set();
    context.on('request', (r) => {
      const url = new URL(r.url());
      if (url.origin === new URL(site.url).origin) downloaded.add(url.pathname === '/' ? '/index.html' : url.pathname);
    });
    const first = await page(context, site.url);
    const firstStart = await startTimes(first, 'MainScene');
    report('first visit: navigation to the first frame after the tap', firstStart.first, 's', 1.5,
           '(the splash)');
    report('first visit: navigation to the first drawn menu frame', firstStart.scene, 's', null,
           '(after the splash\'s own time)');
    await first.evaluate(() => navigator.serviceWorker.ready);
    await first.waitForFunction(() => !!navigator.serviceWorker.controller);
    await first.close();

    // Each file once, whichever address it came by.
    const files = [...new Set([...downloaded].map((p) => path.join(folder, decodeURIComponent(p)))
                                  .filter((f) => existsSync(f) && statSync(f).isFile())
                                  .map((f) => realpathSync(f)))];
    let all = 0, raw = 0, code = 0;
    for (const f of files) {
      const bytes = readFileSync(f);
      const packed = gzipSync(bytes, {level: 9}).length;
      raw += bytes.length;
      all += packed;
      if (/\.(wasm|js)$/.test(f)) code += packed;
    }
    const mb = (n) => n / (1024 * 1024);
    report(`first visit: everything downloaded, gzip (${files.length} files, ${mb(raw).toFixed(2)} MB raw)`,
           mb(all), 'MB', 8);
    report('first visit: the wasm and JavaScript alone, gzip', mb(code), 'MB', 1.5);

    // A later visit: the same profile, the build from the service worker.
    const later = await page(context, site.url);
    const laterStart = await startTimes(later, 'MainScene');
    report('later visit (service worker): navigation to the first frame', laterStart.first, 's', 0.5);
    report('later visit (service worker): navigation to the first menu frame', laterStart.scene, 's', null);
    const fromWorker = await later.evaluate(() => performance.getEntriesByType('navigation')[0].workerStart > 0);
    if (!fromWorker) console.log('     (the later visit was not served by the service worker)');
    await later.close();
    await context.close();

    // A tour of every scene by touch, timing each of the app's frames.
    const tourContext = await browser.newContext(tablet);
    const tour = await page(tourContext, site.url);
    await app.tapToPlay(tour);
    await app.settle(tour, 'MainScene');
    const stay = async () => app.waitFrames(tour, 180);
    await stay();
    for (const name of Object.keys(app.categories)) {
      await app.openCategory(tour, name);
      await stay();
      await app.backToMenu(tour);
    }
    await app.openGames(tour);
    for (let i = 0; i < 8; ++i) {
      await app.tap(tour, `MiniGame_${i}`);
      await app.settle(tour, `MiniGame_${i}`);
      await stay();
      await app.backToMenu(tour);
    }
    await app.tap(tour, 'CloseMiniGames_btn');
    await app.waitFrames(tour, 30);

    const frames = await tour.evaluate(() => window.__mbFrames);
    const byScene = new Map();
    for (const f of frames) {
      if (!byScene.has(f.scene)) byScene.set(f.scene, []);
      byScene.get(f.scene).push(f.end - f.start);
    }
    let busiest = null;
    for (const [scene, times] of byScene) {
      if (times.length < 60) continue;
      const m = median(times);
      if (!busiest || m > busiest.median) busiest = {scene, median: m, p95: p95(times), count: times.length};
    }
    report(`main-thread time per frame, median (busiest: ${busiest.scene}, ${busiest.count} frames)`,
           busiest.median, 'ms', 4);
    report(`main-thread time per frame, p95 (${busiest.scene})`, busiest.p95, 'ms', 8);
    const all95 = p95(frames.map((f) => f.end - f.start));
    report('main-thread time per frame, p95 over the whole tour', all95, 'ms', null);

    const cdp = await tourContext.newCDPSession(tour);
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = await cdp.send('Runtime.getHeapUsage');
    const wasm = await tour.evaluate(() => (window.__mbMemory ? window.__mbMemory.buffer.byteLength : -1));
    if (wasm < 0) console.log('     (the app\'s wasm memory was not found)');
    report(`memory after the tour: wasm ${mb(wasm).toFixed(1)} MB + JS heap ${mb(heap.usedSize).toFixed(1)} MB`,
           mb(Math.max(0, wasm) + heap.usedSize), 'MB', 96);

    // Touch to sound: the worklet's first loud sample after a touch on an animal, on the audio
    // context's clock.
    await app.openCategory(tour, 'Sounds');
    const finger = await app.fingers(tour);
    const latencies = [];
    for (let i = 0; i < 8; ++i) {
      await tour.waitForFunction(() => window.musicbox.audio.peak() < 1e-3, null, {polling: 'raf', timeout: 30_000});
      // The worklet marks an onset after 100 ms of quiet.
      await app.waitFrames(tour, 10);
      const before = await tour.evaluate(() => window.musicbox.audio.lastOnset());
      await finger.press(await app.mustFind(tour, i % 2 ? 'Sheep' : 'Cow'));
      const onset = await tour.waitForFunction((b) => {
        const o = window.musicbox.audio.lastOnset();
        return o !== b && o >= 0 ? o : null;
      }, before, {polling: 'raf', timeout: 10_000}).then((h) => h.jsonValue());
      await finger.lift();
      const touch = await tour.evaluate(() => window.__mbTouches[window.__mbTouches.length - 1].audio);
      latencies.push((onset - touch) * 1000);
      await app.waitFrames(tour, 10);
    }
    report(`touch to sound at the worklet, median of ${latencies.length}`, median(latencies), 'ms', 30);
    report('touch to sound at the worklet, slowest', Math.max(...latencies), 'ms', 30);
    await tourContext.close();
  } finally {
    await browser.close();
    await site.stop();
  }
  return results.every((r) => r.ok) ? 0 : 1;
}

main().then((code) => process.exit(code), (error) => {
  console.error('measure-web: ' + (error.stack || error));
  process.exit(2);
});
