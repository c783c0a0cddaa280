/**
 * Profile picture control: picks a PNG/JPEG/WebP file of at most 5 MB, lets the user frame it, and
 * reports the picked file, the crop rectangle and a JPEG preview of the framed square.
 */
import { useRef, useState } from "react";
import { UserRound } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components";
import { showToast } from "../../shell/toast";
import type { CropRect } from "../client/types";
import { AvatarCropModal } from "./AvatarCropModal";
import { avatarProblem } from "./signUpRules";

export interface PickedAvatar {
  file: File;
  crop: CropRect;
  /** Object URL of the framed JPEG. */
  preview: string;
}

const JPEG_QUALITY = 0.95;

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("image could not be decoded"));
    image.src = url;
  });
}

function canvasToJpeg(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob(
      (blob) => (blob ? resolve(blob) : reject(new Error("JPEG encoding failed"))),
      "image/jpeg",
      JPEG_QUALITY,
    ),
  );
}

/** Draws `source` (or its `rect`) onto a new canvas of the given size and encodes it as JPEG. */
async function reencode(url: string, rect?: CropRect): Promise<Blob> {
  const image = await loadImage(url);
  const area = rect ?? { x: 0, y: 0, width: image.naturalWidth, height: image.naturalHeight };
  const canvas = document.createElement("canvas");
  canvas.width = area.width;
  canvas.height = area.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2D canvas");
  context.drawImage(image, area.x, area.y, area.width, area.height, 0, 0, area.width, area.height);
  return canvasToJpeg(canvas);
}

export interface AvatarPickerProps {
  value: PickedAvatar | null;
  onChange(value: PickedAvatar | null): void;
  disabled?: boolean;
}

export function AvatarPicker({ value, onChange, disabled = false }: AvatarPickerProps) {
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  const [picked, setPicked] = useState<{ file: File; copy: string } | null>(null);

  const refuse = () => showToast(t("validation.avatar_invalid_format"), "error");

  const onFile = async (file: File | undefined) => {
    if (input.current) input.current.value = "";
    if (!file) return;
    const problem = avatarProblem(file);
    if (problem) {
      showToast(t(problem), "error");
      return;
    }
    const original = URL.createObjectURL(file);
    try {
      const copy = URL.createObjectURL(await reencode(original));
      setPicked({ file, copy });
    } catch {
      refuse();
    } finally {
      URL.revokeObjectURL(original);
    }
  };

  const closeCrop = () => {
    if (picked) URL.revokeObjectURL(picked.copy);
    setPicked(null);
  };

  const onCrop = async (crop: CropRect) => {
    if (!picked) return;
    try {
      const preview = URL.createObjectURL(await reencode(picked.copy, crop));
      if (value) URL.revokeObjectURL(value.preview);
      onChange({ file: picked.file, crop, preview });
    } catch (error) {
      console.error("Failed to create cropped preview:", error);
      refuse();
    }
    closeCrop();
  };

  const remove = () => {
    if (value) URL.revokeObjectURL(value.preview);
    onChange(null);
  };

  return (
    <div className="flex flex-col items-center gap-2">
      <div className="flex h-24 w-24 items-center justify-center overflow-hidden rounded-full border border-line bg-surface-2">
        {value ? (
          <img src={value.preview} alt="" className="h-full w-full object-cover" />
        ) : (
          <UserRound size={48} className="text-muted" aria-hidden="true" />
        )}
      </div>
      <div className="flex gap-2">
        <Button size="sm" onClick={() => input.current?.click()} disabled={disabled}>
          {value ? t("signup.change_avatar") : t("signup.upload_avatar")}
        </Button>
        {value ? (
          <Button size="sm" variant="ghost" onClick={remove} disabled={disabled}>
            {t("signup.remove_avatar")}
          </Button>
        ) : null}
      </div>
      <p className="text-xs text-muted">{t("signup.avatar_upload")}</p>
      <input
        ref={input}
        type="file"
        accept=".png,.jpg,.jpeg,.webp"
        className="hidden"
        data-testid="avatar-file"
        onChange={(event) => void onFile(event.target.files?.[0])}
      />
      <AvatarCropModal image={picked?.copy ?? null} onCrop={(crop) => void onCrop(crop)} onCancel={closeCrop} />
    </div>
  );
}
