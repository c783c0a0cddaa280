import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components/Button";
import { ModalDialog } from "../../shell/ModalDialog";
import type { DecoStop } from "../../engine/types";
import { gradientFactorAtDepth } from "../../engine/engine";
import { formatTrimmed } from "../display";
import { decoTimeLabel, decoTimeValue, type DecoFigures } from "./decoTime";
import { unitSymbol } from "../../i18n";

export interface DecoExplanationDialogProps {
  open: boolean;
  onClose: () => void;
  stops: readonly DecoStop[];
  gfLow: number;
  gfHigh: number;
  /** Metres. */
  maxDepth: number;
  bottomTime: number;
  /** The plan's deco figures, shown with the label they have everywhere. */
  deco: DecoFigures;
}

/** The gradient factor in force at each stop, in whole percent: GF Low at the first stop, rising towards GF High. */
export function gfAtStops(stops: readonly DecoStop[], gfLow: number, gfHigh: number): number[] {
  const first = stops.length > 0 ? stops[0].depth : 0;
  return stops.map((stop) =>
    first > 0 ? Math.round(gradientFactorAtDepth(stop.depth, first, gfLow, gfHigh)) : gfHigh,
  );
}

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="mt-4">
      <h3 className="mb-1 text-sm font-semibold text-fg">{title}</h3>
      {children}
    </section>
  );
}

/** Why the plan has stops: the dive, the model, the gradient factors and the stops themselves. */
export function DecoExplanationDialog({
  open,
  onClose,
  stops,
  gfLow,
  gfHigh,
  maxDepth,
  bottomTime,
  deco,
}: DecoExplanationDialogProps) {
  const { t } = useTranslation();
  const tr = (key: string, values?: Record<string, unknown>) => t(key, values ?? {});
  const firstStop = stops.length > 0 ? stops[0].depth : 0;
  const gfs = gfAtStops(stops, gfLow, gfHigh);
  const min = unitSymbol("min");
  const p = "text-sm text-fg/90";
  return (
    <ModalDialog
      open={open}
      onClose={onClose}
      title={t("planResults.decoExplanation.title")}
      size="large"
      footer={
        <Button variant="primary" onClick={onClose}>
          {t("planResults.decoExplanation.close")}
        </Button>
      }
    >
      <div data-testid="deco-explanation">
        <p className={p}>{t("planResults.decoExplanation.intro")}</p>
        <Section title={t("planResults.decoExplanation.yourDive")}>
          <dl className="grid grid-cols-2 gap-x-6 gap-y-1 text-sm tabular-nums sm:grid-cols-4">
            {[
              [t("planResults.decoExplanation.maxDepth"), `${formatTrimmed(maxDepth, 1)}m`],
              [t("planResults.decoExplanation.bottomTime"), `${bottomTime} ${min}`],
              [t("planResults.decoExplanation.gfSettings"), `${gfLow}/${gfHigh}`],
              [decoTimeLabel(deco, tr), decoTimeValue(deco, tr)],
            ].map(([label, value]) => (
              <div key={label}>
                <dt className="text-xs text-muted">{label}:</dt>
                <dd className="font-semibold">{value}</dd>
              </div>
            ))}
          </dl>
        </Section>
        <Section title={t("planResults.decoExplanation.algorithmTitle")}>
          <p className={p}>{t("planResults.decoExplanation.algorithmDesc")}</p>
        </Section>
        <Section title={t("planResults.decoExplanation.gfTitle")}>
          <p className={p}>{t("planResults.decoExplanation.gfDesc")}</p>
          <div className="mt-2 grid gap-2 sm:grid-cols-2">
            {[
              [gfHigh, t("planResults.decoExplanation.gfHighLabel"), t("planResults.decoExplanation.gfHighDesc")],
              [gfLow, t("planResults.decoExplanation.gfLowLabel"), t("planResults.decoExplanation.gfLowDesc")],
            ].map(([value, label, desc]) => (
              <div key={String(label)} className="rounded-lg border border-line bg-surface-2 p-3">
                <div className="text-lg font-semibold tabular-nums text-[var(--vz-accent-text)]">{value}%</div>
                <div className="text-sm font-medium">{label}</div>
                <p className="text-xs text-muted">{desc}</p>
              </div>
            ))}
          </div>
        </Section>
        <Section title={t("planResults.decoExplanation.whyThisSchedule")}>
          <p className={p}>{t("planResults.decoExplanation.scheduleReason", { gfHigh })}</p>
          <p className={`${p} mt-1`}>
            {t("planResults.decoExplanation.firstStopReason", { depth: formatTrimmed(firstStop, 1), gfLow })}
          </p>
        </Section>
        {stops.length > 0 ? (
          <Section title={t("planResults.decoExplanation.yourStops")}>
            <table className="w-full max-w-md text-sm">
              <thead>
                <tr className="border-b border-line text-left text-xs text-muted">
                  <th className="py-1 font-medium">{t("planResults.decoExplanation.depth")}</th>
                  <th className="py-1 text-right font-medium">{t("planResults.decoExplanation.duration")}</th>
                  <th className="py-1 text-right font-medium">{t("planResults.decoExplanation.gfAtStop")}</th>
                </tr>
              </thead>
              <tbody>
                {stops.map((stop, i) => (
                  <tr key={`${stop.depth}-${i}`} className="border-b border-line/60" data-testid="gf-stop-row">
                    <td className="py-1">{formatTrimmed(stop.depth, 1)}m</td>
                    <td className="py-1 text-right">
                      {formatTrimmed(stop.duration, 1)} {min}
                    </td>
                    <td className="py-1 text-right">{gfs[i]}%</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </Section>
        ) : null}
        <Section title={t("planResults.decoExplanation.tipsTitle")}>
          <ul className="list-disc space-y-0.5 pl-5 text-sm text-fg/90">
            <li>{t("planResults.decoExplanation.tip1")}</li>
            <li>{t("planResults.decoExplanation.tip2")}</li>
            <li>{t("planResults.decoExplanation.tip3")}</li>
            <li>{t("planResults.decoExplanation.tip4")}</li>
          </ul>
        </Section>
      </div>
    </ModalDialog>
  );
}
