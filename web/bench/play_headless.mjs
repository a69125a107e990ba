// The headless player's plain run on the wasm core under Node, without a trace, as
// `vgaintro play --headless --keys KEYS [--engine ENGINE]`: the presentation's output on
// standard output. For timing the core against the native player as whole processes.
// Usage: node play_headless.mjs CORE_DIR KEYS [native|x86]
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [coreDir, keys, engine = 'native'] = process.argv.slice(2);
const { Core } = await import(pathToFileURL(path.join(coreDir, 'core.js')));
const core = await Core.create(
  await WebAssembly.compile(readFileSync(path.join(coreDir, 'vgaintro-core.wasm'))));
core.setEngine(engine);
core.loadDemo();
core.setKeys(keys);
core.runToEnd();
process.stdout.write(core.console());
process.exitCode = core.exitCode();
