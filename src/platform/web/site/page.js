// The page around the app: the module's settings, and on the first touch the things a browser
// allows only after a gesture (full screen with the landscape lock, the motion sensors on phones
// that ask first).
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
      DeviceMotionEvent.requestPermission().catch(function () {});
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

// The app's files, run in this order: the packaged asset tree, the @4x pictures where the screen is
// dense enough for the app to pick them, then the app. The app draws @4x at 3.5 device pixels per
// unit of its 750 x 480 layout, letterboxed; the page can grow to the whole screen turned to
// landscape, so that is the size asked about. Without the @4x pictures the app uses the @3x ones.
(function () {
  var ratio = window.devicePixelRatio || 1;
  var w = Math.max(screen.width || 0, screen.height || 0, window.innerWidth || 0) * ratio;
  var h = Math.min(screen.width || 0, screen.height || 0) * ratio;
  if (!(h > 0)) h = (window.innerHeight || 0) * ratio;
  var dense = Math.min(w / 750, h / 480) >= 3.5;
  Module.skelmirPackages = dense ? ["skelmir-data.js", "skelmir-4x.js"] : ["skelmir-data.js"];
  Module.skelmirPackages.concat(["skelmir.js"]).forEach(function (src) {
    var s = document.createElement("script");
    s.src = src;
    s.async = false;  // run in the order added, each once loaded
    document.body.appendChild(s);
  });
})();
