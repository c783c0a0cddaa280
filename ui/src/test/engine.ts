// Loads the real WebAssembly engine (build/wasm, made by engine/wasm/build.sh) for tests: call
// `await loadTestEngine()` in a beforeAll. Set VODOZOR_WASM_DIR to use another build folder.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { loadEngineWith, type EngineFactory } from "../engine/engine";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const wasmDir = process.env.VODOZOR_WASM_DIR ?? path.join(root, "build/wasm");

export async function loadTestEngine(): Promise<void> {
  // The test runner only loads modules inside the interface folder, and build/ is outside it:
  // the module is copied next to the dependencies (a cache folder, never committed) first.
  const copyDir = path.join(root, "ui/node_modules/.cache/vodozor-engine-test");
  fs.mkdirSync(copyDir, { recursive: true });
  const modulePath = path.join(copyDir, "vodozor-engine.mjs");
  fs.copyFileSync(path.join(wasmDir, "vodozor-engine.mjs"), modulePath);
  const module = (await import(/* @vite-ignore */ modulePath)) as { default: EngineFactory };
  await loadEngineWith(module.default, { wasmBinary: fs.readFileSync(path.join(wasmDir, "vodozor-engine.wasm")) });
}
