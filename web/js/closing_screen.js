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

let metrics = null;

// The font's character advance and the height of its line boxes as shares of its size,
// measured once.
function measureFont(doc, family) {
  if (metrics === null) {
    const context = doc.createElement('canvas').getContext('2d');
    context.font = `100px ${family}`;
    const m = context.measureText('M'.repeat(10));
    const box = m.fontBoundingBoxAscent + m.fontBoundingBoxDescent;
    metrics = { advance: m.width / 1000 || 0.6, box: box > 0 ? box / 100 : 1.17 };
  }
  return metrics;
}

// Sizes the layer to a screen of `width` x `height` CSS pixels: each of the 25 lines takes a
// row of cells, and the lines are then narrowed or widened to the 80 columns.
export function fitClosingScreen(pre, width, height) {
  if (width === 0) return;
  const font = measureFont(pre.ownerDocument, getComputedStyle(pre).fontFamily);
  const row = height / 25;
  const size = row / font.box;
  const natural = 80 * font.advance * size;
  pre.style.fontSize = `${size}px`;
  pre.style.lineHeight = `${row}px`;
  pre.style.width = `${natural}px`;
  pre.style.transform = `scaleX(${width / natural})`;
}
