// The data folder in the browser: /data is emscripten's IDBFS, a folder in memory kept in the
// page's IndexedDB. It is read back before the app starts, and written out at every durable write
// the app makes. Each of those (the save file, the settings, the advertising id, the analytics
// journal and the delivered lines) ends in an fsync or fdatasync, which emscripten does nothing
// with in memory: here it writes what changed to IndexedDB at once, inside the call, in one
// read-write transaction that is committed there and then (the synced file itself, or for a
// folder every entry that differs from what was last written). So the write is on its way to
// disk before the app goes on; it is durable once that transaction completes, a few milliseconds
// later, which the browser gives the page no way to wait for.
mergeInto(LibraryManager.library, {
  $MbStorage__deps: ['$FS', '$IDBFS'],
  $MbStorage__postset: 'MbStorage.init();',
  $MbStorage: {
    folder: '/data',
    mount: null,
    db: null,
    stored: {},
    refused: false,
    // Told once, in the page's notice strip: nothing will be kept.
    refuse: function(why) {
      if (MbStorage.refused) return;
      MbStorage.refused = true;
      var text = 'Nothing is saved in this browser (' + why + '): Music Box plays on without ' +
          'saving.';
      var web = Module['mbWeb'];
      if (web && web.showNotice) web.showNotice(text); else console.info(text);
    },
    reason: function(e) {
      return (e && (e.message || e.name)) || String(e);
    },
    init: function() {
      addOnPreRun(MbStorage.load);
      Module['mbAnalyticsLines'] = MbStorage.analyticsLines;
      // A page put away is written out too, in case a write reached no sync.
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') MbStorage.flush(null);
      });
      window.addEventListener('pagehide', function() { MbStorage.flush(null); });
    },
    // Before the app starts: the folder as the last visit left it. One tab at a time keeps it
    // (the browser's lock on it lasts as long as the page, a reload's old page letting go of it
    // within the wait); another tab reads it and plays on without saving, as two tabs writing
    // their own copies over each other could lose or double what either wrote.
    load: function() {
      FS.mkdir(MbStorage.folder);
      var usable = false;
      try {
        usable = !!IDBFS.indexedDB();
      } catch (e) {}
      if (!usable) return MbStorage.refuse('IndexedDB is missing');
      addRunDependency('mb-storage');
      MbStorage.lock(function(held) {
        var mount = FS.mount(IDBFS, {}, MbStorage.folder).mount;
        IDBFS.syncfs(mount, true, function(error) {
          if (error) {
            MbStorage.refuse(MbStorage.reason(error));
          } else if (!held) {
            MbStorage.refuse('Music Box is open in another tab');
          } else {
            MbStorage.mount = mount;
            MbStorage.db = IDBFS.dbs[mount.mountpoint];
            MbStorage.stored = MbStorage.localSet();
          }
          removeRunDependency('mb-storage');
        });
      });
    },
    lockWait: 2000,
    lock: function(then) {
      if (!navigator.locks || typeof AbortController === 'undefined') return then(true);
      var wait = new AbortController();
      var timer = setTimeout(function() { wait.abort(); }, MbStorage.lockWait);
      navigator.locks.request('musicbox-data-folder', {signal: wait.signal}, function() {
        clearTimeout(timer);
        then(true);
        return new Promise(function() {});
      }).catch(function() { then(false); });
    },
    // Every entry of the folder: its time and its node, which a rename over it changes.
    localSet: function() {
      var set = {};
      IDBFS.getLocalSet(MbStorage.mount, function(error, local) {
        if (error) return;
        Object.keys(local.entries).forEach(function(path) {
          set[path] = {time: local.entries[path]['timestamp'].getTime(),
                       node: FS.lookupPath(path).node};
        });
      });
      return set;
    },
    // Writes the entries that differ from what was last written, and `path` whatever it looks
    // like, in one transaction committed at once.
    flush: function(path) {
      if (MbStorage.refused || !MbStorage.db) return;
      var local = MbStorage.localSet();
      var stored = MbStorage.stored;
      var put = Object.keys(local).filter(function(p) {
        return p === path || !stored[p] || stored[p].time !== local[p].time ||
               stored[p].node !== local[p].node;
      });
      var gone = Object.keys(stored).filter(function(p) { return !local[p]; });
      if (put.length === 0 && gone.length === 0) return;
      try {
        var transaction = MbStorage.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        put.forEach(function(p) {
          IDBFS.loadLocalEntry(p, function(error, entry) {
            if (error) throw error;
            store.put(entry, p);
          });
        });
        gone.forEach(function(p) { store.delete(p); });
        transaction.onabort = function() {
          MbStorage.refuse(MbStorage.reason(transaction.error || 'the write was cut off'));
        };
        if (transaction.commit) transaction.commit();
      } catch (e) {
        return MbStorage.refuse(MbStorage.reason(e));
      }
      MbStorage.stored = local;
    },
    synced: function(fd) {
      if (MbStorage.refused || !MbStorage.db) return;
      var stream = FS.getStream(fd);
      var path = stream && stream.path;
      if (!path || (path !== MbStorage.folder && path.indexOf(MbStorage.folder + '/') !== 0)) return;
      MbStorage.flush(FS.isDir(stream.node.mode) ? null : path);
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
    MbStorage.synced(fd);
    return 0;
  },
  __syscall_fdatasync__deps: ['$MbStorage'],
  __syscall_fdatasync: function(fd) {
    MbStorage.synced(fd);
    return 0;
  },
});
