/**
 * Geometry of the square crop frame: the image is shown under a square viewport, scaled so that it
 * always covers it (zoom 1 fits the shorter side), and may be moved but never uncover the frame.
 */
import type { CropRect } from "../client/types";

export interface CropView {
  /** Displayed image's top-left corner relative to the frame, in screen pixels. */
  offsetX: number;
  offsetY: number;
  zoom: number;
}

export interface ImageSize {
  width: number;
  height: number;
}

export const MIN_ZOOM = 1;
export const MAX_ZOOM = 3;

export function displayScale(image: ImageSize, frame: number, zoom: number): number {
  return (frame / Math.min(image.width, image.height)) * zoom;
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

/** Keeps the image covering the frame. */
export function constrain(image: ImageSize, frame: number, view: CropView): CropView {
  const zoom = clamp(view.zoom, MIN_ZOOM, MAX_ZOOM);
  const scale = displayScale(image, frame, zoom);
  return {
    zoom,
    offsetX: clamp(view.offsetX, frame - image.width * scale, 0),
    offsetY: clamp(view.offsetY, frame - image.height * scale, 0),
  };
}

export function centredView(image: ImageSize, frame: number): CropView {
  const scale = displayScale(image, frame, MIN_ZOOM);
  return { zoom: MIN_ZOOM, offsetX: (frame - image.width * scale) / 2, offsetY: (frame - image.height * scale) / 2 };
}

/** Zooms around the frame's centre. */
export function zoomTo(image: ImageSize, frame: number, view: CropView, zoom: number): CropView {
  const before = displayScale(image, frame, view.zoom);
  const after = displayScale(image, frame, clamp(zoom, MIN_ZOOM, MAX_ZOOM));
  const centre = frame / 2;
  return constrain(image, frame, {
    zoom,
    offsetX: centre - (centre - view.offsetX) * (after / before),
    offsetY: centre - (centre - view.offsetY) * (after / before),
  });
}

/** The source-pixel square under the frame, each figure rounded to the nearest whole pixel. */
export function cropRectOf(image: ImageSize, frame: number, view: CropView): CropRect {
  const scale = displayScale(image, frame, view.zoom);
  const side = Math.round(frame / scale);
  const x = Math.round(-view.offsetX / scale);
  const y = Math.round(-view.offsetY / scale);
  return {
    x: clamp(x, 0, Math.max(0, image.width - side)),
    y: clamp(y, 0, Math.max(0, image.height - side)),
    width: side,
    height: side,
  };
}
