// A whole tour by touch on a tablet: a screenshot of every screen (kept in the build folder's
// screenshots/ to be looked at), and not one error or warning on the console all the while.
import assert from 'node:assert/strict';
import {statSync} from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import * as app from './lib/app.js';
import {launch, tablet} from './lib/browser.js';
import {buildFolder, serve} from './lib/site.js';

const build = buildFolder();
const shots = path.join(build, 'screenshots');
let site, browser;
const taken = [];  // {name, scene, file}
const pages = [];

before(async () => {
  site = await serve(build);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.stop();
});

async function shot(page, name) {
  const scene = await page.evaluate(() => window.musicbox && window.musicbox.scene());
  taken.push({name, scene, file: await app.screenshot(page, shots, name)});
}

test('a tour of every screen by touch', {timeout: 300_000}, async () => {
  const context = await browser.newContext(tablet);
  const page = await app.open(context, site.url);
  pages.push(page);
  await shot(page, 'tap-to-play');
  await app.tapToPlay(page);
  await app.settle(page, 'MainScene');
  await shot(page, 'menu');

  for (const name of Object.keys(app.categories)) {
    await app.openCategory(page, name);
    await shot(page, name.toLowerCase());
    await app.backToMenu(page);
  }

  await app.openGames(page);
  await shot(page, 'mini-games');
  for (let i = 0; i < 8; ++i) {
    await app.tap(page, `MiniGame_${i}`);
    await app.settle(page, `MiniGame_${i}`);
    await app.waitFrames(page, 60);  // a second of play, for items to show
    await shot(page, `mini-game-${i}`);
    await app.backToMenu(page);
    assert.ok(await app.shown(page, 'MiniGame_0'), 'the menu comes back with the mini-games open');
  }
  await app.tap(page, 'CloseMiniGames_btn');
  await page.close();

  // A day later the menu asks a grown-up for a rating, behind the gate.
  const later = await app.open(context, site.url, {hoursLater: 25});
  pages.push(later);
  await app.tapToPlay(later);
  await app.settle(later, 'MainScene');
  await later.waitForFunction(() => window.musicbox.centreOf('Question') !== null, null,
                              {polling: 'raf', timeout: 30_000});
  await shot(later, 'gate');
  await app.answerGate(later, true);
  await later.waitForFunction(() => window.musicbox.centreOf('Star_1') !== null, null,
                              {polling: 'raf', timeout: 30_000});
  await app.waitFrames(later, 30);
  await shot(later, 'rating');
  await app.tap(later, 'CloseRate_btn');
  await app.waitFrames(later, 30);
  await context.close();

  const scenes = Object.fromEntries(taken.map((t) => [t.name, t.scene]));
  assert.equal(scenes['tap-to-play'], '', 'the tap screen shows before any scene');
  for (const name of ['menu', 'mini-games', 'gate', 'rating']) assert.equal(scenes[name], 'MainScene');
  for (const name of Object.keys(app.categories)) assert.equal(scenes[name.toLowerCase()], name);
  for (let i = 0; i < 8; ++i) assert.equal(scenes[`mini-game-${i}`], `MiniGame_${i}`);
  for (const t of taken) assert.ok(statSync(t.file).size > 10_000, `${t.file} holds a picture`);
});

test('the console has no error or warning in the whole tour', () => {
  assert.ok(pages.length > 0, 'the tour ran');
  const said = pages.flatMap((p) => app.problems(p).map((m) => `${m.type}: ${m.text}`));
  assert.deepEqual(said, []);
});
