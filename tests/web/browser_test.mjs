// The browser build in a real browser: headless Chromium, driven through its DevTools protocol over
// a pipe, loads the site from a local server at a phone and a tablet viewport and is used with real
// touch events: tap "VOR/NDB Trainer", drag the aircraft (the instruments follow), pinch the map,
// go back (the trainer's "< Back" on the phone, the browser's back button on the tablet), reload and
// find the settings kept. The app's state is read
// through the page's query function (the driver's dump). Screenshots go to OUT_DIR.
//
//   node browser_test.mjs SITE_DIR OUT_DIR        exit 0 passed, 1 failed, 77 no browser
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve } from "../../scripts/web-serve.mjs";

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
    return { x: ((cx - d.screenOriginX) * d.pixelsPerUnit) / ratio, y: ((cy - d.screenOriginY) * d.pixelsPerUnit) / ratio };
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
  // (Not settled yet: the new tab has the focus, and the page's frames wait for it to close.)
  await page.until(async () => (await page.query("scene")) === "scenes.webViewScene", "the web view's screen");
  const until = Date.now() + 30000;
  const wanted = "https://www.example.com/skelmir/contact";
  while (!opened.some((t) => t.url === wanted) && Date.now() < until) await sleep(50);
  const tab = opened.find((t) => t.url === wanted);
  check(!!tab, `the contact page opened in a new tab (${opened.map((t) => t.url || "blank").join(", ") || "none"})`);
  for (const t of opened) await cdp.send("Target.closeTarget", { targetId: t.targetId }).catch(() => {});
  await cdp.send("Target.setDiscoverTargets", { discover: false });
  await page.waitForSettled();
  const view = await page.query("dump webView");
  check(view.state.status === "remote" && /new tab/.test(view.state.message), `the view says where the page went (${view.state.message.split("\n")[1]})`);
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
  check(packages.includes("skelmir-4x.js") === (d.imageSuffix === "@4x"),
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
  const idle1 = (await page.query("display")).frames;
  check(idle1 === idle0, `a still screen draws no frames (${idle1 - idle0} in 600 ms)`);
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
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "skelmir-chromium-"));
  // Without a GPU process Chromium composites in software, and there a WebGL canvas that a page
  // element partly covers is left out of the picture (the web view's screenshot shows a blank title
  // bar; phones composite on the GPU and do not). SKELMIR_CHROMIUM_GPU=1 lets SwiftShader composite
  // too, for true screenshots of the web view.
  const args = ["--headless", ...(process.env.SKELMIR_CHROMIUM_GPU ? [] : ["--disable-gpu"]), "--disable-quic", "--no-first-run", "--no-default-browser-check",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--mute-audio",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", `--user-data-dir=${profile}`,
    "--remote-debugging-pipe", "about:blank"];
  // Chromium's sandbox cannot start as root.
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const child = spawn(browser, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => { stderr += d; });
  const exited = new Promise((r) => child.once("exit", r));
  const cleanup = async () => {
    try { child.kill("SIGKILL"); } catch {}
    await Promise.race([exited, sleep(5000)]);
    server.close();
    try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 3 }); } catch {}
  };
  // Only against a browser that hangs: a small or busy machine takes longer, never this long.
  const watchdog = setTimeout(() => {
    console.error("FAIL the browser test took over 10 minutes\n" + stderr.slice(-2000));
    cleanup().then(() => process.exit(1));
  }, 600000);
  try {
    const cdp = new Cdp(child);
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
    check(errors.length === 0, `no errors on the page${errors.length ? ": " + errors.join(" | ") : ""}`);
    const size = siteSize(siteDir);
    console.log(`--- site: ${(size / 1048576).toFixed(2)} MiB; first frame: ${viewports.filter((v) => v.firstFrame).map((v) => `${v.name} ${v.firstFrame.toFixed(0)} ms`).join(", ")}`);
  } catch (e) {
    check(false, String(e.stack || e));
  }
  clearTimeout(watchdog);
  await cleanup();
  console.log(failures ? `${failures} check(s) failed` : "passed");
  process.exit(failures ? 1 : 0);
}

main();
