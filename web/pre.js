// Runs inside the game's module (emscripten's --pre-js), beside its file
// system: the saved files in IndexedDB, files dropped on the page, and the
// measures the page keeps (web/shell.html shows them; the site test reads
// Module.qmStats).
Module.qmStats = { frames: 0, frameMs: 0, firstFrame: -1, ended: null, saves: 0 };

Module.qmFrameDone = function (ms) {
  Module.qmStats.frames++;
  Module.qmStats.frameMs += ms;
};
// The browser's audio: "none" until the game opened it, then the state of
// its audio context ("running" once sound plays).
Module.qmAudioState = function () { return SDL.audioContext ? SDL.audioContext.state : 'none'; };
Module.qmFirstFrame = function () { Module.qmStats.firstFrame = performance.now(); };
Module.qmProgramEnded = function (code) {
  Module.qmStats.ended = code;
  // A watched replay has written its verdict (exit code 0 won, 1 lost) or
  // why it could not be played (2) into the status line already.
  if (Module.qmWatching) return;
  if (code === 1) Module.qmStatus('The game stopped on an error (the browser console has it)');
  else Module.qmStatus('The game is over: reload the page to play again');
};

// The directory of the player's files is the current directory, kept in
// IndexedDB. Kept are the progress and the files the level editor saved
// (each marked by a file NAME.kept beside it); files dropped on the page
// last until it is reloaded, so a broken one cannot spoil the page for good.
Module.qmLoadSaves = function (dir) {
  // The game writes every pixel of the canvas each frame, opaque: a lock
  // need not read the canvas back, nor an unlock make it opaque.
  SDL.defaults.discardOnLock = true;
  SDL.defaults.opaqueFrontBuffer = false;
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  FS.chdir(dir);
  FS.syncfs(true, function (error) {
    if (error) Module.qmStatus('The saved progress could not be read: ' + error);
    const names = FS.readdir(dir);
    const kept = (name) => name.startsWith('Quillmoor.vmu') || names.includes(name + '.kept') ||
                           (name.endsWith('.kept') && names.includes(name.slice(0, -5)));
    for (const name of names) {
      if (name === '.' || name === '..' || kept(name)) continue;
      try { FS.unlink(dir + '/' + name); } catch (e) { /* a directory: left alone */ }
    }
    Module._qm_start();
  });
};

// One copy to IndexedDB at a time; a save during a copy is copied after it.
let syncRunning = false, syncAgain = false, syncMessage = '';
function syncSaves(message) {
  syncMessage = message;
  if (syncRunning) { syncAgain = true; return; }
  syncRunning = true;
  FS.syncfs(false, function (error) {
    syncRunning = false;
    if (error) Module.qmStatus('Not saved: ' + error);
    else {
      Module.qmStats.saves++;
      if (!syncAgain) Module.qmStatus(syncMessage);
    }
    if (syncAgain) { syncAgain = false; syncSaves(syncMessage); }
  });
}
Module.qmProgressSaved = function (saved) {
  if (saved) syncSaves('Progress saved');
  else Module.qmStatus('Progress not saved (the log has the reason)');
};
// The level editor wrote a file (its map pack): it is kept across reloads.
Module.qmLevelsSaved = function (name) {
  FS.writeFile(name + '.kept', '');
  syncSaves(name + ' saved: the game plays its levels');
};

// A file dropped on the page is laid in the current directory, where it
// takes the place of the archive's file of that name (a map pack, an INI, a
// picture), as a loose file beside the desktop game does.
Module.qmDropFiles = function (files) {
  for (const file of files) {
    const name = file.name.replace(/^.*[\\/]/, '');
    if (!name || name === '.' || name === '..' || name.startsWith('Quillmoor.vmu') || name.endsWith('.kept')) {
      Module.qmStatus('Not taken: ' + file.name);
      continue;
    }
    file.arrayBuffer().then(function (data) {
      FS.writeFile(name, new Uint8Array(data));
      // A dropped file is not kept, even where an editor's file was.
      try { FS.unlink(name + '.kept'); } catch (e) { /* there was none */ }
      Module._qm_file_laid();
      Module.qmStatus(name + ' laid beside the game: it replaces the archive\'s copy from the next screen on');
    }, function (error) { Module.qmStatus('Cannot read ' + file.name + ': ' + error); });
  }
};
