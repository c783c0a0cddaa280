import { useRef, useState } from "react";
import { UserRound } from "lucide-react";
import { useTranslation } from "react-i18next";
import { errorMessageFor } from "../../account/client/AccountServiceClient";
import type { CropRect } from "../../account/client/types";
import { useAuth } from "../../account/session/AuthSession";
import { AvatarCropModal } from "../../account/signup/AvatarCropModal";
import { AVATAR_TYPES, avatarProblem } from "../../account/signup/signUpRules";
import { Button, Card, TextField } from "../../shell/components";
import { showToast } from "../../shell/toast";
import type { SettingsSectionProps } from "./AccountSettings";

export function ProfileSection({ client, busy, setBusy }: SettingsSectionProps) {
  const { t } = useTranslation();
  const { token, user, updateUser } = useAuth();
  const [name, setName] = useState(user?.name ?? "");
  const [nameError, setNameError] = useState<string | null>(null);
  const [savingName, setSavingName] = useState(false);
  const [picked, setPicked] = useState<{ file: File; url: string } | null>(null);
  const [uploading, setUploading] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  const forget = () => {
    if (picked) URL.revokeObjectURL(picked.url);
    setPicked(null);
  };

  const onFile = (file: File | undefined) => {
    if (input.current) input.current.value = "";
    if (!file) return;
    const problem = avatarProblem(file);
    if (problem) {
      showToast(t(problem), "error");
      return;
    }
    setPicked({ file, url: URL.createObjectURL(file) });
  };

  const upload = async (crop: CropRect) => {
    if (!picked || !token) return;
    const file = picked.file;
    forget();
    setUploading(true);
    try {
      updateUser(await client.uploadAvatar(token, file, crop));
      showToast(t("profile.avatar_updated"), "success");
    } catch (error) {
      showToast(errorMessageFor(error, t), "error");
    } finally {
      setUploading(false);
    }
  };

  const saveName = async () => {
    setNameError(null);
    if (name.trim() === "") {
      setNameError(t("validation.name_required"));
      return;
    }
    if (!token) return;
    setBusy(true);
    setSavingName(true);
    try {
      updateUser(await client.updateName(token, name));
      showToast(t("profile.name_updated"), "success");
    } catch (error) {
      setNameError(errorMessageFor(error, t));
    } finally {
      setBusy(false);
      setSavingName(false);
    }
  };

  const avatar = user?.avatar?.large;
  return (
    <Card title={t("navigation.profile")}>
      <div className="flex flex-col gap-5">
        <div className="flex items-center gap-4">
          <div className="flex h-20 w-20 shrink-0 items-center justify-center overflow-hidden rounded-full bg-surface-3">
            {avatar ? (
              <img src={avatar} alt="" className="h-full w-full object-cover" />
            ) : (
              <UserRound size={40} className="text-muted" aria-hidden="true" />
            )}
          </div>
          <div className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold text-fg">{t("profile.profile_picture")}</h3>
            <p className="text-sm text-muted">{t("profile.avatar_desc")}</p>
            <div>
              <Button size="sm" disabled={busy || uploading} onClick={() => input.current?.click()}>
                {uploading ? t("common.uploading") : t("profile.change_avatar")}
              </Button>
              <input
                ref={input}
                type="file"
                hidden
                data-testid="avatar-file"
                accept={[".png", ".jpg", ".jpeg", ".webp", ...AVATAR_TYPES].join(",")}
                onChange={(event) => onFile(event.target.files?.[0])}
              />
            </div>
          </div>
        </div>
        <div className="flex flex-col gap-2 sm:flex-row sm:items-end">
          <TextField
            className="flex-1"
            label={t("profile.name_label")}
            placeholder={t("profile.name_placeholder")}
            value={name}
            error={nameError}
            onChange={(event) => setName(event.target.value)}
          />
          <Button
            variant="primary"
            disabled={busy || name === (user?.name ?? "")}
            onClick={() => void saveName()}
            className={nameError ? "sm:mb-6" : ""}
          >
            {savingName ? t("common.saving") : t("profile.update_name")}
          </Button>
        </div>
      </div>
      <AvatarCropModal image={picked?.url ?? null} onCrop={(crop) => void upload(crop)} onCancel={forget} />
    </Card>
  );
}
