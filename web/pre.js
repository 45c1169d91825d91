// The page's start, run inside musicbox.js before the app: where the app finds its files, the
// canvas, the first tap, and window.musicbox, the read-only hooks tests read.
(function() {
  // The scene data and the build configuration sit where the build packed them; options can
  // come in the page's address: ?scene=Menu&show-fps is --scene Menu --show-fps.
  var args = ['--assets', '/assets', '--config', '/config/musicbox.json'];
  // ?play starts at once, without the first tap (for screenshots; the sound stays locked).
  var startAtOnce = false;
  new URLSearchParams(window.location.search).forEach(function(value, key) {
    if (key === 'play') return void (startAtOnce = true);
    if (!/^[a-z][a-z-]*$/.test(key)) return;
    args.push('--' + key);
    if (value !== '') args.push(value);
  });
  Module['arguments'] = args;
  Module['canvas'] = document.getElementById('canvas');

  var web = {
    tapped: false,
    ready: false,
    scene: '',
    framesDrawn: 0,
    fault: '',
    atlases: [],
    ctx: null,
    clipped: false,
    // Called inside the first tap, where a browser lets a page start its sound.
    unlockHooks: [],
    showFault: function(text) {
      web.fault = text;
      var box = document.getElementById('fault');
      if (box) {
        box.textContent = text;
        box.style.display = 'flex';
      }
    },
  };
  Module['mbWeb'] = web;

  function tap(event) {
    if (web.tapped) return;
    if (event) event.preventDefault();
    web.tapped = true;
    var cover = document.getElementById('tap');
    if (cover) cover.style.display = 'none';
    web.unlockHooks.forEach(function(hook) { hook(); });
    // Full screen and landscape where the browser allows; a refusal changes nothing.
    var page = document.documentElement;
    try {
      var asked = page.requestFullscreen && page.requestFullscreen({navigationUI: 'hide'});
      if (asked && asked.catch) asked.catch(function() {});
    } catch (e) {}
    try {
      var locked = screen.orientation && screen.orientation.lock &&
                   screen.orientation.lock('landscape');
      if (locked && locked.catch) locked.catch(function() {});
    } catch (e) {}
  }
  var cover = document.getElementById('tap');
  if (startAtOnce) {
    web.tapped = true;
    if (cover) cover.style.display = 'none';
  } else if (cover) {
    cover.addEventListener('click', tap);
    cover.addEventListener('touchend', tap);
  }
  window.addEventListener('keydown', function(e) {
    if (e.key === 'Enter' || e.key === ' ') tap(e);
  });

  var fail = Module['printErr'] || function(text) { console.error(text); };
  Module['onAbort'] = function(what) {
    web.showFault('Music Box stopped: ' + what);
  };
  Module['printErr'] = fail;

  window.musicbox = Object.freeze({
    get ready() { return web.ready; },
    get tapped() { return web.tapped; },
    scene: function() { return web.scene; },
    framesDrawn: function() { return web.framesDrawn; },
    fault: function() { return web.fault; },
    // Where the scene's objects are, in the page's CSS pixels (src/platform/web/WebTestHooks.h).
    centreOf: function(name) { return hook('mb_hook_centre_of', name); },
    tagged: function(tag) { return hook('mb_hook_tagged', tag); },
    dump: function() { return hook('mb_hook_dump'); },
    // The worklet's output (web/audio.js) and the delivered analytics lines (web/storage.js).
    audio: Object.freeze({
      peak: function() { return Module['mbAudio'] ? Module['mbAudio'].peak() : 0; },
      rms: function() { return Module['mbAudio'] ? Module['mbAudio'].rms() : 0; },
      framesPlayed: function() { return Module['mbAudio'] ? Module['mbAudio'].framesPlayed() : 0; },
      contextTime: function() { return Module['mbAudio'] ? Module['mbAudio'].contextTime() : 0; },
      lastOnset: function() { return Module['mbAudio'] ? Module['mbAudio'].lastOnset() : -1; },
      underruns: function() { return Module['mbAudio'] ? Module['mbAudio'].underruns() : 0; },
      clipsArrived: function() { return Module['mbAudio'] ? Module['mbAudio'].clipsArrived() : 0; },
      state: function() { return Module['mbAudio'] ? Module['mbAudio'].state() : 'locked'; },
    }),
    analyticsLines: function() {
      return Module['mbAnalyticsLines'] ? Module['mbAnalyticsLines']() : [];
    },
  });
  function hook(name, arg) {
    if (!web.ready) return null;
    var args = arg === undefined ? [] : [String(arg)];
    return JSON.parse(Module['ccall'](name, 'string', args.map(function() { return 'string'; }), args));
  }
})();
