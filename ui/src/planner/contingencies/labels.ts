// The name of a contingency variant in the interface language.
import type { ContingencyVariant } from "../../engine/types";

type Translate = (key: string, values?: Record<string, unknown>) => string;

const KIND_KEYS: Record<string, string> = {
  plan: "contingencies.kinds.plan",
  deeper: "contingencies.kinds.deeper",
  longer: "contingencies.kinds.longer",
  deeperLonger: "contingencies.kinds.deeperLonger",
  lostGas: "contingencies.kinds.lostGas",
  halfTime: "contingencies.kinds.halfTime",
};

/** "Plan", "Deeper", …, "Lost EAN50" (the lost tank's gas), "Half bottom time". */
export function variantLabel(variant: Pick<ContingencyVariant, "kind" | "lostGasName">, t: Translate): string {
  const key = KIND_KEYS[variant.kind];
  if (!key) return variant.kind;
  return t(key, { gas: variant.lostGasName ?? "" });
}
