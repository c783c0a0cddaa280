import { describe, expect, it, vi } from "vitest";
import { AccountServiceClient } from "./AccountServiceClient";
import { errorMessageKeyFor, ResponseParseError, ServiceError, TransportError } from "./errors";

interface Sent {
  url: string;
  init: RequestInit;
}

function reply(status: number, body?: string): Response {
  return new Response(status === 204 ? null : (body ?? null), { status });
}

function clientAnswering(response: () => Response | Promise<Response>) {
  const sent: Sent[] = [];
  const posted: (() => void)[] = [];
  const client = new AccountServiceClient({
    baseUrl: () => "https://svc.test/api",
    fetch: async (url, init) => {
      sent.push({ url, init });
      return response();
    },
    post: (task) => posted.push(task),
  });
  const handler = vi.fn();
  client.setForcedLogoutHandler(handler);
  return { client, sent, posted, handler };
}

async function failureOf(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("expected a failure");
}

describe("forced sign-out by status", () => {
  const cases: {
    name: string;
    status: number;
    call: (c: AccountServiceClient) => Promise<unknown>;
    signsOut: boolean;
  }[] = [
    { name: "fetchDiverProfile 401", status: 401, call: (c) => c.fetchDiverProfile("tok"), signsOut: true },
    { name: "updateName 403", status: 403, call: (c) => c.updateName("tok", "Ann"), signsOut: false },
    { name: "updateName 401", status: 401, call: (c) => c.updateName("tok", "Ann"), signsOut: true },
    { name: "listSavedTanks 403", status: 403, call: (c) => c.listSavedTanks("tok"), signsOut: true },
    { name: "adminListUsers 403", status: 403, call: (c) => c.adminListUsers("tok", 1), signsOut: true },
    { name: "deletePlan 500", status: 500, call: (c) => c.deletePlan("tok", 3), signsOut: false },
    { name: "requestLogin 401", status: 401, call: (c) => c.requestLogin("a@b.c", "pw", true), signsOut: false },
    { name: "fetchSharedPlan 401", status: 401, call: (c) => c.fetchSharedPlan("abc"), signsOut: false },
  ];
  it.each(cases)("$name", async ({ status, call, signsOut }) => {
    const { client, posted, handler } = clientAnswering(() => reply(status, '{"detail":"nope"}'));
    const error = await failureOf(call(client));
    expect(error).toBeInstanceOf(ServiceError);
    expect((error as ServiceError).code).toBe("nope");
    // The handler is only posted: the caller sees its failure before the sign-out runs.
    expect(handler).not.toHaveBeenCalled();
    expect(posted).toHaveLength(signsOut ? 1 : 0);
    posted.forEach((task) => task());
    expect(handler).toHaveBeenCalledTimes(signsOut ? 1 : 0);
  });

  it("runs the sign-out after the caller has handled the failure", async () => {
    const order: string[] = [];
    const client = new AccountServiceClient({
      baseUrl: () => "https://svc.test/api",
      fetch: async () => reply(401, '{"detail":"token_expired"}'),
    });
    client.setForcedLogoutHandler(() => order.push("signed out"));
    await client.fetchDiverProfile("tok").catch(() => order.push("caller"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(order).toEqual(["caller", "signed out"]);
  });
});

describe("failure codes and texts", () => {
  const cases: { name: string; respond: () => Response | Promise<Response>; key: string }[] = [
    {
      name: "known detail",
      respond: () => reply(400, '{"detail":"email_already_registered"}'),
      key: "errors.email_already_registered",
    },
    { name: "missing detail", respond: () => reply(400, '{"message":"x"}'), key: "errors.unknown_error" },
    { name: "empty detail", respond: () => reply(400, '{"detail":""}'), key: "errors.unknown_error" },
    { name: "unlisted code", respond: () => reply(409, '{"detail":"folder_not_empty"}'), key: "errors.unknown_error" },
    { name: "body not JSON", respond: () => reply(502, "<html>Bad gateway</html>"), key: "errors.unknown_error" },
    {
      name: "no connection",
      respond: () => Promise.reject(new TypeError("Failed to fetch")),
      key: "errors.network_error",
    },
    {
      name: "verification code refused",
      respond: () => reply(400, '{"detail":"invalid_verification_token"}'),
      key: "errors.invalid_verification_code",
    },
    {
      // Not the sign-in text: the diver is signed in and typed their current password wrong.
      name: "current password refused",
      respond: () => reply(400, '{"detail":"wrong_current_password"}'),
      key: "errors.wrong_current_password",
    },
  ];
  it.each(cases)("$name", async ({ respond, key }) => {
    const { client } = clientAnswering(respond);
    expect(errorMessageKeyFor(await failureOf(client.updateName("tok", "Ann")))).toBe(key);
  });

  it("keeps the code of a refusal without detail as unknown_error", async () => {
    const { client } = clientAnswering(() => reply(500, "{}"));
    expect(await failureOf(client.listPlans("tok"))).toMatchObject({ code: "unknown_error" });
  });

  it("tells a transport failure from a refusal", async () => {
    const { client } = clientAnswering(() => Promise.reject(new TypeError("Failed to fetch")));
    expect(await failureOf(client.listPlans("tok"))).toBeInstanceOf(TransportError);
  });

  it("maps anything else to the unknown-error text", () => {
    expect(errorMessageKeyFor(new Error("boom"))).toBe("errors.unknown_error");
    expect(errorMessageKeyFor(undefined)).toBe("errors.unknown_error");
  });
});

describe("reading bodies", () => {
  it("accepts an empty 204 where the body is never read, and refuses it where it is", async () => {
    const { client } = clientAnswering(() => reply(204));
    await expect(client.deleteSavedTank("tok", 4)).resolves.toBeUndefined();
    await expect(client.requestLogout("tok")).resolves.toBeUndefined();
    expect(await failureOf(client.adminDeleteUser("tok", 4))).toBeInstanceOf(ResponseParseError);
    expect(await failureOf(client.createPlan("tok", { name: "x" }))).toBeInstanceOf(ResponseParseError);
  });
});

describe("requests", () => {
  it("sends no headers at all for a shared plan, even with a session", async () => {
    const { client, sent } = clientAnswering(() => reply(200, '{"name":"p"}'));
    await client.fetchSharedPlan("abc");
    expect(sent[0].url).toBe("https://svc.test/api/shared-plans/abc");
    expect(sent[0].init.headers).toEqual({});
  });

  it.each([
    { page: 1, search: "", query: "?page=1" },
    { page: 2, search: "ann", query: "?page=2&search=ann" },
  ])('lists admin users with page $page and search "$search"', async ({ page, search, query }) => {
    const { client, sent } = clientAnswering(() => reply(200, '{"items":[],"pages":1,"total":0}'));
    await client.adminListUsers("tok", page, search);
    expect(sent[0].url).toBe(`https://svc.test/api/admin/users${query}`);
  });

  it("adds e-mail log filters in order, only when set", async () => {
    const { client, sent } = clientAnswering(() => reply(200, '{"items":[],"pages":1,"total":0}'));
    await client.adminListEmails("tok", 3, { search: "x", emailType: "verification" });
    expect(sent[0].url).toBe("https://svc.test/api/admin/emails?page=3&email_type=verification&search=x");
  });

  it("sets the bearer token, content type and platform exactly where the catalogue says", async () => {
    const { client, sent } = clientAnswering(() => reply(200, "{}"));
    await client.requestTokenRefresh("t1");
    await client.acceptResponsibility("t2");
    await client.sendContactMessage("a@b.c", "s", "m");
    expect(sent[0].init.headers).toEqual({ Authorization: "Bearer t1", "Content-Type": "application/json" });
    expect(sent[0].init.body).toBeUndefined();
    expect(sent[1].init.headers).toEqual({ Authorization: "Bearer t2" });
    expect(sent[2].init.headers).toEqual({ "Content-Type": "application/json", "X-App-Platform": "web" });
    expect(JSON.parse(sent[2].init.body as string)).toEqual({
      email: "a@b.c",
      subject: "s",
      message: "m",
      recaptcha_token: "",
    });
  });

  it.each([
    { name: "no picture", avatar: null, crop: null, sendsPicture: false },
    { name: "picture without crop", avatar: new Blob(["x"], { type: "image/png" }), crop: null, sendsPicture: false },
    {
      name: "picture and crop",
      avatar: new Blob(["x"], { type: "image/png" }),
      crop: { x: 1, y: 2, width: 30, height: 30 },
      sendsPicture: true,
    },
  ])("signs up with $name", async ({ avatar, crop, sendsPicture }) => {
    const { client, sent } = clientAnswering(() => reply(201, '{"detail":"ok"}'));
    await client.signUp({
      email: "a@b.c",
      name: "Ann",
      password: "secret123",
      language: "de",
      recaptchaToken: "",
      avatar,
      crop,
    });
    const form = sent[0].init.body as FormData;
    expect([...form.keys()]).toEqual(
      sendsPicture
        ? ["email", "name", "password", "language", "avatar", "crop_x", "crop_y", "crop_width", "crop_height"]
        : ["email", "name", "password", "language"],
    );
    if (sendsPicture) expect(form.get("crop_width")).toBe("30");
    expect(sent[0].init.headers).toEqual({ "X-App-Platform": "web" });
  });

  it("sends the current password with an e-mail change and a deletion", async () => {
    const { client, sent } = clientAnswering(() => reply(200, "{}"));
    await client.requestEmailChange("t1", "new@b.c", "pw 1");
    await client.deleteAccount("t2", "pw 2");
    await client.logoutEverywhere("t3");
    expect(sent.map((s) => [s.url, s.init.method, s.init.body])).toEqual([
      [
        "https://svc.test/api/auth/profile/email/request-change",
        "POST",
        JSON.stringify({ new_email: "new@b.c", current_password: "pw 1" }),
      ],
      ["https://svc.test/api/auth/delete-account", "POST", JSON.stringify({ current_password: "pw 2" })],
      ["https://svc.test/api/auth/logout-all", "POST", undefined],
    ]);
    expect(sent[2].init.headers).toEqual({ Authorization: "Bearer t3", "Content-Type": "application/json" });
  });

  // Plans and tanks share one records-and-folders API: each operation must reach its own
  // resource's path with the right method and body.
  it.each([
    { name: "listPlans", call: (c: AccountServiceClient) => c.listPlans("t"), request: "GET /dive-plans" },
    { name: "fetchPlan", call: (c: AccountServiceClient) => c.fetchPlan("t", 7), request: "GET /dive-plans/7" },
    {
      name: "updatePlan (move)",
      call: (c: AccountServiceClient) => c.updatePlan("t", 7, { folder_id: null }),
      request: 'PUT /dive-plans/7 {"folder_id":null}',
    },
    { name: "deletePlan", call: (c: AccountServiceClient) => c.deletePlan("t", 7), request: "DELETE /dive-plans/7" },
    {
      name: "createPlanFolder",
      call: (c: AccountServiceClient) => c.createPlanFolder("t", "Reefs"),
      request: 'POST /dive-plan-folders {"name":"Reefs"}',
    },
    {
      name: "renamePlanFolder",
      call: (c: AccountServiceClient) => c.renamePlanFolder("t", 2, "Wrecks"),
      request: 'PUT /dive-plan-folders/2 {"name":"Wrecks"}',
    },
    { name: "listSavedTanks", call: (c: AccountServiceClient) => c.listSavedTanks("t"), request: "GET /saved-tanks" },
    {
      name: "fetchSavedTank",
      call: (c: AccountServiceClient) => c.fetchSavedTank("t", 4),
      request: "GET /saved-tanks/4",
    },
    {
      name: "updateSavedTank (move)",
      call: (c: AccountServiceClient) => c.updateSavedTank("t", 4, { folder_id: 3 }),
      request: 'PUT /saved-tanks/4 {"folder_id":3}',
    },
    {
      name: "listTankFolders",
      call: (c: AccountServiceClient) => c.listTankFolders("t"),
      request: "GET /saved-tank-folders",
    },
    {
      name: "createTankFolder",
      call: (c: AccountServiceClient) => c.createTankFolder("t", "Deco"),
      request: 'POST /saved-tank-folders {"name":"Deco"}',
    },
    {
      name: "deleteTankFolder",
      call: (c: AccountServiceClient) => c.deleteTankFolder("t", 3),
      request: "DELETE /saved-tank-folders/3",
    },
  ])("$name sends $request", async ({ call, request }) => {
    const { client, sent } = clientAnswering(() => reply(200, "{}"));
    await call(client);
    const { method, body, headers } = sent[0].init;
    const path = sent[0].url.replace("https://svc.test/api", "");
    expect([method, path, body].filter((part) => part !== undefined).join(" ")).toBe(request);
    expect(headers).toMatchObject({ Authorization: "Bearer t" });
  });

  it("lists plan names in the service order", async () => {
    const { client } = clientAnswering(() => reply(200, '[{"id":2,"name":"b"},{"id":1,"name":"a"}]'));
    expect(await client.listPlanNames("tok")).toEqual(["b", "a"]);
  });
});
