// The closing 80 x 25 text screen as a transparent layer of text over the canvas, which shows
// the screen itself in the VGA's 9 x 16 font: each character lies over its own cell, so that
// selecting, copying and finding in the page work on what is shown. Each character is the
// Unicode one that its code page 437 glyph shows.

export function renderClosingScreen(pre, cells) {
  const lines = [];
  for (let row = 0; row < 25; row += 1) {
    lines.push(cells.slice(row * 80, row * 80 + 80).map((cell) => cell.ch).join(''));
  }
  pre.textContent = lines.join('\n');
}

// The layer is laid out at one large font size, whatever the screen's size, and then scaled
// onto the screen: small sizes would round each glyph's advance and each line's box to whole
// pixels and let the rounding add up across 80 columns and 25 lines.
const LAYOUT_FONT_PX = 32;

// Sizes the layer to a screen of `width` x `height` CSS pixels: the lines are as high as the
// font's own glyph boxes (so that a selection's boxes are the cells), and the whole layer is
// then scaled to 80 x 25 cells as laid out, not as the font's metrics predict.
export function fitClosingScreen(pre, width, height) {
  if (width === 0 || height === 0 || !pre.firstChild) return;
  const style = pre.style;
  style.transform = 'none';
  style.fontSize = `${LAYOUT_FONT_PX}px`;
  style.lineHeight = 'normal';
  style.width = 'max-content';
  const glyph = pre.ownerDocument.createRange();
  glyph.setStart(pre.firstChild, 0);
  glyph.setEnd(pre.firstChild, 1);
  const line = glyph.getBoundingClientRect().height || LAYOUT_FONT_PX * 1.17;
  // A fixed height, so that a line holding a glyph from a fallback font is no higher.
  style.lineHeight = `${line}px`;
  const laid = pre.getBoundingClientRect();
  if (laid.width === 0 || laid.height === 0) return;
  style.transform = `scale(${width / laid.width}, ${height / laid.height})`;
}
