import { NitroxBlending } from "./NitroxBlending";
import { TrimixBlending } from "./TrimixBlending";

/** The nitrox and trimix blending tools: side by side on wide windows, one above the other otherwise. */
export function BlendingScreen() {
  return (
    <div className="grid grid-cols-1 items-start gap-6 xl:grid-cols-2">
      <NitroxBlending />
      <TrimixBlending />
    </div>
  );
}
