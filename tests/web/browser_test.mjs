// The browser build in a real browser: headless Chromium, driven through its DevTools protocol over
// a pipe, loads the site from a local server at a phone and a tablet viewport and is used with real
// touch events: tap "VOR/NDB Trainer", drag the aircraft (the instruments follow), pinch the map,
// go back (the trainer's "< Back" on the phone, the browser's back button on the tablet), reload and
// find the settings kept. Then the site as a phone app, each part in a fresh browser profile of its
// own: bytes a phone downloads on a first load and on a reload, a reload with the server stopped
// (the menu and the DME page still come), the first frame on a slow 4G line, CPU on a still menu,
// safe-area insets on each edge, the installability check over the local secure server, an
// iPhone's platform and store link, a new version's note, help slides fetched when help opens, and
// screenshots downloaded rather than stored. An exercise flown on a phone and kept when the tab is
// hidden and closed. Figures of time and CPU go to the report at the end,
// never into a check. The app's state is read through the page's query function (the driver's
// dump). Screenshots go to OUT_DIR.
//
//   node browser_test.mjs SITE_DIR OUT_DIR        exit 0 passed, 1 failed, 77 no browser
import { spawn, execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve } from "../../scripts/web-serve.mjs";
import { machineCertificate } from "../../scripts/web-cert.mjs";

const [siteDir, outDir] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures++;
  return ok;
}

function findBrowser() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  return null;
}

// --- a DevTools client over --remote-debugging-pipe (messages end with a NUL byte) ---
class Cdp {
  constructor(child) {
    this.out = child.stdio[3];
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    let buf = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      let end;
      while ((end = buf.indexOf(0)) >= 0) {
        const msg = JSON.parse(buf.subarray(0, end).toString());
        buf = buf.subarray(end + 1);
        if (msg.id && this.pending.has(msg.id)) {
          const { resolve, reject, method } = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
          else resolve(msg.result);
        } else if (msg.method) {
          for (const l of this.listeners) l(msg);
        }
      }
    });
  }
  send(method, params = {}, sessionId) {
    const id = this.next++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    this.out.write(JSON.stringify(msg) + "\0");
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }
  on(fn) { this.listeners.push(fn); }
}

class Page {
  constructor(cdp, sessionId) { this.cdp = cdp; this.s = sessionId; }
  send(method, params) { return this.cdp.send(method, params, this.s); }
  async eval(expression) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`evaluate ${expression}: ${r.exceptionDetails.text} ${r.exceptionDetails.exception?.description || ""}`);
    return r.result.value;
  }
  // The app's own answer, as the driver would give it.
  async query(cmd) {
    const text = await this.eval(`Module.ccall("skelmir_query", "string", ["string"], [${JSON.stringify(cmd)}])`);
    if (text.startsWith("error:")) throw new Error(`query ${cmd}: ${text}`);
    return text === "ok" ? text : JSON.parse(text);
  }
  async waitFor(expression, ms = 30000) {
    const until = Date.now() + ms;
    for (;;) {
      const v = await this.eval(`(function(){ try { return ${expression}; } catch (e) { return null; } })()`);
      if (v) return v;
      if (Date.now() > until) throw new Error(`timed out waiting for ${expression}`);
      await sleep(50);
    }
  }
  async waitForScene(name, ms = 30000) {
    const until = Date.now() + ms;
    while ((await this.query("scene")) !== name) {
      if (Date.now() > until) throw new Error(`timed out waiting for the screen ${name}`);
      await sleep(50);
    }
    await this.waitForSettled(ms);
  }
  // Until what the last input started has come to its end (no change of screen, transition or
  // timer left): the app's own account, so that a slow machine only makes the wait longer.
  async waitForSettled(ms = 30000) {
    await this.until(async () => (await this.query("display")).settled, "the app to settle", ms);
  }
  // Until the page has run no frame for half a second (what it loaded at start has come to rest).
  async waitForStill(ms = 30000) {
    let last = -1, since = Date.now();
    await this.until(async () => {
      const run = (await this.query("frames")).run;
      if (run !== last) {
        last = run;
        since = Date.now();
      }
      return Date.now() - since >= 500;
    }, "the page to run no frames", ms);
  }
  // Until fn() gives something true (which it returns), polling; fails naming what after ms.
  async until(fn, what, ms = 30000) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await fn();
      if (v) return v;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }
  async screenshot(file) {
    const r = await this.send("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(r.data, "base64"));
    console.log(`     screenshot ${file}`);
  }
  // Content units of the app to CSS pixels of the page.
  async toCss(cx, cy) {
    const d = await this.query("display");
    const ratio = await this.eval("window.devicePixelRatio");
    return { x: ((cx - d.windowOriginX) * d.pixelsPerUnit) / ratio, y: ((cy - d.windowOriginY) * d.pixelsPerUnit) / ratio };
  }
  touch(type, points) {
    return this.send("Input.dispatchTouchEvent", { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i + 1, radiusX: 4, radiusY: 4, force: 1 })) });
  }
  async tap(p) {
    await this.touch("touchStart", [p]);
    await sleep(60);
    await this.touch("touchEnd", []);
  }
  // Fingers moved together from their start to their end points in steps a frame apart. With
  // eachDrawn, every step is waited for until the page has drawn a frame after it (what the
  // fingers move shows every step). Gives the number of steps.
  async gesture(starts, ends, ms, eachDrawn = false) {
    await this.touch("touchStart", starts);
    await sleep(30);
    const steps = Math.max(2, Math.round(ms / 16));
    for (let i = 1; i <= steps; i++) {
      const t = i / steps;
      const before = eachDrawn ? (await this.query("display")).frames : 0;
      await this.touch("touchMove", starts.map((s, k) => ({ x: s.x + (ends[k].x - s.x) * t, y: s.y + (ends[k].y - s.y) * t, id: s.id ?? k + 1 })));
      if (eachDrawn) await this.until(async () => (await this.query("display")).frames > before, `a frame after step ${i} of the gesture`);
      else await sleep(16);
    }
    await sleep(60);
    return steps;
  }
}

function findText(node, text) {
  if (node.text === text) return node;
  for (const c of node.children || []) {
    const f = findText(c, text);
    if (f) return f;
  }
  return null;
}

function siteSize(dir) {
  let total = 0;
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (/\.(br|gz)$/.test(e.name)) continue;  // the server's compressed copies
    total += e.isDirectory() ? siteSize(p) : fs.statSync(p).size;
  }
  return total;
}

// A point of the map window with room for two fingers 90 units either side of it, as far as can be
// from the aircraft and the stations (which a finger would pick up instead) and above the labels.
async function emptyMapPoint(page) {
  const win = await page.query("dump mapWindow");
  const things = [];
  for (const name of ["topDownSprite", "Nav1", "Nav2"]) {
    const o = await page.query(`dump ${name}`);
    things.push({ x: o.contentX, y: o.contentY });
  }
  const left = win.contentX - win.width / 2, top = win.contentY - win.height / 2;
  let best = null;
  for (let x = left + 110; x <= left + win.width - 110; x += 10)
    for (let y = top + 60; y <= top + win.height * 0.7; y += 10) {  // above the distance labels
      // The fingers lie on a line: the nearest thing to any point of it counts.
      let room = Infinity;
      for (const t of things)
        for (let dx = -90; dx <= 90; dx += 10) room = Math.min(room, Math.hypot(t.x - (x + dx), t.y - y));
      if (!best || room > best.room) best = { x, y, room };
    }
  return best;
}

// What the shared stylesheet gives a page in the web view's element: the sheet itself loaded, the
// headings' colour and the boxed rule's edge.
const pageStyle = `(function(){ var d = document.querySelector("iframe.skelmir-webview").contentDocument;
  var sheet = Array.from(d.styleSheets).some(function(s){ try { return /pages\.css$/.test(s.href || "") && s.cssRules.length > 5; } catch (e) { return false; } });
  var h = d.querySelector("h1"), r = d.querySelector(".rule");
  return { sheet: sheet, heading: h ? getComputedStyle(h).color : null,
           ruleBox: r ? getComputedStyle(r).borderTopStyle === "solid" : true }; })()`;

// The web view is a page element over the canvas: a packaged page in the view's place, and its close
// mark (on the canvas) leads back.
async function checkWebView(page, v) {
  const before = await page.query("scene");
  await page.query(`goto scenes.webViewScene ${JSON.stringify({ title: "DME", url: "content/DMEExplanation.html" })}`);
  await page.waitFor(`(function(){ var f = document.querySelector("iframe.skelmir-webview");
    return f && f.style.display === "block" && f.contentDocument && f.contentDocument.readyState === "complete" &&
      f.contentDocument.body && f.contentDocument.body.innerText.length > 100; })()`);
  await page.waitForSettled();
  const view = await page.query("dump webView");
  const box = await page.eval(`(function(){ var r = document.querySelector("iframe.skelmir-webview").getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height }; })()`);
  const tl = await page.toCss(view.contentX, view.contentY);
  const br = await page.toCss(view.contentX + view.width, view.contentY + view.height);
  check(Math.abs(box.x - tl.x) < 1.5 && Math.abs(box.y - tl.y) < 1.5 && Math.abs(box.w - (br.x - tl.x)) < 1.5 && Math.abs(box.h - (br.y - tl.y)) < 1.5,
        `the page lies where the view is (${JSON.stringify(box)})`);
  check(view.state.status === "local", `the view shows a packaged page (${view.state.status})`);
  // Its figure in the variant for the screen, not the 1x file scaled up.
  const figure = await page.eval(`(function(){ var i = document.querySelector("iframe.skelmir-webview").contentDocument.querySelector("img");
    return i ? { src: i.currentSrc, done: i.complete && i.naturalWidth > 0 } : null; })()`);
  check(figure && figure.done && figure.src.includes(`@${v.ratio}x.`), `the page's figure is the @${v.ratio}x picture (${figure && figure.src})`);
  const style = await page.eval(pageStyle);
  check(style.sheet && style.heading === "rgb(11, 37, 69)", `the page is styled by the shared stylesheet (${JSON.stringify(style)})`);
  await page.screenshot(path.join(outDir, `${v.name}-webview.png`));
  const mark = await page.query("dump closeMarkTarget");
  await page.tap(await page.toCss(mark.contentX + mark.width / 2, mark.contentY + mark.height / 2));
  await page.waitForScene(before);
  const hidden = await page.eval(`Array.from(document.querySelectorAll("iframe.skelmir-webview")).every(function(f){ return f.style.display === "none"; })`);
  check(hidden, "the close mark went back and the page element is gone");
}

// A remote address opens in a new tab (never inside the page), and the view says so.
async function checkNewTab(cdp, page, v) {
  await page.query("goto scenes.settingsScene");
  await page.waitForScene("scenes.settingsScene");
  // A knob of the settings: it clicks (sound on, the default) and is in the settings at once.
  const knob = await page.query("dump instrumentsKnob");
  // (the page makes its audio on the first sound, so none may be there yet)
  const sounds0 = await page.eval("Module.skelmirAudio ? Module.skelmirAudio.started : 0");
  const compact0 = (await page.query("settings")).panelIsCompactView;
  await page.tap(await page.toCss(knob.contentX, knob.contentY));
  await page.until(async () => (await page.query("settings")).panelIsCompactView !== compact0, "the knob's setting").catch(() => {});
  await page.waitForSettled();
  const sounds1 = await page.eval("Module.skelmirAudio && Module.skelmirAudio.ctx.state === 'running' ? Module.skelmirAudio.started : 0");
  check(sounds1 === sounds0 + 1, `the knob clicked through Web Audio (${sounds0} -> ${sounds1} sounds started)`);
  const compact1 = (await page.query("settings")).panelIsCompactView;
  check(compact1 !== compact0, `and turned the instruments' size in the settings (${compact0} -> ${compact1})`);
  const label = findText(await page.query("dump"), "Contact the Developer");
  if (!check(!!label, 'the settings show "Contact the Developer"')) return;
  const opened = [];
  // Discovery also reports the targets already there: only new pages count.
  cdp.on((m) => {
    const t = (m.method === "Target.targetCreated" || m.method === "Target.targetInfoChanged") && m.params.targetInfo;
    if (!t || t.type !== "page" || t.targetId === page.targetId) return;
    const known = opened.findIndex((o) => o.targetId === t.targetId);
    if (known >= 0) opened[known] = t;
    else opened.push(t);
  });
  await cdp.send("Target.setDiscoverTargets", { discover: true });
  await page.tap(await page.toCss(label.contentX, label.contentY));
  // The app's own About page, filled in for this copy and shown in the view: nothing leaves the app.
  await page.until(async () => (await page.query("scene")) === "scenes.webViewScene", "the web view's screen");
  await page.waitForSettled();
  const view = await page.query("dump webView");
  check(view.state.status === "local" && view.state.title === "About Skelmir", `the view shows the About page (${view.state.status}, ${view.state.title})`);
  const about = await page.eval(`(() => { const f = document.querySelector("iframe.skelmir-webview");
    const d = f && f.contentDocument; return d && d.body ? { cls: d.body.className, text: d.body.innerText,
    mail: (d.querySelector("a[href^='mailto:']") || {}).href || "" } : null; })()`);
  check(!!about && about.cls === "browser" && /Version \d/.test(about.text) && !/\{\{/.test(about.text),
    `the page is filled in for the browser (${about ? about.cls : "no page"})`);
  check(!!about && /Emscripten/.test(about.text) && /Gumbo/.test(about.text) === false,
    "the page lists what the browser build carries, not the desktop's");
  check(!!about && /^mailto:[^?]+@[^?]+\?subject=Skelmir/.test(about.mail), `the mail link names the one address (${about && about.mail})`);
  await sleep(500);
  check(opened.length === 0, `no tab opened (${opened.map((t) => t.url || "blank").join(", ") || "none"})`);
  await cdp.send("Target.setDiscoverTargets", { discover: false });
  check((await page.eval("location.href")).startsWith(page.base), "the trainer's page stayed where it was");
}

async function openTrainer(page) {
  const stage = await page.query("dump");
  const label = findText(stage, "VOR/NDB Trainer");
  if (!check(!!label, 'the menu shows "VOR/NDB Trainer"')) throw new Error("no trainer button");
  await page.tap(await page.toCss(label.contentX, label.contentY));
  await page.waitForScene("scenes.LateralNavScene");
}

async function runViewport(cdp, page, base, v) {
  console.log(`--- ${v.name}: ${v.width} x ${v.height} at ratio ${v.ratio}`);
  await page.send("Emulation.setDeviceMetricsOverride", {
    width: v.width, height: v.height, deviceScaleFactor: v.ratio, mobile: true,
    screenWidth: v.width, screenHeight: v.height, screenOrientation: { type: "landscapePrimary", angle: 90 },
  });
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  await page.send("Storage.clearDataForOrigin", { origin: base.replace(/\/$/, ""), storageTypes: "local_storage" });
  if (v.corruptSettings) {
    // Settings that cannot be read: the app starts with its defaults and keeps the text aside.
    await page.send("Page.navigate", { url: base + "manifest.webmanifest" });
    await page.waitFor(`document.readyState === "complete"`);
    await page.eval(`localStorage.setItem("skelmir/userSettings.json", ${JSON.stringify(v.corruptSettings)}), true`);
  }

  await page.send("Page.navigate", { url: base });
  const firstFrame = await page.waitFor("window.Module && Module.skelmirFirstFrame");
  console.log(`     page load to first frame: ${firstFrame.toFixed(0)} ms`);
  v.firstFrame = firstFrame;
  await page.waitForSettled();

  if (v.corruptSettings) {
    const aside = await page.eval(`localStorage.getItem("skelmir/userSettings.json.bad")`);
    check(aside === v.corruptSettings, "unreadable settings were kept aside as userSettings.json.bad");
    const fresh = await page.query("settings");
    check(fresh && typeof fresh === "object" && fresh.soundOn === true, "and the app started with its default settings");
  }

  if (v.checkManifest) {
    const m = await page.send("Page.getAppManifest", {});
    const parsed = m.data ? JSON.parse(m.data) : {};
    check(m.errors.length === 0 && parsed.display === "fullscreen" && parsed.orientation === "landscape" &&
          (parsed.icons || []).some((i) => i.sizes === "512x512"),
          `the page has a manifest for the home screen (${m.errors.map((e) => e.message).join("; ") || "no errors"})`);
    for (const icon of parsed.icons || []) {
      const ok = await page.eval(`fetch(${JSON.stringify(icon.src)}).then(function(r) { return r.ok && r.headers.get("content-type") === "image/png"; })`);
      check(ok, `its icon ${icon.src} is there`);
    }
  }

  const d = await page.query("display");
  // The @4x pictures are fetched only where the app draws them.
  const packages = await page.eval("Module.skelmirPackages");
  check(packages.includes("skelmir-4x.data") === (d.imageSuffix === "@4x"),
        `the page loaded the pictures the display uses (${d.imageSuffix || "@1x"}: ${packages.join(", ")})`);
  if (v.loadOnly) {
    check((await page.query("scene")) === "scenes.MainMenuScene", "the menu opens first");
    await page.screenshot(path.join(outDir, `${v.name}-menu.png`));
    return;
  }
  check(d.pixelWidth === v.width * v.ratio && d.pixelHeight === v.height * v.ratio,
        `the canvas has one pixel per device pixel (${d.pixelWidth} x ${d.pixelHeight})`);
  const css = await page.eval(`(function(){ var r = document.getElementById("canvas").getBoundingClientRect(); return [r.width, r.height]; })()`);
  check(css[0] === v.width && css[1] === v.height, `the canvas fills the viewport (${css})`);
  check((await page.query("scene")) === "scenes.MainMenuScene", "the menu opens first");
  await page.screenshot(path.join(outDir, `${v.name}-menu.png`));
  await openTrainer(page);
  check(true, "a tap on the button opened the trainer");
  if (v.loseContext) {
    // The browser takes the WebGL context away and gives it back (phones do, short of memory):
    // drawing goes on and the frame is the same as before.
    const before = await page.query("pixels");
    await page.eval(`(function(){ var x = document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context");
      x.loseContext(); setTimeout(function(){ x.restoreContext(); }, 300); return true; })()`);
    await page.waitFor(`document.getElementById("canvas").getContext("webgl").isContextLost()`);
    const lostFrames = (await page.query("display")).frames;
    await page.waitFor(`!document.getElementById("canvas").getContext("webgl").isContextLost()`);
    await page.until(async () => (await page.query("display")).frames > lostFrames, "a frame on the new context").catch(() => {});
    const after = await page.query("pixels");
    const frames = (await page.query("display")).frames;
    const same = before.mean.every((m, i) => Math.abs(m - after.mean[i]) < 0.5);
    // (no frame is counted while the context is gone, so one counted since was drawn on the new one;
    // the screen is still, so one is all it needs)
    check(frames > lostFrames && same, `after a lost WebGL context the frame is drawn again (${frames - lostFrames} frame(s); mean ${before.mean.map((m) => m.toFixed(1))} -> ${after.mean.map((m) => m.toFixed(1))})`);
  }
  // A still screen is not drawn again; a moving one is.
  const idle0 = (await page.query("display")).frames;
  await sleep(600);
  const idleEnd = (await page.query("display")).frames;
  check(idleEnd === idle0, `a still screen draws no frames (${idleEnd - idle0} in 600 ms)`);
  // Back to the aircraft first (the trainer opens showing it with station 1, wherever they fall):
  // headless Chromium takes touches as the page's only within its first 800 x 550 CSS pixels or
  // so on the large viewports, and the recentred aircraft stands well inside that.
  const recentre = await page.query("dump recentreBtn");
  await page.tap(await page.toCss(recentre.contentX, recentre.contentY));
  await page.waitForSettled();
  const idle1 = (await page.query("display")).frames;
  const plane0 = await page.query("dump topDownSprite");
  const nav0 = await page.query("dump NavDisplay1");
  const labels0 = await page.query("dump InfoLabelsPanel");
  await page.screenshot(path.join(outDir, `${v.name}-trainer.png`));

  // Drag the aircraft 100 units east.
  const from = await page.toCss(plane0.contentX, plane0.contentY);
  const to = await page.toCss(plane0.contentX + 100, plane0.contentY);
  const dragSteps = await page.gesture([from], [to], 400, true);
  const planeDragged = await page.query("dump topDownSprite");
  const dragFrames = (await page.query("display")).frames - idle1;
  check(dragFrames >= dragSteps, `the drag was drawn as it went (${dragFrames} frames for ${dragSteps} moves)`);
  check(planeDragged.state?.isDragged === true, "the aircraft follows the finger while it is down");
  await page.touch("touchEnd", []);
  await page.waitForSettled();
  const plane1 = await page.query("dump topDownSprite");
  const nav1 = await page.query("dump NavDisplay1");
  const labels1 = await page.query("dump InfoLabelsPanel");
  check(Math.abs(plane1.contentX - plane0.contentX - 100) < 3, `the aircraft moved 100 units east (${plane0.contentX} -> ${plane1.contentX})`);
  check(nav1.state.brgTo !== nav0.state.brgTo, `NAV1's bearing changed (${nav0.state.brgTo} -> ${nav1.state.brgTo})`);
  check(labels1.state.DME1 !== labels0.state.DME1 || labels1.state.DME2 !== labels0.state.DME2,
        `the DME labels changed (${labels0.state.DME1}/${labels0.state.DME2} -> ${labels1.state.DME1}/${labels1.state.DME2})`);
  await page.screenshot(path.join(outDir, `${v.name}-dragged.png`));
  if (v.mouse) {
    // With a mouse: press on the aircraft, move 60 units north, let go.
    const p0 = await page.toCss(plane1.contentX, plane1.contentY);
    const p1 = await page.toCss(plane1.contentX, plane1.contentY - 60);
    await page.send("Input.dispatchMouseEvent", { type: "mousePressed", x: p0.x, y: p0.y, button: "left", buttons: 1, clickCount: 1 });
    for (let i = 1; i <= 10; i++)
      await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: p0.x, y: p0.y + ((p1.y - p0.y) * i) / 10, button: "left", buttons: 1 });
    await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: p1.x, y: p1.y, button: "left", buttons: 0, clickCount: 1 });
    await page.waitForSettled();
    const moved = await page.query("dump topDownSprite");
    check(Math.abs(plane1.contentY - moved.contentY - 60) < 3, `the mouse dragged the aircraft 60 units north (${plane1.contentY} -> ${moved.contentY})`);
    Object.assign(plane1, moved);
  }

  // Pinch the map with two fingers on an empty part of it: together zooms out (the map starts at its
  // closest), apart again zooms back in.
  const zoom0 = (await page.query("dump mapWindow")).state.zoom;
  const c = await emptyMapPoint(page);
  const apart = [await page.toCss(c.x - 90, c.y), await page.toCss(c.x + 90, c.y)];
  const close = [await page.toCss(c.x - 30, c.y), await page.toCss(c.x + 30, c.y)];
  await page.gesture(apart, close, 400);
  await page.touch("touchEnd", []);
  await page.waitForSettled();
  const zoom1 = (await page.query("dump mapWindow")).state.zoom;
  check(zoom1 < zoom0 * 0.6, `pinching in zoomed the map out (${zoom0} -> ${zoom1})`);
  await page.screenshot(path.join(outDir, `${v.name}-pinched.png`));
  await page.gesture(close, [await page.toCss(c.x - 50, c.y), await page.toCss(c.x + 50, c.y)], 300);
  await page.touch("touchEnd", []);
  await page.waitForSettled();
  const zoom2 = (await page.query("dump mapWindow")).state.zoom;
  check(zoom2 > zoom1 * 1.3, `spreading the fingers zoomed back in (${zoom1} -> ${zoom2})`);

  if (v.wheel) {
    // A mouse wheel over the map zooms it, as on the desktop.
    const at = await page.toCss(c.x, c.y);
    await page.send("Input.dispatchMouseEvent", { type: "mouseWheel", x: at.x, y: at.y, deltaX: 0, deltaY: 200 });
    await page.until(async () => (await page.query("dump mapWindow")).state.zoom !== zoom2, "the wheel's zoom").catch(() => {});
    await page.waitForSettled();
    const zoom3 = (await page.query("dump mapWindow")).state.zoom;
    check(zoom3 < zoom2 * 0.95, `the wheel zoomed the map out (${zoom2} -> ${zoom3})`);
  }

  if (v.browserBack) {
    // The browser's back button: the app's back, to the menu.
    const hist = await page.send("Page.getNavigationHistory");
    check(hist.currentIndex > 0, "the page keeps a history entry for its own back");
    await page.send("Page.navigateToHistoryEntry", { entryId: hist.entries[hist.currentIndex - 1].id });
    await page.waitForScene("scenes.MainMenuScene");
    check(true, "the browser's back button went back to the menu");
  } else {
    // The trainer's own way back: the drop-down mark shows the top bar, and its "< Back" leads out.
    const mark = await page.query("dump dropDownMenuBtn");
    await page.tap(await page.toCss(mark.contentX, mark.contentY));
    await page.waitForSettled();
    const back = findText(await page.query("dump"), "< Back");
    if (!check(!!back && back.effectiveAlpha > 0.9 && back.contentY > 0, `the drop-down mark showed "< Back" (${back ? `alpha ${back.effectiveAlpha} at ${back.contentX}, ${back.contentY}` : "none"})`))
      throw new Error("no way back");
    await page.screenshot(path.join(outDir, `${v.name}-topbar.png`));
    await page.tap(await page.toCss(back.contentX, back.contentY));
    await page.waitForScene("scenes.MainMenuScene");
    check(true, `"< Back" went back to the menu`);
  }
  const url = await page.eval("location.href");
  check(url.startsWith(base), "the page itself stayed");
  const saved = await page.query("settings");
  check(saved && Math.abs(saved.airplaneX - plane1.x) < 0.01, `the settings hold the aircraft's new place (${saved?.airplaneX})`);

  // Reload: the settings are still there, and the trainer opens with the aircraft where it was left.
  await page.send("Page.reload", {});
  await page.waitFor("window.Module && Module.skelmirFirstFrame");
  await page.waitForSettled();
  const kept = await page.query("settings");
  check(kept && kept.airplaneX === saved.airplaneX && kept.airplaneY === saved.airplaneY, "the settings were kept over the reload");
  await openTrainer(page);
  const plane2 = await page.query("dump topDownSprite");
  check(Math.abs(plane2.x - plane1.x) < 0.01 && Math.abs(plane2.y - plane1.y) < 0.01, "the trainer reopened with the aircraft where it was left");

  if (v.webView) await checkWebView(page, v);
  if (v.newTab) await checkNewTab(cdp, page, v);

  // Held upright, a phone shows the hint to turn it instead of the squeezed layout.
  await page.send("Emulation.setDeviceMetricsOverride", {
    width: v.height, height: v.width, deviceScaleFactor: v.ratio, mobile: true,
    screenWidth: v.height, screenHeight: v.width, screenOrientation: { type: "portraitPrimary", angle: 0 },
  });
  await page.waitFor(`getComputedStyle(document.getElementById("portrait")).display === "flex"`).catch(() => {});
  const hint = await page.eval(`getComputedStyle(document.getElementById("portrait")).display`);
  check(hint === "flex", `upright, the "turn your device" hint shows (${hint})`);
  await page.screenshot(path.join(outDir, `${v.name}-portrait.png`));
  if (v.leave) {
    // Back on the menu ends the app: the browser goes back to where the user came from.
    await page.query("goto scenes.MainMenuScene");
    await page.waitForScene("scenes.MainMenuScene");
    const hist = await page.send("Page.getNavigationHistory");
    await page.send("Page.navigateToHistoryEntry", { entryId: hist.entries[hist.currentIndex - 1].id });
    const until = Date.now() + 30000;
    let url = await page.eval("location.href");
    while (url.startsWith(base) && !url.includes("manifest") && Date.now() < until) {
      await sleep(100);
      url = await page.eval("location.href").catch(() => url);
    }
    check(!url.startsWith(base) || url.includes("manifest"), `back on the menu left the page (now at ${url})`);
  }
}

// An exercise in the browser on a phone: "Exercises" on the menu, the VOR radial's brief, "Fly it"
// and "Fly!" with real taps; then the tab is hidden, as it is on its way to being closed, and the
// page loaded again without coming back: the attempt was kept as stopped, and the list and
// "Progress" show it.
async function exercises(page, base, outDir) {
  console.log("--- exercises on a phone");
  await page.send("Emulation.setDeviceMetricsOverride", {
    width: PHONE.width, height: PHONE.height, deviceScaleFactor: PHONE.ratio, mobile: true,
    screenWidth: PHONE.width, screenHeight: PHONE.height, screenOrientation: { type: "landscapePrimary", angle: 90 },
  });
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  await page.send("Storage.clearDataForOrigin", { origin: base.replace(/\/$/, ""), storageTypes: "local_storage" });
  await page.send("Page.navigate", { url: base });
  await page.waitFor("window.Module && Module.skelmirFirstFrame");
  await page.waitForSettled();
  const tapText = async (text) => {
    const t = findText(await page.query("dump"), text);
    if (!check(!!t, `the screen shows "${text}"`)) throw new Error(`no "${text}"`);
    await page.tap(await page.toCss(t.contentX, t.contentY));
  };
  await tapText("Exercises");
  await page.waitForScene("scenes.ExerciseListScene");
  await page.waitForSettled();
  await page.screenshot(path.join(outDir, "phone-exercises.png"));
  await tapText("Intercept and track a VOR radial");
  await page.waitForScene("scenes.ExerciseBriefScene");
  await page.waitForSettled();
  const panel = await page.query("dump BriefPanel");
  check(panel.state?.fits === true, `the brief fits the phone's screen (type ${panel.state?.fontSize}, ${panel.state?.columns} columns)`);
  await page.screenshot(path.join(outDir, "phone-exercise-brief.png"));
  await tapText("Fly it");
  await page.waitForScene("scenes.ExerciseNavScene");
  await page.waitForSettled();
  await tapNamed(page, "exerciseStartBtn");
  await page.until(async () => ((await page.query("dump ExerciseNavScene")).state?.exercise?.time ?? 0) > 1.5,
    "a second and a half of flight");
  await page.screenshot(path.join(outDir, "phone-exercise-flying.png"));
  // The tab hidden, then the page gone without coming back.
  await page.eval(`(function(){ Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    document.dispatchEvent(new Event("visibilitychange")); return true; })()`);
  await page.until(async () => (await page.query("dump ExerciseNavScene")).state?.exercise?.over === true,
    "the attempt to end").catch(() => {});
  const stopped = (await page.query("dump ExerciseNavScene")).state?.exercise;
  check(stopped?.over === true, `hidden, the attempt under way ended (${JSON.stringify(stopped)})`);
  await page.send("Page.reload", {});
  await page.waitFor("window.Module && Module.skelmirFirstFrame");
  await page.waitForSettled();
  await tapText("Exercises");
  await page.waitForScene("scenes.ExerciseListScene");
  await page.waitForSettled();
  check(!!findText(await page.query("dump exercise_vorRadial"), "1 attempt"), "after the page came again, the list counts the attempt");
  await tapText("Progress");
  await page.waitForScene("scenes.ProgressScene");
  await page.waitForSettled();
  const cell = await page.query("dump progressSummary");
  check(/^Best 0 .* Last 0 stopped, /.test(cell?.text || ""), `and "Progress" shows it (${cell?.text})`);
  await page.screenshot(path.join(outDir, "phone-progress.png"));
  await whereAmI(page, base, outDir, tapText);
}

// "Where am I?" on the phone: its brief's "Copy link" puts the page's own link to that start on the
// clipboard (or says plainly it could not, with the link), and a tap on the map answers a place.
async function whereAmI(page, base, outDir, tapText) {
  await page.send("Browser.grantPermissions", { permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"],
                                                origin: base.replace(/\/$/, ""), browserContextId: page.contextId }).catch(() => {});
  await page.send("Emulation.setFocusEmulationEnabled", { enabled: true }).catch(() => {});
  await page.query("goto scenes.ExerciseListScene");
  await page.waitForScene("scenes.ExerciseListScene");
  await page.waitForSettled();
  if (!findText(await page.query("dump"), "Where am I?")) {
    await tapNamed(page, "exerciseSetBtn");
    await page.waitForSettled();
  }
  await tapText("Where am I?");
  await page.waitForScene("scenes.ExerciseBriefScene");
  await page.waitForSettled();
  const code = ((await page.query("dump briefCode")).text || "").replace("Start code ", "");
  const link = `${base}?start=${code}`;
  const label = findText(await page.query("dump copyStartBtn"), "Copy link");
  check(!!label, "on a page the brief offers \"Copy link\"");
  await tapNamed(page, "copyStartBtn");
  // The note comes when the clipboard answers: until then there is no such object to dump.
  const note = await page.until(async () => (await page.query("dump copyStatusText").catch(() => null))?.text,
                                "the copy's note", 10000)
    .catch(async () => { console.log("copy note: " + JSON.stringify(await page.query("dump copyStatus").catch((e) => String(e)))); return ""; });
  if (/^Copied/.test(note)) {
    const pasted = await page.eval(`navigator.clipboard.readText().then(function(t){ return t; }, function(e){ return "unreadable: " + e; })`);
    check(note.includes(link) && (pasted === link || /^unreadable/.test(pasted)),
          `"Copy link" copied ${link} (the clipboard holds ${pasted})`);
  } else {
    check(/^Could not copy/.test(note) && note.includes(link), `"Copy link" says it could not copy and shows the link (${note})`);
  }
  await page.screenshot(path.join(outDir, "phone-where-brief.png"));
  await tapText("Start");
  await page.waitForScene("scenes.ExerciseWhereScene");
  await page.waitForSettled();
  await tapNamed(page, "exerciseStartBtn");
  // The strip's clock ticks from here on: the screen does not settle, the question shows at once.
  const asked = await page.until(async () => {
    const e = (await page.query("dump ExerciseWhere")).state?.exercise;
    return e?.question === 1 ? e : null;
  }, "the first place to be asked").catch(() => null);
  check(asked?.question === 1 && Array.isArray(asked?.truth), `a place is asked (${JSON.stringify(asked)})`);
  if (!asked) return;
  await page.tap(await page.toCss(asked.truth[0], asked.truth[1]));
  const answered = await page.until(async () => {
    const e = (await page.query("dump ExerciseWhere")).state?.exercise;
    return e?.revealed ? e : null;
  }, "the truth to be shown").catch(() => null);
  check(answered?.revealed === true && answered.offNM < 0.3, `a tap on the aircraft's place is right and shows the truth (${answered?.offNM} NM)`);
  await page.screenshot(path.join(outDir, "phone-where-truth.png"));
}

// --- the site as a phone app ---

const PHONE = { name: "phone", width: 844, height: 390, ratio: 3 };
const MiB = 1048576;
const report = [];
function figure(line) {
  report.push(line);
  console.log(`     ${line}`);
}

async function emulate(page, v, { touch = true } = {}) {
  await page.send("Emulation.setDeviceMetricsOverride", {
    width: v.width, height: v.height, deviceScaleFactor: v.ratio, mobile: touch,
    screenWidth: v.width, screenHeight: v.height, screenOrientation: { type: "landscapePrimary", angle: 90 },
  });
  if (touch) await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
}

// The site served by a server that counts the bytes it sends and keeps the paths asked for.
async function countingServer(site, options = {}) {
  const s = await serve(site, options);
  const sockets = new Set();
  let closed = 0;
  s.paths = [];
  s.server.on("connection", (sock) => {
    sockets.add(sock);
    sock.on("close", () => { closed += sock.bytesWritten; sockets.delete(sock); });
  });
  s.times = [];
  s.server.on("request", (req) => {
    s.paths.push(new URL(req.url, "http://x").pathname);
    s.times.push(Date.now());
  });
  s.sent = () => closed + [...sockets].reduce((n, k) => n + k.bytesWritten, 0);
  s.stop = () => new Promise((resolve) => {
    s.server.close(() => resolve());
    for (const k of sockets) k.destroy();
  });
  return s;
}

// Until the server has sent nothing for half a second (the page and its worker have what they fetch).
async function quiet(srv, ms = 30000) {
  const end = Date.now() + ms;
  let last = -1, since = Date.now();
  while (Date.now() < end) {
    const n = srv.sent();
    if (n !== last) {
      last = n;
      since = Date.now();
    } else if (Date.now() - since >= 500) {
      return;
    }
    await sleep(100);
  }
  throw new Error("timed out waiting for the server to fall quiet");
}

// A page in a browser profile of its own (no cache, no worker, no storage from before).
async function freshPage(cdp, errors) {
  const { browserContextId } = await cdp.send("Target.createBrowserContext", {});
  const { targetId } = await cdp.send("Target.createTarget", { url: "about:blank", browserContextId });
  const { sessionId } = await cdp.send("Target.attachToTarget", { targetId, flatten: true });
  const page = new Page(cdp, sessionId);
  page.targetId = targetId;
  page.contextId = browserContextId;
  page.logs = [];
  cdp.on((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === "Runtime.consoleAPICalled") page.logs.push(m.params.args.map((a) => a.value ?? a.description).join(" "));
    if (m.method === "Runtime.exceptionThrown") errors.push(m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text);
    if (m.method === "Runtime.consoleAPICalled" && m.params.type === "error") errors.push(m.params.args.map((a) => a.value ?? a.description).join(" "));
  });
  await page.send("Page.enable");
  await page.send("Runtime.enable");
  page.close = async () => {
    await cdp.send("Target.closeTarget", { targetId }).catch(() => {});
    await cdp.send("Target.disposeBrowserContext", { browserContextId }).catch(() => {});
  };
  return page;
}

async function load(page, url, ms = 30000) {
  await page.send("Page.navigate", { url });
  return page.waitFor("window.Module && Module.skelmirFirstFrame", ms);
}

// The trainer's top bar, opened by its drop-down button (with a finger, or the mouse): done once
// its "< Back" stands in view.
async function openTopBar(page, { mouse = false } = {}) {
  const p = await middleOf(page, "dropDownMenuBtn");
  if (mouse) {
    await click(page, p);
  } else {
    await page.tap(p);
  }
  const until = Date.now() + 30000;
  for (;;) {
    const back = findText(await page.query("dump"), "< Back");
    if (back && back.effectiveAlpha > 0.9 && back.contentY > 0) break;
    if (Date.now() > until) throw new Error("the drop-down button did not open the top bar");
    await sleep(100);
  }
  await page.waitForSettled();
}

// The middle of what an object shows, in CSS pixels of the page.
async function middleOf(page, name) {
  const b = await page.query(`bounds ${name}`);
  return page.toCss((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

async function tapNamed(page, name) {
  await page.tap(await middleOf(page, name));
}

// A mouse click at p, in CSS pixels (a user's gesture, as a tap is).
async function click(page, p) {
  for (const type of ["mousePressed", "mouseReleased"])
    await page.send("Input.dispatchMouseEvent", { type, x: p.x, y: p.y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount: 1 });
}

// Bytes on a first load and a reload, then the server stopped: every screen still opens from the
// menu with all its pictures, help with its slides, and the DME page with its figure (after one
// load the worker has the whole site). The first frame waits for no help slide; a screenshot is a
// download.
async function offlineAndBytes(cdp, siteDir, outDir, errors) {
  console.log("--- phone app: first load, reload, offline (844 x 390 at ratio 3)");
  let srv = await countingServer(siteDir);
  const page = await freshPage(cdp, errors);
  await emulate(page, PHONE);
  await load(page, srv.url);
  await page.waitFor("Module.skelmirOffline === true", 30000);
  await quiet(srv);  // the worker keeps what the page loaded before it
  const first = srv.sent();
  figure(`first load: ${(first / MiB).toFixed(2)} MiB from the server (${srv.paths.length} requests)`);
  check(first <= 3.5 * MiB, `a phone below @4x downloads at most 3.5 MiB on a first load (${(first / MiB).toFixed(2)} MiB)`);
  check(srv.paths.includes("/skelmir-menu-2x.data") && srv.paths.includes("/skelmir-2x.data") && !srv.paths.some((p) => /skelmir-(menu-)?[134]x\./.test(p)),
        "only the pictures of the density the phone draws (@2x) were fetched");
  const firstFrameAt = await page.eval("performance.timeOrigin + Module.skelmirFirstFrame");
  const slidesAt = srv.times.filter((t, i) => srv.paths[i].includes("helpImages"));
  const slidePaths = srv.paths.filter((p) => p.includes("helpImages"));
  check(slidesAt.length === 7 && slidesAt.every((t) => t > firstFrameAt),
        `the help slides came after the first frame, for the offline cache (${slidesAt.length} slides, the first ${slidesAt.length ? Math.round(Math.min(...slidesAt) - firstFrameAt) : "-"} ms after it)`);
  // 2.44 device pixels a unit: the @2x slide would be enlarged, the @3x one is not.
  check(slidePaths.length === 7 && slidePaths.every((p) => /\/SkelmirHelp\d@3x\.jpg$/.test(p)),
        `only the @3x slides were kept for the phone's screen (${slidePaths.join(" ")})`);
  const slideBytes = slidePaths.reduce((n, p) => n + fs.statSync(path.join(siteDir, p)).size, 0);
  figure(`help slides kept offline: ${(slideBytes / MiB).toFixed(2)} MiB (the @3x set)`);
  const sw = await page.eval("navigator.serviceWorker.controller ? navigator.serviceWorker.controller.scriptURL : null");
  check(!!sw, `the offline worker controls the page (${sw})`);

  const before = srv.sent();
  const paths0 = srv.paths.length;
  await page.send("Page.reload", {});
  await page.waitFor("window.Module && Module.skelmirFirstFrame");
  await quiet(srv);
  const again = srv.sent() - before;
  figure(`reload with nothing changed: ${(again / 1024).toFixed(1)} KiB (${srv.paths.length - paths0} requests: ${srv.paths.slice(paths0).join(" ")})`);
  check(again < 100 * 1024, `a reload with nothing changed costs under 100 KiB (${(again / 1024).toFixed(1)} KiB)`);

  await srv.stop();
  page.logs.length = 0;
  await page.send("Page.reload", {});
  await page.waitFor("window.Module && Module.skelmirFirstFrame", 20000);
  check((await page.query("scene")) === "scenes.MainMenuScene", "with the server stopped, a reload shows the menu");
  await page.waitFor("Module.skelmirRest.state === 'here'", 20000).catch(() => null);
  await page.screenshot(path.join(outDir, "phone-offline-menu.png"));
  // Each screen of the menu, opened with a tap, then back to the menu.
  for (const [label, scene] of [["VOR/NDB Trainer", "scenes.LateralNavScene"], ["ILS Trainer", "scenes.ILSScene"],
    ["DME Visualizer", "scenes.DMEScene"], ["Settings", "scenes.settingsScene"]]) {
    const b = findText(await page.query("dump"), label);
    if (!check(!!b, `offline, the menu shows "${label}"`)) continue;
    await page.tap(await page.toCss(b.contentX, b.contentY));
    const opened = await page.waitForScene(scene, 15000).then(() => true, () => false);
    check(opened, `offline, "${label}" opens ${scene}`);
    await page.screenshot(path.join(outDir, `phone-offline-${scene.split(".")[1]}.png`));
    if (opened && scene === "scenes.LateralNavScene") {
      await openTopBar(page);
      await tapNamed(page, "helpBtn");
      const slide = await page.waitFor(`(function(){ try { return JSON.parse(Module.ccall("skelmir_query", "string", ["string"], ["dump slide"])).image; } catch (e) { return null; } })()`, 15000).catch(() => null);
      check(!!slide && /SkelmirHelp1@3x\.jpg$/.test(slide), `offline, help shows its first slide at @3x (${slide})`);
      await page.screenshot(path.join(outDir, "phone-offline-help.png"));
    }
    await page.query("goto scenes.MainMenuScene");
    await page.waitForScene("scenes.MainMenuScene");
  }
  await page.query(`goto scenes.webViewScene ${JSON.stringify({ title: "DME", url: "content/DMEExplanation.html" })}`);
  const offlinePage = await page.waitFor(`(function(){ var f = document.querySelector("iframe.skelmir-webview");
    var d = f && f.contentDocument; var i = d && d.querySelector("img");
    return d && d.readyState === "complete" && d.body && d.body.innerText.length > 100 && i && i.complete && i.naturalWidth > 0 ? d.title || "page" : null; })()`, 15000).catch(() => null);
  check(!!offlinePage, `and the DME page with its figure, from the offline cache (${offlinePage})`);
  // Styled by the pages' shared stylesheet, which the offline cache holds too.
  const offlineStyle = await page.eval(pageStyle);
  check(offlineStyle.sheet && offlineStyle.heading === "rgb(11, 37, 69)" && offlineStyle.ruleBox,
        `offline, the page is styled by its stylesheet (${JSON.stringify(offlineStyle)})`);
  await page.screenshot(path.join(outDir, "phone-offline-dme.png"));
  const missing = page.logs.filter((l) => /cannot load|cannot read|no font file|did not come/.test(l));
  check(missing.length === 0, `offline, every screen found all its files (${missing.join(" | ") || "none missing"})`);

  // The key "s": the picture goes to the downloads, nothing to the page's storage.
  const downloads = fs.mkdtempSync(path.join(outDir, "downloads-"));
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, browserContextId: page.contextId, eventsEnabled: true });
  for (const type of ["keyDown", "keyUp"])
    await page.send("Input.dispatchKeyEvent", { type, key: "s", code: "KeyS", windowsVirtualKeyCode: 83, text: type === "keyDown" ? "s" : undefined });
  const until = Date.now() + 30000;
  let files = [];
  while (Date.now() < until && !files.some((f) => /^\d+x\d+_\d+\.png$/.test(f))) {
    await sleep(200);
    files = fs.readdirSync(downloads);
  }
  const png = files.find((f) => /^\d+x\d+_\d+\.png$/.test(f));
  const stored = await page.eval(`Object.keys(localStorage).filter(function(k){ return /\\.png$/.test(k); }).length`);
  check(!!png && fs.readFileSync(path.join(downloads, png)).subarray(1, 4).toString() === "PNG" && stored === 0,
        `a screenshot is downloaded as ${png || "nothing"}, and kept nowhere in the page's storage (${stored} entries)`);
  fs.rmSync(downloads, { recursive: true, force: true });
  await page.close();
}

// A screen asked for before the rest of the app's files came (held back here): a cover over the menu
// says how much has come, "Cancel" stays on the menu; a line that drops is said so, "Try Again" asks
// again, and the screen opens once the files are here, with everything it draws.
async function earlyScreen(cdp, base, outDir, errors) {
  console.log("--- phone app: a screen opened before its files came");
  const page = await freshPage(cdp, errors);
  await emulate(page, PHONE);
  const held = [];
  cdp.on((m) => { if (m.sessionId === page.s && m.method === "Fetch.requestPaused") held.push(m.params.requestId); });
  await page.send("Fetch.enable", { patterns: [{ urlPattern: "*/skelmir-2x.data", requestStage: "Request" }] });
  await load(page, base);
  await page.until(async () => held.length > 0, "the rest of the files to be asked for");
  await page.waitForSettled();
  const tapText = async (label) => {
    const b = findText(await page.query("dump"), label);
    await page.tap(await page.toCss(b.contentX, b.contentY));
  };
  const coverText = () => page.query("dump loadingText").then((t) => t.text, () => null);
  await tapText("VOR/NDB Trainer");
  const loading = await page.until(coverText, "the loading cover").catch(() => null);
  check(/^Loading the trainer\u2026 \d+ %$/.test(loading || "") && (await page.query("scene")) === "scenes.MainMenuScene",
        `before its files came, the trainer waits under a cover ("${loading}")`);
  await page.screenshot(path.join(outDir, "phone-early-loading.png"));
  await tapNamed(page, "loadingCancel");
  await page.until(async () => !(await coverText()), "the cover to go").catch(() => {});
  check(!(await coverText()) && (await page.query("scene")) === "scenes.MainMenuScene", "\"Cancel\" took the cover away and stayed on the menu");
  await tapText("VOR/NDB Trainer");
  await page.until(coverText, "the loading cover again");
  await page.send("Fetch.failRequest", { requestId: held.shift(), errorReason: "InternetDisconnected" });
  const failed = await page.until(async () => { const t = await coverText(); return t && /could not be loaded/.test(t) ? t : null; }, "the cover to say so").catch(() => null);
  check(!!failed, `files that could not come are said so ("${(failed || "").replace("\n", " ")}")`);
  await page.screenshot(path.join(outDir, "phone-early-failed.png"));
  // (asked for again by the page, or through the offline worker, which has started meanwhile)
  await tapNamed(page, "loadingRetry");
  const opened = await page.until(async () => {
    while (held.length) await page.send("Fetch.continueRequest", { requestId: held.shift() });
    return (await page.query("scene")) === "scenes.LateralNavScene";
  }, "the trainer", 20000).then(() => true, () => false);
  await page.waitForSettled();
  check(opened && !(await coverText()), "\"Try Again\" brought them, and the trainer opened");
  await page.screenshot(path.join(outDir, "phone-early-trainer.png"));
  const missing = page.logs.filter((l) => /cannot load|cannot read|no font file/.test(l));
  check(missing.length === 0, `the menu drew from its own files alone, and the trainer found all of its own (${missing.join(" | ") || "none missing"})`);
  await page.send("Fetch.disable");
  await page.close();
}

// The first frame on a slow line, with the progress bar showing the bytes meanwhile.
async function slowLines(cdp, siteDir, errors) {
  const lines = [
    { name: "slow 4G (1.6 Mbit/s, 150 ms)", latency: 150, down: 1.6e6 / 8, up: 750e3 / 8 },
    { name: "9 Mbit/s, 85 ms", latency: 85, down: 9e6 / 8, up: 4e6 / 8 },
  ];
  const srv = await countingServer(siteDir);
  for (const line of lines) {
    const page = await freshPage(cdp, errors);
    await emulate(page, PHONE);
    await page.send("Network.enable");
    await page.send("Network.emulateNetworkConditions", { offline: false, latency: line.latency, downloadThroughput: line.down, uploadThroughput: line.up });
    await page.send("Page.navigate", { url: srv.url });
    let label = "";
    const until = Date.now() + 60000;
    for (;;) {
      const s = await page.eval(`(function(){ var l = document.getElementById("progress-label"); return { l: l ? l.textContent : "", f: window.Module && Module.skelmirFirstFrame || 0 }; })()`).catch(() => ({ l: "", f: 0 }));
      if (/MB/.test(s.l)) label = s.l;
      if (s.f) {
        figure(`first frame on ${line.name}: ${(s.f / 1000).toFixed(2)} s`);
        if (process.env.SKELMIR_TIMELINE) console.log(await page.eval(`performance.getEntriesByType("resource").map(function(e){ return e.name.split("/").pop() + " " + e.startTime.toFixed(0) + "-" + e.responseEnd.toFixed(0) + " " + e.transferSize; }).join("\\n")`));
        break;
      }
      if (Date.now() > until) {
        check(false, `the first frame came on ${line.name}`);
        break;
      }
      await sleep(100);
    }
    if (line.latency === 150) check(/^\d+\.\d of \d+\.\d MB$/.test(label), `while loading, the progress bar said how many bytes had come ("${label}")`);
    await page.close();
  }
  await srv.stop();
}

// Renderer CPU on a still menu over 20 s, from DevTools' own counters; the frames it ran (none).
async function stillMenu(cdp, base, errors) {
  const page = await freshPage(cdp, errors);
  await emulate(page, PHONE);
  // A settings folder with a large file in it (1 MiB): a still page must not pay for it.
  await page.send("Page.navigate", { url: base + "manifest.webmanifest" });
  await page.waitFor(`document.readyState === "complete"`);
  await page.eval(`localStorage.setItem("skelmir/large.bin", "x".repeat(1048576)), true`);
  await load(page, base);
  await page.waitForSettled();
  await page.waitForStill();
  await page.send("Performance.enable", { timeDomain: "timeTicks" });
  const metric = async () => Object.fromEntries((await page.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const f0 = await page.query("frames");
  const m0 = await metric();
  await sleep(20000);
  const m1 = await metric();
  const f1 = await page.query("frames");
  const wall = m1.Timestamp - m0.Timestamp;
  const cpu = (100 * (m1.TaskDuration - m0.TaskDuration)) / wall;
  figure(`still menu: ${cpu.toFixed(2)} % of a core in the renderer over ${wall.toFixed(1)} s (${f1.run - f0.run} frames run, ${f1.drawn - f0.drawn} drawn; a 1 MiB file in the settings folder)`);
  check(f1.run === f0.run && f1.drawn === f0.drawn, `a still menu runs no frames at all (${f1.run - f0.run} in 20 s)`);
  // Input wakes it: a touch runs frames again.
  const btn = findText(await page.query("dump"), "Settings");
  await page.touch("touchStart", [await page.toCss(btn.contentX, btn.contentY)]);
  await sleep(300);
  await page.touch("touchCancel", []);
  await page.until(async () => (await page.query("frames")).run > f1.run, "frames after the touch").catch(() => {});
  check((await page.query("frames")).run > f1.run, "a touch wakes the page's frames");
  await page.close();
}

// Insets on each edge (as a notched phone reports them): the controls move inside them.
async function safeArea(cdp, base, outDir, errors) {
  const page = await freshPage(cdp, errors);
  await emulate(page, PHONE);
  await load(page, base);
  await page.query("goto scenes.LateralNavScene");
  await page.waitForScene("scenes.LateralNavScene");
  const names = ["dropDownMenuBtn", "NavDisplay1", "NavDisplay2", "AirplaneShowHideButton"];
  const boxes = async () => {
    const out = {};
    for (const n of names) {
      const o = await page.query(`bounds ${n}`);
      const a = await page.toCss(o.xMin, o.yMin), b = await page.toCss(o.xMax, o.yMax);
      out[n] = { l: a.x, t: a.y, r: b.x, b: b.y };
    }
    return out;
  };
  const plain = await boxes();
  const supported = await page.send("Emulation.setSafeAreaInsetsOverride", { insets: {} }).then(() => true, () => false);
  const setInsets = async (i) => {
    if (supported) await page.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: i.top || 0, left: i.left || 0, right: i.right || 0, bottom: i.bottom || 0 } });
    else await page.eval(`(function(){ var s = document.getElementById("safe-area").style;
      s.padding = "${i.top || 0}px ${i.right || 0}px ${i.bottom || 0}px ${i.left || 0}px"; return true; })()`);
  };
  for (const edge of ["left", "right", "top", "bottom"]) {
    const inset = edge === "left" || edge === "right" ? 47 : 21;
    await setInsets({ [edge]: inset });
    await page.waitFor(`(function(){ var d = JSON.parse(Module.ccall("skelmir_query", "string", ["string"], ["display"]));
      return d.safe${edge[0].toUpperCase() + edge.slice(1)} > 0; })()`).catch(() => null);
    await page.waitForSettled();  // the screen is built again once the size settles
    const now = await boxes();
    const inside = names.filter((n) => (edge === "left" ? now[n].l >= inset - 0.5 : edge === "right" ? now[n].r <= PHONE.width - inset + 0.5
      : edge === "top" ? now[n].t >= inset - 0.5 : now[n].b <= PHONE.height - inset + 0.5));
    const moved = names.filter((n) => JSON.stringify(now[n]) !== JSON.stringify(plain[n]));
    check(inside.length === names.length && moved.length > 0,
          `an inset of ${inset} px on the ${edge} edge${supported ? "" : " (set on the page)"}: every control inside it (${names.filter((n) => !inside.includes(n)).join(", ") || "all"}), ${moved.length} moved`);
    if (edge === "left") {
      const d = now.dropDownMenuBtn;
      figure(`drop-down button's left edge with a 47 px inset on the left: ${d.l.toFixed(1)} px (without: ${plain.dropDownMenuBtn.l.toFixed(1)} px)`);
      await page.screenshot(path.join(outDir, "phone-inset-left.png"));
    }
  }
  await setInsets({});
  await page.close();
}

// An iPhone: the app answers "ios", its store link is the App Store's, its hint says how to add the
// page to the home screen, and the page keeps no history entry of its own.
async function iPhone(cdp, base, errors) {
  const page = await freshPage(cdp, errors);
  await emulate(page, PHONE);
  await page.send("Emulation.setUserAgentOverride", {
    userAgent: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1",
    platform: "iPhone",
  });
  await load(page, base);
  await page.waitForSettled();
  const d = await page.query("display");
  check(d.platform === "ios", `on an iPhone the app answers "${d.platform}"`);
  const hint = await page.eval(`(function(){ var n = document.getElementById("note-ios"); return n && !n.hidden && getComputedStyle(document.getElementById("notes")).display !== "none" ? n.textContent : null; })()`);
  check(!!hint && /Add to Home Screen/.test(hint), `and the menu says how to add it to the home screen ("${hint}")`);
  const hist = await page.send("Page.getNavigationHistory");
  check(hist.entries.length <= 2, `the page keeps no history entry of its own there (${hist.entries.length} entries)`);
  const opened = [];
  cdp.on((m) => {
    const t = m.method === "Target.targetCreated" && m.params.targetInfo;
    if (t && t.type === "page" && t.browserContextId === page.contextId && t.targetId !== page.targetId) opened.push(t);
  });
  await cdp.send("Target.setDiscoverTargets", { discover: true });
  await page.query("goto scenes.settingsScene");
  await page.waitForScene("scenes.settingsScene");
  const more = findText(await page.query("dump"), "More Apps");
  await page.eval(`(function(){ window.skelmirOpened = []; var open = window.open;
    window.open = function(u) { window.skelmirOpened.push(String(u)); return open.apply(window, arguments); }; return true; })()`);
  await page.tap(await page.toCss(more.contentX, more.contentY));
  const until = Date.now() + 30000;
  while (!opened.length && Date.now() < until) await sleep(50);
  // (the new tab's address comes after the tab itself)
  const tabUrl = async () => (opened.length ? (await cdp.send("Target.getTargetInfo", { targetId: opened[0].targetId }).catch(() => ({ targetInfo: opened[0] }))).targetInfo.url : "");
  await page.until(async () => /apps\.example\.com/.test(await tabUrl()) || (await page.eval("window.skelmirOpened.length")) > 0, "the store's address").catch(() => {});
  const asked = await page.eval("window.skelmirOpened.join(' ')");
  const url = opened.length ? (await cdp.send("Target.getTargetInfo", { targetId: opened[0].targetId }).catch(() => ({ targetInfo: opened[0] }))).targetInfo.url || asked : asked || "none";
  check(/apps\.example\.com\/developer/.test(url), `"More Apps" opens the App Store's page (${url})`);
  for (const t of opened) await cdp.send("Target.closeTarget", { targetId: t.targetId }).catch(() => {});
  await cdp.send("Target.setDiscoverTargets", { discover: false });
  await page.close();
}

// A desktop browser (no touch screen, no sensor behind the motion events): it answers "desktop",
// and the motion button says the sensors are unavailable and stays off.
async function desktopBrowser(cdp, base, errors) {
  const page = await freshPage(cdp, errors);
  await emulate(page, { width: 1280, height: 800, ratio: 1 }, { touch: false });
  await load(page, base);
  const d = await page.query("display");
  check(d.platform === "desktop", `a desktop browser answers "${d.platform}"`);
  await page.query("goto scenes.LateralNavScene");
  await page.waitForScene("scenes.LateralNavScene");
  const click = async (name) => {
    const p = await middleOf(page, name);
    for (const type of ["mousePressed", "mouseReleased"])
      await page.send("Input.dispatchMouseEvent", { type, x: p.x, y: p.y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount: 1 });
  };
  await openTopBar(page, { mouse: true });
  await click("motionBtn");
  const msg = await page.until(() => page.query("dump quickMessage").catch(() => null), "the quick message").catch(() => null);
  const state = (await page.query("dump LateralNavScene")).state || {};
  check(msg && msg.text === "Motion sensors unavailable" && state.motionSteeringOn === false,
        `without sensors the motion button says "${msg && msg.text}" and stays off`);
  await page.close();
}

// Over the local secure server: the manifest passes Chromium's installability check (in the
// browser's own profile: a private one never offers to install).
async function installable(cdp, siteDir, tls, page) {
  const srv = await countingServer(siteDir, { tls });
  await emulate(page, PHONE);
  await load(page, srv.url);
  await page.waitFor("Module.skelmirOffline === true", 20000);
  const secure = await page.eval("window.isSecureContext && location.protocol");
  const { installabilityErrors } = await page.send("Page.getInstallabilityErrors");
  check(secure === "https:" && installabilityErrors.length === 0,
        `over ${srv.url} the page is installable (${installabilityErrors.map((e) => e.errorId).join(", ") || "no errors"})`);
  const m = await page.send("Page.getAppManifest", {});
  const j = m.data ? JSON.parse(m.data) : {};
  const icons = (j.icons || []).map((i) => `${i.purpose || "any"} ${i.sizes}`);
  check(j.id && j.start_url && j.scope && j.orientation === "landscape" && ["any 192x192", "any 512x512", "maskable 192x192", "maskable 512x512"].every((k) => icons.includes(k)) && (j.screenshots || []).length > 0,
        `its manifest has an id, start_url, scope, landscape, any and maskable icons at 192 and 512, screenshots (${icons.join(", ")}; ${(j.screenshots || []).length} screenshots)`);
  for (const shot of j.screenshots || []) {
    const ok = await page.eval(`fetch(${JSON.stringify(shot.src)}).then(function(r) { return r.ok; })`);
    check(ok, `its screenshot ${shot.src} is there`);
  }
  await page.send("Page.navigate", { url: "about:blank" });
  await srv.stop();
}

// A new build on the server: the page says "A new version is ready - tap to reload", and the tap
// brings it.
async function newVersion(cdp, siteDir, outDir, errors) {
  const copy = fs.mkdtempSync(path.join(outDir, "site-"));
  fs.cpSync(siteDir, copy, { recursive: true });
  for (const f of fs.readdirSync(copy)) if (/^sw\.js\.(br|gz)$/.test(f)) fs.rmSync(path.join(copy, f));
  const srv = await countingServer(copy);
  const page = await freshPage(cdp, errors);
  await emulate(page, PHONE);
  await load(page, srv.url);
  await page.waitFor("Module.skelmirOffline === true", 20000);
  const sw = path.join(copy, "sw.js");
  const text = fs.readFileSync(sw, "utf8");
  const old = /const VERSION = "([^"]+)"/.exec(text)[1];
  fs.writeFileSync(sw, text.replace(`const VERSION = "${old}"`, `const VERSION = "${old}-next"`));
  await page.eval("Module.skelmirWorker.update().then(function(){ return true; })");
  const note = await page.waitFor(`(function(){ var n = document.getElementById("note-update"); return n && !n.hidden ? n.textContent : null; })()`, 15000).catch(() => null);
  check(!!note && note.startsWith("A new version is ready - tap to reload"), `a new build on the server is offered ("${note}")`);
  await page.screenshot(path.join(outDir, "phone-new-version.png"));
  const box = await page.eval(`(function(){ var r = document.getElementById("note-update").getBoundingClientRect(); return { x: r.left + 20, y: r.top + r.height / 2 }; })()`);
  await page.tap(box);
  await page.waitFor("window.Module && Module.skelmirFirstFrame && !Module.skelmirUpdateReady", 30000).catch(() => null);
  // (the new worker lets the old cache go once it has taken over)
  const caches = () => page.eval("caches.keys().then(function(k){ return k.join(' '); })");
  await page.until(async () => { const c = await caches(); return c.includes(`${old}-next`) && !c.split(" ").includes(`skelmir-${old}`); }, "the old cache to go").catch(() => {});
  const cache = await caches();
  check(cache.includes(`${old}-next`) && !cache.includes(`skelmir-${old} `) && !cache.endsWith(`skelmir-${old}`),
        `the tap reloaded into the new version, its old cache gone (${cache})`);
  await page.close();
  await srv.stop();
  fs.rmSync(copy, { recursive: true, force: true });
}

async function phoneApp(cdp, siteDir, outDir, base, tls, errors, mainPage) {
  // SKELMIR_APP_PARTS=offline,still runs some of them (while working on them).
  const parts = (process.env.SKELMIR_APP_PARTS || "").split(",").filter(Boolean);
  const want = (name) => !parts.length || parts.includes(name);
  if (want("offline")) await offlineAndBytes(cdp, siteDir, outDir, errors);
  if (want("early")) await earlyScreen(cdp, base, outDir, errors);
  if (want("lines")) await slowLines(cdp, siteDir, errors);
  if (want("still")) await stillMenu(cdp, base, errors);
  if (want("inset")) await safeArea(cdp, base, outDir, errors);
  if (want("iphone")) await iPhone(cdp, base, errors);
  if (want("desktop")) await desktopBrowser(cdp, base, errors);
  if (want("install")) await installable(cdp, siteDir, tls, mainPage);
  if (want("update")) await newVersion(cdp, siteDir, outDir, errors);
}

async function main() {
  const browser = findBrowser();
  if (!browser) {
    console.log("skipped: no chromium on PATH");
    process.exit(77);
  }
  if (!fs.existsSync(path.join(siteDir, "skelmir.wasm"))) {
    console.error(`no site in ${siteDir}`);
    process.exit(1);
  }
  fs.mkdirSync(outDir, { recursive: true });
  const { server, url: base } = await serve(siteDir);
  // Everything the browser writes goes under one folder of the test's own, removed at the end: its
  // profile, and a home, config, cache and temporary folder of its own (crash reports, dconf and
  // the like would otherwise land in the real home folder, its temporary folders in /tmp).
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "skelmir-browser-test-"));
  const chromiumTemps = () => fs.readdirSync(os.tmpdir()).filter((n) => /^\.(org\.chromium|com\.google)\.Chrom/.test(n));
  const tempsBefore = new Set(chromiumTemps());
  let how = "";
  const dir = (name) => {
    const d = path.join(scratch, name);
    fs.mkdirSync(d, { recursive: true, mode: 0o700 });
    return d;
  };
  const profile = dir("profile");
  const env = {
    ...process.env, HOME: dir("home"), XDG_CONFIG_HOME: dir("config"), XDG_CACHE_HOME: dir("cache"),
    XDG_DATA_HOME: dir("data"), XDG_RUNTIME_DIR: dir("runtime"), TMPDIR: dir("tmp"),
  };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  // The local secure server's certificate, made for this run and trusted by this browser alone.
  const made = machineCertificate({ dir: dir("tls"), addresses: ["127.0.0.1"] });
  const spki = crypto.createHash("sha256").update(new crypto.X509Certificate(made.cert).publicKey.export({ type: "spki", format: "der" })).digest("base64");
  const tls = { key: made.key, cert: made.cert };
  // Without a GPU process Chromium composites in software, and there a WebGL canvas that a page
  // element partly covers is left out of the picture (the web view's screenshot shows a blank title
  // bar; phones composite on the GPU and do not). SKELMIR_CHROMIUM_GPU=1 lets SwiftShader composite
  // too, for true screenshots of the web view.
  const args = ["--headless", ...(process.env.SKELMIR_CHROMIUM_GPU ? [] : ["--disable-gpu"]), "--disable-quic", "--no-first-run", "--no-default-browser-check",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--mute-audio",
    "--disable-breakpad", "--disable-crash-reporter", `--crash-dumps-dir=${dir("crashes")}`, "--password-store=basic", "--use-mock-keychain",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", `--user-data-dir=${profile}`,
    `--ignore-certificate-errors-spki-list=${spki}`, "--remote-debugging-pipe", "about:blank"];
  // Chromium's sandbox cannot start as root.
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const child = spawn(browser, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], env });
  let stderr = "";
  child.stderr.on("data", (d) => { stderr += d; });
  let gone = false;
  const exited = new Promise((r) => child.once("exit", () => { gone = true; r(); }));
  let cdpForClose = null;
  const cleanup = async () => {
    // Asked to close, the browser ends its own processes and removes its temporary files; only a
    // browser that does not answer is stopped, then killed.
    if (cdpForClose) await Promise.race([cdpForClose.send("Browser.close").catch(() => {}), sleep(3000)]);
    await Promise.race([exited, sleep(5000)]);
    how = gone ? "closed" : "stopped";
    if (!gone) {
      try { child.kill("SIGTERM"); } catch {}
      await Promise.race([exited, sleep(3000)]);
    }
    if (!gone) {
      try { child.kill("SIGKILL"); } catch {}
      await Promise.race([exited, sleep(3000)]);
    }
    server.close();
    try { fs.rmSync(scratch, { recursive: true, force: true, maxRetries: 3 }); } catch {}
  };
  // Only against a browser that hangs: a small or busy machine takes longer, never this long.
  const watchdog = setTimeout(() => {
    console.error("FAIL the browser test took over 10 minutes\n" + stderr.slice(-2000));
    cleanup().then(() => process.exit(1));
  }, 600000);
  try {
    const cdp = new Cdp(child);
    cdpForClose = cdp;
    const { targetInfos } = await cdp.send("Target.getTargets");
    const target = targetInfos.find((t) => t.type === "page");
    const { sessionId } = await cdp.send("Target.attachToTarget", { targetId: target.targetId, flatten: true });
    const page = new Page(cdp, sessionId);
    page.base = base;
    page.targetId = target.targetId;
    const errors = [];
    // Everything the page says goes to the log (SKELMIR_WEB_QUIET=1 keeps it to the errors): when a
    // step times out, the reason is usually in what the page printed just before.
    const quiet = !!process.env.SKELMIR_WEB_QUIET;
    cdp.on((m) => {
      if (m.sessionId && m.sessionId !== sessionId) return;
      if (m.method === "Runtime.exceptionThrown") {
        const text = m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text;
        errors.push(text);
        console.log(`     page error: ${text}`);
      }
      if (m.method === "Runtime.consoleAPICalled") {
        const text = m.params.args.map((a) => a.value ?? a.description ?? a.type).join(" ");
        if (m.params.type === "error") errors.push(text);
        if (!quiet || m.params.type === "error") console.log(`     page ${m.params.type}: ${text}`);
      }
      if (m.method === "Log.entryAdded" && m.params.entry.level === "error")
        console.log(`     browser: ${m.params.entry.text} ${m.params.entry.url || ""}`);
    });
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    await page.send("Log.enable");
    const viewports = [
      { name: "phone", width: 844, height: 390, ratio: 3, webView: true, newTab: true, checkManifest: true },
      // A large tablet: dense enough for the @4x pictures.
      { name: "large-tablet", width: 1366, height: 1024, ratio: 2, loadOnly: true },
      { name: "tablet", width: 1180, height: 820, ratio: 2, browserBack: true, corruptSettings: '{"HDG": 90, "airplaneX": ', wheel: true, mouse: true, leave: true, loseContext: true },
    ];
    // SKELMIR_VIEWPORTS=tablet runs one of them (while working on it).
    const only = (process.env.SKELMIR_VIEWPORTS || "").split(",").filter(Boolean);
    for (const v of viewports) if (!only.length || only.includes(v.name)) await runViewport(cdp, page, base, v);
    if (!only.length || only.includes("exercises")) await exercises(page, base, outDir);
    if (!only.length || only.includes("app")) await phoneApp(cdp, siteDir, outDir, base, tls, errors, page);
    check(errors.length === 0, `no errors on the page${errors.length ? ": " + errors.join(" | ") : ""}`);
    const size = siteSize(siteDir);
    console.log(`--- site: ${(size / 1048576).toFixed(2)} MiB; first frame: ${viewports.filter((v) => v.firstFrame).map((v) => `${v.name} ${v.firstFrame.toFixed(0)} ms`).join(", ")}`);
    if (report.length) console.log("--- figures (this machine, software WebGL):\n" + report.map((r) => `     ${r}`).join("\n"));
  } catch (e) {
    check(false, String(e.stack || e));
  }
  clearTimeout(watchdog);
  await cleanup();
  const left = chromiumTemps().filter((n) => !tempsBefore.has(n));
  check(how === "closed" && !fs.existsSync(scratch) && left.length === 0,
        `the browser closed by itself and left nothing behind (${how}; ${left.join(", ") || "no temporary folders"})`);
  console.log(failures ? `${failures} check(s) failed` : "passed");
  process.exit(failures ? 1 : 0);
}

main();
