// Import of the WebAssembly worker (worker_main.cpp). worker.js supplies kuvPost(json) on the
// module object.
mergeInto(LibraryManager.library, {
  kuv_post: function (ptr, length) {
    var parts = [];
    var base = ptr >> 1;
    for (var i = 0; i < length; i += 8192) {
      parts.push(String.fromCharCode.apply(null, HEAPU16.subarray(base + i, base + Math.min(length, i + 8192))));
    }
    Module['kuvPost'](parts.join(''));
  },
});
