// The README's way to play in a browser: tools/run --web builds the web build and serves it on
// 127.0.0.1, printing the address; the served page, tapped, shows the menu.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, test} from 'node:test';

import * as app from './lib/app.js';
import {launch, tablet} from './lib/browser.js';
import {buildFolder} from './lib/site.js';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = buildFolder();
let server, browser;

after(async () => {
  await browser?.close();
  if (server && server.exitCode === null) process.kill(-server.pid, 'SIGTERM');
});

// Starts tools/run --web on the build folder at a free port; resolves to the address it prints.
function runWeb() {
  return new Promise((resolve, reject) => {
    server = spawn(path.join(top, 'tools', 'run'), ['--web'], {
      env: {...process.env, WEB_BUILD: build, PORT: '0'},
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true,
    });
    let said = '';
    const listen = (chunk) => {
      said += chunk;
      const address = /served at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(said);
      if (address) resolve(address[1]);
    };
    server.stdout.on('data', listen);
    server.stderr.on('data', (chunk) => { said += chunk; });
    server.on('exit', (code) => reject(new Error(`tools/run --web stopped (${code}): ${said}`)));
  });
}

test('tools/run --web serves the app, and the served page shows the menu', {timeout: 600_000},
     async () => {
  const url = await runWeb();
  browser = await launch();
  const page = await app.open(await browser.newContext(tablet), url);
  await app.tapToPlay(page);
  await app.settle(page, 'MainScene');
  await app.mustFind(page, 'PianoSlot');
  await app.screenshot(page, path.join(build, 'screenshots'), 'run-web-menu');
  assert.deepEqual(app.problems(page), []);
});
