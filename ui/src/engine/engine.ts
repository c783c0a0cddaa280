// Typed access to the WebAssembly engine. The module is loaded once at boot (loadEngine in
// ./load.ts for the application, loadEngineWith for tests and other hosts); afterwards every
// function here is synchronous, as the engine itself is. The typed call of each engine function
// and the record types are generated from the engine (./generated/, see README.md) and re-exported
// here; this file keeps loading, calling and errors.
//
// A call whose arguments the engine refuses (wrong type, missing, out of range) throws an
// EngineError carrying the engine's code and message; results that describe a problem (a plan's
// errors, a calculator's isValid false, a blend's error code) are returned as values.
export type * from "./types";
export * from "./generated/calls";

/** The module built by engine/wasm/build.sh. */
export interface EngineModule {
  call(name: string, argumentsJson: string): string;
  functionNames(): string;
  /** The display formatting, answered as text without a JSON round trip (modules built since it exists). */
  formatDisplayFixed?(value: number, decimals: number): string;
  formatDisplayTrimmed?(value: number, decimals: number): string;
}

export interface EngineModuleOptions {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
}

export type EngineFactory = (options?: EngineModuleOptions) => Promise<EngineModule>;

export class EngineError extends Error {
  readonly code: string;
  readonly functionName: string;
  constructor(functionName: string, code: string, message: string) {
    super(`${functionName}: ${message}`);
    this.name = "EngineError";
    this.code = code;
    this.functionName = functionName;
  }
}

let engine: EngineModule | null = null;
let loading: Promise<void> | null = null;

/** Loads the module once; later calls return the same promise. */
export function loadEngineWith(factory: EngineFactory, options: EngineModuleOptions = {}): Promise<void> {
  if (!loading) {
    loading = factory(options).then(
      (module) => {
        engine = module;
      },
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
  }
  return loading;
}

/**
 * Resolves once the load under way has finished, whether the engine came or not (at once when no
 * load was started): screens that compute wait for it before they are drawn.
 */
export function engineSettled(): Promise<void> {
  const settle = () => undefined;
  return loading ? loading.then(settle, settle) : Promise.resolve();
}

/** Whether no load is under way any more (or none was started). */
export function isEngineSettled(): boolean {
  return engine !== null || loading === null;
}

export function isEngineLoaded(): boolean {
  return engine !== null;
}

function isFailure(value: unknown): value is { error: { code: string; message: string } } {
  if (typeof value !== "object" || value === null || !("error" in value)) return false;
  const error = (value as { error: unknown }).error;
  return typeof error === "object" && error !== null && "code" in error;
}

/** Calls an engine function by name with its named arguments. */
export function callEngine<T>(name: string, args: object = {}): T {
  if (!engine) throw new EngineError(name, "not_loaded", "the engine is not loaded yet");
  const result: unknown = JSON.parse(engine.call(name, JSON.stringify(args)));
  if (isFailure(result)) throw new EngineError(name, result.error.code, result.error.message);
  return result as T;
}

export function engineFunctionNames(): string[] {
  if (!engine) throw new EngineError("functionNames", "not_loaded", "the engine is not loaded yet");
  return JSON.parse(engine.functionNames()) as string[];
}

// Display formatting (halves away from zero on the exact binary value). The module formats
// directly, without JSON, what the call entries accept (a finite value, whole decimals
// 0–20); anything else goes to the call entry, which refuses it with the engine's error.
const directFormat = (value: number, decimals: number) =>
  Number.isFinite(value) && Number.isInteger(decimals) && decimals >= 0 && decimals <= 20;
export const formatDisplayFixed = (value: number, decimals: number): string =>
  engine?.formatDisplayFixed && directFormat(value, decimals)
    ? engine.formatDisplayFixed(value, decimals)
    : callEngine<string>("formatDisplayFixed", { value, decimals });
export const formatDisplayTrimmed = (value: number, decimals: number): string =>
  engine?.formatDisplayTrimmed && directFormat(value, decimals)
    ? engine.formatDisplayTrimmed(value, decimals)
    : callEngine<string>("formatDisplayTrimmed", { value, decimals });
