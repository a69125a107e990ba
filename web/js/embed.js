// The embed: one script on a page makes every element with a data-vgaintro-src attribute a
// player. The attribute holds the intro image's address (relative to the page), or several
// separated by spaces to play in turn; an empty value or "demo" is the built-in demo. Each
// shows a poster and plays on a click, one at a time; keys reach an intro while its player has
// the focus. The attributes beside it (all optional):
//   data-vgaintro-poster="ADDRESS"  an image shown before the first click, instead of the
//                                   intro's first frame after its entry transition
//   data-vgaintro-autoplay          play at once, without a click
//   data-vgaintro-loop              after the end (of the last intro) start again
//   data-vgaintro-length="SECONDS"  press Esc for the viewer after this long (for loops)
//   data-vgaintro-end-seconds="S"   how long the closing screen stays before a loop goes on (4)
//   data-vgaintro-concurrent        play alongside other players rather than one at a time
//   data-vgaintro-look="scanlines"  dark gaps between the scan lines where they fit
//   data-vgaintro-controls="none"   no button bar
//   data-vgaintro-engine="x86"      run the image's own DOS code on the emulated CPU instead of
//                                   vgaintro's presentation routines
//   data-vgaintro-renderer="2d"     canvas 2D rather than WebGL 2 ("webgl": WebGL 2 even where
//                                   the browser draws it in software)
// The element fires `play`, `pause` and `ended` events; element.vgaintroPlayer is its player
// (with play(), pause() and restart()), set before the element's `vgaintro-ready` event.
import { Player } from './player.js';

const attribute = (element, name) => element.getAttribute(`data-vgaintro-${name}`);
const flag = (element, name) => element.hasAttribute(`data-vgaintro-${name}`);
const seconds = (text) => {
  const value = Number(text);
  return text !== null && Number.isFinite(value) && value >= 0 ? value : undefined;
};

async function embed(element) {
  const sources = (attribute(element, 'src') ?? '').trim().split(/\s+/).filter(Boolean);
  const player = await Player.create(element, {
    loop: flag(element, 'loop'),
    length: seconds(attribute(element, 'length')),
    endSeconds: seconds(attribute(element, 'end-seconds')),
    concurrent: flag(element, 'concurrent'),
    look: attribute(element, 'look') ?? 'plain',
    controls: attribute(element, 'controls') !== 'none',
    engine: attribute(element, 'engine') ?? 'native',
    renderer: attribute(element, 'renderer') ?? 'auto',
  });
  player.setPlaylist(sources);
  element.vgaintroPlayer = player;
  element.dispatchEvent(new CustomEvent('vgaintro-ready', { detail: { player } }));
  if (flag(element, 'autoplay')) await player.play();
  else await player.cue(attribute(element, 'poster'));
}

for (const element of document.querySelectorAll('[data-vgaintro-src]')) {
  // A failure to load shows its message in the element itself.
  embed(element).catch(() => {});
}
