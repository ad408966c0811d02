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
