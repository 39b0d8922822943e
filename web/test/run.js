#!/usr/bin/env node
// Browser tests of the web build (make test-web): Debian's chromium, headless, WebGL through
// its software rasteriser, driven by playwright-core (never a browser of its own).
//
//   node web/test/run.js --site build-web/site --native build/aloft \
//        --node-runner build-web/aloft-headless.js [--only NAME[,NAME]] [--shots DIR]
//
// Each test opens the page in a fresh browser context; any console error or page error fails
// it. The frame-time benchmark reports, it asserts nothing about speed. --shots DIR also walks
// through the page as a new user would and keeps the pictures there (docs/web/).
'use strict';

const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const args = parseArgs(process.argv.slice(2));
const site = path.resolve(args.site || 'build-web/site');
const nativeBinary = path.resolve(args.native || 'build/aloft');
const nodeRunner = path.resolve(args['node-runner'] || 'build-web/aloft-headless.js');
const repo = path.resolve(__dirname, '..', '..');
const imageDiff = path.join(path.dirname(nativeBinary), 'aloft_image_diff');
const results = path.join(__dirname, 'results');
fs.mkdirSync(results, { recursive: true });

const PHONE = { viewport: { width: 780, height: 360 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const DESKTOP = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 };
const G = 9.80665;

function parseArgs(list) {
  const out = {};
  for (let i = 0; i < list.length; ++i) {
    if (!list[i].startsWith('--')) continue;
    const key = list[i].slice(2);
    out[key] = i + 1 < list.length && !list[i + 1].startsWith('--') ? list[++i] : true;
  }
  return out;
}

// --- The site, served as any static host would serve it ---------------------------------

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let file = path.join(dir, decodeURIComponent(url.pathname));
    if (!file.startsWith(dir)) { res.writeHead(403); res.end(); return; }
    if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- Page helpers ---------------------------------------------------------------------------

class Page {
  constructor(context, page, cdp, errors) {
    Object.assign(this, { context, page, cdp, errors });
  }

  static async open(browser, base, query, options = PHONE) {
    const context = await browser.newContext(options);
    // The page's audio contexts, so that a test can see the sound running.
    await context.addInitScript(() => {
      const Original = window.AudioContext;
      window.audioContexts = [];
      window.AudioContext = function (...a) {
        const c = new Original(...a);
        window.audioContexts.push(c);
        return c;
      };
      window.AudioContext.prototype = Original.prototype;
    });
    const page = await context.newPage();
    const errors = [];
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push(String(e)));
    const cdp = await context.newCDPSession(page);
    const p = new Page(context, page, cdp, errors);
    if (options.hasTouch) await p.tilt(0);
    p.loadStarted = Date.now();
    debug('goto', query);
    await page.goto(base + 'index.html' + (query ? '?' + query : ''));
    await p.waitFor((s) => s.frame >= 1, 30000);
    p.firstFrameMs = Date.now() - p.loadStarted;
    debug('first frame', p.firstFrameMs);
    return p;
  }

  async command(name) {
    try {
      return await this.page.evaluate((n) => window.aloft && window.aloft.command(n), name);
    } catch (e) {
      // A page on its way to a reload has no answer yet.
      if (/context was destroyed|navigation/.test(e.message)) return null;
      throw e;
    }
  }

  status() { return this.command('status'); }

  async waitFor(predicate, timeoutMs = 20000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const s = await this.command('status');
      if (s && predicate(s)) return s;
      if (Date.now() > until) throw new Error('timed out; last status ' + JSON.stringify(s));
      await this.page.waitForTimeout(50);
    }
  }

  async frames(n) {
    const at = (await this.status()).frame;
    return this.waitFor((s) => s.frame >= at + n, 60000);
  }

  // A UI graphic's box, in CSS pixels (origin top-left), by path or by the text it shows.
  async box(match) {
    const [ui, s] = [await this.command('ui'), await this.status()];
    const hit = ui.filter((u) => (typeof match === 'string' ? u.path === match : match(u)));
    if (hit.length === 0) throw new Error('no UI graphic ' + match);
    const b = hit[hit.length - 1].box;
    const scale = s.width / this.page.viewportSize().width;
    const h = this.page.viewportSize().height;
    return { x0: b[0] / scale, x1: b[2] / scale, y0: h - b[3] / scale, y1: h - b[1] / scale,
      cx: (b[0] + b[2]) / 2 / scale, cy: h - (b[1] + b[3]) / 2 / scale };
  }

  async touch(type, points) {
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id })) });
  }

  async tap(x, y) {
    debug('tap', x, y);
    await this.touch('touchStart', [{ x, y, id: 9 }]);
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(2);
  }

  // The phone held in landscape (screen angle 90), rolled right by roll and its top tipped away
  // by pitch, in degrees: what its accelerometer reads along its own (portrait) axes.
  async tilt(rollDegrees, pitchDegrees = 0) {
    if (!this.sensors) {
      for (const type of ['accelerometer', 'linear-acceleration', 'gyroscope'])
        await this.cdp.send('Emulation.setSensorOverrideEnabled', { enabled: true, type });
      for (const type of ['linear-acceleration', 'gyroscope'])
        await this.cdp.send('Emulation.setSensorOverrideReadings', { type, reading: { xyz: { x: 0, y: 0, z: 0 } } });
      this.sensors = true;
    }
    const r = rollDegrees * Math.PI / 180, p = pitchDegrees * Math.PI / 180;
    // Gravity's pull in the screen's axes, then turned back a quarter into the device's, and
    // reversed into the push the sensor reports.
    const pull = { x: Math.sin(r), y: -Math.cos(r) * Math.cos(p), z: -Math.cos(r) * Math.sin(p) };
    const device = { x: -pull.y, y: pull.x, z: -pull.z };
    await this.cdp.send('Emulation.setSensorOverrideReadings', { type: 'accelerometer',
      reading: { xyz: { x: device.x * G, y: device.y * G, z: device.z * G } } });
  }

  async firstTap() {
    const size = this.page.viewportSize();
    await this.touch('touchStart', [{ x: size.width / 2, y: size.height / 2, id: 9 }]);
    await this.touch('touchEnd', []);
    await this.waitFor((s) => s.started, 10000);
  }

  async shot(file) {
    await this.page.screenshot({ path: file });
  }

  async close() {
    await this.context.close();
  }
}

// --- Checks ---------------------------------------------------------------------------------

const debug = process.env.ALOFT_TEST_DEBUG ? (...m) => console.log(`  [${(Date.now() / 1000 % 1000).toFixed(1)}]`, ...m) : () => {};

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

function near(a, b, tolerance) {
  return Math.abs(a - b) <= tolerance;
}

// Heading change in degrees, -180..180.
function turn(from, to) {
  return ((to - from + 540) % 360) - 180;
}

function compareImages(reference, shot) {
  const out = execFileSync(imageDiff, [reference, shot, '--threshold', '40', '--out', shot.replace(/\.png$/, '-diff.png')]).toString();
  const share = Number(/\(([\d.]+)%\)/.exec(out)[1]);
  const mean = Number(/mean ([\d.]+)/.exec(out)[1]);
  return { share, mean, text: out.trim() };
}

// --- The tests ------------------------------------------------------------------------------

const tests = {};

// The default scene at a phone's size and a laptop's, against the desktop renderer's picture of
// the same frame (fixed steps on both sides; the desktop's offscreen frame is multisampled).
tests['draws-the-default-scene'] = async ({ browser, base, report }) => {
  const frames = 90;
  for (const [name, options] of [['phone-2340x1080', PHONE], ['laptop-1280x720', DESKTOP]]) {
    const w = options.viewport.width * options.deviceScaleFactor, h = options.viewport.height * options.deviceScaleFactor;
    const reference = path.join(results, `native-${name}.png`);
    execFileSync(nativeBinary, ['--screenshot', reference, '--frames', String(frames), '--width', String(w), '--height', String(h),
      '--settings', 'none', '--scene', path.join(repo, 'assets/scenes/default.json')], { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' } });
    const p = await Page.open(browser, base, `sw=0&autostart=1&fixed=1&frames=${frames}`, options);
    report(`first frame of ${name}: ${p.firstFrameMs} ms after the page was asked for`);
    const s = await p.waitFor((st) => st.frame >= frames, 120000);
    expect(s.width === w && s.height === h, `${name}: canvas ${s.width}x${s.height}, wanted ${w}x${h}`);
    expect(s.offScreen.length === 0, `${name}: HUD graphics past the screen's edge: ${s.offScreen.join(', ')}`);
    await p.page.waitForTimeout(300);
    const shot = path.join(results, `web-${name}.png`);
    await p.shot(shot);
    const d = compareImages(reference, shot);
    report(`${name} against the desktop renderer: ${d.text}`);
    // Edges differ (no multisampling in the page) and the software rasterisers round their
    // own ways; a wrong or missing layer (terrain, sky, HUD, aircraft) moves far more.
    expect(d.share < 1.5 && d.mean < 2.0, `${name}: picture differs from the desktop's: ${d.text}`);
    expect(p.errors.length === 0, `${name}: console errors: ${p.errors.join(' | ')}`);
    await p.close();
  }
};

// The menu by touch picks the trainer; then the rudder and throttle sliders with two fingers.
// Fixed steps: the rudder's spring back is worked out per frame, and the software renderer's
// frames at this size are long enough to make it ring (see docs/web.md).
tests['touch-menu-and-sliders'] = async ({ browser, base }) => {
  const p = await Page.open(browser, base, 'sw=0&fixed=1');
  // Before the first tap the first frame is drawn and the flight waits, silent.
  await p.page.waitForTimeout(500);
  let s = await p.status();
  expect(s.frame === 1 && !s.started && !s.sound, `before the first tap: ${JSON.stringify(s)}`);
  await p.firstTap();
  s = await p.frames(3);
  expect(s.sound, 'the first tap did not start the sound');
  const audio = await p.page.evaluate(() => window.audioContexts.map((c) => c.state));
  expect(audio.includes('running'), `after the first tap the page's audio is ${JSON.stringify(audio)}`);
  const fullscreen = await p.page.evaluate(() => document.fullscreenElement !== null);
  expect(fullscreen, 'the first tap did not ask for full screen');
  const menu = await p.box('Menu/MenuButton');
  await p.tap(menu.cx, menu.cy);
  const dropdown = await p.box('Menu/MenuPanel/Aircraft');
  await p.tap(dropdown.cx, dropdown.cy);
  const trainer = await p.box((u) => u.text === 'Trainer' && !u.path.startsWith('Menu/MenuPanel/Aircraft/Label'));
  await p.tap(trainer.cx, trainer.cy);
  s = await p.waitFor((st) => st.player && /Trainer/.test(st.player.path), 20000);
  const resume = await p.box((u) => u.text === 'Resume').catch(() => null);
  if (resume) await p.tap(resume.cx, resume.cy);
  await p.frames(10);

  const rudder = await p.box('HUD/Rudder');
  const throttle = await p.box('HUD/Throttle');
  const rudderStart = { x: (rudder.x0 + rudder.x1) / 2, y: rudder.cy, id: 1 };
  const throttleStart = { x: throttle.cx, y: throttle.y1 - 2, id: 2 };
  // Finger one takes the rudder's handle to the right.
  await p.touch('touchStart', [rudderStart]);
  await p.frames(2);
  for (let i = 1; i <= 5; ++i) {
    await p.touch('touchMove', [{ ...rudderStart, x: rudderStart.x + (rudder.x1 - rudderStart.x) * 0.9 * i / 5 }]);
    await p.frames(1);
  }
  s = await p.frames(3);
  expect(s.player.channels[3] > 0.6, `rudder drag: channel 4 reads ${s.player.channels[3]}`);
  // Finger two, with finger one still down, takes the throttle up.
  const held = { ...rudderStart, x: rudderStart.x + (rudder.x1 - rudderStart.x) * 0.9 };
  await p.touch('touchStart', [held, throttleStart]);
  await p.frames(2);
  for (let i = 1; i <= 5; ++i) {
    await p.touch('touchMove', [held, { ...throttleStart, y: throttleStart.y - (throttle.y1 - throttle.y0) * 0.95 * i / 5 }]);
    await p.frames(1);
  }
  s = await p.frames(3);
  expect(s.player.channels[2] > 0.6, `throttle drag: channel 3 reads ${s.player.channels[2]}`);
  expect(s.player.channels[3] > 0.6, `rudder held while the throttle moved: channel 4 reads ${s.player.channels[3]}`);
  // Both let go: the rudder springs back, the throttle stays where it was put.
  await p.touch('touchEnd', []);
  s = await p.frames(30);
  expect(Math.abs(s.player.channels[3]) < 0.05, `released rudder: channel 4 reads ${s.player.channels[3]}`);
  expect(s.player.channels[2] > 0.6, `released throttle: channel 3 reads ${s.player.channels[2]}`);
  expect(p.errors.length === 0, `console errors: ${p.errors.join(' | ')}`);
  await p.close();
};

// The motion sensor banks the glider the way the phone is tilted; calibration takes the held
// attitude as level.
tests['tilt-banks-and-calibrates'] = async ({ browser, base, report }) => {
  const turns = {};
  for (const roll of [15, -15]) {
    const p = await Page.open(browser, base, 'sw=0&fixed=1');
    await p.firstTap();
    const before = await p.frames(5);
    // Tilted for half a second, which banks it, then held level while the bank turns it.
    await p.tilt(roll);
    const tilted = await p.frames(30);
    await p.tilt(0);
    const after = await p.frames(120);
    expect(after.motionSensor, 'the page never saw the motion sensor');
    turns[roll] = { heading: turn(before.player.heading, after.player.heading), bank: tilted.player.bank, channel1: tilted.player.channels[0] };
    debug('roll', roll, JSON.stringify(turns[roll]), 'bank after', after.player.bank);
    expect(p.errors.length === 0, `console errors: ${p.errors.join(' | ')}`);
    await p.close();
  }
  report(`rolled right 15 for 0.5 s: bank ${turns[15].bank.toFixed(1)}, channel 1 ${turns[15].channel1.toFixed(3)}, turned ${turns[15].heading.toFixed(1)} deg in 2.5 s; ` +
    `rolled left: bank ${turns[-15].bank.toFixed(1)}, turned ${turns[-15].heading.toFixed(1)} deg`);
  expect(turns[15].channel1 > 0.3 && turns[-15].channel1 < -0.3, 'channel 1 does not follow the roll');
  expect(turns[15].heading > 5 && turns[15].bank > 3, `rolled right, the glider turned ${turns[15].heading} (bank ${turns[15].bank})`);
  expect(turns[-15].heading < -5 && turns[-15].bank < -3, `rolled left, the glider turned ${turns[-15].heading} (bank ${turns[-15].bank})`);

  const p = await Page.open(browser, base, 'sw=0&fixed=1');
  await p.tilt(20, 10);
  await p.firstTap();
  let s = await p.frames(5);
  // Sensitivity 1.5 (the default 50 %): sin 20 = 0.342 -> 0.513.
  expect(near(s.player.channels[0], 0.513, 0.02), `held at 20 deg right: channel 1 reads ${s.player.channels[0]}`);
  const calibrate = await p.box('HUD/TiltPanel/Calibrate');
  await p.tap(calibrate.cx, calibrate.cy);
  s = await p.frames(5);
  expect(near(s.player.channels[0], 0, 0.01) && near(s.player.channels[1], 0, 0.01),
    `after calibration the held tilt reads channels 1, 2 = ${s.player.channels[0]}, ${s.player.channels[1]}`);
  await p.tilt(30, 10);
  s = await p.frames(5);
  // Ten degrees more than the calibrated attitude: (sin 30 - sin 20) * 1.5 = 0.237.
  expect(near(s.player.channels[0], 0.237, 0.02), `10 deg past the calibrated tilt: channel 1 reads ${s.player.channels[0]}`);
  expect(p.errors.length === 0, `console errors: ${p.errors.join(' | ')}`);
  await p.close();
};

// A laptop: no motion sensor, so the keys and the right mouse button tilt the stand-in phone;
// the left button works the sliders as a finger does.
tests['keys-and-mouse-on-a-laptop'] = async ({ browser, base }) => {
  const p = await Page.open(browser, base, 'sw=0&fixed=1', DESKTOP);
  await p.page.mouse.click(640, 360);
  await p.waitFor((st) => st.started, 10000);
  await p.page.keyboard.down('ArrowRight');
  let s = await p.frames(20);
  expect(s.acceleration[0] > 0.1, `Right held: the stand-in tilt reads ${s.acceleration}`);
  expect(s.player.channels[0] > 0.1, `Right held: channel 1 reads ${s.player.channels[0]}`);
  await p.page.keyboard.up('ArrowRight');
  s = await p.frames(30);
  expect(Math.abs(s.acceleration[0]) < 0.02, `Right let go: the stand-in tilt reads ${s.acceleration}`);
  // Right-drag to the left rolls it left and leaves it there, as a hand would.
  await p.page.mouse.move(640, 300);
  await p.page.mouse.down({ button: 'right' });
  await p.page.mouse.move(560, 300, { steps: 8 });
  await p.page.mouse.up({ button: 'right' });
  s = await p.frames(5);
  expect(s.acceleration[0] < -0.2, `right-dragged left: the stand-in tilt reads ${s.acceleration}`);
  const rudder = await p.box('HUD/Rudder');
  await p.page.mouse.move((rudder.x0 + rudder.x1) / 2, rudder.cy);
  await p.page.mouse.down();
  await p.page.mouse.move(rudder.x0 + 5, rudder.cy, { steps: 6 });
  s = await p.frames(3);
  expect(s.player.channels[3] < -0.6, `left-dragged rudder: channel 4 reads ${s.player.channels[3]}`);
  await p.page.mouse.up();
  expect(p.errors.length === 0, `console errors: ${p.errors.join(' | ')}`);
  await p.close();
};

// A game pad in the browser's standard mapping: the right stick banks the stand-in phone, as
// an SDL controller's does on the desktop. The page's pad list is a stand-in set by the test.
tests['gamepad-standard-mapping'] = async ({ browser, base }) => {
  const context = await browser.newContext(DESKTOP);
  await context.addInitScript(() => {
    const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.testPad = pad;
    navigator.getGamepads = () => [pad];
  });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  const p = new Page(context, page, await context.newCDPSession(page), errors);
  await page.goto(base + 'index.html?sw=0&fixed=1&autostart=1');
  await p.waitFor((st) => st.frame >= 3, 30000);
  await page.evaluate(() => { window.testPad.axes[2] = 0.8; });
  let s = await p.frames(10);
  // Full deflection tilts 15 degrees; 0.8 of it past the 0.05 dead zone: about 11.7, sin 0.20.
  expect(s.acceleration[0] > 0.15, `right stick right: the stand-in tilt reads ${s.acceleration}`);
  await page.evaluate(() => { window.testPad.axes[2] = 0; window.testPad.connected = false; });
  s = await p.frames(10);
  expect(Math.abs(s.acceleration[0]) < 0.02, `stick back: the stand-in tilt reads ${s.acceleration}`);
  expect(errors.length === 0, `console errors: ${errors.join(' | ')}`);
  await context.close();
};

// A gamepad without the standard mapping (a transmitter on USB) is a plain joystick, as on the
// desktop: listed on its own (a standard pad beside it is not), the mode-2 preset when new,
// calibrated and reversed on the Controls screen by mouse, its channels as the profile says,
// and the profile kept in the browser's storage across a reload. Pads stood in for by the test.
tests['gamepad-transmitter-joystick'] = async ({ browser, base }) => {
  const context = await browser.newContext(DESKTOP);
  await context.addInitScript(() => {
    const buttons = (n) => Array.from({ length: n }, () => ({ pressed: false, touched: false, value: 0 }));
    const standard = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
      axes: [0, 0, 0, 0], buttons: buttons(17) };
    const transmitter = { id: 'Test Transmitter (Vendor: 1209 Product: 4f54)', index: 1, connected: true,
      mapping: '', timestamp: 1, axes: [0, 0, 0, 0, 0, 0, 0, 0], buttons: buttons(2) };
    window.testPads = [standard, transmitter];
    navigator.getGamepads = () => window.testPads;
  });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  const p = new Page(context, page, await context.newCDPSession(page), errors);
  const sticks = (axes) => page.evaluate((a) => { window.testPads[1].axes = a; }, axes);
  const click = async (match) => {
    const b = await p.box(match);
    await page.mouse.move(b.cx, b.cy);
    await page.mouse.down();
    await p.frames(2);
    await page.mouse.up();
    await p.frames(2);
  };
  const under = (name) => (u) => u.path.endsWith('/ControlsPanel/' + name) || u.path.endsWith('/' + name);
  // Each row: the eight raw axes, then channels 1..4 as the profile makes them.
  const expectChannels = async (rows, when) => {
    for (const [axes, want] of rows) {
      await sticks(axes);
      const s = await p.frames(2);
      for (let c = 0; c < want.length; ++c)
        expect(near(s.channelAxes[c], want[c], 1e-3), `${when}: axes ${axes}: channel ${c + 1} reads ${s.channelAxes[c]}, wanted ${want[c]}`);
    }
  };

  await page.goto(base + 'index.html?sw=0&fixed=1&autostart=1');
  let s = await p.waitFor((st) => st.frame >= 3, 30000);
  expect(s.joysticks.length === 1 && s.joysticks[0].name === 'Test Transmitter' && s.joysticks[0].axes === 8,
    `joysticks listed: ${JSON.stringify(s.joysticks)}`);
  expect(s.chosenJoystick === s.joysticks[0].id, `the transmitter is not the one flying: ${s.chosenJoystick}`);
  const guid = s.joysticks[0].guid;
  // Never seen: mode 2 (ailerons right x, elevator right y, throttle left y reversed, rudder
  // left x), uncalibrated.
  await expectChannels([[[0.25, -0.5, 0.5, 0.75, 0, 0, 0, 0], [0.5, 0.75, 0.5, 0.25]]], 'new device');

  // Calibrate with the sticks resting off centre, then swept to -0.9 and 0.8.
  await click('Menu/MenuButton');
  await click(under('ControlsButton'));
  await click(under('Calibrate'));
  const rest = [0.02, -0.04, 0.1, -0.06, 0, 0, 0, 0];
  await sticks(rest);
  await p.frames(2);
  await click(under('Calibrate'));  // Next: the centres
  for (const end of [-0.9, 0.8]) {
    await sticks([end, end, end, end, 0, 0, 0, 0]);
    await p.frames(3);
  }
  await sticks(rest);
  await p.frames(2);
  await click(under('Calibrate'));  // Done
  await click(under('Reverse2'));
  const reverseLabel = (await p.command('ui')).find((u) => u.path.includes('/Reverse2/') && u.text);
  expect(reverseLabel && reverseLabel.text === 'Reversed', `channel 2's direction shows ${JSON.stringify(reverseLabel)}`);
  await click(under('Close'));

  // Channel 1 from axis 2 (centre 0.1: 0.45 is half way up), channel 2 from axis 3 reversed,
  // channel 3 from axis 1 reversed, channel 4 from axis 0.
  const calibrated = [
    [rest, [0, 0, 0, 0]],
    [[0.8, -0.9, 0.45, 0.8, 0, 0, 0, 0], [0.5, -1, 1, 1]],
    [[-0.9, 0.8, -0.9, -0.9, 0, 0, 0, 0], [-1, 1, -1, -1]],
    [[-0.44, 0.38, -0.4, 0.37, 0, 0, 0, 0], [-0.5, -0.5, -0.5, -0.5]],
  ];
  await expectChannels(calibrated, 'calibrated');

  await page.evaluate(() => window.aloft.saveSettings());
  await page.waitForTimeout(1500);
  await page.reload();
  s = await p.waitFor((st) => st.frame >= 3, 30000);
  const stored = await page.evaluate(() => window.Module.FS.readFile('/persist/settings.json', { encoding: 'utf8' }));
  expect(stored.includes('Joystick ' + guid), `stored settings after the reload: ${stored}`);
  expect(s.joysticks.length === 1 && s.joysticks[0].guid === guid, `after the reload: ${JSON.stringify(s.joysticks)}`);
  await expectChannels(calibrated, 'after the reload');

  // Unplugged: the channels centre and the list is empty.
  await page.evaluate(() => { window.testPads[1].connected = false; });
  s = await p.frames(3);
  expect(s.joysticks.length === 0 && s.chosenJoystick === -1, `unplugged: ${JSON.stringify(s.joysticks)}`);
  expect(s.channelAxes.slice(0, 4).every((v) => Math.abs(v) < 1e-3), `unplugged: channels ${s.channelAxes}`);
  expect(errors.length === 0, `console errors: ${errors.join(' | ')}`);
  await context.close();
};

// Where the browser asks before it gives the motion sensor (as iOS does, from a tap only), the
// first tap asks; a refusal is said on the page and the on-screen controls still fly.
tests['motion-permission-refused'] = async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => {
    window.permissionAsked = 0;
    DeviceMotionEvent.requestPermission = () => { window.permissionAsked += 1; return Promise.resolve('denied'); };
  });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  const p = new Page(context, page, await context.newCDPSession(page), errors);
  await page.goto(base + 'index.html?sw=0&fixed=1');
  await p.waitFor((st) => st.frame >= 1, 30000);
  expect((await page.evaluate(() => window.permissionAsked)) === 0, 'asked before any tap');
  await p.firstTap();
  await page.waitForTimeout(300);
  const message = await page.evaluate(() => {
    const m = document.getElementById('message');
    return m.classList.contains('hidden') ? '' : m.textContent;
  });
  expect((await page.evaluate(() => window.permissionAsked)) === 1, 'the first tap did not ask for the motion sensor');
  expect(/not allowed/.test(message) && /on-screen controls/.test(message), `after a refusal the page says "${message}"`);
  const rudder = await p.box('HUD/Rudder');
  const from = { x: (rudder.x0 + rudder.x1) / 2, y: rudder.cy, id: 4 };
  await p.touch('touchStart', [from]);
  await p.frames(2);
  await p.touch('touchMove', [{ ...from, x: rudder.x0 + 3 }]);
  const s = await p.frames(3);
  expect(s.player.channels[3] < -0.6, `refused, the rudder slider: channel 4 reads ${s.player.channels[3]}`);
  expect(errors.length === 0, `console errors: ${errors.join(' | ')}`);
  await context.close();
};

// The graphics taken back (a phone does it to pages in the background): the page says so and
// a tap starts it again.
tests['graphics-reset-restarts'] = async ({ browser, base }) => {
  const p = await Page.open(browser, base, 'sw=0', DESKTOP);
  await p.page.mouse.click(640, 360);
  await p.waitFor((st) => st.started, 10000);
  await p.frames(3);
  await p.page.evaluate(() => document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext());
  await p.page.waitForTimeout(500);
  const shown = await p.page.evaluate(() => {
    const start = document.getElementById('start');
    return start.classList.contains('hidden') ? '' : start.textContent;
  });
  expect(/graphics were reset/.test(shown), `after the graphics were lost the page shows "${shown}"`);
  await p.page.mouse.click(640, 360);
  await p.page.waitForTimeout(500);
  await p.waitFor((st) => st.frame >= 1 && !st.started, 30000);
  expect(p.errors.length === 0, `console errors: ${p.errors.join(' | ')}`);
  await p.close();
};

// A setting changed by touch is there after a reload.
tests['settings-survive-reload'] = async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const cdp = await context.newCDPSession(page);
  const p = new Page(context, page, cdp, errors);
  await page.goto(base + 'index.html?sw=0');
  await p.waitFor((s) => s.frame >= 1, 30000);
  await p.firstTap();
  const slider = await p.box('HUD/TiltPanel/TiltSens');
  const shown = async () => (await p.command('ui')).find((u) => u.path.startsWith('HUD/TiltPanel') && /^\d+%$/.test(u.text || '')).text;
  expect((await shown()) === '50%', `tilt sensitivity shows ${await shown()} at first`);
  const from = { x: slider.x0 + (slider.x1 - slider.x0) * 0.5, y: slider.cy, id: 3 };
  await p.touch('touchStart', [from]);
  await p.frames(2);
  await p.touch('touchMove', [{ ...from, x: slider.x0 + (slider.x1 - slider.x0) * 0.2 }]);
  await p.frames(2);
  await p.touch('touchEnd', []);
  await p.frames(3);
  const changed = await shown();
  expect(changed !== '50%', 'the slider did not move');
  await page.evaluate(() => window.aloft.saveSettings());
  await page.waitForTimeout(1500);
  debug('reload');
  await page.reload();
  debug('reloaded');
  await p.waitFor((s) => s.frame >= 1, 30000);
  const stored = await page.evaluate(() => window.Module.FS.readFile('/persist/settings.json', { encoding: 'utf8' }));
  expect(/tiltSens/.test(stored), `stored settings after the reload: ${stored}`);
  expect((await shown()) === changed, `after the reload the slider shows ${await shown()}, before it showed ${changed}`);
  expect(errors.length === 0, `console errors: ${errors.join(' | ')}`);
  await context.close();
};

// The browser can install the site, and after one visit the service worker serves the whole
// site with the network cut.
tests['flies-offline'] = async ({ browser, base }) => {
  const p = await Page.open(browser, base, 'autostart=1', DESKTOP);
  await p.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    for (let i = 0; i < 200 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 50));
    const keys = await caches.keys();
    const cache = await caches.open(keys.find((k) => k.startsWith('aloft-')));
    for (let i = 0; i < 200 && (await cache.keys()).length < 8; ++i) await new Promise((r) => setTimeout(r, 50));
    return registration.active.state;
  });
  debug('cached');
  // What the browser needs to offer "Add to Home screen".
  const manifest = await p.cdp.send('Page.getAppManifest');
  expect(manifest.errors.length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
  // The test's browser contexts are incognito ones, which never install: that one is the
  // browser's, not the site's.
  const installable = (await p.cdp.send('Page.getInstallabilityErrors')).installabilityErrors
    .filter((e) => e.errorId !== 'in-incognito');
  expect(installable.length === 0, `not installable: ${JSON.stringify(installable)}`);
  await p.context.setOffline(true);
  await p.page.reload();
  const s = await p.waitFor((st) => st.frame >= 3, 30000);
  expect(s.player, 'offline: no aircraft');
  expect(p.errors.length === 0, `console errors: ${p.errors.join(' | ')}`);
  await p.close();
};

// The Node build of the simulation flies as the native program does.
tests['node-runner-matches-native'] = async ({ report }) => {
  for (const scene of ['glide-test', 'default']) {
    const flags = ['--headless', '--scene', path.join(repo, 'assets/scenes', scene + '.json'), '--settings', 'none', '--seconds', '30'];
    const native = execFileSync(nativeBinary, flags).toString();
    const web = execFileSync('node', [nodeRunner, ...flags]).toString();
    const numbers = (text) => {
      const line = /watched .*/.exec(text)[0];
      return line.match(/-?\d+\.\d+/g).map(Number);
    };
    const [a, b] = [numbers(native), numbers(web)];
    expect(a.length === b.length && a.length >= 4, `${scene}: summaries do not line up:\n${native}\n${web}`);
    for (let i = 0; i < a.length; ++i)
      expect(Math.abs(a[i] - b[i]) <= 0.005 * Math.max(Math.abs(a[i]), 1e-9), `${scene}: ${a[i]} native against ${b[i]} in Node`);
    report(`${scene} 30 s: ${/watched .*/.exec(web)[0].trim()}; native ${a.join(' ') === b.join(' ') ? 'the same' : 'within 0.5 %'}`);
  }
};

// Frame time over 20 s in the headless browser, beside the desktop program on this machine.
tests['benchmark-frame-time'] = async ({ browser, base, report }) => {
  const seconds = Number(args['bench-seconds'] || 20);
  const p = await Page.open(browser, base, 'sw=0&autostart=1', DESKTOP);
  await p.frames(30);  // shaders compiled, first tiles built
  const web = await p.page.evaluate((ms) => new Promise((resolve) => {
    const times = [];
    const start = performance.now();
    const step = (t) => {
      times.push(t);
      if (t - start < ms) requestAnimationFrame(step);
      else resolve(times);
    };
    requestAnimationFrame(step);
  }), seconds * 1000);
  const s = await p.status();
  await p.close();
  const gaps = web.slice(1).map((t, i) => t - web[i]).sort((a, b) => a - b);
  const meanMs = (web[web.length - 1] - web[0]) / gaps.length;
  const p95 = gaps[Math.floor(gaps.length * 0.95)];
  const native = spawnSync(nativeBinary, ['--seconds', String(seconds), '--stats', '--no-frame-limit', '--width', '1280', '--height', '720', '--settings', 'none',
    '--scene', path.join(repo, 'assets/scenes/default.json')], { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', ALSOFT_DRIVERS: 'null' } });
  const line = /(\d+) frames in ([\d.]+) s/.exec(native.stdout.toString());
  const nativeMs = line ? Number(line[2]) * 1000 / Number(line[1]) : NaN;
  const result = { seconds, webFrames: gaps.length, webMeanMs: meanMs, webP95Ms: p95, webWorkMs: s.frameWorkMs, webScale: s.scale,
    nativeMeanMs: nativeMs, nativeStats: native.stdout.toString().trim(), ratio: meanMs / nativeMs, cpus: os.cpus().length };
  fs.writeFileSync(path.join(results, 'benchmark.json'), JSON.stringify(result, null, 2) + '\n');
  report(`default scene at 1280x720, ${seconds} s: page ${meanMs.toFixed(1)} ms a frame (95th percentile ${p95.toFixed(1)}, ` +
    `simulation and draw calls ${s.frameWorkMs.toFixed(1)} ms, 3D view at ${s.scale} of full size); desktop program (Mesa llvmpipe, no frame limit, 3D view ${(/([\d.]+) on average/.exec(native.stdout.toString()) || [0, "?"])[1]} on average) ${nativeMs.toFixed(1)} ms a frame; ` +
    `ratio ${(meanMs / nativeMs).toFixed(2)}`);
};

// --- The walk a new user takes, pictured for docs/web.md -------------------------------------

async function walkthrough(browser, base, dir, report) {
  fs.mkdirSync(dir, { recursive: true });
  const shots = { viewport: PHONE.viewport, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };
  const portrait = await browser.newContext({ ...shots, viewport: { width: 360, height: 780 } });
  const pp = await portrait.newPage();
  await pp.goto(base + 'index.html?sw=0');
  await pp.waitForTimeout(3000);
  await pp.screenshot({ path: path.join(dir, '1-portrait-hint.png') });
  await portrait.close();

  const p = await Page.open(browser, base, 'sw=0', shots);
  await p.tilt(0);
  await p.shot(path.join(dir, '2-tap-to-fly.png'));
  await p.firstTap();
  await p.page.waitForTimeout(2000);
  await p.shot(path.join(dir, '3-flying.png'));
  await p.tilt(30);
  await p.page.waitForTimeout(5000);
  await p.shot(path.join(dir, '4-tilted-right-turning.png'));
  // Nose down hard until the ground.
  await p.tilt(0, 45);
  const before = (await p.status()).reloads;
  let s;
  for (let i = 0; i < 120; ++i) {
    s = await p.status();
    if (s.reloads !== before || (s.player && s.player.position[1] < 120)) break;
    await p.page.waitForTimeout(500);
  }
  await p.page.waitForTimeout(1200);
  await p.shot(path.join(dir, '5-crashed.png'));
  await p.tilt(0, 0);
  await p.waitFor((st) => st.reloads !== before, 30000).catch(() => null);
  await p.page.waitForTimeout(1500);
  await p.shot(path.join(dir, '6-restarted.png'));
  const menu = await p.box('Menu/MenuButton');
  await p.tap(menu.cx, menu.cy);
  await p.page.waitForTimeout(800);
  await p.shot(path.join(dir, '7-menu.png'));
  report(`walkthrough pictures in ${dir}; reloads ${(await p.status()).reloads}, console errors ${p.errors.length}`);
  await p.close();
}

// --- Runner ---------------------------------------------------------------------------------

(async () => {
  for (const f of ['index.html', 'aloft.js', 'aloft.wasm', 'aloft.data'])
    if (!fs.existsSync(path.join(site, f))) { console.error(`test-web: ${site}/${f} is missing (make web)`); process.exit(2); }
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: args.browser || '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox'],
  });
  const only = args.only ? String(args.only).split(',') : null;
  let failed = 0;
  for (const [name, test] of Object.entries(tests)) {
    if (only && !only.includes(name)) continue;
    const started = Date.now();
    const notes = [];
    try {
      await test({ browser, base, report: (t) => notes.push(t) });
      console.log(`ok    ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL  ${name} (${((Date.now() - started) / 1000).toFixed(1)} s): ${e.message}`);
    }
    for (const n of notes) console.log(`      ${n}`);
  }
  if (args.shots) await walkthrough(browser, base, path.resolve(String(args.shots)), (t) => console.log(`      ${t}`));
  await browser.close();
  server.close();
  console.log(failed ? `test-web: ${failed} failed` : 'test-web: all passed');
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error('test-web:', e);
  process.exit(1);
});
