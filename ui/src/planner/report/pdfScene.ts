// The laid-out report read back as drawing instructions for the PDF: box backgrounds and borders,
// text runs where the browser placed them, and the report's pictures (chart, logo, icons) as
// outlines. Every text and figure is the report's own: nothing here computes or formats a value.
import { parsePath, type PathOp } from "./svgPath";

export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

/** Positions are in layout units from the report's top left corner. */
export type SceneItem =
  | { kind: "box"; x: number; y: number; w: number; h: number; fill: Rgba; radius: number }
  | { kind: "line"; x1: number; y1: number; x2: number; y2: number; color: Rgba; width: number }
  | {
      kind: "text";
      x: number;
      /** The text's base line. */
      y: number;
      /** The width the browser gave the run (the PDF's run is fitted into it). */
      w: number;
      text: string;
      size: number;
      bold: boolean;
      color: Rgba;
    }
  | {
      kind: "shape";
      ops: PathOp[];
      fill: Rgba | null;
      stroke: Rgba | null;
      width: number;
      dash: number[];
      /** Top and bottom of the outline, for cutting pages. */
      top: number;
      bottom: number;
    };

/** Where the text's base line sits in its box, as a share of the box's height (the report's font). */
export const BASELINE_SHARE = 0.928 / 1.164;

/** rgb()/rgba() in either syntax and #rgb/#rrggbb; null for anything else. */
export function parseCssColor(text: string): Rgba | null {
  const t = text.trim().toLowerCase();
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/.exec(t);
  if (hex) {
    const h = hex[1].length === 3 ? [...hex[1]].map((c) => c + c).join("") : hex[1];
    return { r: parseInt(h.slice(0, 2), 16), g: parseInt(h.slice(2, 4), 16), b: parseInt(h.slice(4, 6), 16), a: 1 };
  }
  const fn = /^rgba?\(\s*([^)]*)\)$/.exec(t);
  if (!fn) return null;
  const parts = fn[1].split(/[\s,/]+/).filter((p) => p !== "");
  if (parts.length < 3 || parts.length > 4) return null;
  const channel = (p: string) => (p.endsWith("%") ? (parseFloat(p) * 255) / 100 : parseFloat(p));
  const alpha = parts[3] === undefined ? 1 : parts[3].endsWith("%") ? parseFloat(parts[3]) / 100 : parseFloat(parts[3]);
  const [r, g, b] = parts.slice(0, 3).map(channel);
  if (![r, g, b, alpha].every(Number.isFinite)) return null;
  const clamp = (v: number, hi: number) => Math.min(hi, Math.max(0, v));
  return {
    r: Math.round(clamp(r, 255)),
    g: Math.round(clamp(g, 255)),
    b: Math.round(clamp(b, 255)),
    a: clamp(alpha, 1),
  };
}

const colorCache = new Map<string, Rgba | null>();
let probe: CanvasRenderingContext2D | null | undefined;

/**
 * Any CSS colour the browser computed (the style sheets' colours come back as oklch()): read
 * directly when it is rgb, else painted on a one-pixel canvas and read back. Null for none.
 */
export function cssColor(text: string | null | undefined): Rgba | null {
  if (!text || text === "none" || text === "transparent") return null;
  const direct = parseCssColor(text);
  if (direct) return direct.a > 0 ? direct : null;
  if (colorCache.has(text)) return colorCache.get(text) ?? null;
  if (probe === undefined) {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 1;
    probe = canvas.getContext("2d", { willReadFrequently: true });
  }
  let color: Rgba | null = null;
  if (probe) {
    probe.clearRect(0, 0, 1, 1);
    probe.fillStyle = "#000000";
    probe.fillStyle = text;
    probe.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = probe.getImageData(0, 0, 1, 1).data;
    color = a > 0 ? { r, g, b, a: a / 255 } : null;
  }
  colorCache.set(text, color);
  return color;
}

const withAlpha = (c: Rgba | null, factor: number): Rgba | null =>
  c && factor > 0 ? { ...c, a: c.a * Math.min(1, factor) } : null;

/** Collapses white space as the page shows it, with the element's capitalisation. */
function shownText(raw: string, style: CSSStyleDeclaration): string {
  const text = raw.replace(/\s+/g, " ").trim();
  if (style.textTransform === "uppercase") return text.toUpperCase();
  if (style.textTransform === "lowercase") return text.toLowerCase();
  return text;
}

function isBold(style: CSSStyleDeclaration): boolean {
  const weight = style.fontWeight === "bold" ? 700 : Number(style.fontWeight);
  return weight >= 600;
}

interface Origin {
  left: number;
  top: number;
}

/** The runs of one text node, one per line the browser laid it out on. */
function textRuns(node: Text, style: CSSStyleDeclaration, origin: Origin, items: SceneItem[]): void {
  const color = cssColor(style.color);
  if (!color) return;
  const size = parseFloat(style.fontSize);
  if (!(size > 0)) return;
  const bold = isBold(style);
  const range = document.createRange();
  range.selectNodeContents(node);
  const rects = Array.from(range.getClientRects()).filter((r) => r.width > 0 && r.height > 0);
  if (rects.length === 0) return;
  const push = (text: string, rect: { left: number; top: number; width: number; height: number }) => {
    if (text === "") return;
    items.push({
      kind: "text",
      x: rect.left - origin.left,
      y: rect.top - origin.top + rect.height * BASELINE_SHARE,
      w: rect.width,
      text,
      size,
      bold,
      color,
    });
  };
  if (rects.length === 1) {
    // The box of the visible characters: a leading or trailing space takes room on the line but
    // the run is written without it.
    const first = node.data.search(/\S/);
    const last = node.data.length - (node.data.match(/\s*$/)?.[0].length ?? 0);
    if (first < 0) return;
    range.setStart(node, first);
    range.setEnd(node, last);
    const inner = range.getBoundingClientRect();
    push(shownText(node.data, style), inner.width > 0 ? inner : rects[0]);
    return;
  }
  // Wrapped: gather the words by the line they landed on.
  let line: { words: string[]; left: number; top: number; right: number; height: number } | null = null;
  const flush = () => {
    if (line) push(shownText(line.words.join(" "), style), { ...line, width: line.right - line.left });
    line = null;
  };
  for (const word of node.data.matchAll(/\S+/g)) {
    range.setStart(node, word.index);
    range.setEnd(node, word.index + word[0].length);
    const r = range.getBoundingClientRect();
    if (!(r.width > 0)) continue;
    if (line && Math.abs(r.top - line.top) < r.height / 2) {
      line.words.push(word[0]);
      line.right = Math.max(line.right, r.right);
    } else {
      flush();
      line = { words: [word[0]], left: r.left, top: r.top, right: r.right, height: r.height };
    }
  }
  flush();
}

/** Background and borders of an HTML box. */
function boxItems(el: Element, style: CSSStyleDeclaration, origin: Origin, items: SceneItem[]): void {
  const rect = el.getBoundingClientRect();
  if (!(rect.width > 0) || !(rect.height > 0)) return;
  const x = rect.left - origin.left;
  const y = rect.top - origin.top;
  const opacity = Number(style.opacity);
  const fill = withAlpha(cssColor(style.backgroundColor), opacity);
  if (fill) {
    items.push({
      kind: "box",
      x,
      y,
      w: rect.width,
      h: rect.height,
      fill,
      radius: parseFloat(style.borderTopLeftRadius) || 0,
    });
  }
  const side = (width: string, lineStyle: string, color: string) => {
    const w = parseFloat(width);
    return w > 0 && lineStyle !== "none" && lineStyle !== "hidden"
      ? { w, color: withAlpha(cssColor(color), opacity) }
      : null;
  };
  const top = side(style.borderTopWidth, style.borderTopStyle, style.borderTopColor);
  const right = side(style.borderRightWidth, style.borderRightStyle, style.borderRightColor);
  const bottom = side(style.borderBottomWidth, style.borderBottomStyle, style.borderBottomColor);
  const left = side(style.borderLeftWidth, style.borderLeftStyle, style.borderLeftColor);
  const radius = parseFloat(style.borderTopLeftRadius) || 0;
  // A rounded box with one border all round: its outline as one shape.
  if (radius > 0 && top && right && bottom && left && top.color && top.w === left.w) {
    items.push({
      kind: "shape",
      ops: roundedRect(x + top.w / 2, y + top.w / 2, rect.width - top.w, rect.height - top.w, radius),
      fill: null,
      stroke: top.color,
      width: top.w,
      dash: [],
      top: y,
      bottom: y + rect.height,
    });
    return;
  }
  const line = (x1: number, y1: number, x2: number, y2: number, s: { w: number; color: Rgba | null } | null) => {
    if (s?.color) items.push({ kind: "line", x1, y1, x2, y2, color: s.color, width: s.w });
  };
  // A cell of a table with collapsed borders reaches to the middle of the borders it shares: its
  // lines lie on its edges. Any other box's border lies inside it.
  const table = style.display === "table-cell" ? el.closest("table") : null;
  const shared = table !== null && getComputedStyle(table).borderCollapse === "collapse";
  const inset = (s: { w: number } | null) => (shared ? 0 : (s?.w ?? 0) / 2);
  line(x, y + inset(top), x + rect.width, y + inset(top), top);
  line(x, y + rect.height - inset(bottom), x + rect.width, y + rect.height - inset(bottom), bottom);
  line(x + inset(left), y, x + inset(left), y + rect.height, left);
  line(x + rect.width - inset(right), y, x + rect.width - inset(right), y + rect.height, right);
}

function roundedRect(x: number, y: number, w: number, h: number, radius: number): PathOp[] {
  const r = Math.min(radius, w / 2, h / 2);
  return parsePath(
    `M${x + r} ${y}H${x + w - r}A${r} ${r} 0 0 1 ${x + w} ${y + r}V${y + h - r}` +
      `A${r} ${r} 0 0 1 ${x + w - r} ${y + h}H${x + r}A${r} ${r} 0 0 1 ${x} ${y + h - r}` +
      `V${y + r}A${r} ${r} 0 0 1 ${x + r} ${y}Z`,
  );
}

/** The outline of a basic SVG shape in its own user units. */
function outline(el: SVGElement): PathOp[] {
  const n = (name: string) => {
    const v = (el as unknown as Record<string, { baseVal?: { value?: number } }>)[name]?.baseVal?.value;
    return typeof v === "number" && Number.isFinite(v) ? v : 0;
  };
  switch (el.tagName.toLowerCase()) {
    case "path":
      return parsePath(el.getAttribute("d") ?? "");
    case "line":
      return [
        { op: "M", x: n("x1"), y: n("y1") },
        { op: "L", x: n("x2"), y: n("y2") },
      ];
    case "rect": {
      const w = n("width");
      const h = n("height");
      if (!(w > 0) || !(h > 0)) return [];
      const r = Math.max(n("rx"), n("ry"));
      if (r > 0) return roundedRect(n("x"), n("y"), w, h, r);
      return parsePath(`M${n("x")} ${n("y")}h${w}v${h}h${-w}Z`);
    }
    case "circle":
    case "ellipse": {
      const cx = n("cx");
      const cy = n("cy");
      const rx = el.tagName.toLowerCase() === "circle" ? n("r") : n("rx");
      const ry = el.tagName.toLowerCase() === "circle" ? n("r") : n("ry");
      if (!(rx > 0) || !(ry > 0)) return [];
      return parsePath(`M${cx - rx} ${cy}a${rx} ${ry} 0 1 0 ${2 * rx} 0a${rx} ${ry} 0 1 0 ${-2 * rx} 0Z`);
    }
    case "polyline":
    case "polygon": {
      const nums = (el.getAttribute("points") ?? "").match(/[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) ?? [];
      const ops: PathOp[] = [];
      for (let i = 0; i + 1 < nums.length; i += 2)
        ops.push({ op: i === 0 ? "M" : "L", x: Number(nums[i]), y: Number(nums[i + 1]) });
      if (el.tagName.toLowerCase() === "polygon" && ops.length > 0) ops.push({ op: "Z" });
      return ops;
    }
    default:
      return [];
  }
}

/** A paint that names a gradient: its first stop's colour at the stops' mean opacity. */
function gradientPaint(value: string, svg: SVGSVGElement): Rgba | null {
  const id = /url\(\s*["']?#([^"')]+)["']?\s*\)/.exec(value)?.[1];
  if (!id) return null;
  const gradient = svg.ownerDocument.getElementById(id);
  const stops = gradient ? Array.from(gradient.querySelectorAll("stop")) : [];
  if (stops.length === 0) return null;
  const color = cssColor(getComputedStyle(stops[0]).stopColor);
  const opacity =
    stops.reduce((sum, stop) => sum + (Number(getComputedStyle(stop).stopOpacity) || 0), 0) / stops.length;
  return withAlpha(color, opacity);
}

function paint(value: string, svg: SVGSVGElement): Rgba | null {
  return value.startsWith("url(") ? gradientPaint(value, svg) : cssColor(value);
}

/** Opacity of an SVG element with its groups' opacities up to the drawing. */
function groupOpacity(el: Element, svg: SVGSVGElement): number {
  let opacity = 1;
  for (let e: Element | null = el; e && e !== svg.parentElement; e = e.parentElement) {
    opacity *= Number(getComputedStyle(e).opacity) || 0;
  }
  return opacity;
}

function svgItems(svg: SVGSVGElement, origin: Origin, items: SceneItem[]): void {
  const walk = (el: Element) => {
    const tag = el.tagName.toLowerCase();
    if (tag === "defs" || tag === "clippath" || tag === "mask" || tag === "lineargradient" || tag === "title") return;
    const style = getComputedStyle(el);
    if (style.display === "none") return;
    if (tag === "text") {
      textOfSvg(el as SVGTextElement, style, origin, items);
      return;
    }
    const shape = el as SVGGraphicsElement;
    const ops = tag === "g" || tag === "svg" ? [] : outline(el as SVGElement);
    if (ops.length > 0 && typeof shape.getScreenCTM === "function") {
      const m = shape.getScreenCTM();
      if (m) {
        const at = (x: number, y: number) => ({
          x: m.a * x + m.c * y + m.e - origin.left,
          y: m.b * x + m.d * y + m.f - origin.top,
        });
        const placed = ops.map((o): PathOp => {
          if (o.op === "Z") return o;
          if (o.op === "C") {
            const p1 = at(o.x1, o.y1);
            const p2 = at(o.x2, o.y2);
            const p = at(o.x, o.y);
            return { op: "C", x1: p1.x, y1: p1.y, x2: p2.x, y2: p2.y, x: p.x, y: p.y };
          }
          return { op: o.op, ...at(o.x, o.y) };
        });
        const opacity = groupOpacity(el, svg);
        const scale = Math.sqrt(Math.abs(m.a * m.d - m.b * m.c));
        const fill = tag === "line" || tag === "polyline" ? null : paint(style.fill, svg);
        const stroke = paint(style.stroke, svg);
        const ys = placed.flatMap((o) => (o.op === "Z" ? [] : [o.y]));
        const dash =
          style.strokeDasharray && style.strokeDasharray !== "none"
            ? style.strokeDasharray
                .split(/[\s,]+/)
                .map((v) => parseFloat(v) * scale)
                .filter((v) => v >= 0)
            : [];
        const width = (parseFloat(style.strokeWidth) || 0) * scale;
        const filled = withAlpha(fill, opacity * (Number(style.fillOpacity) || 0));
        const stroked = width > 0 ? withAlpha(stroke, opacity * (Number(style.strokeOpacity) || 0)) : null;
        if (filled || stroked) {
          items.push({
            kind: "shape",
            ops: placed,
            fill: filled,
            stroke: stroked,
            width,
            dash,
            top: Math.min(...ys),
            bottom: Math.max(...ys),
          });
        }
      }
    }
    for (const child of Array.from(el.children)) walk(child);
  };
  walk(svg);
}

/** An SVG text (or each of its spans) at the place the browser drew it. */
function textOfSvg(el: SVGTextElement, style: CSSStyleDeclaration, origin: Origin, items: SceneItem[]): void {
  const spans = Array.from(el.querySelectorAll("tspan")).filter((s) => s.querySelector("tspan") === null);
  const parts: Element[] = spans.length > 0 ? spans : [el];
  for (const part of parts) {
    const text = shownText(part.textContent ?? "", style);
    if (text === "") continue;
    const partStyle = getComputedStyle(part);
    const color = withAlpha(cssColor(partStyle.fill), Number(partStyle.fillOpacity) || 0);
    if (!color) continue;
    const rect = part.getBoundingClientRect();
    if (!(rect.height > 0)) continue;
    items.push({
      kind: "text",
      x: rect.left - origin.left,
      y: rect.top - origin.top + rect.height * BASELINE_SHARE,
      w: rect.width,
      text,
      // The box of a drawing's text is one line of the font: its height gives the drawn size.
      size: rect.height / 1.164,
      bold: isBold(partStyle),
      color,
    });
  }
}

type TextItem = Extract<SceneItem, { kind: "text" }>;

/**
 * Runs that continue one another on a line (the pieces of one label written by several text
 * nodes, "Maximum Depth" and ":") as one run, so the PDF's text reads as the page does.
 */
export function joinRuns(items: SceneItem[]): SceneItem[] {
  const out: SceneItem[] = [];
  for (const item of items) {
    const prev = out[out.length - 1];
    if (item.kind === "text" && prev?.kind === "text" && continues(prev, item)) {
      out[out.length - 1] = { ...prev, text: prev.text + item.text, w: item.x + item.w - prev.x };
    } else {
      out.push(item);
    }
  }
  return out;
}

function continues(a: TextItem, b: TextItem): boolean {
  const sameLook =
    a.size === b.size &&
    a.bold === b.bold &&
    a.color.r === b.color.r &&
    a.color.g === b.color.g &&
    a.color.b === b.color.b &&
    a.color.a === b.color.a;
  return sameLook && Math.abs(a.y - b.y) < 0.5 && Math.abs(a.x + a.w - b.x) < 0.5;
}

/** Text kept for screen readers only (clipped to nothing): not on paper either. */
function readerOnly(style: CSSStyleDeclaration): boolean {
  return style.position === "absolute" && (style.clipPath === "inset(50%)" || /^rect\(0(px)?,? 0/.test(style.clip));
}

/** The drawing instructions of a laid-out report, in the order the page paints them. */
export function reportScene(report: HTMLElement): SceneItem[] {
  const items: SceneItem[] = [];
  const box = report.getBoundingClientRect();
  const origin = { left: box.left, top: box.top };
  const walk = (el: Element) => {
    const tag = el.tagName.toLowerCase();
    if (tag === "style" || tag === "script") return;
    const style = getComputedStyle(el);
    if (style.display === "none" || readerOnly(style)) return;
    if (el instanceof SVGSVGElement) {
      svgItems(el, origin, items);
      return;
    }
    boxItems(el, style, origin, items);
    for (const child of Array.from(el.childNodes)) {
      if (child.nodeType === Node.TEXT_NODE) textRuns(child as Text, style, origin, items);
      else if (child.nodeType === Node.ELEMENT_NODE) walk(child as Element);
    }
  };
  walk(report);
  return joinRuns(items);
}
