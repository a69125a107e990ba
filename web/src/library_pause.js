// The two places the wasm core's run may suspend until the page calls Module.vgaintroResume:
// at a retrace, where Module.vgaintroShouldPause decides whether the run goes on at once
// (retraces are due now); and while the image's own code runs long between two retraces, where
// Module.vgaintroShouldYield decides whether the page needs its thread back first.
mergeInto(LibraryManager.library, {
  vgaintro_pause_at_retrace__deps: ['$Asyncify'],
  vgaintro_pause_at_retrace: function (waitIndex) {
    if (Asyncify.state === Asyncify.State.Normal &&
        !(Module['vgaintroShouldPause'] && Module['vgaintroShouldPause'](waitIndex))) {
      return;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Module['vgaintroResume'] = wakeUp;
    });
  },
  vgaintro_guest_poll__deps: ['$Asyncify'],
  vgaintro_guest_poll: function () {
    if (Asyncify.state === Asyncify.State.Normal &&
        !(Module['vgaintroShouldYield'] && Module['vgaintroShouldYield']())) {
      return;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Module['vgaintroResume'] = wakeUp;
    });
  },
});
