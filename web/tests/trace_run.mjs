// The headless player on the wasm core, under Node: writes the run's trace (JSON Lines) to
// standard output, byte for byte what `vgaintro play IMAGE --headless --trace -` writes, and a
// fault of the image's x86 code on standard error with status 1, as that command does.
// Usage: node trace_run.mjs CORE_DIR (IMAGE|demo) [KEYS] [MAX_RETRACES] [native|x86] [sliced]
// `sliced` runs as the page does, a few retraces at a time, and suspends the run at every retrace
// and wherever the x86 engine looks up from the image's code, as when the page takes its thread
// back; the number of suspensions inside the code goes to the file named by VGAINTRO_SLICES_TO,
// when set.
import { readFileSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const [coreDir, image, keys = '', maxRetraces = '', engine = 'native', mode = ''] =
  process.argv.slice(2);
if (!coreDir || !image || !['', 'sliced'].includes(mode)) {
  process.stderr.write('vgaintro: usage: node trace_run.mjs CORE_DIR (IMAGE|demo) [KEYS] [MAX_RETRACES] [native|x86] [sliced]\n');
  process.exit(2);
}
const { Core, RunState } = await import(pathToFileURL(path.join(coreDir, 'core.js')));
const core = await Core.create(
  await WebAssembly.compile(readFileSync(path.join(coreDir, 'vgaintro-core.wasm'))));
core.setEngine(engine);
try {
  if (image === 'demo') core.loadDemo();
  else core.loadImage(readFileSync(image), image);
  if (keys) core.setKeys(keys);
} catch (e) {
  process.stderr.write(`vgaintro: ${e.message}\n`);
  process.exit(2);
}
if (maxRetraces !== '') core.setMaxRetraces(Number(maxRetraces));
core.setTracing(true);
if (mode === 'sliced') {
  core.sliceMs = 0;
  core.start();
  while (core.running()) {
    if (core.busy) core.proceed();
    else core.advance(3);
  }
  if (process.env.VGAINTRO_SLICES_TO) {
    writeFileSync(process.env.VGAINTRO_SLICES_TO, `${core.guestSlices}\n`);
  }
} else {
  core.runToEnd();
}
process.stdout.write(core.trace());
for (const note of core.notes()) process.stderr.write(`vgaintro: ${note} (reported once)\n`);
if (core.state() === RunState.failed) {
  process.stderr.write(`vgaintro: ${core.message()}\n`);
  process.exitCode = 1;
} else {
  process.exitCode = core.state() === RunState.stopped ? 3 : core.exitCode();
}
