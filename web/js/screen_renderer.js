// Draws the display's frame (320 x 400 scan lines, or the 720 x 400 dots of text mode) into a
// canvas whose backing store is the shown size in device pixels, "sharp bilinear" as the window
// player scales: each axis is enlarged by the largest whole factor that fits (nearest
// neighbour), and only that enlargement is filtered linearly to the final size. So every scan
// line and dot column gets its share of the device pixels at any size and pixel ratio, and only
// the edges between neighbours are blended. An axis smaller than the frame averages the dots
// each pixel covers. Rows may be darkened by the look's gains (255: unchanged), one per row.
// WebGL 2 does it in one small shader; without it, canvas 2D does the same in two steps.
// Where WebGL 2 would be drawn in software (no GPU, or one the browser does not trust), canvas 2D
// is used as well: a software rasteriser running the shader for every pixel of a large canvas
// 70 times a second falls far behind (at 2500 x 1900 it stalls the page for seconds), while the
// browser's own 2D scaling keeps up.

const VERTEX = `#version 300 es
in vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;

const FRAGMENT = `#version 300 es
precision highp float;
precision highp int;
uniform sampler2D frame;
uniform sampler2D gains;
uniform bool useGains;
uniform ivec2 source;
uniform ivec2 target;
out vec4 colour;

// The source positions (from first, up to four) and weights that make target position p.
void axis(int p, int src, int dst, out int first, out vec4 w) {
  if (dst >= src) {
    int k = dst / src;
    int prescaled = src * k;
    float u = (float(p) + 0.5) * float(prescaled) / float(dst) - 0.5;
    u = clamp(u, 0.0, float(prescaled - 1));
    float t = floor(u);
    int a = int(t) / k;
    int b = min(int(t) + 1, prescaled - 1) / k;
    first = a;
    w = b == a ? vec4(1.0, 0.0, 0.0, 0.0) : vec4(1.0 - (u - t), u - t, 0.0, 0.0);
  } else {
    float begin = float(p) * float(src) / float(dst);
    float end = float(p + 1) * float(src) / float(dst);
    first = int(floor(begin));
    for (int i = 0; i < 4; i += 1) {
      float lo = max(begin, float(first + i));
      float hi = min(end, float(first + i + 1));
      w[i] = max(0.0, hi - lo) / (end - begin);
    }
  }
}

void main() {
  int x = int(gl_FragCoord.x);
  int y = target.y - 1 - int(gl_FragCoord.y);
  int fx, fy;
  vec4 wx, wy;
  axis(x, source.x, target.x, fx, wx);
  axis(y, source.y, target.y, fy, wy);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < 4; j += 1) {
    if (wy[j] == 0.0) continue;
    int sy = min(fy + j, source.y - 1);
    vec3 row = vec3(0.0);
    for (int i = 0; i < 4; i += 1) {
      if (wx[i] == 0.0) continue;
      row += wx[i] * texelFetch(frame, ivec2(min(fx + i, source.x - 1), sy), 0).rgb;
    }
    sum += wy[j] * row;
  }
  if (useGains) sum *= texelFetch(gains, ivec2(y, 0), 0).r;
  colour = vec4(sum, 1.0);
}`;

// Whether the browser draws this context with a software rasteriser. Not every browser declines
// `failIfMajorPerformanceCaveat` for one, so the renderer's name is read as well.
// Asked once a page: the answer is the browser's and the machine's.
let software = null;
function drawnInSoftware(doc, attributes) {
  software ??= probeSoftware(doc, attributes);
  return software;
}

function probeSoftware(doc, attributes) {
  const gl = doc.createElement('canvas').getContext('webgl2', attributes);
  if (!gl) return false;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const names = [gl.getParameter(gl.RENDERER)];
  if (info) names.push(gl.getParameter(info.UNMASKED_RENDERER_WEBGL));
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  return names.some((name) => /swiftshader|llvmpipe|softpipe|software|basic render/i.test(name));
}

class WebGlDrawer {
  // `software`: accept a WebGL 2 that the browser draws in software.
  static create(canvas, { software = false } = {}) {
    const attributes = {
      alpha: false, antialias: false, depth: false, stencil: false, desynchronized: true,
      preserveDrawingBuffer: false, failIfMajorPerformanceCaveat: !software,
    };
    // Asked of a canvas of its own: a canvas that has had a WebGL context can have no other.
    if (!software && drawnInSoftware(canvas.ownerDocument, attributes)) return null;
    const gl = canvas.getContext('webgl2', attributes);
    if (!gl) return null;
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return gl.getShaderParameter(s, gl.COMPILE_STATUS) ? s : null;
    };
    const vertex = shader(gl.VERTEX_SHADER, VERTEX);
    const fragment = shader(gl.FRAGMENT_SHADER, FRAGMENT);
    if (!vertex || !fragment) return null;
    const program = gl.createProgram();
    gl.attachShader(program, vertex);
    gl.attachShader(program, fragment);
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
    return new WebGlDrawer(gl, program);
  }

  constructor(gl, program) {
    this.kind = 'webgl';
    this.gl = gl;
    this.program = program;
    gl.useProgram(program);
    // One triangle over the whole canvas.
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    const texture = (unit) => {
      const t = gl.createTexture();
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, t);
      for (const p of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) {
        gl.texParameteri(gl.TEXTURE_2D, p, gl.NEAREST);
      }
      for (const p of [gl.TEXTURE_WRAP_S, gl.TEXTURE_WRAP_T]) {
        gl.texParameteri(gl.TEXTURE_2D, p, gl.CLAMP_TO_EDGE);
      }
      return t;
    };
    this.frameTexture = texture(0);
    this.gainTexture = texture(1);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.uniform1i(gl.getUniformLocation(program, 'frame'), 0);
    gl.uniform1i(gl.getUniformLocation(program, 'gains'), 1);
    this.where = {
      useGains: gl.getUniformLocation(program, 'useGains'),
      source: gl.getUniformLocation(program, 'source'),
      target: gl.getUniformLocation(program, 'target'),
    };
    this.frameSize = [0, 0];
    this.gains = null;
  }

  draw(frame, gains) {
    const { gl } = this;
    const { width, height } = gl.canvas;
    gl.activeTexture(gl.TEXTURE0);
    if (this.frameSize[0] !== frame.width || this.frameSize[1] !== frame.height) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, frame.width, frame.height, 0, gl.RGBA,
        gl.UNSIGNED_BYTE, frame.rgba);
      this.frameSize = [frame.width, frame.height];
    } else {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, frame.width, frame.height, gl.RGBA,
        gl.UNSIGNED_BYTE, frame.rgba);
    }
    if (gains && gains !== this.gains) {
      gl.activeTexture(gl.TEXTURE1);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.R8, gains.length, 1, 0, gl.RED, gl.UNSIGNED_BYTE, gains);
    }
    this.gains = gains;
    gl.uniform1i(this.where.useGains, gains ? 1 : 0);
    gl.uniform2i(this.where.source, frame.width, frame.height);
    gl.uniform2i(this.where.target, width, height);
    gl.viewport(0, 0, width, height);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }

  // RGBA of the canvas, top row first; only valid in the task that drew (the buffer is not
  // preserved), so the caller draws first.
  pixels() {
    const { gl } = this;
    const { width, height } = gl.canvas;
    const flipped = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, flipped);
    const out = new Uint8Array(flipped.length);
    const stride = width * 4;
    for (let y = 0; y < height; y += 1) {
      out.set(flipped.subarray((height - 1 - y) * stride, (height - y) * stride), y * stride);
    }
    return out;
  }
}

class CanvasDrawer {
  constructor(canvas) {
    this.kind = '2d';
    this.context = canvas.getContext('2d', { alpha: false, desynchronized: true });
    const doc = canvas.ownerDocument;
    this.frameCanvas = doc.createElement('canvas');
    this.frameContext = this.frameCanvas.getContext('2d', { alpha: false });
    this.prescaled = doc.createElement('canvas');
    this.prescaledContext = this.prescaled.getContext('2d', { alpha: false });
  }

  draw(frame, gains) {
    const { width, height } = this.context.canvas;
    const resize = (canvas, w, h) => {
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
    };
    resize(this.frameCanvas, frame.width, frame.height);
    this.frameContext.putImageData(new ImageData(frame.rgba, frame.width, frame.height), 0, 0);
    // Whole multiples by nearest neighbour, the rest filtered linearly (averaged when smaller).
    const kx = Math.max(1, Math.floor(width / frame.width));
    const ky = Math.max(1, Math.floor(height / frame.height));
    resize(this.prescaled, frame.width * kx, frame.height * ky);
    this.prescaledContext.imageSmoothingEnabled = false;
    this.prescaledContext.drawImage(this.frameCanvas, 0, 0, this.prescaled.width,
      this.prescaled.height);
    const c = this.context;
    const exact = this.prescaled.width === width && this.prescaled.height === height;
    c.imageSmoothingEnabled = !exact;
    c.imageSmoothingQuality = width < frame.width || height < frame.height ? 'high' : 'low';
    c.drawImage(this.prescaled, 0, 0, width, height);
    if (gains) {
      for (let row = 0; row < height; row += 1) {
        if (gains[row] === 255) continue;
        c.fillStyle = `rgba(0, 0, 0, ${1 - gains[row] / 255})`;
        c.fillRect(0, row, width, 1);
      }
    }
  }

  pixels() {
    const { width, height } = this.context.canvas;
    return new Uint8Array(this.context.getImageData(0, 0, width, height).data.buffer);
  }
}

export class ScreenRenderer {
  // `kind`: 'auto' (WebGL 2 where the browser draws it on a GPU, else canvas 2D), 'webgl'
  // (WebGL 2 even in software, else canvas 2D) or '2d'.
  constructor(canvas, { kind = 'auto' } = {}) {
    this.canvas = canvas;
    const webgl = kind === '2d' ? null : WebGlDrawer.create(canvas, { software: kind === 'webgl' });
    this.drawer = webgl || new CanvasDrawer(canvas);
    this.framesDrawn = 0;
  }

  get kind() { return this.drawer.kind; }

  // `frame` { width, height, rgba } may be a view into memory that changes later: it is drawn
  // at once and not kept. `gains` (canvas.height bytes, or null) darkens rows.
  draw(frame, gains = null) {
    this.drawer.draw(frame, gains);
    this.framesDrawn += 1;
  }

  // The canvas's RGBA pixels, top row first. WebGL keeps them only until the browser has shown
  // them (its buffer is not preserved, which spares a copy a frame), so read them in the task
  // that drew.
  pixels() {
    return this.drawer.pixels();
  }
}
