import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeAll, describe, expect, it } from "vitest";
import { AccountServiceClient } from "../account/client/AccountServiceClient";
import { AuthProvider } from "../account/session/AuthSession";
import type { SessionBackup } from "../account/session/sessionStore";
import { calculateDivePlan, replayLoggedDive } from "../engine/engine";
import type { DivePlanInput, PlanMessage } from "../engine/types";
import { SUPPORTED_LANGUAGES, setLanguage } from "../i18n";
import i18next from "i18next";
import { loadTestEngine } from "../test/engine";
import { formatTrimmed } from "../chart/display";
import { endedAt } from "./figures";
import { LOG_MESSAGE_CODES, logMessageText } from "./messages";
import { ReplayScreen, type LoggedPreviousDive } from "./ReplayScreen";

beforeAll(loadTestEngine);

const logs = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../engine/tests/logs");
const fixture = (name: string) => readFileSync(path.join(logs, name), "utf8");
const backup: SessionBackup = { read: async () => null, write: async () => undefined, clear: async () => undefined };

function renderScreen(props: Parameters<typeof ReplayScreen>[0] = {}) {
  return render(
    <AuthProvider client={new AccountServiceClient()} backup={backup} purge={() => undefined}>
      <ReplayScreen {...props} />
    </AuthProvider>,
  );
}

async function openFile(name: string, text: string) {
  const input = screen.getByTestId("replay-file");
  await act(async () => {
    fireEvent.change(input, { target: { files: [new File([text], name)] } });
  });
}

// One made-up figure set per code: the names each code's text fills in.
const PARAMS: Record<(typeof LOG_MESSAGE_CODES)[number], PlanMessage["params"]> = {
  LOG_TOO_LARGE: { maxMegabytes: 20 },
  LOG_MALFORMED_XML: { line: 7 },
  LOG_UNKNOWN_FORMAT: {},
  LOG_UNSUPPORTED_VERSION: { format: "uddf", version: "9.1" },
  LOG_NO_DIVES: {},
  LOG_TOO_MANY_DIVES: { max: 10000 },
  LOG_DIVE_NOT_FOUND: { dive: 3, count: 2 },
  LOG_NO_SAMPLES: { dive: 2 },
  LOG_NO_GASES: { dive: 2 },
  LOG_TOO_MANY_SAMPLES: { dive: 1, max: 100000 },
  LOG_INVALID_VALUE: { dive: 1, sample: 4, field: "depth", value: "deep" },
  LOG_SAMPLES_OUT_OF_ORDER: { dive: 1, sample: 5, time: 1.5, previousTime: 2.5 },
  LOG_DEPTH_OUT_OF_RANGE: { dive: 1, sample: 6, depth: 2000, max: 350 },
  LOG_TIME_OUT_OF_RANGE: { dive: 1, sample: 9, time: 1500, max: 1440 },
  LOG_INVALID_GAS: { dive: 1, gas: "mix9", o2: 90, he: 30 },
  LOG_UNKNOWN_GAS: { dive: 1, ref: "nitrox77" },
  REPLAN_MINUTE_OUT_OF_RANGE: { minute: 90, runtime: 46 },
  REPLAN_AT_SURFACE: { minute: 46 },
};

describe("log messages", () => {
  it("has a text with every figure filled in, in every language, for every code", async () => {
    const t = (key: string, values?: Record<string, unknown>) => i18next.t(key, values ?? {});
    for (const language of SUPPORTED_LANGUAGES) {
      await setLanguage(language);
      for (const code of LOG_MESSAGE_CODES) {
        const params = PARAMS[code];
        const text = logMessageText({ type: "error", code, message: "engine text", params }, t);
        const where = `${language} ${code}: ${text}`;
        expect(text, where).not.toMatch(/replay\.|\{\{|engine text/);
        // Every figure is shown (a value's sample number is left out: it is 0 outside the samples).
        for (const [name, value] of Object.entries(params)) {
          if (typeof value !== "number" || (code === "LOG_INVALID_VALUE" && name === "sample")) continue;
          expect(text.replace(/\s/g, ""), where).toContain(formatTrimmed(value, 2).replace(/\s/g, ""));
        }
      }
    }
  });

  it("words a plan's own problem (a replan short of gas, a compared plan) as the planner does", async () => {
    const t = (key: string, values?: Record<string, unknown>) => i18next.t(key, values ?? {});
    await setLanguage("de");
    const params = { tankName: "Back Gas", missing: 12, reserve: 50 };
    const text = logMessageText({ type: "error", code: "INSUFFICIENT_GAS", message: "engine text", params }, t);
    expect(text).not.toMatch(/engine text|planner\.|\{\{/);
    expect(text).toContain(t("planner.tankWords.backGas"));
    await setLanguage("en");
  });
});

describe("the replay screen", { timeout: 60000 }, () => {
  it("lists a file's dives, replays the one picked with the engine's figures, and keeps it when a bad file follows", async () => {
    renderScreen();
    await openFile("two-dives.ssrf", fixture("two-dives.ssrf"));
    expect(screen.getByTestId("replay-dive-1")).toBeTruthy();
    expect(screen.queryByTestId("replay-runtime")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Replay dive 2" }));
    const engine = replayLoggedDive(fixture("two-dives.ssrf"), 2);
    expect(screen.getByTestId("replay-runtime").textContent).toBe("46.0 min");
    expect(screen.getByTestId("replay-max-depth").textContent).toBe("18.0 m");
    expect(screen.getByTestId("replay-cns").textContent).toBe(`${engine.cnsOxygenPercent} %`);
    expect(screen.getByTestId("replay-otu").textContent).toBe(String(engine.otuUnits));
    expect(screen.getByTestId("replay-result").textContent).toContain("two-dives.ssrf · dive 2");

    const uddf = fixture("two-dives.uddf");
    const bad: [string, string, RegExp][] = [
      ["cut.uddf", uddf.slice(0, 900), /not well-formed XML \(line \d+\)/],
      ["other.xml", "<?xml version='1.0'?><logbook/>", /neither a UDDF file nor a Subsurface/],
      ["future.uddf", uddf.replace('version="3.2.1"', 'version="9.0.0"'), /UDDF version "9\.0\.0"/],
      ["empty.ssrf", "<divelog program='subsurface' version='3'><dives></dives></divelog>", /holds no dives/],
    ];
    for (const [name, text, message] of bad) {
      await openFile(name, text);
      const problem = screen.getByTestId("replay-problem").textContent ?? "";
      expect(problem, name).toMatch(message);
      expect(problem, name).toContain(name);
      expect(problem, name).not.toMatch(/replay\.|\{\{/);
      expect(screen.getByTestId("replay-runtime").textContent, name).toBe("46.0 min");
    }
  });

  // The first dive of the UDDF log damaged: the list says why it cannot be replayed, and the other
  // dive, the only one left, is replayed at once.
  it.each([
    ["a depth out of range", ["<depth>40.0</depth>", "<depth>2000</depth>"], /depth of 2000 m, outside 0 to 350 m/],
    [
      "samples out of order",
      ["<divetime>90</divetime>", "<divetime>50</divetime>"],
      /sample 4 at minute 0\.83 does not come after minute 1/,
    ],
    [
      "a switch to an unknown gas",
      ['<switchmix ref="ean50"/>', '<switchmix ref="ean99"/>'],
      /switches to the gas "ean99"/,
    ],
    ["a value that is no number", ["<depth>40.0</depth>", "<depth>forty</depth>"], /the depth "forty" is not a number/],
  ])("says what is wrong with a dive: %s", async (_, [from, to], message) => {
    renderScreen();
    await openFile("damaged.uddf", fixture("two-dives.uddf").replace(from, to));
    const row = screen.getByTestId("replay-dive-1").textContent ?? "";
    expect(row).toMatch(message);
    expect(row).not.toMatch(/replay\.|\{\{/);
    expect(screen.getByTestId("replay-result").textContent).toContain("damaged.uddf · dive 2");
  });

  it("hands the replayed dive to the planner with its tissues, oxygen figures and end time", async () => {
    const handed: LoggedPreviousDive[] = [];
    renderScreen({ onUseAsPreviousDive: (dive) => handed.push(dive) });
    await openFile("two-dives.uddf", fixture("two-dives.uddf"));
    fireEvent.click(screen.getByRole("button", { name: "Replay dive 1" }));
    fireEvent.click(screen.getByTestId("replay-use-previous"));
    const engine = replayLoggedDive(fixture("two-dives.uddf"), 1);
    expect(handed).toEqual([
      {
        name: "two-dives.uddf · dive 1",
        finalTissueState: engine.finalTissueState,
        cnsOxygenPercent: engine.cnsOxygenPercent,
        otuUnits: engine.otuUnits,
        endedAt: "2026-05-01T10:01:00",
      },
    ]);
    await waitFor(() => expect(screen.queryByTestId("replay-open-planner")).toBeNull());
  });
});

describe("plan against actual", { timeout: 60000 }, () => {
  const input = {
    maxDepth: 18,
    bottomTime: 40,
    tanks: [{ id: "t1", name: "Back Gas", gas: { o2: 21 }, volume: 24, startPressure: 230, reservePressure: 50 }],
    diverProfile: {},
  };
  const planFile = (body: object) => JSON.stringify({ format: "vodozor-plan", formatVersion: 1, ...body });

  it("tables a plan file's plan beside the logged dive, and names what is wrong with a file that is not one", async () => {
    renderScreen();
    await openFile("two-dives.ssrf", fixture("two-dives.ssrf"));
    fireEvent.click(screen.getByRole("button", { name: "Replay dive 2" }));
    const chooser = screen.getByTestId("replay-plan-file");
    const choose = async (name: string, text: string) => {
      await act(async () => {
        fireEvent.change(chooser, { target: { files: [new File([text], name)] } });
      });
    };
    const refused: [string, string, string][] = [
      ["notes.txt", "just words", "This file does not hold a Vodozor dive plan."],
      ["bare.json", JSON.stringify(input), "This file does not hold a Vodozor dive plan."],
      [
        "other.json",
        JSON.stringify({ format: "other", formatVersion: 1, input }),
        "This file is not a Vodozor plan file.",
      ],
      [
        "newer.json",
        planFile({ formatVersion: 99, input }),
        "This plan file was written by a newer version of Vodozor and cannot be read.",
      ],
    ];
    for (const [name, text, message] of refused) {
      await choose(name, text);
      expect(screen.getByTestId("replay-compare-problem").textContent, name).toBe(message);
      expect(screen.queryByTestId("replay-comparison"), name).toBeNull();
    }
    await choose("reef.vodozor.json", planFile({ document: {}, input }));
    // The engine fills in what the file leaves out of each tank.
    const plan = calculateDivePlan(input as unknown as DivePlanInput);
    const row = (key: string) =>
      [...screen.getByTestId(`replay-compare-${key}`).querySelectorAll("th, td")].map((c) => c.textContent);
    expect(row("runtime")).toEqual([
      "Runtime",
      `${plan.totalRuntime.toFixed(1)} min`,
      "46.0 min",
      `${plan.totalRuntime > 46 ? "−" : "+"}${Math.abs(46 - plan.totalRuntime).toFixed(1)} min`,
    ]);
    expect(row("otu")[1]).toBe(String(plan.otuUnits));
    // The log's air tank against the plan's air: the litres the log's pressures give and those the plan books.
    expect(row("gas-cylinder-1")).toEqual([
      "Gas used, Air",
      `${plan.tankConsumption[0].gasUsed} L`,
      "1332 L",
      expect.stringMatching(/^[+−]\d+ L$/),
    ]);
    expect(screen.queryByTestId("replay-compare-problem")).toBeNull();
  });
});

describe("end of a logged dive", () => {
  it.each([
    ["2026-05-01T09:12:00", 49, "2026-05-01T10:01:00"],
    ["2026-12-31T23:40", 30.5, "2027-01-01T00:10:30"],
    ["", 40, undefined],
    ["yesterday", 40, undefined],
  ])("%s + %s min → %s", (start, minutes, want) => {
    expect(endedAt(start, minutes)).toBe(want);
  });
});
