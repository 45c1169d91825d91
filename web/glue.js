// The page's side of the web backend (src/platform/web/WebGlue.h declares each function): the
// canvas, Canvas 2D drawing in the host's logical screen pixels, the sprite atlases, the first
// tap, new tabs and what window.musicbox reports. Linked into musicbox.js with --js-library; the
// state they share is Module.mbWeb, which web/pre.js makes.

mergeInto(LibraryManager.library, {
  mb_canvas_size: function(logicalWidth, logicalHeight, width, height, pixelRatio) {
    var web = Module['mbWeb'];
    var canvas = Module['canvas'];
    var ratio = window.devicePixelRatio || 1;
    // Past one canvas pixel for each of the logical screen's, a bigger canvas shows little more
    // (the pictures are made for the logical screen) and costs every frame in pixels filled.
    var fitted = Math.min(canvas.clientWidth / logicalWidth, canvas.clientHeight / logicalHeight);
    if (fitted > 0) ratio = Math.min(ratio, 1 / fitted);
    var w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    var h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    // A canvas given another size loses its pixels.
    if (canvas.width !== w || canvas.height !== h) web.generation++;
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    if (!web.ctx) {
      web.ctx = canvas.getContext('2d', {alpha: false});
      canvas.addEventListener('contextrestored', function() { web.generation++; });
    }
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
    HEAPF64[pixelRatio >> 3] = canvas.clientWidth > 0 ? w / canvas.clientWidth : ratio;
  },

  // The frame loop on the browser's animation frames. The app's run (the engine and what the
  // launch built for it) lives in the frames of the C++ stack that called this, which the
  // caller leaves in place as it returns to the browser; each frame runs below them, so that it
  // never writes over them.
  mb_frame_loop: function(callback, data) {
    var web = Module['mbWeb'];
    web.looping = true;
    var below = stackSave();
    // The page's other calls into the app (the test hooks) run below them too.
    web.callBelow = function(call) {
      var sp = stackSave();
      stackRestore(below);
      try {
        return call();
      } finally {
        stackRestore(sp);
      }
    };
    function tick() {
      if (web.stopped) return;
      var sp = stackSave();
      stackRestore(below);
      try {
        {{{ makeDynCall('vi', 'callback') }}}(data);
      } catch (e) {
        // A fault of the runtime (an abort, memory gone): the page says so and the frames stop.
        web.stopped = true;
        web.showFault('Music Box stopped: ' + (e && e.message ? e.message : e));
        return;
      } finally {
        stackRestore(sp);
      }
      window.requestAnimationFrame(tick);
    }
    window.requestAnimationFrame(tick);
  },

  mb_frame_loop_stop: function() {
    Module['mbWeb'].stopped = true;
  },

  mb_tapped: function() {
    return Module['mbWeb'].tapped ? 1 : 0;
  },

  // Clears the rectangle of canvas pixels to black, or with `covered` only what of it lies
  // outside the pixels the logical screen covers whole (a picture hiding the screen blends into
  // the pixels at its edges).
  $mbClear: function(ctx, x, y, w, h, covered, scale, offsetX, offsetY, logicalWidth,
                     logicalHeight) {
    if (!covered) return ctx.fillRect(x, y, w, h);
    var ix0 = Math.ceil(offsetX), iy0 = Math.ceil(offsetY);
    var ix1 = Math.floor(offsetX + logicalWidth * scale);
    var iy1 = Math.floor(offsetY + logicalHeight * scale);
    var x1 = x + w, y1 = y + h;
    var top = Math.min(y1, iy0), bottom = Math.max(y, iy1);
    if (top > y) ctx.fillRect(x, y, w, top - y);
    if (y1 > bottom) ctx.fillRect(x, bottom, w, y1 - bottom);
    var from = Math.max(y, iy0), to = Math.min(y1, iy1);
    if (to <= from) return;
    if (ix0 > x) ctx.fillRect(x, from, Math.min(x1, ix0) - x, to - from);
    if (x1 > ix1) ctx.fillRect(Math.max(x, ix1), from, x1 - Math.max(x, ix1), to - from);
  },

  mb_frame_begin__deps: ['$mbClear'],
  mb_frame_begin: function(scale, offsetX, offsetY, logicalWidth, logicalHeight, covered) {
    var ctx = Module['mbWeb'].ctx;
    if (Module['mbWeb'].clipped) ctx.restore();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = '#000';
    mbClear(ctx, 0, 0, ctx.canvas.width, ctx.canvas.height, covered, scale, offsetX, offsetY,
            logicalWidth, logicalHeight);
    ctx.setTransform(scale, 0, 0, scale, offsetX, offsetY);
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, logicalWidth, logicalHeight);
    ctx.clip();
    Module['mbWeb'].clipped = true;
  },

  mb_frame_part__deps: ['$mbClear'],
  mb_frame_part: function(scale, offsetX, offsetY, logicalWidth, logicalHeight, covered, rects,
                          count) {
    var web = Module['mbWeb'];
    var ctx = web.ctx;
    if (web.clipped) ctx.restore();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = '#000';
    ctx.save();
    ctx.beginPath();
    for (var i = 0; i < count; ++i) {
      var at = (rects >> 2) + i * 4;
      var x = HEAP32[at], y = HEAP32[at + 1], w = HEAP32[at + 2], h = HEAP32[at + 3];
      mbClear(ctx, x, y, w, h, covered, scale, offsetX, offsetY, logicalWidth, logicalHeight);
      ctx.rect(x, y, w, h);
    }
    ctx.clip();
    ctx.setTransform(scale, 0, 0, scale, offsetX, offsetY);
    ctx.beginPath();
    ctx.rect(0, 0, logicalWidth, logicalHeight);
    ctx.clip();
    web.clipped = true;
  },

  mb_page_generation: function() {
    return Module['mbWeb'].generation;
  },

  // The lines a text is drawn in, wrapped within `w` when `wrap`, with the context's font set.
  $mbTextLines: function(ctx, words, w, wrap) {
    var lines = [];
    words.split('\n').forEach(function(paragraph) {
      if (!wrap) return lines.push(paragraph);
      var line = '';
      paragraph.split(' ').forEach(function(word) {
        var next = line ? line + ' ' + word : word;
        if (line && ctx.measureText(next).width > w) {
          lines.push(line);
          line = word;
        } else {
          line = next;
        }
      });
      lines.push(line);
    });
    return lines;
  },

  mb_text_extent__deps: ['$mbTextLines'],
  mb_text_extent: function(text, fontSize, w, wrap, blockWidth, blockHeight) {
    var ctx = Module['mbWeb'].ctx;
    ctx.save();
    ctx.font = 'bold ' + fontSize + 'px ' + Module['mbWeb'].textFont;
    var lines = mbTextLines(ctx, UTF8ToString(text), w, wrap);
    var widest = 0;
    lines.forEach(function(line) { widest = Math.max(widest, ctx.measureText(line).width); });
    ctx.restore();
    HEAPF64[blockWidth >> 3] = widest;
    HEAPF64[blockHeight >> 3] = fontSize * 1.2 * lines.length;
  },

  mb_load_atlas: function(index, address) {
    var name = UTF8ToString(address);
    var web = Module['mbWeb'];
    // Its pictures show as stand-ins, and the page says so once.
    function unusable(what) {
      web.atlasFailed[index] = true;
      web.generation++;
      web.showNotice(name + ': ' + what + '; some pictures show as named boxes');
    }
    fetch(name).then(function(response) {
      if (!response.ok) throw new Error(response.status === 404 ? 'missing' :
                                        'not served (' + response.status + ')');
      return response.blob();
    }).then(function(blob) {
      return createImageBitmap(blob).then(function(picture) {
        web.atlases[index] = picture;
        web.generation++;
      }, function() {
        unusable('not a picture the browser can read');
      });
    }, function(e) {
      unusable(e && e.message ? e.message : 'not fetched');
    });
  },

  mb_draw_image: function(atlas, sx, sy, sw, sh, cx, cy, w, h, rotation, alpha, flipX, fill) {
    var web = Module['mbWeb'];
    if (web.atlasFailed[atlas]) return 0;
    var picture = web.atlases[atlas];
    if (!picture) return 1;  // still being decoded
    var ctx = web.ctx;
    // Every drawing call sets the alpha it draws with; most pictures are neither turned nor
    // mirrored and need no state kept and given back.
    ctx.globalAlpha = alpha;
    if (!rotation && !flipX) {
      ctx.drawImage(picture, sx, sy, sw * fill, sh, cx - w / 2, cy - h / 2, w * fill, h);
      return 1;
    }
    ctx.save();
    ctx.translate(cx, cy);
    if (rotation) ctx.rotate(rotation * Math.PI / 180);
    if (flipX) ctx.scale(-1, 1);
    ctx.drawImage(picture, sx, sy, sw * fill, sh, -w / 2, -h / 2, w * fill, h);
    ctx.restore();
    return 1;
  },

  mb_draw_box: function(name, cx, cy, w, h, rotation, alpha, fill, r, g, b) {
    var ctx = Module['mbWeb'].ctx;
    var text = UTF8ToString(name);
    ctx.save();
    ctx.globalAlpha = alpha;
    ctx.translate(cx, cy);
    if (rotation) ctx.rotate(rotation * Math.PI / 180);
    var x = -w / 2, y = -h / 2, shown = w * fill;
    var named = text.length > 0;
    var radius = named ? Math.min(shown, h) * 0.18 : 0;
    ctx.beginPath();
    ctx.moveTo(x + radius, y);
    ctx.arcTo(x + shown, y, x + shown, y + h, radius);
    ctx.arcTo(x + shown, y + h, x, y + h, radius);
    ctx.arcTo(x, y + h, x, y, radius);
    ctx.arcTo(x, y, x + shown, y, radius);
    ctx.closePath();
    ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
    ctx.fill();
    if (!named) return ctx.restore();
    ctx.lineWidth = Math.max(1, Math.min(w, h) * 0.03);
    ctx.strokeStyle = 'rgba(0,0,0,0.35)';
    ctx.stroke();
    var size = Math.max(6, Math.min(h * 0.22, (w * 0.9) / Math.max(1, text.length * 0.55)));
    ctx.font = 'bold ' + size + 'px ' + Module['mbWeb'].textFont;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillStyle = 'rgba(20,20,40,0.85)';
    ctx.fillText(text, 0, 0, w * 0.94);
    ctx.restore();
  },

  mb_draw_text__deps: ['$mbTextLines'],
  mb_draw_text: function(text, cx, cy, w, h, fontSize, r, g, b, a, anchor, wrap, rotation,
                         alpha) {
    var ctx = Module['mbWeb'].ctx;
    var words = UTF8ToString(text);
    ctx.save();
    ctx.font = 'bold ' + fontSize + 'px ' + Module['mbWeb'].textFont;
    var lines = mbTextLines(ctx, words, w, wrap);
    var lineHeight = fontSize * 1.2;
    var blockHeight = lineHeight * lines.length;
    ctx.translate(cx, cy);
    if (rotation) ctx.rotate(rotation * Math.PI / 180);
    // Anchors as TextAnchor: 0 upper left, 1 upper centre, 2 upper right, 3 middle centre.
    var x = anchor === 0 ? -w / 2 : anchor === 2 ? w / 2 : 0;
    var top = anchor === 3 ? -blockHeight / 2 : -h / 2;
    ctx.textAlign = anchor === 0 ? 'left' : anchor === 2 ? 'right' : 'center';
    ctx.textBaseline = 'middle';
    ctx.globalAlpha = alpha * (a / 255);
    ctx.lineJoin = 'round';
    ctx.lineWidth = Math.max(2, fontSize * 0.12);
    ctx.strokeStyle = 'rgba(0,0,0,0.55)';
    ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
    lines.forEach(function(line, i) {
      var y = top + lineHeight * (i + 0.5);
      ctx.strokeText(line, x, y);
      ctx.fillText(line, x, y);
    });
    ctx.restore();
  },

  mb_draw_sparkle: function(cx, cy, w, h, rotation, r, g, b, alpha) {
    var ctx = Module['mbWeb'].ctx;
    if (!(w > 0 && h > 0)) return;
    ctx.save();
    ctx.globalAlpha = alpha;
    ctx.translate(cx, cy);
    ctx.rotate(rotation * Math.PI / 180);
    // The star fills its box, stretched with it as the desktop's does.
    ctx.scale(w, h);
    var outer = 0.5, inner = 0.14;
    ctx.beginPath();
    for (var i = 0; i < 8; ++i) {
      var radius = i % 2 ? inner : outer;
      var angle = i * Math.PI / 4;
      ctx.lineTo(Math.cos(angle) * radius, Math.sin(angle) * radius);
    }
    ctx.closePath();
    ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
    ctx.fill();
    ctx.restore();
  },

  mb_open_tab: function(address) {
    var tab = window.open(UTF8ToString(address), '_blank');
    if (!tab) return 0;
    tab.opener = null;
    return 1;
  },

  mb_report: function(scene, framesDrawn) {
    var web = Module['mbWeb'];
    web.scene = UTF8ToString(scene);
    web.framesDrawn = framesDrawn;
    web.ready = true;
  },

  mb_show_fault: function(text) {
    Module['mbWeb'].showFault(UTF8ToString(text));
  },

  mb_show_notice: function(text) {
    Module['mbWeb'].showNotice(UTF8ToString(text));
  },
});
