// The page around the web build: loading bar, the first tap (full screen, landscape, motion
// permission, sound), settings kept in the browser's storage, the offline service worker.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const persistDir = '/persist';

  function showMessage(text, seconds) {
    const m = $('message');
    m.textContent = text;
    m.classList.remove('hidden');
    clearTimeout(showMessage.timer);
    if (seconds) showMessage.timer = setTimeout(() => m.classList.add('hidden'), seconds * 1000);
  }

  function setProgress(fraction, text) {
    $('loading-fill').style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) $('loading-text').textContent = text;
  }

  // Settings: the run writes them to a temporary file and renames it over the old one; this
  // copies the folder into the browser's storage in one transaction, so a visit cut short
  // keeps either the old file or the new one.
  let syncing = false, syncAgain = false;
  function saveSettings() {
    if (!window.Module || !Module.FS || !Module.started) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('aloft: settings not saved:', err);
      if (syncAgain) { syncAgain = false; saveSettings(); }
    });
  }

  function command(name) {
    if (!Module.started) return null;
    const reply = Module.ccallCommand(name);
    try { return JSON.parse(reply); } catch (e) { return null; }
  }

  // Flying by tilt alone touches nothing for minutes: keep the screen on while the page shows.
  let wakeLock = null;
  async function keepAwake() {
    if (!navigator.wakeLock || document.hidden || wakeLock) return;
    try {
      wakeLock = await navigator.wakeLock.request('screen');
      wakeLock.addEventListener('release', () => { wakeLock = null; });
    } catch (e) { /* refused (battery saver): the screen may dim */ }
  }

  // The first tap: everything a browser allows only from a user's gesture.
  async function firstTap() {
    $('start').classList.add('hidden');
    // Asked at once, inside the tap: some browsers allow the question only there.
    const motion = typeof DeviceMotionEvent !== 'undefined' &&
      typeof DeviceMotionEvent.requestPermission === 'function'
      ? DeviceMotionEvent.requestPermission() : null;
    command('start');
    $('canvas').focus();
    keepAwake();
    const root = document.documentElement;
    try {
      if (root.requestFullscreen && !document.fullscreenElement && params.get('fullscreen') !== '0')
        await root.requestFullscreen({ navigationUI: 'hide' });
    } catch (e) { /* not allowed here: fly in the page */ }
    try {
      if (screen.orientation && screen.orientation.lock) await screen.orientation.lock('landscape');
    } catch (e) { /* desktop browsers refuse: the page still works */ }
    if (motion) {
      try {
        if ((await motion) !== 'granted')
          showMessage('Motion sensor not allowed: steer with the on-screen controls instead.', 8);
      } catch (e) {
        showMessage('Motion sensor not available: steer with the on-screen controls instead.', 8);
      }
    }
  }

  function ready() {
    $('loading').classList.add('hidden');
    if (params.get('autostart') === '1') {
      command('start');
      return;
    }
    const start = $('start');
    start.classList.remove('hidden');
    // pointerup counts as the user's gesture for full screen, orientation and sound.
    start.addEventListener('pointerup', () => firstTap(), { once: true });
  }

  const args = [];
  if (params.get('scene')) args.push('--scene', '/assets/scenes/' + params.get('scene').replace(/[^A-Za-z0-9_-]/g, '') + '.json');
  if (params.get('seed')) args.push('--seed', params.get('seed'));
  if (params.get('fixed') === '1') args.push('--fixed-step');
  if (params.get('frames')) args.push('--frames', params.get('frames'));
  args.push('--settings', persistDir + '/settings.json');

  window.Module = {
    canvas: $('canvas'),
    started: false,
    print: (text) => console.log(text),
    // The run's warnings (a setting out of range, a missing optional file) are warnings; a line
    // starting "aloft:" means the run could not go on.
    printErr: (text) => (/^aloft:/.test(text) ? console.error(text) : console.warn(text)),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) setProgress(Number(m[1]) / Number(m[2]), 'Loading… ' + Math.round(Number(m[2]) / 1e6 * 10) / 10 + ' MB');
      else if (text) setProgress(0.98, text);
    },
    onRuntimeInitialized: () => {
      const FS = Module.FS;
      FS.mkdir(persistDir);
      FS.mount(Module.IDBFS, {}, persistDir);
      FS.syncfs(true, (err) => {
        if (err) console.warn('aloft: stored settings not read:', err);
        Module.ccallCommand = Module.cwrap('aloft_web_command', 'string', ['string']);
        setProgress(1, 'Starting…');
        const code = Module.callMain(args);
        if (code !== 0 && code !== undefined) {
          setProgress(1, 'Aloft could not start (see the console).');
          return;
        }
        Module.started = true;
        ready();
        setInterval(saveSettings, 2000);
      });
    },
  };
  window.aloft = { command, saveSettings };
  // A phone may take the graphics back from a page in the background; the renderer's buffers
  // and textures are then gone, so the page starts again (the settings are kept).
  $('canvas').addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    saveSettings();
    const start = $('start');
    start.firstElementChild.nextElementSibling.textContent = 'The graphics were reset. Tap to fly again';
    start.classList.remove('hidden');
    start.addEventListener('pointerup', () => location.reload(), { once: true });
  });
  // The menu's Quit: a page cannot close itself, so it offers to fly again.
  window.aloftStopped = () => {
    saveSettings();
    const start = $('start');
    start.firstElementChild.nextElementSibling.textContent = 'Stopped. Tap to fly again';
    start.classList.remove('hidden');
    start.addEventListener('pointerup', () => location.reload(), { once: true });
  };

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) saveSettings();
    else if (Module.started) keepAwake();
  });
  window.addEventListener('pagehide', saveSettings);
  // No pinch or double-tap zoom, no pull-to-refresh, no long-press menu.
  for (const type of ['gesturestart', 'dblclick', 'contextmenu'])
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });

  if ('serviceWorker' in navigator && params.get('sw') !== '0')
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('aloft: no offline copy:', e));

  if (typeof WebAssembly !== 'object') {
    setProgress(0, 'This browser cannot run Aloft (no WebAssembly).');
    return;
  }
  const script = document.createElement('script');
  script.src = 'aloft.js';
  script.onerror = () => setProgress(0, 'Aloft could not be loaded. Check the connection and reload.');
  document.body.appendChild(script);
})();
