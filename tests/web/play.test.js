// Playing by touch on a tablet: a touch on an animal sounds at once, the carousel turns under a
// dragging finger, and a mini-game played to its end brings the menu back with its panel open.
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

async function menu() {
  const context = await browser.newContext(tablet);
  const page = await app.open(context, site.url);
  await app.tapToPlay(page);
  await app.settle(page, 'MainScene');
  return page;
}

const silence = 1e-3;  // -60 dBFS

test('a touch on an animal in Sounds sounds at once, above silence and under the cap',
     {timeout: 120_000}, async () => {
  const page = await menu();
  await app.hook(page, 'audio');
  await app.openCategory(page, 'Sounds');
  assert.equal(await page.evaluate(() => window.musicbox.audio.state()), 'running',
               'the first tap started the page\'s sound');
  const settings = (await app.dump(page)).settings || {};
  const cap = (settings.VolumeCapPercent ?? 40) / 100;
  // Quiet first, so that what follows is the animal's sound.
  await page.waitForFunction((s) => window.musicbox.audio.peak() < s, silence,
                             {polling: 'raf', timeout: 30_000});

  // Counted in the page: the frames drawn from the touch to the first report of sound.
  await page.evaluate((s) => {
    window.__heard = new Promise((resolve) => {
      let touched = null;
      window.addEventListener('touchstart', () => { touched = window.musicbox.framesDrawn(); },
                              {capture: true, once: true});
      const check = () => {
        if (touched !== null && window.musicbox.audio.peak() >= s)
          return resolve(window.musicbox.framesDrawn() - touched);
        requestAnimationFrame(check);
      };
      check();
    });
  }, silence);
  const finger = await app.fingers(page);
  await finger.press(await app.mustFind(page, 'Cow'));
  const frames = await page.evaluate(() => window.__heard);
  await finger.lift();
  // The frame after the touch mixes it and the worklet plays it within that frame's block; the
  // worklet's level reaches the page a frame or two later (tools/measure-web times the onset at
  // the worklet itself).
  assert.ok(frames <= 3, `heard ${frames} frames after the touch`);

  let loudest = 0;
  for (let i = 0; i < 60; ++i) {
    await app.waitFrames(page, 1);
    loudest = Math.max(loudest, await page.evaluate(() => window.musicbox.audio.peak()));
  }
  assert.ok(loudest > silence, `the sound goes on (peak ${loudest})`);
  assert.ok(loudest <= cap + 1e-4, `peak ${loudest} stays under the volume cap ${cap}`);
  await page.context().close();
});

test('the carousel turns one slot per drag, either way', {timeout: 120_000}, async () => {
  const page = await menu();
  assert.equal(await app.centredSlot(page), 'PianoSlot');
  const finger = await app.fingers(page);
  const drag = async (from, to) => {
    await finger.drag(await app.mustFind(page, from), await app.mustFind(page, to));
    await app.carouselStill(page);
  };
  await drag('InstrumentsSlot', 'PianoSlot');
  assert.equal(await app.centredSlot(page), 'InstrumentsSlot', 'a drag to the left');
  await drag('SoundsSlot', 'InstrumentsSlot');
  assert.equal(await app.centredSlot(page), 'SoundsSlot');
  await drag('InstrumentsSlot', 'SoundsSlot');
  await drag('PianoSlot', 'InstrumentsSlot');
  await drag('LullabiesSlot', 'PianoSlot');
  assert.equal(await app.centredSlot(page), 'LullabiesSlot', 'drags to the right, round the end');
  // The centred slot opens its category.
  await app.tap(page, 'Lullabies_btn');
  await app.settle(page, 'Lullabies');
  await page.context().close();
});

test('a mini-game played to its end by touch returns to the menu with its panel open',
     {timeout: 180_000}, async () => {
  const page = await menu();
  await app.openGames(page);
  await app.tap(page, 'MiniGame_0');
  await app.settle(page, 'MiniGame_0');
  await app.hook(page, 'tagged');
  const finger = await app.fingers(page);
  let taps = 0;
  // Every item that rises is tapped, oldest first, until the game is won and the menu is back.
  for (let step = 0; step < 4000; ++step) {
    const scene = await page.evaluate(() => window.musicbox.scene());
    if (scene !== 'MiniGame_0') break;
    const items = await page.evaluate(() => window.musicbox.tagged('item'));
    if (items.length) {
      await finger.tap({x: items[0][0], y: items[0][1]});
      ++taps;
    }
    await app.waitFrames(page, 10);
  }
  await app.settle(page, 'MainScene');
  assert.ok(taps > 0, 'items came and were tapped');
  assert.ok(await app.shown(page, 'CloseMiniGames_btn'), 'the mini-games panel is open');
  assert.ok(await app.shown(page, 'MiniGame_0'));
  await page.context().close();
});
