// The player's data folder on IndexedDB. Loaded before main() runs, and written back a moment
// after every change (at most 50 ms later, so a write survives the tab being closed right after)
// and at once when the page is hidden or left. Runs before the game: it is put in front of
// tessarune.js (--pre-js).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = Module.trDataDir || '/data';
  var S = Module.trStorage = { dir: dir, syncs: 0, failures: 0, changes: 0, busy: false, again: false, timer: 0,
                                loaded: false };
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('tessarune-data');
  FS.syncfs(true, function (err) {
    // Written back only once read: an empty folder must never replace what is stored. When it
    // cannot be read, the game runs on and this visit's changes are not kept.
    if (err) console.warn('tessarune: the saved data could not be read; changes will not be kept', err);
    else S.loaded = true;
    removeRunDependency('tessarune-data');
  });

  S.flush = function () {
    if (S.timer) { clearTimeout(S.timer); S.timer = 0; }
    if (!S.loaded) return;
    if (S.busy) { S.again = true; return; }  // one write at a time; the next one takes this change too
    S.busy = true;
    FS.syncfs(false, function (err) {
      S.busy = false;
      if (err) { S.failures++; console.warn('tessarune: the data could not be saved', err); } else S.syncs++;
      if (S.again) { S.again = false; S.flush(); }
    });
  };
  function changed(path) {
    if (!S.loaded) return;  // the stored data being read in
    if (typeof path !== 'string' || (path !== dir && path.indexOf(dir + '/') !== 0)) return;
    S.changes++;
    if (!S.timer) S.timer = setTimeout(S.flush, 50);
  }
  // Every way the game changes a file goes through one of these.
  function watch(name, pathOf) {
    var inner = FS[name];
    FS[name] = function () {
      var result = inner.apply(this, arguments);
      changed(pathOf.apply(null, arguments));
      return result;
    };
  }
  watch('write', function (stream) { return stream && stream.path; });
  watch('close', function (stream) { return stream && stream.path && (stream.flags & 3) ? stream.path : null; });
  watch('rename', function (from, to) { return to; });
  watch('unlink', function (path) { return path; });
  watch('rmdir', function (path) { return path; });
  watch('mkdir', function (path) { return path; });
  watch('truncate', function (path) { return typeof path === 'string' ? path : null; });
  watch('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });

  document.addEventListener('visibilitychange', function () { if (document.hidden) S.flush(); });
  window.addEventListener('pagehide', S.flush);
});
