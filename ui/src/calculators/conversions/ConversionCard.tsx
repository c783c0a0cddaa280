import { ArrowUpDown } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Field } from "../shared/Field";
import { Panel } from "../shared/Panel";
import type { CardTexts, ConversionCardSpec, ConversionSide } from "./useConversions";

export interface ConversionCardProps {
  spec: ConversionCardSpec;
  texts: CardTexts;
  /** The side shown on top: the imperial field first for an imperial preference. */
  first: ConversionSide;
  onEdit: (side: ConversionSide, text: string) => void;
}

/** One quantity with its two linked fields. */
export function ConversionCard({ spec, texts, first, onEdit }: ConversionCardProps) {
  const { t } = useTranslation();
  const field = (side: ConversionSide) => (
    <Field
      label={t(side === "metric" ? spec.metricKey : spec.imperialKey)}
      value={texts[side]}
      placeholder="0"
      testId={`conversion-${spec.quantity}-${side}`}
      onChange={(text) => onEdit(side, text)}
    />
  );
  const second: ConversionSide = first === "metric" ? "imperial" : "metric";
  return (
    <Panel title={t(spec.titleKey)} testId={`conversion-${spec.quantity}`}>
      {field(first)}
      <ArrowUpDown size={18} className="mx-auto text-muted" aria-hidden="true" />
      {field(second)}
    </Panel>
  );
}
