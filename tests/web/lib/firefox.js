// Debian's firefox-esr, headless with a profile of its own, driven over WebDriver BiDi (the
// browser's own remote protocol; Node's WebSocket client): enough to open a page, wait for what
// it shows and take a screenshot.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {findOnPath} from './browser.js';

export function firefoxPath() {
  const found = process.env.MUSICBOX_FIREFOX || findOnPath(['firefox-esr', 'firefox']);
  if (!found) throw new Error('no Firefox: put firefox-esr on PATH (apt-get install firefox-esr) or name it in MUSICBOX_FIREFOX');
  return found;
}

export async function launchFirefox({width, height}) {
  if (typeof WebSocket !== 'function')
    throw new Error('this Node has no WebSocket client (Node 22, or Node 20 with --experimental-websocket)');
  const profile = mkdtempSync(path.join(os.tmpdir(), 'musicbox-firefox-'));
  // No updates, studies or remote settings to fetch on a closed network.
  writeFileSync(path.join(profile, 'user.js'), [
    'user_pref("app.update.enabled", false);',
    'user_pref("app.normandy.enabled", false);',
    'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
    'user_pref("browser.shell.checkDefaultBrowser", false);',
    'user_pref("services.settings.server", "http://127.0.0.1:9/");',
    'user_pref("network.connectivity-service.enabled", false);',
    'user_pref("browser.safebrowsing.update.enabled", false);',
  ].join('\n'));
  const browser = spawn(firefoxPath(), ['--headless', `--window-size=${width},${height}`,
                                        '--remote-debugging-port=0', '-profile', profile,
                                        '--no-remote', 'about:blank'],
                        {stdio: ['ignore', 'pipe', 'pipe']});
  const address = await new Promise((resolve, reject) => {
    let said = '';
    const listen = (chunk) => {
      said += chunk;
      const found = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(said);
      if (found) resolve(found[1]);
    };
    browser.stdout.on('data', listen);
    browser.stderr.on('data', listen);
    browser.on('exit', (code) => reject(new Error(`firefox stopped (${code}): ${said}`)));
  });
  const socket = new WebSocket(address + '/session');
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Error(`no BiDi connection at ${address}`));
  });
  let next = 0;
  const waiting = new Map();
  const logged = [];
  socket.onmessage = (message) => {
    const m = JSON.parse(message.data);
    if (m.id !== undefined && waiting.has(m.id)) {
      const {resolve, reject} = waiting.get(m.id);
      waiting.delete(m.id);
      if (m.type === 'error') reject(new Error(`${m.error}: ${m.message}`));
      else resolve(m.result);
    } else if (m.method === 'log.entryAdded') {
      logged.push({level: m.params.level, text: m.params.text});
    }
  };
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = ++next;
    waiting.set(id, {resolve, reject});
    socket.send(JSON.stringify({id, method, params}));
  });
  await send('session.new', {capabilities: {}});
  await send('session.subscribe', {events: ['log.entryAdded']});
  const tree = await send('browsingContext.getTree', {});
  const context = tree.contexts[0].context;
  await send('browsingContext.setViewport', {context, viewport: {width, height}});
  return {
    logged,
    goto: (url) => send('browsingContext.navigate', {context, url, wait: 'complete'}),
    // Resolves once the expression is true on the page, checked on every animation frame.
    async waitFor(expression, timeoutMs) {
      const result = await send('script.evaluate', {
        target: {context}, awaitPromise: true,
        expression: `new Promise((resolve) => {
          const end = performance.now() + ${timeoutMs};
          const check = () => {
            let ok = false;
            try { ok = !!(${expression}); } catch (e) {}
            if (ok || performance.now() > end) resolve(ok); else requestAnimationFrame(check);
          };
          check();
        })`});
      return result.result.value;
    },
    async evaluate(expression) {
      const result = await send('script.evaluate', {target: {context}, expression, awaitPromise: true});
      return result.result.value;
    },
    async screenshot() {
      const shot = await send('browsingContext.captureScreenshot', {context});
      return Buffer.from(shot.data, 'base64');
    },
    async close() {
      try {
        await send('session.end');
      } catch {}
      socket.close();
      if (browser.exitCode === null) {
        await new Promise((resolve) => {
          browser.once('exit', resolve);
          browser.kill();
        });
      }
      rmSync(profile, {recursive: true, force: true});
    },
  };
}
