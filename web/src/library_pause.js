// The retrace pause of the wasm core. The module decides through Module.vgaintroShouldPause
// whether the run goes on at once (retraces are due now) or suspends until the page calls
// Module.vgaintroResume.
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
});
