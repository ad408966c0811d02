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

// The app's files: the program, and the asset package of what the menu draws, in the density the
// app will draw, written into its file system before it starts; the rest of the assets stream in
// after the first frame (a screen opened before they are here waits for them). The app picks "@2x"
// from 1.5 device pixels per unit of its 750 x 480 layout, "@3x" from 2.5 and "@4x" from 3.5,
// letterboxed; the page can grow to the whole screen turned to landscape, so that is the size asked
// about. A window made larger later still has its pictures, drawn a little larger.
(function () {
  var ratio = window.devicePixelRatio || 1;
  var w = Math.max(screen.width || 0, screen.height || 0, window.innerWidth || 0) * ratio;
  var h = Math.min(screen.width || 0, screen.height || 0) * ratio;
  if (!(h > 0)) h = (window.innerHeight || 0) * ratio;
  var ppu = Math.min(w / 750, h / 480);
  var density = ppu >= 3.5 ? 4 : ppu >= 2.5 ? 3 : ppu >= 1.5 ? 2 : 1;
  var menuPackage = "skelmir-menu-" + density + "x.data", restPackage = "skelmir-" + density + "x.data";
  Module.skelmirDensity = density;
  Module.skelmirPackages = [menuPackage, restPackage];
  // The help slides come at 1, 2 and 3 pixels per unit; the help view shows the smallest that its
  // screen does not enlarge, and so the offline worker keeps that set alone (a pinch beyond it
  // fetches a sharper one while online).
  var slideDensity = Math.min(3, Math.max(1, Math.ceil(ppu - 0.05)));
  Module.skelmirSlideDensity = slideDensity;

  // A package: 8 digits giving the length of its index, the index ([[path, size], ...]), then the
  // files one after another. Fetched with its bytes counted as they come; gives [[path, bytes]].
  function fetchPackage(name, progress) {
    return fetch(name).then(function (r) {
      if (!r.ok) throw new Error(name + ": HTTP " + r.status);
      if (!r.body || !r.body.getReader) return r.arrayBuffer().then(function (b) { return new Uint8Array(b); });
      var reader = r.body.getReader(), parts = [], got = 0;
      function next() {
        return reader.read().then(function (c) {
          if (c.done) return;
          parts.push(c.value);
          got += c.value.length;
          if (progress) progress(got);
          return next();
        });
      }
      return next().then(function () {
        var all = new Uint8Array(got), at = 0;
        parts.forEach(function (p) { all.set(p, at); at += p.length; });
        return all;
      });
    }).then(function (all) {
      var head = Number(new TextDecoder().decode(all.subarray(0, 8)));
      var index = JSON.parse(new TextDecoder().decode(all.subarray(8, 8 + head)));
      var at = 8 + head, files = [];
      index.forEach(function (e) {
        files.push([e[0], all.subarray(at, at + e[1])]);
        at += e[1];
      });
      if (!(head > 0) || at !== all.length) throw new Error(name + ": not a whole package");
      return files;
    });
  }
  function install(files) {
    files.forEach(function (f) {
      var path = "/data/" + f[0];
      FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
      FS.writeFile(path, f[1]);
    });
  }

  // Progress while the first frame is awaited: the package reports its bytes as they come; the
  // program's files count once they are in. The sizes come from the build's list (site.json).
  var bar = document.getElementById("progress-bar"), label = document.getElementById("progress-label");
  var wanted = ["skelmir.js", "skelmir.wasm", menuPackage];
  var sizes = null, got = {}, whole = {};
  function mb(n) { return (n / 1048576).toFixed(1); }
  function show() {
    if (!bar || Module.skelmirFirstFrame) return;
    var total = 0, done = 0;
    wanted.forEach(function (f) {
      var n = sizes && sizes[f] ? sizes[f] : 0;
      total += n;
      done += whole[f] ? n : Math.min(n, got[f] || 0);
    });
    if (total > 0) {
      bar.style.width = (100 * done / total).toFixed(1) + "%";
      label.textContent = mb(done) + " of " + mb(total) + " MB";
    }
  }
  if (window.PerformanceObserver) {
    try {
      new PerformanceObserver(function (list) {
        list.getEntries().forEach(function (e) {
          var f = e.name.split("/").pop().split("?")[0];
          if (wanted.indexOf(f) >= 0) whole[f] = true;
        });
        show();
      }).observe({ type: "resource", buffered: true });
    } catch (e) {}
  }
  var sizesCame = fetch("site.json").then(function (r) { return r.ok ? r.json() : null; }).then(function (j) {
    sizes = j && j.sizes;
    show();
  }).catch(function () {});

  // The menu's package, asked for at once (beside the program), in the file system before main().
  var menu = fetchPackage(menuPackage, function (n) { got[menuPackage] = n; show(); });
  Module.preRun = [function () {
    Module.addRunDependency("skelmir-menu");
    menu.then(function (files) {
      install(files);
      Module.removeRunDependency("skelmir-menu");
    }).catch(function (e) {
      Module.onAbort("its files did not come (" + e.message + ")");
    });
  }];

  // The rest after the first frame; the app hears when it is here (or could not come, when it may
  // ask again). Its progress is there for the app's loading note (0..1).
  Module.skelmirRest = { state: "waiting", progress: 0 };
  // Gives a promise of the end of this try (kept, or failed).
  Module.skelmirLoadRest = function () {
    var rest = Module.skelmirRest;
    if (rest.state === "coming" || rest.state === "here") return rest.done;
    rest.state = "coming";
    return rest.done = sizesCame.then(function () {
      var total = sizes && sizes[restPackage];
      return fetchPackage(restPackage, function (n) { if (total) rest.progress = Math.min(1, n / total); });
    }).then(function (files) {
      install(files);
      rest.state = "here";
      rest.progress = 1;
      Module._skelmir_resources(1);
    }).catch(function (e) {
      console.warn("the trainer's files did not come: " + e.message);
      rest.state = "failed";
      Module._skelmir_resources(0);
    });
  };
  Module.skelmirLoaded = ["skelmir.js", "skelmir.wasm", menuPackage, restPackage, "site.json"];
  // The help slides of this screen's density, named in the build's list of files.
  Module.skelmirHelpSlides = function () {
    return Object.keys(sizes || {}).filter(function (f) {
      var m = /^content\/helpImages\/SkelmirHelp\d+(?:@([23])x)?\.jpg$/.exec(f);
      return m && (m[1] ? Number(m[1]) : 1) === slideDensity;
    }).sort();
  };

  var s = document.createElement("script");
  s.src = "skelmir.js";
  document.body.appendChild(s);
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
      // What the page loaded before the worker was there joins its cache; then every screen works
      // offline.
      navigator.serviceWorker.addEventListener("message", function (e) {
        if (e.data && e.data.type === "kept") Module.skelmirOffline = e.data.missing === 0;
      });
      if (reg.active) reg.active.postMessage({ type: "keep", urls: Module.skelmirLoaded.concat(Module.skelmirHelpSlides()) });
    }).catch(function (e) { console.warn("offline: the worker could not start: " + e); });
  }
  // After the rest of the app's files, so that it does not compete with them.
  Module.skelmirAfterRest = start;
})();

// After the first frame: the rest of the app's files, then the offline worker (which keeps the
// whole site, so that every screen works offline after this one load).
(function () {
  var first = Module.onFirstFrame;
  Module.onFirstFrame = function () {
    if (first) first();
    Module.skelmirLoadRest().then(function () {
      if (Module.skelmirAfterRest) Module.skelmirAfterRest();
    });
  };
})();
