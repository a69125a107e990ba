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

let metrics = null;

// The font's character advance and the height of its text boxes (what a span's background
// covers) as shares of its size, measured once.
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

// The VGA's cells are tall (9 x 16 dots on a 4:3 screen): the font takes the row's height, so
// that the colours of neighbouring rows meet, and the lines are then narrowed to 80 columns.
export function fitClosingScreen(pre, screen) {
  const box = screen.getBoundingClientRect();
  if (box.width === 0) return;
  const font = measureFont(pre.ownerDocument, getComputedStyle(pre).fontFamily);
  const row = box.height / 25;
  const size = row / font.box;
  const natural = 80 * font.advance * size;
  pre.style.fontSize = `${size}px`;
  pre.style.lineHeight = `${row}px`;
  pre.style.width = `${natural}px`;
  pre.style.transform = `scaleX(${box.width / natural})`;
}
