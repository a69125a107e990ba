// The embed: one script on a page makes every element with a data-vgaintro-src attribute a
// player of the intro image at that address (relative to the page); an empty value or "demo"
// plays the built-in demo. Keys reach an intro while its player has the focus (click it).
// A failure to load shows its message in the element itself.
import { Player } from './player.js';

for (const element of document.querySelectorAll('[data-vgaintro-src]')) {
  const src = element.getAttribute('data-vgaintro-src').trim();
  Player.create(element)
    .then((player) => {
      // For the page's own scripts: element.vgaintroPlayer is the Player.
      element.vgaintroPlayer = player;
      return src === '' || src === 'demo' ? player.playDemo() : player.playUrl(src);
    })
    .catch(() => {});
}
