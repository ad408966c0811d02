// The page around the app: the module's settings and a progress bar while it loads; which pictures
// to load (the density the screen draws); the offline worker and its "new version" prompt; the
// install offer (and on iOS how to add the page to the home screen); and on the first touch the
// things a browser allows only after a gesture (full screen with the landscape lock, the motion
// sensors on phones that ask first).
"use strict";
var Module = {
  canvas: document.getElementById("canvas"),
  print: function (t) { console.log(t); },
  printErr: function (t) { console.warn(t); },
  onAbort: function (what) {
    var m = document.getElementById("failure");
    m.textContent = "The trainer stopped: " + what + ". Reload the page to start again.";
    m.style.display = "flex";
  }
};

(function () {
  var asked = false;
  function firstTouch() {
    if (asked) return;
    asked = true;
    if (window.DeviceMotionEvent && typeof DeviceMotionEvent.requestPermission === "function") {
      DeviceMotionEvent.requestPermission().then(function (state) {
        if (state !== "granted" && Module._skelmir_motion_refused) Module._skelmir_motion_refused();
      }).catch(function () { if (Module._skelmir_motion_refused) Module._skelmir_motion_refused(); });
    }
    var standalone = navigator.standalone || (window.matchMedia && matchMedia("(display-mode: fullscreen)").matches);
    var el = document.documentElement;
    if (standalone || document.fullscreenElement || !el.requestFullscreen) return;
    el.requestFullscreen({ navigationUI: "hide" }).then(function () {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(function () {});
    }).catch(function () {});
  }
  window.addEventListener("touchend", firstTouch, { capture: true, passive: true });
})();

// The app's files, run in this order: the packaged asset tree, the pictures of the density the app
// will draw, then the app. The app picks "@2x" from 1.5 device pixels per unit of its 750 x 480
// layout, "@3x" from 2.5 and "@4x" from 3.5, letterboxed; the page can grow to the whole screen
// turned to landscape, so that is the size asked about. A window made larger later still has its
// pictures, drawn a little larger.
(function () {
  var ratio = window.devicePixelRatio || 1;
  var w = Math.max(screen.width || 0, screen.height || 0, window.innerWidth || 0) * ratio;
  var h = Math.min(screen.width || 0, screen.height || 0) * ratio;
  if (!(h > 0)) h = (window.innerHeight || 0) * ratio;
  var ppu = Math.min(w / 750, h / 480);
  var density = ppu >= 3.5 ? 4 : ppu >= 2.5 ? 3 : ppu >= 1.5 ? 2 : 1;
  Module.skelmirDensity = density;
  Module.skelmirPackages = ["skelmir-data.js", "skelmir-" + density + "x.js"];
  var files = Module.skelmirPackages.concat(["skelmir.js"]);
  files.forEach(function (src) {
    var s = document.createElement("script");
    s.src = src;
    s.async = false;  // run in the order added, each once loaded
    document.body.appendChild(s);
  });

  // Progress: the packaged data reports its bytes as it comes; the scripts and the wasm count once
  // they are in. The sizes come from the build's list (site.json), fetched beside them.
  var bar = document.getElementById("progress-bar"), label = document.getElementById("progress-label");
  var wanted = files.concat(["skelmir.wasm", "skelmir.data", "skelmir-" + density + "x.data"]);
  var sizes = null, dataLoaded = 0, whole = {};
  function mb(n) { return (n / 1048576).toFixed(1); }
  function show() {
    if (!bar || Module.skelmirFirstFrame) return;
    var total = 0, done = 0;
    wanted.forEach(function (f) {
      var n = sizes && sizes[f] ? sizes[f] : 0;
      total += n;
      if (whole[f]) done += n;
    });
    done = Math.min(total, done + dataLoaded);
    if (total > 0) {
      bar.style.width = (100 * done / total).toFixed(1) + "%";
      label.textContent = mb(done) + " of " + mb(total) + " MB";
    }
  }
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
    if (m) dataLoaded = Number(m[1]);
    else if (!text) wanted.forEach(function (f) { if (/\.data$/.test(f)) whole[f] = true; }), dataLoaded = 0;
    show();
  };
  if (window.PerformanceObserver) {
    try {
      new PerformanceObserver(function (list) {
        list.getEntries().forEach(function (e) {
          var f = e.name.split("/").pop().split("?")[0];
          if (wanted.indexOf(f) >= 0 && !/\.data$/.test(f)) whole[f] = true;
        });
        show();
      }).observe({ type: "resource", buffered: true });
    } catch (e) {}
  }
  fetch("site.json").then(function (r) { return r.ok ? r.json() : null; }).then(function (j) {
    sizes = j && j.sizes;
    show();
  }).catch(function () {});
  Module.skelmirLoaded = wanted.concat(["site.json"]);
})();

// The notes over the menu (the install offer, the iOS hint, the new version): shown only while the
// menu is, in the top right corner inside the safe area, each once.
var Notes = (function () {
  var box = document.getElementById("notes");
  var notes = {};
  var onMenu = false;
  function place() {
    var any = false;
    for (var k in notes) {
      notes[k].hidden = !onMenu;
      any = any || onMenu;
    }
    box.style.display = any ? "flex" : "none";
  }
  return {
    add: function (key, text, action, actionLabel) {
      if (notes[key]) return;
      var n = document.createElement("div");
      n.className = "note";
      n.id = "note-" + key;
      var t = document.createElement("span");
      t.textContent = text;
      n.appendChild(t);
      if (action) {
        var b = document.createElement("button");
        b.textContent = actionLabel;
        b.addEventListener("click", function (e) { e.stopPropagation(); action(); });
        n.appendChild(b);
        n.addEventListener("click", action);
      }
      var x = document.createElement("button");
      x.className = "close";
      x.setAttribute("aria-label", "Close");
      x.textContent = "\u2715";
      x.addEventListener("click", function (e) { e.stopPropagation(); Notes.remove(key, true); });
      n.appendChild(x);
      notes[key] = n;
      box.appendChild(n);
      place();
    },
    remove: function (key, dismissed) {
      if (!notes[key]) return;
      notes[key].remove();
      delete notes[key];
      if (dismissed) try { localStorage.setItem("skelmir-page/dismissed-" + key, "1"); } catch (e) {}
      place();
    },
    dismissed: function (key) {
      try { return localStorage.getItem("skelmir-page/dismissed-" + key) === "1"; } catch (e) { return false; }
    },
    scene: function (name) {
      onMenu = name === "scenes.MainMenuScene";
      place();
    }
  };
})();
Module.onScene = Notes.scene;

// Install: where the browser offers it, an "Install" note; on an iPhone or iPad (where only the
// share menu can) a short hint, until it is closed.
(function () {
  var offer = null;
  window.addEventListener("beforeinstallprompt", function (e) {
    e.preventDefault();
    offer = e;
    Module.skelmirInstallOffered = true;
    if (!Notes.dismissed("install"))
      Notes.add("install", "Use Skelmir offline, from your home screen", function () {
        if (!offer) return;
        offer.prompt();
        offer.userChoice.then(function () { Notes.remove("install"); });
        offer = null;
      }, "Install");
  });
  window.addEventListener("appinstalled", function () { Notes.remove("install"); });
  var ua = navigator.userAgent || "";
  var ios = /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && (navigator.maxTouchPoints || 0) > 1);
  var standalone = navigator.standalone || (window.matchMedia && matchMedia("(display-mode: standalone), (display-mode: fullscreen)").matches);
  if (ios && !standalone && !Notes.dismissed("ios"))
    Notes.add("ios", "To install: tap the Share button, then \u201CAdd to Home Screen\u201D");
})();

// Offline: the worker keeps the site; a newer build waits until the user taps the note.
(function () {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  var reloading = false;
  function offerUpdate(worker) {
    Module.skelmirUpdateReady = true;
    Notes.add("update", "A new version is ready - tap to reload", function () {
      worker.postMessage({ type: "activate" });
    }, "Reload");
  }
  navigator.serviceWorker.addEventListener("controllerchange", function () {
    if (!Module.skelmirUpdateReady || reloading) return;
    reloading = true;
    location.reload();
  });
  function start() {
    navigator.serviceWorker.register("sw.js").then(function (reg) {
      Module.skelmirWorker = reg;
      if (reg.waiting && navigator.serviceWorker.controller) offerUpdate(reg.waiting);
      reg.addEventListener("updatefound", function () {
        var w = reg.installing;
        if (!w) return;
        w.addEventListener("statechange", function () {
          if (w.state === "installed" && navigator.serviceWorker.controller) offerUpdate(w);
        });
      });
      return navigator.serviceWorker.ready;
    }).then(function (reg) {
      // What the page loaded before the worker was there joins its cache.
      if (reg.active) reg.active.postMessage({ type: "keep", urls: Module.skelmirLoaded });
      Module.skelmirOffline = true;
    }).catch(function (e) { console.warn("offline: the worker could not start: " + e); });
  }
  // After the first frame, so that it does not compete with the app's own files.
  var first = Module.onFirstFrame;
  Module.onFirstFrame = function () {
    if (first) first();
    start();
  };
})();
