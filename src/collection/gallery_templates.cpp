/*
 * Holds the site's HTML, style sheet and script as raw strings, and fills the {{name}} slots of
 * the HTML. Values are inserted as they come, so callers escape plain text first and pass ready
 * markup unescaped. The style sheet and the index script are written out without filling. The
 * pieces depend on each other through ids, classes and data attributes: renaming one in a template
 * means changing the selectors in the style sheet and the lookups in the script as well.
 */
#include "collection/gallery_templates.hpp"

namespace vgaintro::collection {

// The script element stands at the end of the body because the script looks up the cards and
// inputs as soon as it runs. The form's onsubmit keeps Enter in the search box from reloading the
// page and losing the filters. {{count}} is what a reader without scripts sees; the script
// rewrites that line at once. {{cards}} is directly followed by the closing tag, since each card
// ends with its own line break.
const std::string_view kIndexTemplate = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{title}}</title>
<link rel="stylesheet" href="gallery.css">
<link rel="icon" href="data:,">
</head>
<body>
<header>
<h1>{{title}}</h1>
<form class="filters" role="search" onsubmit="return false">
<label for="search">Search</label>
<input id="search" type="search" placeholder="id text, message, file name, effect" autocomplete="off">
<label><input type="checkbox" id="only-presentation"> vgaintro's presentation only</label>
<label><input type="checkbox" id="only-limits"> breaking limits only</label>
</form>
<p id="shown" aria-live="polite">{{count}} intros</p>
</header>
<main>
<ul class="cards">
{{cards}}</ul>
</main>
<footer><p>Made with {{software}}.</p></footer>
<script src="gallery.js"></script>
</body>
</html>
)";

// Paths are relative to index.html at the site's root. The preview is only named in data-preview,
// so the browser does not fetch it until the script makes it the image's source. The script
// compares data-presentation with "yes" and data-limits with "0", so these values must keep their
// form. The fixed width and height reserve the picture's place while it loads lazily.
const std::string_view kCardTemplate =
    R"(<li class="card" data-search="{{search}}" data-presentation="{{presentation}}" data-limits="{{limits}}">
<a href="i/{{sha}}/index.html">
<img src="i/{{sha}}/poster.png" data-preview="i/{{sha}}/preview.gif" width="640" height="480" loading="lazy" decoding="async" alt="{{alt}}">
<span class="id">{{id}}</span>
</a>
<p class="facts">{{facts}}</p>
</li>
)";

// The page is two folders below the root, hence the ../../ in its links, while inspect.json lies
// beside it. {{player}}, {{limits}} and {{downloads}} take markup; the other slots take escaped
// text. The closing screen is in a pre element because its line breaks and spacing matter.
const std::string_view kIntroTemplate = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{id}} - {{title}}</title>
<link rel="stylesheet" href="../../gallery.css">
<link rel="alternate" type="application/json" href="inspect.json" title="inspect report">
<link rel="icon" href="data:,">
</head>
<body>
<nav><a href="../../index.html">All intros</a></nav>
<main class="intro">
<h1>{{id}}</h1>
<div class="player" id="player">
{{player}}
</div>
<section aria-labelledby="message-heading">
<h2 id="message-heading">Message</h2>
<p class="message">{{message}}</p>
</section>
<section aria-labelledby="closing-heading">
<h2 id="closing-heading">Closing screen</h2>
<pre class="closing" id="closing">{{closing}}</pre>
</section>
<section aria-labelledby="facts-heading">
<h2 id="facts-heading">Facts</h2>
<dl class="facts">
<dt>Found as</dt><dd>{{names}}</dd>
<dt>Size</dt><dd>{{size}}</dd>
<dt>Effects</dt><dd>{{effects}}</dd>
<dt>Code</dt><dd>{{code}}</dd>
<dt>Limits</dt><dd>{{limits}}</dd>
<dt>SHA-256</dt><dd><code>{{sha}}</code></dd>
</dl>
</section>
<section aria-labelledby="downloads-heading">
<h2 id="downloads-heading">Downloads</h2>
<ul class="downloads">
{{downloads}}</ul>
</section>
</main>
</body>
</html>
)";

// The player's embed: embed.js makes the element a player that shows the poster under a play
// button and plays on a click. Until it has (and where it cannot: module scripts and the image's
// fetch do not work from file://) the poster stands over the same place, and the box keeps the
// player's height (4:3 and its button bar), so nothing below moves when it comes.
const std::string_view kPlayerTemplate =
    R"(<div class="embed" data-vgaintro-src="{{image}}" data-vgaintro-poster="poster.png">
<div class="still" id="still"><img src="poster.png" width="640" height="480" alt="{{alt}}"></div>
</div>
<p class="note" id="player-note">Click the picture to play {{id}}; keys reach the intro while the player has the focus, and Esc ends it.</p>
<script>
(function () {
  var embed = document.querySelector('.embed');
  var still = document.getElementById('still');
  if (location.protocol === 'file:') {
    document.getElementById('player-note').textContent = 'Browsers run the player only from ' +
      'a web server: serve the site\'s folder (for example with python3 -m http.server) and ' +
      'open it there.';
  }
  embed.addEventListener('vgaintro-ready', function () { still.remove(); });
})();
</script>
<script type="module" src="{{embed}}"></script>)";

// Here the poster is a direct child of the player box, not inside a .still element, which is why
// the style sheet names both ".player > img" and ".still img".
const std::string_view kNoPlayerTemplate =
    R"(<img src="poster.png" width="640" height="480" alt="{{alt}}">
<p class="note">The web player is left out of this gallery (it was made without a web player build).</p>)";

// The embed's minimum height follows the player's width: 75cqw is three quarters of it, so 640
// pixels give 480, plus 2.5rem for the button bar. The cqw unit refers to .player, which must keep
// its container-type for that. The .still box is positioned absolutely and so adds no height of
// its own. A focused card draws the outline itself, because its hidden overflow would clip the one
// of the link inside.
const std::string_view kStyleSheet =
    R"(:root { color-scheme: dark; --fg: #e8e8f0; --bg: #14141c; --card: #20202c; --accent: #8fc8ff; }
* { box-sizing: border-box; }
body { margin: 0; font-family: system-ui, sans-serif; color: var(--fg); background: var(--bg); line-height: 1.4; }
header, main, footer, nav { max-width: 72rem; margin: 0 auto; padding: 0 1rem; }
a { color: var(--accent); }
a:focus-visible, button:focus-visible, input:focus-visible, .embed:focus-visible { outline: 3px solid var(--accent); outline-offset: 2px; }
.filters { display: flex; flex-wrap: wrap; gap: .5rem 1rem; align-items: center; }
.filters input[type=search] { min-width: 16rem; padding: .3rem .5rem; }
.cards { list-style: none; padding: 0; display: grid; gap: 1rem; grid-template-columns: repeat(auto-fill, minmax(16rem, 1fr)); }
.card { background: var(--card); border-radius: .4rem; overflow: hidden; }
.card[hidden] { display: none; }
.card a { display: block; text-decoration: none; color: inherit; }
.card a:focus-visible { outline: none; }
.card:focus-within { outline: 3px solid var(--accent); outline-offset: 2px; }
.card img, .player > img, .still img { display: block; width: 100%; height: auto; aspect-ratio: 4 / 3; background: #000; image-rendering: auto; }
.card .id { display: block; padding: .4rem .6rem 0; font-weight: 600; overflow-wrap: anywhere; }
.card .facts { margin: .2rem .6rem .6rem; font-size: .85rem; opacity: .85; }
.intro .player { max-width: 640px; container-type: inline-size; }
.embed { position: relative; width: 100%; min-height: calc(75cqw + 2.5rem); }
.still { position: absolute; left: 0; top: 0; width: 100%; }
.note { font-size: .9rem; opacity: .85; }
.message { overflow-wrap: anywhere; }
.closing { font-family: ui-monospace, monospace; background: #000; color: #ccc; padding: .5rem; overflow-x: auto; user-select: text; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: .2rem 1rem; }
dl.facts dd { margin: 0; overflow-wrap: anywhere; }
@media (prefers-reduced-motion: reduce) { .card img { transition: none; } }
)";

// A card is shown when its text holds every search word, in any order and also as part of a longer
// word, and it passes the ticked filters. An empty box leaves no words, which matches all cards.
// The searchable texts are lowered once at load, not on each key press. focusin and focusout are
// used because they bubble from the link up to the card, as focus and blur do not. With reduced
// motion asked for, play does nothing and the poster stays.
const std::string_view kIndexScript =
    R"(// The index's search and filters, on the page itself, and the previews on hover and focus.
(function () {
  'use strict';
  var cards = Array.prototype.slice.call(document.querySelectorAll('.card'));
  var search = document.getElementById('search');
  var onlyPresentation = document.getElementById('only-presentation');
  var onlyLimits = document.getElementById('only-limits');
  var shown = document.getElementById('shown');
  // Lower case here as well: the page's text is Unicode (code page 437's letters), which only
  // the browser lowers as the search box's text is lowered.
  var texts = cards.map(function (card) { return card.getAttribute('data-search').toLowerCase(); });
  function apply() {
    var words = search.value.toLowerCase().split(/\s+/).filter(Boolean);
    var count = 0;
    cards.forEach(function (card, n) {
      var text = texts[n];
      var match = words.every(function (word) { return text.indexOf(word) >= 0; }) &&
        (!onlyPresentation.checked || card.getAttribute('data-presentation') === 'yes') &&
        (!onlyLimits.checked || card.getAttribute('data-limits') !== '0');
      card.hidden = !match;
      if (match) count += 1;
    });
    shown.textContent = count === cards.length ? cards.length + ' intros'
                                               : count + ' of ' + cards.length + ' intros shown';
  }
  [search, onlyPresentation, onlyLimits].forEach(function (input) {
    input.addEventListener('input', apply);
  });
  var still = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  cards.forEach(function (card) {
    var image = card.querySelector('img');
    var poster = image.getAttribute('src');
    var preview = image.getAttribute('data-preview');
    function play() { if (!still) image.src = preview; }
    function stop() { image.src = poster; }
    card.addEventListener('mouseenter', play);
    card.addEventListener('mouseleave', stop);
    card.addEventListener('focusin', play);
    card.addEventListener('focusout', stop);
  });
  apply();
})();
)";

// Goes through the template once, left to right, and never scans inserted values, so braces in an
// intro's message are not taken for slots. With x as 1, "a{{x}}b" has open 1 and close 4, the key
// is "x", the scan resumes at 6, and the result is "a1b". When a name is listed twice, its first
// value counts.
std::string fill_template(std::string_view text,
                          const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out;
  out.reserve(text.size() * 2);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find("{{", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find("}}", open + 2);
    // An opening without a closing pair is no slot: the append after the loop copies it with the
    // rest of the text.
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::string_view key = text.substr(open + 2, close - open - 2);
    bool found = false;
    for (const auto& [name, value] : values) {
      if (name == key) {
        out += value;
        found = true;
        break;
      }
    }
    // An unknown name stays in the output with its braces, so a misspelt slot shows on the page
    // instead of vanishing.
    if (!found) out.append(text.substr(open, close + 2 - open));
    at = close + 2;
  }
  // `at` is at most the text's size here, and substr at exactly the size gives an empty piece, so
  // a template ending in a slot needs no special case.
  out.append(text.substr(at));
  return out;
}

}  // namespace vgaintro::collection
