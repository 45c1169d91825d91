// The page's side of the web's sound (src/platform/web/WebAudioGlue.h): the clips fetched and
// decoded by the browser, and the AudioWorklet that plays the host's mix. Without shared memory
// the worklet cannot read the wasm's heap, so the page's thread mixes a short block ahead after
// each frame and posts it over the worklet's port; the worklet plays from that small queue and
// reports what it played, its level and its queue back.
mergeInto(LibraryManager.library, {
  $MbAudio__postset: 'MbAudio.listen();',
  $MbAudio__deps: ['free'],
  $MbAudio: {
    rate: 48000,
    quantum: 128,
    // Frames kept queued beyond the next frame's, and the least the queue may fall to between
    // frames before the worklet's reports ask for more: 8 ms and 5.3 ms.
    ahead: 384,
    low: 256,
    ctx: null,
    node: null,
    mixReady: false,
    failed: false,
    sent: 0,
    report: {played: 0, queued: 0, time: 0, peak: 0, rms: 0, onset: -1, underruns: 0},
    lastPump: 0,
    clipsArrived: 0,
    // The clips' encoded bytes by file, kept for the page's life (a few megabytes): a scene
    // shown again decodes its clips without fetching them. Their decoded sound is copied into
    // the wasm's room and dropped at once.
    files: {},
    decodeQueue: [],
    decoding: 0,
    decodeAtOnce: 4,
    copySlice: 65536,  // frames: about half a millisecond of copying
    decoder: null,
    encoded: function(file) {
      if (!MbAudio.files[file]) {
        MbAudio.files[file] = fetch('web/' + file).then(function(response) {
          if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
          return response.arrayBuffer();
        });
        // A failed fetch is tried again when the clip is next asked for.
        MbAudio.files[file].catch(function() { delete MbAudio.files[file]; });
      }
      return MbAudio.files[file];
    },
    // Decodes the clips asked for, a few at a time, in the order asked (the shortest first).
    decodeNext: function() {
      while (MbAudio.decoding < MbAudio.decodeAtOnce && MbAudio.decodeQueue.length) {
        ++MbAudio.decoding;
        MbAudio.decode(MbAudio.decodeQueue.shift()).then(function() {
          --MbAudio.decoding;
          MbAudio.decodeNext();
        });
      }
    },
    // Whether the app still waits for the clip (it lets a clip go that it no longer wants), and
    // the room it has for it, made when asked.
    awaited: function(name, frames) {
      var nameText = allocateUTF8(name);
      var awaited = _mb_audio_clip_awaited(nameText, frames);
      _free(nameText);
      return awaited;
    },
    roomFor: function(name, frames) {
      var nameText = allocateUTF8(name);
      var at = _mb_audio_clip_room(nameText, frames);
      _free(nameText);
      return at;
    },
    decode: function(clip) {
      // Decoding needs no running context: an offline one at the mix's rate resamples nothing.
      if (!MbAudio.decoder) {
        var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
        if (!Offline) return Promise.resolve();
        MbAudio.decoder = new Offline(2, 1, MbAudio.rate);
      }
      if (!MbAudio.awaited(clip.name, clip.frames)) return Promise.resolve();
      return MbAudio.encoded(clip.file).then(function(encoded) {
        // Decoding takes the bytes it is given away: it is given a copy.
        return MbAudio.decoder.decodeAudioData(encoded.slice(0));
      }).then(function(sound) {
        var left = sound.getChannelData(0);
        var right = sound.numberOfChannels > 1 ? sound.getChannelData(1) : left;
        // Cut or padded (the room is zeroed) to the length the native build made.
        var n = Math.min(clip.frames, sound.length);
        var at = 0, from = 0;
        // A slice at a time, each a task of its own, so that the frames and the worklet's
        // reports come in between and its queue never runs dry while a long clip is copied.
        // The room is asked for again each time: the app may have let the clip go meanwhile
        // (and made a new room, should it want it again), and the wasm's memory may have grown.
        function slice() {
          var room = MbAudio.roomFor(clip.name, clip.frames);
          if (!room) return;
          if (room !== at) {
            at = room;
            from = 0;
          }
          var out = HEAPF32.subarray(at >> 2, (at >> 2) + 2 * clip.frames);
          var to = Math.min(n, from + MbAudio.copySlice);
          for (var i = from; i < to; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
          }
          from = to;
          if (from < n) return new Promise(function(resolve) { setTimeout(resolve, 0); }).then(slice);
          var nameText = allocateUTF8(clip.name);
          _mb_audio_clip_arrived(nameText);
          _free(nameText);
          ++MbAudio.clipsArrived;
        }
        return slice();
      }).catch(function(e) {
        console.info('Music Box: the clip ' + clip.name + ' plays silently: ' + (e && e.message || e));
      });
    },
    // Told once, in the page's notice strip: no sound on this page.
    silent: function(why) {
      if (MbAudio.failed) return;
      MbAudio.failed = true;
      var text = 'No sound: ' + why + '. Music Box plays on silently.';
      var web = Module['mbWeb'];
      if (web && web.showNotice) web.showNotice(text); else console.info(text);
    },
    // The first tap: a browser lets a page start its sound only inside one.
    unlock: function() {
      if (MbAudio.ctx || MbAudio.failed) {
        if (MbAudio.ctx && MbAudio.ctx.state === 'suspended') MbAudio.ctx.resume().catch(function() {});
        return;
      }
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context || typeof AudioWorkletNode === 'undefined') {
        return MbAudio.silent('this browser has no Web Audio worklets');
      }
      var ctx;
      try {
        ctx = new Context({latencyHint: 'interactive', sampleRate: MbAudio.rate});
      } catch (e) {
        return MbAudio.silent('the audio device was refused (' + e.message + ')');
      }
      if (ctx.sampleRate !== MbAudio.rate || !ctx.audioWorklet) {
        ctx.close();
        return MbAudio.silent('the audio device does not play at 48 kHz');
      }
      MbAudio.ctx = ctx;
      var source = '(' + MbAudio.worklet.toString() + ')();';
      var url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
      Promise.all([ctx.resume(), ctx.audioWorklet.addModule(url)]).then(function() {
        var node = new AudioWorkletNode(ctx, 'musicbox-mix', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
        node.port.onmessage = function(e) { MbAudio.heard(e.data); };
        node.connect(ctx.destination);
        MbAudio.node = node;
        MbAudio.pump();
      }).catch(function(e) {
        MbAudio.ctx = null;
        try { ctx.close(); } catch (ignored) {}
        MbAudio.silent('the audio device was refused (' + (e && e.message || e) + ')');
      });
    },
    listen: function() {
      var web = Module['mbWeb'];
      if (web && web.unlockHooks) web.unlockHooks.push(MbAudio.unlock);
      // A page started without the tap screen unlocks at its first touch, click or key.
      ['touchend', 'pointerup', 'keydown'].forEach(function(type) {
        window.addEventListener(type, MbAudio.unlock, {capture: true, passive: true});
      });
      // A page put away draws no frames, so its mix would run dry: the device rests meanwhile.
      document.addEventListener('visibilitychange', function() {
        var ctx = MbAudio.ctx;
        if (!ctx || !MbAudio.node) return;
        if (document.visibilityState === 'hidden' && ctx.state === 'running') {
          ctx.suspend().catch(function() {});
        } else if (document.visibilityState === 'visible' && ctx.state === 'suspended') {
          ctx.resume().catch(function() {});
        }
      });
      Module['mbAudio'] = {
        peak: function() { return MbAudio.report.peak; },
        rms: function() { return MbAudio.report.rms; },
        framesPlayed: function() { return MbAudio.report.played; },
        // The worklet's clock (seconds) and when its output last rose from a silence of at least
        // 100 ms, on that clock (-1 before any): a touch's time on it gives touch-to-sound.
        contextTime: function() { return MbAudio.ctx ? MbAudio.ctx.currentTime : 0; },
        lastOnset: function() { return MbAudio.report.onset; },
        underruns: function() { return MbAudio.report.underruns; },
        clipsArrived: function() { return MbAudio.clipsArrived; },
        // The clips the app waits for (the scene's, still decoding), the bytes of decoded sound
        // it holds now, and of the wasm's memory.
        clipsWaiting: function() { return _mb_audio_clips_waiting(); },
        clipBytes: function() { return _mb_audio_clip_bytes(); },
        wasmBytes: function() { return HEAP8.buffer.byteLength; },
        state: function() {
          return MbAudio.failed ? 'silent' : MbAudio.node ? MbAudio.ctx.state : 'locked';
        },
      };
    },
    heard: function(report) {
      MbAudio.report = report;
      if (MbAudio.queued() < MbAudio.low) MbAudio.send(MbAudio.low + MbAudio.quantum);
    },
    // Frames posted and not yet played, as far as the page can tell between reports.
    queued: function() {
      var since = MbAudio.ctx ? (MbAudio.ctx.currentTime - MbAudio.report.time) * MbAudio.rate : 0;
      var played = Math.min(MbAudio.sent, MbAudio.report.played + Math.max(0, since));
      return MbAudio.sent - played;
    },
    // Tops the queue up to `target` frames, in whole quanta.
    send: function(target) {
      if (!MbAudio.node || !MbAudio.mixReady) return;
      var frames = Math.ceil((target - MbAudio.queued()) / MbAudio.quantum) * MbAudio.quantum;
      if (frames <= 0) return;
      var at = _mb_audio_render(frames);
      if (!at) return;
      var block = HEAPF32.slice(at >> 2, (at >> 2) + 2 * frames);
      MbAudio.node.port.postMessage(block, [block.buffer]);
      MbAudio.sent += frames;
    },
    // After a frame: enough to last until the next one (as long as this one took, at most
    // 50 ms), and `ahead` more.
    pump: function() {
      var now = performance.now();
      var interval = Math.min(50, Math.max(1000 / 120, now - (MbAudio.lastPump || now - 1000 / 60)));
      MbAudio.lastPump = now;
      MbAudio.send(interval / 1000 * MbAudio.rate + MbAudio.ahead);
    },
    // The worklet, run in the audio thread from its own source text.
    worklet: function() {
      var kWindow = 38;  // quanta of the level's window: about 100 ms
      var kEase = 1 / 96;
      class MixPlayer extends AudioWorkletProcessor {
        constructor() {
          super();
          this.blocks = [];
          this.offset = 0;
          this.queued = 0;
          this.played = 0;
          this.underruns = 0;
          this.peaks = new Float32Array(kWindow);
          this.squares = new Float64Array(kWindow);
          this.slot = 0;
          this.quiet = 4800;
          this.onset = -1;
          this.quanta = 0;
          this.gain = 1;
          this.lastL = 0;
          this.lastR = 0;
          this.port.onmessage = (e) => {
            this.blocks.push(e.data);
            this.queued += e.data.length / 2;
          };
        }
        process(inputs, outputs) {
          var left = outputs[0][0], right = outputs[0][1] || left;
          var n = left.length, peak = 0, squares = 0, starved = false;
          for (var i = 0; i < n; ++i) {
            var block = this.blocks[0];
            var l = 0, r = 0;
            if (block) {
              l = block[this.offset];
              r = block[this.offset + 1];
              this.offset += 2;
              if (this.offset >= block.length) {
                this.blocks.shift();
                this.offset = 0;
              }
              ++this.played;
              --this.queued;
            } else {
              starved = this.played > 0;
            }
            // A late block would jump the waveform (a click): the sound eases out over 2 ms
            // when the queue runs dry and back in when it fills again.
            this.gain = block ? Math.min(1, this.gain + kEase) : Math.max(0, this.gain - kEase);
            if (block) {
              this.lastL = l;
              this.lastR = r;
            }
            left[i] = this.lastL * this.gain;
            right[i] = this.lastR * this.gain;
            if (!block && this.gain === 0) this.lastL = this.lastR = 0;
            l = left[i];
            r = right[i];
            var loudest = Math.max(Math.abs(l), Math.abs(r));
            if (loudest > 1e-4) {
              if (this.quiet >= 4800) this.onset = currentTime + i / sampleRate;
              this.quiet = 0;
            } else {
              ++this.quiet;
            }
            peak = Math.max(peak, loudest);
            squares += l * l + r * r;
          }
          if (starved) ++this.underruns;
          this.peaks[this.slot] = peak;
          this.squares[this.slot] = squares;
          this.slot = (this.slot + 1) % kWindow;
          if (++this.quanta % 2 === 0) {
            var windowPeak = 0, windowSquares = 0;
            for (var k = 0; k < kWindow; ++k) {
              windowPeak = Math.max(windowPeak, this.peaks[k]);
              windowSquares += this.squares[k];
            }
            this.port.postMessage({
              played: this.played, queued: this.queued, time: currentTime + n / sampleRate,
              peak: windowPeak, rms: Math.sqrt(windowSquares / (2 * n * kWindow)),
              onset: this.onset, underruns: this.underruns});
          }
          return true;
        }
      }
      registerProcessor('musicbox-mix', MixPlayer);
    },
  },

  mb_audio_mix_ready__deps: ['$MbAudio'],
  mb_audio_mix_ready: function(ready) {
    MbAudio.mixReady = !!ready;
  },

  mb_audio_state__deps: ['$MbAudio'],
  mb_audio_state: function() {
    return MbAudio.failed ? 0 : MbAudio.node && MbAudio.ctx.state === 'running' ? 1 : 2;
  },

  mb_audio_pump__deps: ['$MbAudio'],
  mb_audio_pump: function() {
    MbAudio.pump();
  },

  mb_audio_keep_file__deps: ['$MbAudio'],
  mb_audio_keep_file: function(file) {
    MbAudio.encoded(UTF8ToString(file)).catch(function() {});
  },

  mb_audio_fetch_clip__deps: ['$MbAudio'],
  mb_audio_fetch_clip: function(name, file, frames) {
    MbAudio.decodeQueue.push({name: UTF8ToString(name), file: UTF8ToString(file), frames: frames});
    MbAudio.decodeNext();
  },
});
