// The closing 80 x 25 text screen as text: one line per row, runs of cells with the same
// colours in one span, each character the Unicode one that its code page 437 glyph shows.
// A monospace font sized so that 80 columns and 25 rows fill the 4:3 screen.
const hex = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;

export function renderClosingScreen(pre, cells) {
  const doc = pre.ownerDocument;
  pre.textContent = '';
  for (let row = 0; row < 25; row += 1) {
    let run = null;
    let runKey = '';
    for (let column = 0; column < 80; column += 1) {
      const cell = cells[row * 80 + column];
      const key = `${cell.fg}/${cell.bg}/${cell.blink}`;
      if (!run || key !== runKey) {
        run = doc.createElement('span');
        run.style.color = hex(cell.fg);
        run.style.backgroundColor = hex(cell.bg);
        if (cell.blink) run.className = 'blink';
        runKey = key;
        pre.append(run);
      }
      run.textContent += cell.ch;
    }
    if (row < 24) pre.append('\n');
  }
}

let advancePerEm = null;

// The font's character advance as a share of its size, measured once.
function measureAdvance(doc, family) {
  if (advancePerEm === null) {
    const context = doc.createElement('canvas').getContext('2d');
    context.font = `100px ${family}`;
    advancePerEm = context.measureText('M'.repeat(10)).width / 1000 || 0.6;
  }
  return advancePerEm;
}

export function fitClosingScreen(pre, screen) {
  const box = screen.getBoundingClientRect();
  if (box.width === 0) return;
  const family = getComputedStyle(pre).fontFamily;
  const size = box.width / 80 / measureAdvance(pre.ownerDocument, family);
  pre.style.fontSize = `${size}px`;
  pre.style.lineHeight = `${box.height / 25}px`;
}
