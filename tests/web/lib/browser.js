// Debian's Chromium, headless, driven by Playwright: found on PATH or named by
// MUSICBOX_CHROMIUM, never downloaded. A tablet's page: 1280x800 CSS pixels at twice the pixel
// ratio, by touch.
import {accessSync, constants} from 'node:fs';
import path from 'node:path';
import {chromium} from 'playwright-core';

export const tablet = {
  viewport: {width: 1280, height: 800},
  deviceScaleFactor: 2,
  hasTouch: true,
  isMobile: true,
};

// Chromium's own connections to Google's services are refused on a closed network; these keep
// it from making them. Playwright adds --no-sandbox itself.
const chromiumArgs = ['--disable-gpu', '--disable-background-networking',
                      '--disable-component-update', '--disable-sync', '--no-first-run'];

export function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const file = path.join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  return null;
}

export function chromiumPath() {
  const named = process.env.MUSICBOX_CHROMIUM;
  const found = named || findOnPath(['chromium', 'chromium-browser', 'google-chrome']);
  if (!found)
    throw new Error('no Chromium: put chromium on PATH (apt-get install chromium) or name it in MUSICBOX_CHROMIUM');
  return found;
}

export function launch(extraArgs = []) {
  return chromium.launch({executablePath: chromiumPath(), headless: true,
                          args: [...chromiumArgs, ...extraArgs]});
}
