// One smoke run in Debian's Firefox, headless: the page starts (the test's ?play flag stands in
// for the first tap) and draws the menu, kept as screenshots/firefox-menu.png.
import assert from 'node:assert/strict';
import {mkdirSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {launchFirefox} from './lib/firefox.js';
import {buildFolder, serve} from './lib/site.js';

test('Firefox draws the menu', {timeout: 120_000}, async () => {
  const build = buildFolder();
  const site = await serve(build);
  const firefox = await launchFirefox({width: 1280, height: 800});
  try {
    await firefox.goto(site.url + '?play');
    const menu = await firefox.waitFor(
        "window.musicbox && musicbox.scene() === 'MainScene' && musicbox.centreOf('BlackScreen') === null && musicbox.centreOf('Piano_btn') !== null",
        60_000);
    const state = await firefox.evaluate("JSON.stringify([window.musicbox && musicbox.scene(), window.musicbox && musicbox.fault()])");
    assert.ok(menu, `the menu shows in Firefox (scene, fault: ${state})`);
    mkdirSync(path.join(build, 'screenshots'), {recursive: true});
    const picture = await firefox.screenshot();
    writeFileSync(path.join(build, 'screenshots', 'firefox-menu.png'), picture);
    assert.ok(picture.length > 10_000, 'the screenshot holds a picture');
    const problems = firefox.logged.filter((e) => e.level === 'error' || e.level === 'warn');
    assert.deepEqual(problems, [], 'Firefox\'s console has no error or warning');
  } finally {
    await firefox.close();
    await site.stop();
  }
});
