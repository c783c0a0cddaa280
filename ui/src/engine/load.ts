// Loads the engine inside the application (Vite): the module and its .wasm are emitted as assets
// and found by URL. Call once at boot and await it before the first engine call.
import engineModuleUrl from "../../../build/wasm/vodozor-engine.mjs?url";
import engineWasmUrl from "../../../build/wasm/vodozor-engine.wasm?url";

import { loadEngineWith, type EngineFactory } from "./engine";

export function loadEngine(): Promise<void> {
  return loadEngineWith(
    async (options) => {
      const module = (await import(/* @vite-ignore */ engineModuleUrl)) as { default: EngineFactory };
      return module.default(options);
    },
    { locateFile: (path) => (path.endsWith(".wasm") ? engineWasmUrl : path) },
  );
}
