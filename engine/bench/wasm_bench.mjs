// Times the benchmark dives through the WebAssembly engine in Node, beside the native call by name:
// each dive is planned by name (JSON in, JSON out), as the interface calls it; a rebreather dive also
// plans its bailout from where it begins (the plan's tissues at its deepest point and that depth). The native figure is vodozor-engine-bench's
// `callFunction/<dive>`, which does the same work, measured just before the WebAssembly one so that
// both see the same load on a shared machine.
//
// Usage: node engine/bench/wasm_bench.mjs
//   VODOZOR_BENCH        the native benchmark program, source of the dives and of the native figures
//                        (default build/bin/vodozor-engine-bench)
//   VODOZOR_WASM_DIR     folder of vodozor-engine.mjs/.wasm (default build/wasm)
//   VODOZOR_BENCH_MS     minimum measuring time per dive and round in milliseconds (default 1000)
//   VODOZOR_BENCH_ROUNDS rounds per dive; the median round is shown (default 3)
//   VODOZOR_BENCH_ONLY   only the dives whose name contains this text
//   VODOZOR_BENCH_NATIVE 0 leaves the native figures out
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import v8 from 'node:v8';

// The module is compiled by V8's optimising tier before the first call. By default V8 starts with
// its baseline compiler and recompiles hot functions in the background; on a busy machine that
// takes seconds, and its compiling would be counted as the dives' CPU time. The optimised code is
// what a long-running interface runs.
v8.setFlagsFromString('--no-liftoff');

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const benchProgram = path.resolve(
  process.env.VODOZOR_BENCH ?? path.join(root, 'build/bin/vodozor-engine-bench'),
);
const wasmDir = path.resolve(process.env.VODOZOR_WASM_DIR ?? path.join(root, 'build/wasm'));
const minMs = Number(process.env.VODOZOR_BENCH_MS ?? 1000);
const rounds = Math.max(1, Number(process.env.VODOZOR_BENCH_ROUNDS ?? 3));
const only = process.env.VODOZOR_BENCH_ONLY ?? '';
const withNative = process.env.VODOZOR_BENCH_NATIVE !== '0';

const dump = spawnSync(benchProgram, ['--dump-inputs'], { encoding: 'utf8' });
if (dump.error || dump.status !== 0) {
  console.error(`cannot read the dives from ${benchProgram}: ${dump.error ?? dump.stderr}`);
  process.exit(2);
}
const dives = dump.stdout
  .trim()
  .split('\n')
  .map((line) => JSON.parse(line))
  .filter(({ name }) => name.includes(only));

const { default: createEngine } = await import(pathToFileURL(path.join(wasmDir, 'vodozor-engine.mjs')).href);
const engine = await createEngine({
  wasmBinary: fs.readFileSync(path.join(wasmDir, 'vodozor-engine.wasm')),
});

// Google Benchmark's CPU time of the native call by name, in microseconds.
function nativeMicros(name) {
  const run = spawnSync(
    benchProgram,
    [`--benchmark_filter=^callFunction/${name}$`, `--benchmark_min_time=${minMs / 1000}`, '--benchmark_format=json'],
    { encoding: 'utf8' },
  );
  if (run.error || run.status !== 0) throw new Error(`${benchProgram}: ${run.error ?? run.stderr}`);
  const [figure] = JSON.parse(run.stdout).benchmarks;
  return figure.cpu_time;
}

// Runs `dive` for at least `ms` milliseconds; returns wall and CPU microseconds per call. CPU time
// (process.cpuUsage) is the figure to set beside Google Benchmark's CPU time: on a busy machine the
// wall time also counts the waits for a core.
function measure(dive, ms) {
  let calls = 0;
  const cpuStart = process.cpuUsage();
  const start = process.hrtime.bigint();
  let elapsed = 0;
  while (elapsed < ms * 1e6) {
    for (let i = 0; i < 10; i += 1) dive();
    calls += 10;
    elapsed = Number(process.hrtime.bigint() - start);
  }
  const cpu = process.cpuUsage(cpuStart);
  return { wall: elapsed / calls / 1000, cpu: (cpu.user + cpu.system) / calls, calls };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const prepared = dives.map(({ name, input, bailoutConfig }) => {
  const args = JSON.stringify({ input });
  const check = JSON.parse(engine.call('calculateDivePlan', args));
  if (check.error) {
    console.error(`${name}: ${JSON.stringify(check.error)}`);
    process.exit(1);
  }
  const bailoutArgs = bailoutConfig
    ? JSON.stringify({
        start: {
          depth: check.maxDepth,
          tissues: check.tissueStateAtMaxDepth ?? check.finalTissueState,
        },
        bailoutConfig,
        settings: input.diverProfile,
        environment: input.environment,
      })
    : undefined;
  const dive = () => {
    engine.call('calculateDivePlan', args);
    if (bailoutArgs) engine.call('calculateBailoutPlan', bailoutArgs);
  };
  return { name, dive };
});

// Warm-up: every dive once for a while, so that the first measured one does not pay for the rest.
for (const { dive } of prepared) measure(dive, Math.max(100, minMs / 5));

console.log('dive                             wasm us/call  cpu us/call  native cpu us  wasm/native');
for (const { name, dive } of prepared) {
  const wall = [];
  const cpu = [];
  const native = [];
  for (let round = 0; round < rounds; round += 1) {
    if (withNative) native.push(nativeMicros(name));
    const figure = measure(dive, minMs);
    wall.push(figure.wall);
    cpu.push(figure.cpu);
  }
  const nativeText = withNative ? median(native).toFixed(1) : '-';
  const ratio = withNative ? `${(median(cpu) / median(native)).toFixed(2)}x` : '-';
  console.log(
    `${name.padEnd(32)} ${median(wall).toFixed(1).padStart(12)} ${median(cpu).toFixed(1).padStart(12)} ` +
      `${nativeText.padStart(14)} ${ratio.padStart(12)}`,
  );
}
