// Times the benchmark dives through the WebAssembly engine in Node: each dive is planned by name
// (JSON in, JSON out), as the interface calls it; a rebreather dive also plans its bailout from
// the plan's result. Compare with the native `callFunction/...`
// figures of vodozor-engine-bench, which do the same work.
//
// Usage: node engine/bench/wasm_bench.mjs
//   VODOZOR_BENCH     the native benchmark program, source of the dives
//                     (default build/bin/vodozor-engine-bench, run with --dump-inputs)
//   VODOZOR_WASM_DIR  folder of vodozor-engine.mjs/.wasm (default build/wasm)
//   VODOZOR_BENCH_MS  minimum measuring time per dive in milliseconds (default 1000)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const benchProgram = path.resolve(
  process.env.VODOZOR_BENCH ?? path.join(root, 'build/bin/vodozor-engine-bench'),
);
const wasmDir = path.resolve(process.env.VODOZOR_WASM_DIR ?? path.join(root, 'build/wasm'));
const minMs = Number(process.env.VODOZOR_BENCH_MS ?? 1000);

const dump = spawnSync(benchProgram, ['--dump-inputs'], { encoding: 'utf8' });
if (dump.error || dump.status !== 0) {
  console.error(`cannot read the dives from ${benchProgram}: ${dump.error ?? dump.stderr}`);
  process.exit(2);
}
const dives = dump.stdout.trim().split('\n').map((line) => JSON.parse(line));

const { default: createEngine } = await import(
  pathToFileURL(path.join(wasmDir, 'vodozor-engine.mjs')).href
);
const engine = await createEngine({
  wasmBinary: fs.readFileSync(path.join(wasmDir, 'vodozor-engine.wasm')),
});

// CPU time (process.cpuUsage) is the figure to set beside Google Benchmark's CPU time: on a
// busy machine the wall time also counts the waits for a core.
console.log('dive                              us/call  cpu us/call   calls');
for (const { name, input, bailoutConfig } of dives) {
  const args = JSON.stringify({ input });
  const check = JSON.parse(engine.call('calculateDivePlan', args));
  if (check.error) {
    console.error(`${name}: ${JSON.stringify(check.error)}`);
    process.exit(1);
  }
  const bailoutArgs = bailoutConfig
    ? JSON.stringify({
        result: check,
        bailoutConfig,
        settings: input.diverProfile,
        environment: input.environment,
      })
    : undefined;
  const dive = () => {
    engine.call('calculateDivePlan', args);
    if (bailoutArgs) engine.call('calculateBailoutPlan', bailoutArgs);
  };
  for (let i = 0; i < 20; i += 1) dive(); // warm-up
  let calls = 0;
  const cpuStart = process.cpuUsage();
  const start = process.hrtime.bigint();
  let elapsed = 0;
  while (elapsed < minMs * 1e6) {
    for (let i = 0; i < 10; i += 1) dive();
    calls += 10;
    elapsed = Number(process.hrtime.bigint() - start);
  }
  const cpu = process.cpuUsage(cpuStart);
  const perCall = elapsed / calls / 1000;
  const cpuPerCall = (cpu.user + cpu.system) / calls;
  console.log(
    `${name.padEnd(32)} ${perCall.toFixed(1).padStart(9)} ${cpuPerCall.toFixed(1).padStart(12)} ${String(calls).padStart(7)}`,
  );
}
