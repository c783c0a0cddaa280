// Runs every call of engine/tests/calls/*.jsonl through the native `vodozor-cli call` and through
// the WebAssembly module, and fails unless both give byte-identical JSON (errors included).
//
// Each line: {"fn": "<function>", "args": {...}}. "args" may also be a string, passed verbatim
// (for malformed-argument cases); a missing "args" sends no argument text.
// Random version-4 UUIDs that a call makes up (not present in its arguments) are compared as
// one placeholder, since each run draws new ones.
// text_encoding.jsonl sends names of two- to four-byte UTF-8 characters, a lone surrogate (the
// platform's UTF-8 encoder makes it U+FFFD on both sides) and NUL characters through call().
// The module's direct exports formatDisplayFixed/formatDisplayTrimmed are checked against the call
// entries of the same names on a table of values.
//
// Usage: node engine/wasm/parity.mjs
//   VODOZOR_CLI       the native program (default build/bin/vodozor-cli)
//   VODOZOR_WASM_DIR  folder of vodozor-engine.mjs/.wasm (default build/wasm)
//   VODOZOR_CALLS_DIR folder of the *.jsonl call files (default engine/tests/calls), e.g. the
//                     generated calls of the engine's identity test (VODOZOR_IDENTITY_DUMP)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const cli = path.resolve(process.env.VODOZOR_CLI ?? path.join(root, 'build/bin/vodozor-cli'));
const wasmDir = path.resolve(process.env.VODOZOR_WASM_DIR ?? path.join(root, 'build/wasm'));
const callsDir = path.resolve(process.env.VODOZOR_CALLS_DIR ?? path.join(root, 'engine/tests/calls'));

const { default: createEngine } = await import(
  pathToFileURL(path.join(wasmDir, 'vodozor-engine.mjs')).href
);
const engine = await createEngine({
  wasmBinary: fs.readFileSync(path.join(wasmDir, 'vodozor-engine.wasm')),
});

const uuid = /[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}/g;
const withoutNewIds = (text, argumentText) =>
  text.replace(uuid, (id) => (argumentText.includes(id) ? id : '<new-uuid>'));

function nativeCall(fn, argumentText) {
  // Generated plans with many levels answer with several megabytes.
  const run = spawnSync(cli, ['call', fn], { input: argumentText, encoding: 'utf8', maxBuffer: 1 << 28 });
  if (run.error) throw run.error;
  if (run.status === 0) {
    if (run.stderr !== '') return { problem: `exit 0 but stderr: ${run.stderr}` };
    if (!run.stdout.endsWith('\n') || run.stdout.slice(0, -1).includes('\n')) {
      return { problem: `stdout is not one line: ${JSON.stringify(run.stdout)}` };
    }
    return { output: run.stdout.slice(0, -1) };
  }
  if (run.status === 2) {
    if (run.stdout !== '') return { problem: `exit 2 but stdout: ${run.stdout}` };
    if (!run.stderr.endsWith('\n') || run.stderr.slice(0, -1).includes('\n')) {
      return { problem: `stderr is not one line: ${JSON.stringify(run.stderr)}` };
    }
    return { output: run.stderr.slice(0, -1) };
  }
  return { problem: `exit status ${run.status} (signal ${run.signal}): ${run.stderr}` };
}

let checked = 0;
const failures = [];
const files = fs.readdirSync(callsDir).filter((name) => name.endsWith('.jsonl')).sort();
for (const file of files) {
  const lines = fs.readFileSync(path.join(callsDir, file), 'utf8').split('\n');
  lines.forEach((line, index) => {
    if (line.trim() === '') return;
    const where = `${file}:${index + 1}`;
    let call;
    try {
      call = JSON.parse(line);
    } catch (error) {
      failures.push(`${where}: not a JSON line (${error.message})`);
      return;
    }
    const argumentText =
      call.args === undefined ? '' : typeof call.args === 'string' ? call.args : JSON.stringify(call.args);
    const native = nativeCall(call.fn, argumentText);
    checked += 1;
    if (native.problem) {
      failures.push(`${where} ${call.fn}: native ${native.problem}`);
      return;
    }
    const wasm = engine.call(call.fn, argumentText);
    const a = withoutNewIds(native.output, argumentText);
    const b = withoutNewIds(wasm, argumentText);
    if (a !== b) failures.push(`${where} ${call.fn}:\n  native ${a}\n  wasm   ${b}`);
  });
}

if (checked === 0) failures.push(`no calls found in ${callsDir}`);

// The module's direct formatting exports give the text of the call entries of the same names.
const formatValues = [
  0, -0, 0.05, 0.25, 0.35, 1.005, 2.5, 2.675, 9.995, 99.95, 0.125, -0.04, -0.05, -2.5, -1.005,
  -9.995, 1e-7, 5e-324, 123456.789, 2 ** 53 + 2, 1e21, -1.5e300, Number.MAX_VALUE,
];
let formatChecked = 0;
for (const fn of ['formatDisplayFixed', 'formatDisplayTrimmed']) {
  for (const value of formatValues) {
    for (const decimals of [0, 1, 2, 3, 20]) {
      const viaCall = JSON.parse(engine.call(fn, JSON.stringify({ value, decimals })));
      const direct = engine[fn](value, decimals);
      formatChecked += 1;
      if (typeof viaCall !== 'string' || direct !== viaCall) {
        const shown = Object.is(value, -0) ? '-0' : value;
        failures.push(`${fn}(${shown}, ${decimals}): direct ${JSON.stringify(direct)}, call ${JSON.stringify(viaCall)}`);
      }
    }
  }
  // What the call entries refuse as arguments: no number to show gives no text, and the decimals
  // are held within 0..20.
  const edges = [
    [NaN, 1, ''],
    [Infinity, 2, ''],
    [-Infinity, 0, ''],
    [2.5, -3, '3'],
    [1 / 3, 25, '0.33333333333333331483'],
  ];
  for (const [value, decimals, expected] of edges) {
    const direct = engine[fn](value, decimals);
    formatChecked += 1;
    if (direct !== expected) {
      const problem = `direct ${JSON.stringify(direct)}, expected ${JSON.stringify(expected)}`;
      failures.push(`${fn}(${value}, ${decimals}): ${problem}`);
    }
  }
}
for (const failure of failures) console.error(failure);
console.log(
  `parity: ${checked} calls in ${files.length} file(s), ${formatChecked} direct formatting cases, ${failures.length} mismatch(es)`,
);
process.exit(failures.length === 0 ? 0 : 1);
