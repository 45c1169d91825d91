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
    atlasFailed: [],
    notices: [],
    looping: false,
    recentLines: [],
    ctx: null,
    clipped: false,
    // Counts what makes the same drawing show otherwise (mb_page_generation).
    generation: 0,
    // Called inside the first tap, where a browser lets a page start its sound.
    unlockHooks: [],
    // A fault that stops the app: one message over the whole page, never a blank canvas.
    showFault: function(text) {
      if (web.fault) return;  // the first one says why
      web.fault = text;
      console.error(text);
      var cover = document.getElementById('tap');
      if (cover) cover.style.display = 'none';
      var box = document.getElementById('fault');
      if (box) {
        box.textContent = text;
        box.style.display = 'flex';
      }
    },
    // Something the app plays on without (a picture, the sound): said once, in a strip that
    // takes no touch and leaves after a while.
    showNotice: function(text) {
      if (web.notices.indexOf(text) >= 0) return;
      web.notices.push(text);
      console.info(text);
      var strip = document.getElementById('notice');
      if (!strip) return;
      var line = document.createElement('div');
      line.textContent = text;
      strip.appendChild(line);
      setTimeout(function() { strip.removeChild(line); }, 12000);
    },
  };
  Module['mbWeb'] = web;

  // The texts' font, prepared with the build (web/fonts.json): the one the desktop draws them
  // in. Until it has loaded, and without it, texts show in the browser's own.
  web.textFont = 'sans-serif';
  fetch('web/fonts.json').then(function(response) {
    if (!response.ok) throw new Error(response.status === 404 ? 'missing' : 'not served');
    return response.json();
  }).then(function(map) {
    var families = map['families'] || {};
    var loads = Object.keys(families).map(function(family) {
      var font = families[family];
      var face = new FontFace(family, 'url(web/' + font['file'] + ')',
                              {weight: font['weight'] || 'normal'});
      document.fonts.add(face);
      return face.load();
    });
    return Promise.all(loads).then(function() {
      if (map['text']) {
        web.textFont = '"' + map['text'] + '", sans-serif';
        web.generation++;
      }
    });
  }).catch(function(e) {
    web.showNotice('web/fonts.json: ' + (e && e.message ? e.message : 'not read') +
                   '; texts show in the browser\'s own font');
  });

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

  // The app's diagnostic lines (its standard error) are the page's information, not its faults:
  // a fault reaches the page through showFault. The last few say why, should the app not start.
  Module['printErr'] = function(text) {
    web.recentLines.push(text);
    if (web.recentLines.length > 4) web.recentLines.shift();
    console.info(text);
  };
  // Anything the page's scripts throw and nothing catches (a file that did not download) stops
  // the app: said on the page, not only in the console.
  window.addEventListener('error', function(e) {
    var what = (e.message || 'a script failed').replace(/^Uncaught (Error: )?/, '');
    web.showFault(web.looping ? 'Music Box stopped: ' + what :
                                'Music Box could not load (' + what + '). Reload the page to try again.');
  });
  Module['onAbort'] = function(what) {
    web.showFault('Music Box stopped: ' + what);
  };
  // The app's main returns only when it could not start; otherwise its frames carry on.
  Module['postRun'] = [function() {
    if (web.looping || web.fault) return;
    var why = web.recentLines.length ? web.recentLines[web.recentLines.length - 1] : '';
    web.showFault('Music Box could not start' + (why ? ': ' + why.replace(/^musicbox: /, '') : ''));
  }];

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
      clipsWaiting: function() { return Module['mbAudio'] ? Module['mbAudio'].clipsWaiting() : 0; },
      clipBytes: function() { return Module['mbAudio'] ? Module['mbAudio'].clipBytes() : 0; },
      wasmBytes: function() { return Module['mbAudio'] ? Module['mbAudio'].wasmBytes() : 0; },
      state: function() { return Module['mbAudio'] ? Module['mbAudio'].state() : 'locked'; },
    }),
    analyticsLines: function() {
      return Module['mbAnalyticsLines'] ? Module['mbAnalyticsLines']() : [];
    },
    notices: function() { return web.notices.slice(); },
  });
  function hook(name, arg) {
    if (!web.ready || !web.callBelow) return null;
    var args = arg === undefined ? [] : [String(arg)];
    return JSON.parse(web.callBelow(function() {
      return Module['ccall'](name, 'string', args.map(function() { return 'string'; }), args);
    }));
  }
})();
