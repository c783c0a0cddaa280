// Drawing outlines of the report's pictures as the PDF writes them: an SVG path text turned into
// absolute moves, straight lines and cubic curves (quadratic curves and arcs become cubic curves).

export type PathOp =
  | { op: "M"; x: number; y: number }
  | { op: "L"; x: number; y: number }
  | { op: "C"; x1: number; y1: number; x2: number; y2: number; x: number; y: number }
  | { op: "Z" };

const ARGUMENTS: Record<string, number> = { m: 2, l: 2, h: 1, v: 1, c: 6, s: 4, q: 4, t: 2, a: 7, z: 0 };

/** The commands and numbers of a path text; an unknown letter ends it (as a browser stops drawing). */
function tokens(d: string): (string | number)[] {
  const out: (string | number)[] = [];
  const re = /([MmLlHhVvCcSsQqTtAaZz])|([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)|([\s,]+)|(.)/g;
  for (let m = re.exec(d); m; m = re.exec(d)) {
    if (m[1]) out.push(m[1]);
    else if (m[2]) out.push(Number(m[2]));
    else if (m[4]) break;
  }
  return out;
}

/** An elliptical arc from (x0, y0) as cubic curves (each at most a quarter turn). */
function arcToCurves(
  x0: number,
  y0: number,
  rxIn: number,
  ryIn: number,
  angle: number,
  largeArc: number,
  sweep: number,
  x: number,
  y: number,
): PathOp[] {
  if (x0 === x && y0 === y) return [];
  let rx = Math.abs(rxIn);
  let ry = Math.abs(ryIn);
  if (rx === 0 || ry === 0) return [{ op: "L", x, y }];
  const phi = (angle * Math.PI) / 180;
  const cos = Math.cos(phi);
  const sin = Math.sin(phi);
  const dx = (x0 - x) / 2;
  const dy = (y0 - y) / 2;
  const x1p = cos * dx + sin * dy;
  const y1p = -sin * dx + cos * dy;
  const lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    rx *= Math.sqrt(lambda);
    ry *= Math.sqrt(lambda);
  }
  const num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  const factor = (largeArc === sweep ? -1 : 1) * Math.sqrt(Math.max(0, num / den));
  const cxp = (factor * rx * y1p) / ry;
  const cyp = (-factor * ry * x1p) / rx;
  const cx = cos * cxp - sin * cyp + (x0 + x) / 2;
  const cy = sin * cxp + cos * cyp + (y0 + y) / 2;
  const angleOf = (ux: number, uy: number, vx: number, vy: number) => Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  const theta1 = angleOf(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  let delta = angleOf((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  if (!sweep && delta > 0) delta -= 2 * Math.PI;
  if (sweep && delta < 0) delta += 2 * Math.PI;
  const parts = Math.max(1, Math.ceil(Math.abs(delta) / (Math.PI / 2) - 1e-9));
  const step = delta / parts;
  const k = (4 / 3) * Math.tan(step / 4);
  const point = (t: number) => {
    const ex = rx * Math.cos(t);
    const ey = ry * Math.sin(t);
    return { x: cos * ex - sin * ey + cx, y: sin * ex + cos * ey + cy };
  };
  const tangent = (t: number) => {
    const ex = -rx * Math.sin(t);
    const ey = ry * Math.cos(t);
    return { x: cos * ex - sin * ey, y: sin * ex + cos * ey };
  };
  const ops: PathOp[] = [];
  for (let i = 0; i < parts; i++) {
    const t1 = theta1 + i * step;
    const t2 = t1 + step;
    const p1 = point(t1);
    const p2 = i === parts - 1 ? { x, y } : point(t2);
    const d1 = tangent(t1);
    const d2 = tangent(t2);
    ops.push({
      op: "C",
      x1: p1.x + k * d1.x,
      y1: p1.y + k * d1.y,
      x2: p2.x - k * d2.x,
      y2: p2.y - k * d2.y,
      x: p2.x,
      y: p2.y,
    });
  }
  return ops;
}

/** Splits "011" style packed arc flags into separate numbers before reading. */
function unpackArcFlags(d: string): string {
  return d.replace(/([Aa])([^A-Za-z]*)/g, (_m, cmd: string, body: string) => {
    const nums = body.match(/[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) ?? [];
    const out: string[] = [];
    let i = 0;
    // rx ry angle flag flag x y, repeated; a flag token like "011" holds both flags and the x.
    while (i < nums.length) {
      out.push(nums[i] ?? "", nums[i + 1] ?? "", nums[i + 2] ?? "");
      i += 3;
      let flags = "";
      while (flags.length < 2 && i < nums.length) {
        const n = nums[i];
        if (/^[01]/.test(n) && !/^[01]\./.test(n) && n.length > 1 && flags.length < 2) {
          const need = 2 - flags.length;
          const take = n.slice(0, need);
          flags += take;
          const rest = n.slice(need);
          if (rest !== "") nums[i] = rest;
          else i++;
        } else {
          flags += n;
          i++;
        }
      }
      out.push(...flags.split(""));
      out.push(nums[i] ?? "", nums[i + 1] ?? "");
      i += 2;
    }
    return `${cmd} ${out.join(" ")} `;
  });
}

/** The path text `d` as absolute moves, lines and cubic curves; what cannot be read is left out. */
export function parsePath(d: string): PathOp[] {
  const list = tokens(unpackArcFlags(d));
  const ops: PathOp[] = [];
  let i = 0;
  let cmd = "";
  let x = 0;
  let y = 0;
  let startX = 0;
  let startY = 0;
  // The last control point, for the smooth curve commands.
  let lastCubic: { x: number; y: number } | null = null;
  let lastQuad: { x: number; y: number } | null = null;
  const num = () => list[i++] as number;
  while (i < list.length) {
    if (typeof list[i] === "string") {
      cmd = list[i] as string;
      i++;
      if (cmd === "z" || cmd === "Z") {
        ops.push({ op: "Z" });
        x = startX;
        y = startY;
        lastCubic = lastQuad = null;
        continue;
      }
    } else if (cmd === "") {
      break;
    }
    const lower = cmd.toLowerCase();
    const count = ARGUMENTS[lower];
    if (count === undefined || count === 0) break;
    if (list.slice(i, i + count).some((v) => typeof v !== "number") || i + count > list.length) break;
    const rel = cmd === lower;
    const ox = rel ? x : 0;
    const oy = rel ? y : 0;
    let cubic: { x: number; y: number } | null = null;
    let quad: { x: number; y: number } | null = null;
    switch (lower) {
      case "m": {
        x = ox + num();
        y = oy + num();
        startX = x;
        startY = y;
        ops.push({ op: "M", x, y });
        cmd = rel ? "l" : "L"; // further pairs are lines
        break;
      }
      case "l":
        x = ox + num();
        y = oy + num();
        ops.push({ op: "L", x, y });
        break;
      case "h":
        x = ox + num();
        ops.push({ op: "L", x, y });
        break;
      case "v":
        y = oy + num();
        ops.push({ op: "L", x, y });
        break;
      case "c": {
        const x1 = ox + num();
        const y1 = oy + num();
        const x2 = ox + num();
        const y2 = oy + num();
        x = ox + num();
        y = oy + num();
        ops.push({ op: "C", x1, y1, x2, y2, x, y });
        cubic = { x: x2, y: y2 };
        break;
      }
      case "s": {
        const x1 = lastCubic ? 2 * x - lastCubic.x : x;
        const y1 = lastCubic ? 2 * y - lastCubic.y : y;
        const x2 = ox + num();
        const y2 = oy + num();
        x = ox + num();
        y = oy + num();
        ops.push({ op: "C", x1, y1, x2, y2, x, y });
        cubic = { x: x2, y: y2 };
        break;
      }
      case "q":
      case "t": {
        let qx: number;
        let qy: number;
        if (lower === "q") {
          qx = ox + num();
          qy = oy + num();
        } else {
          qx = lastQuad ? 2 * x - lastQuad.x : x;
          qy = lastQuad ? 2 * y - lastQuad.y : y;
        }
        const ex = ox + num();
        const ey = oy + num();
        ops.push({
          op: "C",
          x1: x + (2 / 3) * (qx - x),
          y1: y + (2 / 3) * (qy - y),
          x2: ex + (2 / 3) * (qx - ex),
          y2: ey + (2 / 3) * (qy - ey),
          x: ex,
          y: ey,
        });
        x = ex;
        y = ey;
        quad = { x: qx, y: qy };
        break;
      }
      case "a": {
        const rx = num();
        const ry = num();
        const angle = num();
        const large = num() !== 0 ? 1 : 0;
        const sweep = num() !== 0 ? 1 : 0;
        const ex = ox + num();
        const ey = oy + num();
        ops.push(...arcToCurves(x, y, rx, ry, angle, large, sweep, ex, ey));
        x = ex;
        y = ey;
        break;
      }
    }
    lastCubic = cubic;
    lastQuad = quad;
  }
  return ops;
}
