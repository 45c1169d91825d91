// Hands the page to the service worker that keeps the build for starts without a network
// (sw.js). Once the page has loaded, so that the worker's own downloads follow the app's.
'use strict';
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').then((registration) => {
      // Every start asks whether a new build is served; the next start runs it.
      if (registration.active) return registration.update();
    }).catch((error) => {
      // The app plays as well without it; only the next start needs the network.
      console.info('Music Box: no offline copy (' + error.message + ')');
    });
  });
}
