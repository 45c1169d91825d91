// The app on a page as a test plays it: by touch, reading `window.musicbox` (web/pre.js) for what
// is on the screen. A hook the page does not offer fails the test that needs it with its name,
// never passes it. Waits are on the app's own state or its frames, never on the clock.
import {mkdirSync} from 'node:fs';
import path from 'node:path';

// The order of the menu's carousel, one slot after another.
export const slots = ['PianoSlot', 'InstrumentsSlot', 'SoundsSlot', 'GamesSlot', 'LullabiesSlot'];
export const categories = {
  Piano: {slot: 'PianoSlot', button: 'Piano_btn'},
  Instruments: {slot: 'InstrumentsSlot', button: 'Instruments_btn'},
  Sounds: {slot: 'SoundsSlot', button: 'Sounds_btn'},
  Lullabies: {slot: 'LullabiesSlot', button: 'Lullabies_btn'},
};
const long = {timeout: 30_000};

// A page of the context at `url`, with what its console says kept in page.said (and page
// faults as errors) from the first moment.
// With `hoursLater`, the page's clock runs that many hours ahead of the real one (the app reads
// the date through Date.now), as a visit on a later day would.
export async function open(context, url, {hoursLater = 0} = {}) {
  const page = await context.newPage();
  page.said = [];
  page.on('console', (m) => {
    const where = m.location() && m.location().url;
    page.said.push({type: m.type(), text: m.text() + (where ? ` (${where})` : '')});
  });
  page.on('pageerror', (e) => page.said.push({type: 'error', text: 'uncaught: ' + e.message}));
  if (hoursLater) {
    await page.addInitScript((hours) => {
      const real = Date.now.bind(Date);
      Date.now = () => real() + hours * 3600_000;
    }, hoursLater);
  }
  await page.goto(url);
  return page;
}

export function problems(page) {
  return page.said.filter((m) => m.type === 'error' || m.type === 'warning');
}

export async function hook(page, name) {
  const has = await page.evaluate((n) => !!window.musicbox && n in window.musicbox, name);
  if (!has) throw new Error(`the page has no window.musicbox.${name} hook`);
}

// The first tap, on the "tap to play" cover, and the first frame it lets the app draw.
export async function tapToPlay(page) {
  await page.waitForSelector('#tap', {state: 'visible'});
  await page.touchscreen.tap(640, 400);
  await page.waitForFunction(() => window.musicbox && window.musicbox.ready, null, long);
}

export const frames = (page) => page.evaluate(() => window.musicbox.framesDrawn());

// Waits until `count` more frames are drawn.
export async function waitFrames(page, count) {
  const from = await frames(page);
  await page.waitForFunction((n) => window.musicbox.framesDrawn() >= n, from + count,
                             {polling: 'raf', ...long});
}

// Waits for the scene and for its fade to be over, so that a touch reaches its controls.
export async function settle(page, scene) {
  await hook(page, 'centreOf');
  await page.waitForFunction(
      (name) => window.musicbox.scene() === name && window.musicbox.centreOf('BlackScreen') === null,
      scene, {polling: 'raf', ...long});
}

export async function centreOf(page, name) {
  await hook(page, 'centreOf');
  const at = await page.evaluate((n) => window.musicbox.centreOf(n), name);
  return at && {x: at[0], y: at[1]};
}

export async function shown(page, name) {
  return (await centreOf(page, name)) !== null;
}

export async function mustFind(page, name) {
  const at = await centreOf(page, name);
  if (!at) throw new Error(`no shown object "${name}" in ${await page.evaluate(() => window.musicbox.scene())}`);
  return at;
}

export async function dump(page) {
  await hook(page, 'dump');
  return page.evaluate(() => window.musicbox.dump());
}

// One finger, through the browser's own touch events (what a tablet's screen sends).
export async function fingers(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) =>
      cdp.send('Input.dispatchTouchEvent',
               {type, touchPoints: points.map((p) => ({x: p.x, y: p.y, id: 1}))});
  return {
    async tap(at) {
      await send('touchStart', [at]);
      await waitFrames(page, 1);
      await send('touchEnd', []);
      await waitFrames(page, 1);
    },
    // Down at `from`, a step each frame to `to`, then up.
    async drag(from, to, steps = 18) {
      await send('touchStart', [from]);
      await waitFrames(page, 1);
      for (let i = 1; i <= steps; ++i) {
        const t = i / steps;
        await send('touchMove', [{x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t}]);
        await waitFrames(page, 1);
      }
      await send('touchEnd', []);
      await waitFrames(page, 1);
    },
    async press(at) {
      await send('touchStart', [at]);
    },
    async lift() {
      await send('touchEnd', []);
    },
  };
}

export async function tap(page, name) {
  const finger = await fingers(page);
  await finger.tap(await mustFind(page, name));
}

// The slot nearest the middle of the carousel.
export async function centredSlot(page) {
  const middle = 640;
  let best = null;
  for (const slot of slots) {
    const at = await mustFind(page, slot);
    if (!best || Math.abs(at.x - middle) < best.distance) best = {slot, distance: Math.abs(at.x - middle)};
  }
  return best.slot;
}

// Waits until the carousel stands still (a glide after a release has ended).
export async function carouselStill(page) {
  await page.waitForFunction((names) => {
    const now = JSON.stringify(names.map((n) => window.musicbox.centreOf(n)));
    const still = window.__lastCarousel === now;
    window.__lastCarousel = now;
    return still;
  }, slots, {polling: 'raf', ...long});
  // The menu takes no turn for a moment after a release.
  await waitFrames(page, 30);
}

// Turns the carousel by touch, one slot per drag, until `slot` stands in the middle.
export async function turnTo(page, slot) {
  const finger = await fingers(page);
  for (let turns = 0; turns < slots.length; ++turns) {
    const centred = await centredSlot(page);
    if (centred === slot) return;
    const from = slots.indexOf(centred), to = slots.indexOf(slot);
    const ahead = (to - from + slots.length) % slots.length;
    // The wanted slot's neighbour towards the middle shows where to drag it.
    const step = ahead <= slots.length / 2 ? 1 : -1;
    const next = slots[(from + step + slots.length) % slots.length];
    const start = await mustFind(page, next);
    await finger.drag(start, await mustFind(page, centred));
    await carouselStill(page);
  }
  throw new Error(`the carousel did not bring ${slot} to the middle`);
}

// From the menu into a category scene, by touch.
export async function openCategory(page, name) {
  await turnTo(page, categories[name].slot);
  await tap(page, categories[name].button);
  await settle(page, name);
}

export async function backToMenu(page) {
  await tap(page, 'Return_btn');
  await settle(page, 'MainScene');
}

// The mini-games' panel from the menu.
export async function openGames(page) {
  await turnTo(page, 'GamesSlot');
  await tap(page, 'Games_btn');
  await page.waitForFunction(() => window.musicbox.centreOf('MiniGame_0') !== null, null,
                             {polling: 'raf', ...long});
}

export async function screenshot(page, folder, name) {
  mkdirSync(folder, {recursive: true});
  const file = path.join(folder, name + '.png');
  await page.screenshot({path: file});
  return file;
}

// The gate's question ("11+4=?") answered by touch: the right sum, or a wrong one.
export async function answerGate(page, correct) {
  const scene = await dump(page);
  const textOf = (name) => {
    const o = scene.objects.find((x) => x.name === name);
    const text = o && o.components.find((c) => c.type === 'UiText');
    return text ? text.fields.text : undefined;
  };
  const question = /^(\d+)\s*\+\s*(\d+)/.exec(textOf('Question') || '');
  if (!question) throw new Error(`the gate asks no sum: "${textOf('Question')}"`);
  const sum = String(Number(question[1]) + Number(question[2]));
  for (let i = 0; i < 4; ++i) {
    if ((textOf(`Answer_${i}_txt`) === sum) === correct) return tap(page, `Answer_${i}`);
  }
  throw new Error(`no answer button shows ${correct ? '' : 'anything but '}${sum}`);
}
