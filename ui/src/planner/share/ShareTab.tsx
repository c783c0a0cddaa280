import { useTranslation } from "react-i18next";
import { Check, Copy, FileDown, Link2, Share2 } from "lucide-react";
import { Button } from "../../shell/components";
import { QrCode } from "./QrCode";

export interface ShareTabProps {
  kind: "link" | "qr";
  link: string | null;
  busy: boolean;
  canGenerate: boolean;
  copied: boolean;
  /**
   * The window uses the account service built into this computer: a link would open nowhere else,
   * so the tab offers the plan file instead of a link or a code.
   */
  localOnly: boolean;
  /** Saves the plan file (offered instead of a link when `localOnly`); disabled when absent. */
  onExportPlanFile?: () => void;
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
  onExportPlanFile,
  onGenerate,
  onCopy,
  onShare,
}: ShareTabProps) {
  const { t } = useTranslation();
  if (localOnly) {
    return (
      <div className="flex flex-col items-start gap-3">
        <p
          className="rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm text-amber-700 dark:text-amber-300"
          data-testid="share-local-only"
        >
          {t("plans.share.localOnly")}
        </p>
        <Button
          variant="primary"
          icon={<FileDown size={16} aria-hidden="true" />}
          disabled={!onExportPlanFile}
          onClick={onExportPlanFile}
          data-testid="share-plan-file"
        >
          {t("planFile.export")}
        </Button>
      </div>
    );
  }
  if (!link) {
    return (
      <div className="flex flex-col items-start gap-3">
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
        <div className="rounded-lg bg-white p-4">
          <QrCode text={link} label={t("plans.share.scanQr")} />
        </div>
        <p className="text-sm text-muted">{t("plans.share.scanQr")}</p>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-3">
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
