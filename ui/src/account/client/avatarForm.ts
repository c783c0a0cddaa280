import type { CropRect } from "./types";

/** Adds a picture, and its square crop when given, to a multipart form as the service reads them. */
export function appendAvatar(form: FormData, avatar: Blob, crop: CropRect | null | undefined): void {
  form.append("avatar", avatar, avatar instanceof File && avatar.name ? avatar.name : "avatar.jpg");
  if (!crop) return;
  form.append("crop_x", String(crop.x));
  form.append("crop_y", String(crop.y));
  form.append("crop_width", String(crop.width));
  form.append("crop_height", String(crop.height));
}
