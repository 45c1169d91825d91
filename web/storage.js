// The data folder in the browser: /data is emscripten's IDBFS, a folder in memory kept in the
// page's IndexedDB. It is read back before the app starts, and written out after every durable
// write the app makes. Every such write (the save file, the settings, the advertising id, the
// analytics journal and delivered lines) ends in an fsync or fdatasync, which emscripten does
// nothing with in memory: here they start the copy to IndexedDB, so that it begins before the
// browser runs anything else (another frame, a touch) and is done one IndexedDB transaction
// later. The browser offers the page no way to wait for that, so a tab closed within those few
// milliseconds may lose the last write; anything written before is kept.
mergeInto(LibraryManager.library, {
  $MbStorage__deps: ['$FS', '$IDBFS'],
  $MbStorage__postset: 'MbStorage.init();',
  $MbStorage: {
    folder: '/data',
    mount: null,
    refused: false,
    busy: false,
    again: false,
    // Told once: nothing will be kept.
    refuse: function(why) {
      if (MbStorage.refused) return;
      MbStorage.refused = true;
      console.info('Music Box cannot save in this browser: ' + why);
      var note = document.createElement('div');
      note.id = 'no-saving';
      note.textContent = 'This browser keeps nothing (private mode or full): ' +
          'Music Box plays on without saving.';
      note.setAttribute('role', 'status');
      note.style.cssText = 'position:fixed;left:50%;top:12px;transform:translateX(-50%);' +
          'padding:6px 14px;border-radius:14px;background:rgba(0,0,0,0.55);color:#fff;' +
          'font:15px sans-serif;pointer-events:none;z-index:5;transition:opacity 1s';
      var show = function() {
        document.body.appendChild(note);
        setTimeout(function() { note.style.opacity = '0'; }, 8000);
      };
      if (document.body) show(); else window.addEventListener('DOMContentLoaded', show);
    },
    reason: function(e) {
      return (e && (e.message || e.name)) || String(e);
    },
    init: function() {
      addOnPreRun(MbStorage.load);
      Module['mbAnalyticsLines'] = MbStorage.analyticsLines;
      // A page put away is written out too, in case a write reached no sync.
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') MbStorage.flush();
      });
      window.addEventListener('pagehide', MbStorage.flush);
    },
    // Before the app starts: the folder as the last visit left it.
    load: function() {
      FS.mkdir(MbStorage.folder);
      var usable = false;
      try {
        usable = !!IDBFS.indexedDB();
      } catch (e) {}
      if (!usable) return MbStorage.refuse('IndexedDB is missing');
      MbStorage.mount = FS.mount(IDBFS, {}, MbStorage.folder).mount;
      addRunDependency('mb-storage');
      IDBFS.syncfs(MbStorage.mount, true, function(error) {
        if (error) MbStorage.refuse(MbStorage.reason(error));
        removeRunDependency('mb-storage');
      });
    },
    // Writes the folder to IndexedDB; one copy at a time, another straight after if a write
    // came meanwhile.
    flush: function() {
      if (MbStorage.refused || !MbStorage.mount) return;
      if (MbStorage.busy) return void (MbStorage.again = true);
      MbStorage.busy = true;
      IDBFS.syncfs(MbStorage.mount, false, function(error) {
        MbStorage.busy = false;
        if (error) return MbStorage.refuse(MbStorage.reason(error));
        if (MbStorage.again) {
          MbStorage.again = false;
          MbStorage.flush();
        }
      });
    },
    written: function() {
      if (MbStorage.refused || !MbStorage.mount || MbStorage.queued) return;
      MbStorage.queued = true;
      // After the call that wrote returns to the browser, before anything else runs.
      queueMicrotask(function() {
        MbStorage.queued = false;
        MbStorage.flush();
      });
    },
    analyticsLines: function() {
      try {
        var text = FS.readFile(MbStorage.folder + '/analytics.jsonl', {encoding: 'utf8'});
        return text.split('\n').filter(function(line) { return line !== ''; });
      } catch (e) {
        return [];
      }
    },
  },

  // The app's syncs: in memory there is nothing to wait for, but the folder is to be written out.
  fd_sync__deps: ['$MbStorage'],
  fd_sync: function(fd) {
    MbStorage.written();
    return 0;
  },
  __syscall_fdatasync__deps: ['$MbStorage'],
  __syscall_fdatasync: function(fd) {
    MbStorage.written();
    return 0;
  },
});
