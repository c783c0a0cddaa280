import { useTranslation } from "react-i18next";
import { Check, Copy, Link2, Share2 } from "lucide-react";
import { Button } from "../../shell/components";
import { QrCode } from "./QrCode";

export interface ShareTabProps {
  kind: "link" | "qr";
  link: string | null;
  busy: boolean;
  canGenerate: boolean;
  copied: boolean;
  localOnly: boolean;
  onGenerate: () => void;
  onCopy: () => void;
  onShare: () => void;
}

/** The "Share" and "QR Code" tabs of the export dialog. */
export function ShareTab({
  kind,
  link,
  busy,
  canGenerate,
  copied,
  localOnly,
  onGenerate,
  onCopy,
  onShare,
}: ShareTabProps) {
  const { t } = useTranslation();
  const localNote = localOnly ? (
    <p
      className="rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm text-amber-700 dark:text-amber-300"
      data-testid="share-local-only"
    >
      {t("plans.share.localOnly")}
    </p>
  ) : null;
  if (!link) {
    return (
      <div className="flex flex-col items-start gap-3">
        {localNote}
        <Button
          variant="primary"
          icon={<Link2 size={16} aria-hidden="true" />}
          disabled={busy || !canGenerate}
          onClick={onGenerate}
        >
          {busy
            ? t("plans.share.loading")
            : kind === "link"
              ? t("plans.share.generateLink")
              : t("plans.share.generateQr")}
        </Button>
      </div>
    );
  }
  if (kind === "qr") {
    return (
      <div className="flex flex-col items-center gap-3">
        {localNote}
        <div className="rounded-lg bg-white p-4">
          <QrCode text={link} label={t("plans.share.scanQr")} />
        </div>
        <p className="text-sm text-muted">{t("plans.share.scanQr")}</p>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-3">
      {localNote}
      <label className="flex flex-col gap-1 text-sm font-medium">
        {t("plans.share.link")}
        <input
          readOnly
          value={link}
          data-testid="share-link"
          onFocus={(e) => e.currentTarget.select()}
          className="h-10 rounded-md border border-line bg-surface-2 px-3 font-mono text-xs text-fg focus-ring"
        />
      </label>
      <div className="flex gap-2">
        <Button
          icon={copied ? <Check size={16} aria-hidden="true" /> : <Copy size={16} aria-hidden="true" />}
          onClick={onCopy}
        >
          {copied ? t("plans.share.linkCopied") : t("plans.share.copyLink")}
        </Button>
        <Button icon={<Share2 size={16} aria-hidden="true" />} onClick={onShare}>
          {t("plans.share.shareButton")}
        </Button>
      </div>
    </div>
  );
}
