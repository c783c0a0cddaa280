/** Dialog that frames a picture in a circle: drag (or arrow keys) to move, slider to zoom. */
import { useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components";
import { ModalDialog } from "../../shell/ModalDialog";
import type { CropRect } from "../client/types";
import {
  centredView,
  constrain,
  cropRectOf,
  MAX_ZOOM,
  MIN_ZOOM,
  zoomTo,
  type CropView,
  type ImageSize,
} from "./cropGeometry";

const FRAME = 256;
const KEY_STEP = 10;

export interface AvatarCropModalProps {
  /** Image to frame (an object or data URL); null closes the dialog. */
  image: string | null;
  onCrop(rect: CropRect): void;
  onCancel(): void;
}

export function AvatarCropModal({ image, onCrop, onCancel }: AvatarCropModalProps) {
  const { t } = useTranslation();
  const [size, setSize] = useState<ImageSize | null>(null);
  const [view, setView] = useState<CropView>({ offsetX: 0, offsetY: 0, zoom: 1 });
  const drag = useRef<{ x: number; y: number; view: CropView } | null>(null);
  const [shownImage, setShownImage] = useState<string | null>(null);

  if (image !== shownImage) {
    setShownImage(image);
    setSize(null);
  }

  const move = (dx: number, dy: number, from: CropView) => {
    if (size) setView(constrain(size, FRAME, { ...from, offsetX: from.offsetX + dx, offsetY: from.offsetY + dy }));
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { x: event.clientX, y: event.clientY, view };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const start = drag.current;
    if (start) move(event.clientX - start.x, event.clientY - start.y, start.view);
  };
  const onPointerUp = () => {
    drag.current = null;
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const steps: Record<string, [number, number]> = {
      ArrowLeft: [KEY_STEP, 0],
      ArrowRight: [-KEY_STEP, 0],
      ArrowUp: [0, KEY_STEP],
      ArrowDown: [0, -KEY_STEP],
    };
    const step = steps[event.key];
    if (!step) return;
    event.preventDefault();
    move(step[0], step[1], view);
  };

  const scale = size ? (FRAME / Math.min(size.width, size.height)) * view.zoom : 1;

  return (
    <ModalDialog
      open={image !== null}
      onClose={onCancel}
      title={t("signup.crop_avatar")}
      footer={
        <>
          <Button onClick={onCancel}>{t("signup.crop_cancel")}</Button>
          <Button variant="primary" disabled={!size} onClick={() => size && onCrop(cropRectOf(size, FRAME, view))}>
            {t("signup.crop_save")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col items-center gap-4">
        <p className="text-sm text-muted">{t("signup.adjust_crop")}</p>
        <div
          className="focus-ring relative cursor-move touch-none select-none overflow-hidden rounded-md bg-slate-900"
          style={{ width: FRAME, height: FRAME }}
          tabIndex={0}
          role="img"
          aria-label={t("signup.adjust_crop")}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={onPointerUp}
          onKeyDown={onKeyDown}
        >
          {image ? (
            <img
              src={image}
              alt=""
              draggable={false}
              onLoad={(event) => {
                const loaded = { width: event.currentTarget.naturalWidth, height: event.currentTarget.naturalHeight };
                if (loaded.width > 0 && loaded.height > 0) {
                  setSize(loaded);
                  setView(centredView(loaded, FRAME));
                }
              }}
              className="absolute max-w-none origin-top-left"
              style={
                size
                  ? { left: view.offsetX, top: view.offsetY, width: size.width * scale, height: size.height * scale }
                  : { visibility: "hidden" }
              }
            />
          ) : null}
          <div className="pointer-events-none absolute inset-0 rounded-full shadow-[0_0_0_9999px_rgba(15,23,42,0.6)] ring-2 ring-white/80" />
        </div>
        <label className="flex w-full max-w-xs items-center gap-3 text-sm text-fg">
          {t("signup.zoom")}
          <input
            type="range"
            min={MIN_ZOOM}
            max={MAX_ZOOM}
            step={0.1}
            value={view.zoom}
            disabled={!size}
            onChange={(event) => size && setView(zoomTo(size, FRAME, view, Number(event.target.value)))}
            className="flex-1 accent-[var(--color-accent,#14b8a6)]"
          />
        </label>
      </div>
    </ModalDialog>
  );
}
