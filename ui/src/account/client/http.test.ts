import { describe, expect, it } from "vitest";
import { account, anonymous, HttpCore, stored, type Access, type RequestKind } from "./http";
import { ServiceError } from "./errors";

function coreAnswering(status: number) {
  const sent: RequestInit[] = [];
  const posted: (() => void)[] = [];
  const http = new HttpCore({
    baseUrl: () => "https://svc.test/api",
    fetch: async (_url, init) => {
      sent.push(init);
      return new Response('{"detail":"refused"}', { status });
    },
    post: (task) => posted.push(task),
  });
  let signedOut = 0;
  http.setForcedLogoutHandler(() => signedOut++);
  return { http, sent, posted, signedOut: () => signedOut };
}

const accessOf: Record<RequestKind, Access> = { anonymous, account: account("tok"), stored: stored("tok") };
const requestOf = (kind: RequestKind) => ({ access: accessOf[kind], method: "GET", path: "/x" }) as const;

describe("the sign-out rule by request kind", () => {
  const cases: { kind: RequestKind; status: number; signsOut: boolean }[] = [
    // A sign-in attempt refused with 401 is a wrong password, not a lost session.
    { kind: "anonymous", status: 401, signsOut: false },
    { kind: "anonymous", status: 403, signsOut: false },
    { kind: "account", status: 401, signsOut: true },
    { kind: "account", status: 403, signsOut: false },
    { kind: "account", status: 500, signsOut: false },
    { kind: "stored", status: 401, signsOut: true },
    { kind: "stored", status: 403, signsOut: true },
    { kind: "stored", status: 404, signsOut: false },
    { kind: "stored", status: 409, signsOut: false },
  ];
  it.each(cases)("$kind answered $status", async ({ kind, status, signsOut }) => {
    const { http, posted, signedOut } = coreAnswering(status);
    await expect(http.request(requestOf(kind))).rejects.toEqual(new ServiceError("refused", status));
    // Posted, never run inside the request: the caller handles its failure first.
    expect(signedOut()).toBe(0);
    posted.forEach((task) => task());
    expect(signedOut()).toBe(signsOut ? 1 : 0);
  });

  it.each<RequestKind>(["anonymous", "account", "stored"])(
    "a %s request sends a token only with a session",
    async (kind) => {
      const { http, sent } = coreAnswering(200);
      await http.request(requestOf(kind));
      expect(sent[0].headers).toEqual(kind === "anonymous" ? {} : { Authorization: "Bearer tok" });
    },
  );

  it("posts nothing without a handler, and the latest handler otherwise", async () => {
    const { http, posted } = coreAnswering(401);
    http.setForcedLogoutHandler(null);
    await http.request(requestOf("account")).catch(() => undefined);
    expect(posted).toHaveLength(0);
    const calls: string[] = [];
    http.setForcedLogoutHandler(() => calls.push("first"));
    http.setForcedLogoutHandler(() => calls.push("second"));
    await http.request(requestOf("stored")).catch(() => undefined);
    posted.forEach((task) => task());
    expect(calls).toEqual(["second"]);
  });
});
