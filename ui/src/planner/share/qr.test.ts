import { describe, expect, it } from "vitest";
import { encodeQr, qrPath } from "./qr";
import { buildSharePayload, shareLink, shareName, usesEmbeddedService } from "./sharePayload";

describe("QR level", () => {
  it.each([
    // Byte-mode capacities at version 2: M 26, Q 20, H 14 bytes; numeric at version 1: M 34, Q 27, H 17.
    ["https://vodozor.app/shared/abc", "Q"],
    ["x".repeat(26), "M"],
    ["x".repeat(20), "Q"],
    ["1".repeat(17), "H"],
    ["1".repeat(18), "Q"],
    ["1".repeat(28), "M"],
  ])("%j → %s", (text, level) => {
    const qr = encodeQr(text);
    expect(qr.level).toBe(level);
    expect(qr.size).toBe(17 + 4 * qr.version);
  });

  it("draws one unit square per dark module, starting at the corner (no quiet zone)", () => {
    const qr = encodeQr("https://vodozor.app/shared/abc");
    const path = qrPath(qr);
    expect(path.startsWith("M0 0h1v1h-1z")).toBe(true); // finder pattern corner
    let dark = 0;
    for (let r = 0; r < qr.size; r++) for (let c = 0; c < qr.size; c++) if (qr.dark(r, c)) dark++;
    expect(path.split("M").length - 1).toBe(dark);
  });
});

describe("share link and name", () => {
  it.each([
    ["https://vodozor.app", "t0k", "https://vodozor.app/shared/t0k"],
    ["https://club.example/", "a/b", "https://club.example/shared/a%2Fb"],
  ])("%s + %s", (base, token, link) => {
    expect(shareLink(base, token)).toBe(link);
  });
  it.each([
    ["  Blue Hole ", "Saved", "Blue Hole"],
    ["", "Saved", "Saved"],
    [" ", null, ""],
  ])("dive name %j, loaded %j → %j", (dive, loaded, name) => {
    expect(shareName(dive, loaded)).toBe(name);
  });
  it.each([
    ["desktop", "http://127.0.0.1:41234/api", true],
    ["desktop", "http://localhost:8080/api", true],
    ["desktop", "http://[::1]:9/api", true],
    ["desktop", "https://dive.club.example/api", false],
    ["desktop", "not a url", false],
    // A browser's service is the site that served it, also on this computer.
    ["web", "http://127.0.0.1:41234/api", false],
  ] as const)("%s with %s: embedded %s", (platform, url, embedded) => {
    expect(usesEmbeddedService(platform, url)).toBe(embedded);
  });
});

describe("share payload", () => {
  it("has no folder, emergency settings, bailout configuration or previous dive", async () => {
    const { loadTestEngine } = await import("../../test/engine");
    await loadTestEngine();
    const { initialPlannerInputs } = await import("../state/reducer");
    const { computePlan } = await import("../state/request");
    const { createGasMix, createTank } = await import("../../engine/engine");
    const inputs = {
      ...initialPlannerInputs(false),
      circuitType: "closed" as const,
      depthText: "30",
      bottomTimeText: "20",
      bailout: {
        enabled: true,
        stressFactor: 2,
        bailoutTanks: [createTank(createGasMix(21, 0, true, false), 11, 200, 50, "Bailout")],
      },
    };
    const result = computePlan(inputs)!.result;
    const payload = buildSharePayload(inputs, result, "", null)! as Record<string, unknown>;
    expect(payload.name).toBe("");
    for (const key of ["folder_id", "bailout_config", "previous_dive"]) expect(key in payload).toBe(false);
    expect(payload.ccr_config).toBeDefined();
    expect(payload.bailout_result).not.toBeNull();
    const profile = payload.diver_profile as Record<string, unknown>;
    expect(Object.keys(profile)).toHaveLength(17);
    expect("emergency_stress_factor" in profile || "emergency_analysis_enabled" in profile).toBe(false);
    expect(buildSharePayload(inputs, null, "x", null)).toBeNull();
  });
});
