// Imports of the WebAssembly worker (worker_main.cpp). worker.js supplies, on the module object,
// kuvTakeMessage() (the next queued message in the engine's compact form, or null),
// kuvWaitMessage() (a promise of the next one), kuvPost(json) and kuvFail(reason).
mergeInto(LibraryManager.library, {
  kuv_next_message__deps: ['malloc'],
  kuv_next_message: function () {
    function store(text) {
      var ptr = _malloc(4 + text.length * 2);
      HEAPU32[ptr >> 2] = text.length;
      var base = (ptr + 4) >> 1;
      for (var i = 0; i < text.length; i++) HEAPU16[base + i] = text.charCodeAt(i);
      return ptr;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      // A message already queued answers at once, without suspending the engine.
      var queued = Module['kuvTakeMessage']();
      if (queued !== null) {
        wakeUp(store(queued));
        return;
      }
      Module['kuvWaitMessage']().then(function (text) {
        // The engine resumes inside this call; a failure that C++ cannot catch (the stack of
        // a very deep recursion running out) surfaces here, not in the run's promise.
        try {
          wakeUp(store(text));
        } catch (e) {
          Module['kuvFail'](e);
        }
      });
    });
  },

  kuv_post: function (ptr, length) {
    var parts = [];
    var base = ptr >> 1;
    for (var i = 0; i < length; i += 8192) {
      parts.push(String.fromCharCode.apply(null, HEAPU16.subarray(base + i, base + Math.min(length, i + 8192))));
    }
    Module['kuvPost'](parts.join(''));
  },
});
