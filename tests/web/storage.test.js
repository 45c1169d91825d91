// What the app keeps in the browser: the save file (the moment the rating was last asked for),
// the settings (the count of levels played) and the analytics lines survive a reload and a page
// closed and opened again; with storage refused the app says so once and plays on.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import * as app from './lib/app.js';
import {launch, tablet} from './lib/browser.js';
import {buildFolder, serve} from './lib/site.js';

let site, browser;
before(async () => {
  site = await serve(buildFolder());
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.stop();
});

const long = {polling: 'raf', timeout: 30_000};

async function start(page) {
  await app.tapToPlay(page);
  await app.settle(page, 'MainScene');
}

// How many levels (category scenes) were played, as the stored settings count them.
async function levels(page) {
  return ((await app.dump(page)).settings || {}).levelCount;
}

// Whether the menu asks for a rating: its gate shows within a second of the menu.
async function asksForRating(page) {
  await app.waitFrames(page, 60);
  return app.shown(page, 'Question');
}

test('the save file and the settings survive a closed-and-reopened page and a reload',
     {timeout: 180_000}, async () => {
  const context = await browser.newContext(tablet);
  const first = await app.open(context, site.url);
  await start(first);
  assert.equal(await asksForRating(first), false, 'a first visit asks nothing');
  await app.openCategory(first, 'Sounds');
  await app.backToMenu(first);
  await first.close();

  const reopened = await app.open(context, site.url);
  await start(reopened);
  assert.equal(await levels(reopened), 1, 'the settings kept the level played');
  await reopened.close();

  // A day on, the save file's moment of the first visit makes the menu ask.
  const later = await app.open(context, site.url, {hoursLater: 25});
  await start(later);
  assert.equal(await asksForRating(later), true, 'the saved moment is a day old');
  await app.answerGate(later, true);
  await later.waitForFunction(() => window.musicbox.centreOf('CloseRate_btn') !== null, null, long);
  await app.tap(later, 'CloseRate_btn');
  await later.waitForFunction(() => window.musicbox.centreOf('RatePanel') === null, null, long);
  await app.openCategory(later, 'Instruments');
  await app.backToMenu(later);

  // Declined just now, at this page's later clock: the reload asks nothing.
  await later.reload();
  await start(later);
  assert.equal(await asksForRating(later), false, 'the new moment was saved');
  assert.equal(await levels(later), 2);
  await context.close();
});

test('analytics lines survive a reload and a reopened page, none lost and none doubled',
     {timeout: 180_000}, async () => {
  const context = await browser.newContext(tablet);
  const page = await app.open(context, site.url);
  await app.hook(page, 'analyticsLines');
  await start(page);
  await app.openCategory(page, 'Piano');
  await app.backToMenu(page);
  await app.waitFrames(page, 30);
  const lines = () => page.evaluate(() => window.musicbox.analyticsLines());
  const first = await lines();
  assert.ok(first.length > 0, 'opening the piano reported something');

  const keeps = (now, before, when) => {
    assert.deepEqual(now.slice(0, before.length), before, `${when}: the earlier lines, in order`);
    const earlier = new Set(before);
    const again = now.slice(before.length).filter((l) => earlier.has(l));
    assert.deepEqual(again, [], `${when}: no earlier line delivered again`);
  };
  await page.reload();
  await start(page);
  await app.openCategory(page, 'Piano');
  await app.backToMenu(page);
  await app.waitFrames(page, 30);
  const second = await lines();
  keeps(second, first, 'after a reload');
  assert.ok(second.length > first.length, 'the second visit reported too');

  await page.close();
  const reopened = await app.open(context, site.url);
  await start(reopened);
  await app.waitFrames(reopened, 30);
  keeps(await reopened.evaluate(() => window.musicbox.analyticsLines()), second, 'reopened');
  await context.close();
});

test('storage refused: the page says so once and the app plays on', {timeout: 120_000},
     async () => {
  const context = await browser.newContext(tablet);
  // As a private window that keeps nothing: every IndexedDB open fails.
  await context.addInitScript(() => {
    IDBFactory.prototype.open = function() {
      const request = new EventTarget();
      const error = new DOMException('The user denied permission to access the database.',
                                     'SecurityError');
      Object.defineProperty(request, 'error', {get: () => error});
      Object.defineProperty(request, 'readyState', {get: () => 'done'});
      Object.defineProperty(request, 'result', {
        get: () => { throw new DOMException('no result', 'InvalidStateError'); },
      });
      for (const on of ['onerror', 'onsuccess', 'onupgradeneeded', 'onblocked']) request[on] = null;
      setTimeout(() => {
        const event = new Event('error', {cancelable: true});
        request.dispatchEvent(event);
        if (request.onerror) request.onerror(event);
      });
      return request;
    };
  });
  const page = await app.open(context, site.url);
  await start(page);
  await app.hook(page, 'notices');
  const notes = await page.evaluate(() => window.musicbox.notices().filter((t) => /sav(e|ing)/i.test(t)));
  assert.equal(notes.length, 1, `one notice that nothing is saved: ${JSON.stringify(notes)}`);
  const shownOnPage = await page.evaluate(() => document.body.innerText);
  assert.ok(shownOnPage.includes(notes[0]), 'the notice shows on the page');
  await app.openCategory(page, 'Piano');
  await app.backToMenu(page);
  assert.equal(await page.evaluate(() => window.musicbox.fault()), '', 'no fault stopped the app');
  await context.close();
});
