// Writes the deployable folder of the web player: only what a web server needs, every file but
// the pages and embed.js under a name that carries a hash of its content (so that a server may
// let browsers keep them for ever), and the references between them rewritten to those names.
// index.html, embed-example.html and embed.js keep their names: they are the addresses pages
// use. Usage: node make_dist.mjs STAGE_DIR DIST_DIR
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, mkdirSync, rmSync, renameSync, existsSync } from 'node:fs';
import path from 'node:path';

const [stage, dist] = process.argv.slice(2);
if (!stage || !dist) {
  process.stderr.write('vgaintro: usage: node make_dist.mjs STAGE_DIR DIST_DIR\n');
  process.exit(2);
}

// Files in the order they are named: each refers only to files before it.
const hashed = ['vgaintro-core.wasm', 'default8x16.psf', 'vgaintro-core.js', 'clock.js',
  'scancodes.js', 'closing_screen.js', 'screen_renderer.js', 'core.js', 'player.js'];
const kept = ['embed.js', 'index.html', 'embed-example.html'];

const names = new Map(); // file -> its name in dist
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// References are the file's name in quotes, with or without a leading './'.
function rewrite(text) {
  let out = text;
  for (const [file, name] of names) {
    out = out.replace(new RegExp(`(["'\`])(\\./)?${escape(file)}\\1`, 'g'),
      (_, quote, dot) => `${quote}${dot ?? ''}${name}${quote}`);
  }
  return out;
}

const temporary = `${dist}.partial`;
rmSync(temporary, { recursive: true, force: true });
mkdirSync(temporary, { recursive: true });
const textual = (file) => /\.(js|html)$/.test(file);
for (const file of hashed) {
  let bytes = readFileSync(path.join(stage, file));
  if (textual(file)) bytes = Buffer.from(rewrite(bytes.toString('utf8')));
  const hash = createHash('sha256').update(bytes).digest('hex').slice(0, 10);
  const extension = path.extname(file);
  const name = `${path.basename(file, extension)}.${hash}${extension}`;
  writeFileSync(path.join(temporary, name), bytes);
  names.set(file, name);
}
for (const file of kept) {
  writeFileSync(path.join(temporary, file), rewrite(readFileSync(path.join(stage, file), 'utf8')));
}
// The folder is replaced whole, so that no file of an older build stays in it.
if (existsSync(dist)) rmSync(dist, { recursive: true });
renameSync(temporary, dist);
