// After a first visit the app starts with the network off, from its service worker; a new build
// served replaces the kept one at the next start.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, utimesSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import * as app from './lib/app.js';
import {launch, tablet} from './lib/browser.js';
import {buildFolder, serve} from './lib/site.js';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// The service worker's list, as the build stamped it.
function keptFiles(folder) {
  const worker = readFileSync(path.join(folder, 'sw.js'), 'utf8');
  const listed = /const FILES = \[([^\]]*)\]/.exec(worker);
  assert.ok(listed, 'sw.js lists the build\'s files');
  return [...listed[1].matchAll(/'([^']+)'/g)].map((m) => m[1]);
}

async function controlled(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller);
}

test('a reload with the network off starts from the service worker', {timeout: 120_000},
     async () => {
  const folder = buildFolder();
  const files = keptFiles(folder);
  for (const needed of ['index.html', 'musicbox.js', 'musicbox.wasm', 'manifest.webmanifest'])
    assert.ok(files.includes(needed), `the worker keeps ${needed}`);
  const site = await serve(folder);
  const context = await browser.newContext(tablet);
  try {
    const page = await app.open(context, site.url);
    await app.tapToPlay(page);
    await app.settle(page, 'MainScene');
    await controlled(page);
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names[0]);
      return {names, urls: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1))};
    });
    assert.equal(cached.names.length, 1, 'one build kept');
    assert.deepEqual(cached.urls.sort(), [...files].sort(), 'every file of the build is kept');

    // No network at all: the browser offline and the server gone.
    await context.setOffline(true);
    await site.stop();
    const fromWorker = [];
    page.on('response', (r) => fromWorker.push(r.fromServiceWorker()));
    await page.reload();
    await app.tapToPlay(page);
    await app.settle(page, 'MainScene');
    assert.ok(fromWorker.length > 0 && fromWorker.every(Boolean),
              'every file came from the service worker');
    await app.openCategory(page, 'Piano');
    assert.equal(await page.evaluate(() => window.musicbox.fault()), '');
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.equal(manifest.name, 'Music Box');
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
  } finally {
    await context.close();
    await site.stop();
  }
});

test('a new build served replaces the kept one at the next start', {timeout: 120_000},
     async () => {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'musicbox-web-'));
  cpSync(buildFolder(), folder, {recursive: true, filter: (f) => !/\/(screenshots|\.cmake)(\/|$)/.test(f)});
  const site = await serve(folder);
  const context = await browser.newContext(tablet);
  try {
    const page = await app.open(context, site.url);
    await app.tapToPlay(page);
    await controlled(page);
    const [oldCache] = await page.evaluate(() => caches.keys());

    // The next build: one file changed and the worker stamped again, as the build does.
    const changed = path.join(folder, 'offline.js');
    appendFileSync(changed, '\n// the next build\n');
    const later = new Date(Date.now() + 60_000);
    utimesSync(changed, later, later);
    const stamp = spawnSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${top}/web/sw.js`, '-P',
                                      `${top}/web/OfflineStamp.cmake`], {encoding: 'utf8'});
    assert.equal(stamp.status, 0, stamp.stderr);
    // Built later than the first was fetched: the server's dates are whole seconds, and the
    // browser asks for the worker again with the date it has.
    utimesSync(path.join(folder, 'sw.js'), later, later);

    await page.reload();
    // Looked at once a frame: the new worker fills its cache, takes over and drops the old one.
    let replaced = false;
    for (let frame = 0; frame < 3600 && !replaced; ++frame) {
      replaced = await page.evaluate(async (old) => {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const names = await caches.keys();
        const worker = navigator.serviceWorker.controller;
        return names.length === 1 && names[0] !== old && !!worker && worker.state === 'activated';
      }, oldCache);
    }
    assert.ok(replaced, 'the new build\'s cache is the only one');
    await page.reload();
    const served = await page.evaluate(() => fetch('offline.js').then((r) => r.text()));
    assert.match(served, /the next build/, 'the next start runs the new build');
  } finally {
    await context.close();
    await site.stop();
    rmSync(folder, {recursive: true, force: true});
  }
});
