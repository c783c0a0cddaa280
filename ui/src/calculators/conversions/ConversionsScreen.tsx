import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import { ConversionCard } from "./ConversionCard";
import { CONVERSION_CARDS, useConversions } from "./useConversions";

/** Six quantities between metric and imperial units; the last edited field of a card wins. */
export function ConversionsScreen() {
  const { measurementSystem } = useMeasurementPreference();
  const { state, edit } = useConversions();
  const first = measurementSystem === "imperial" ? "imperial" : "metric";
  return (
    <div className="grid grid-cols-1 gap-4 lg:grid-cols-2 xl:grid-cols-3">
      {CONVERSION_CARDS.map((spec) => (
        <ConversionCard
          key={spec.quantity}
          spec={spec}
          texts={state[spec.quantity]}
          first={first}
          onEdit={(side, text) => edit({ quantity: spec.quantity, side, text })}
        />
      ))}
    </div>
  );
}
