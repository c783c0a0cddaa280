// Run in the real window after boot (body of an async function): exercises the bridge as the
// interface would and reports what happened.
const bridge = window.vodozor;
const outcome = (promise) =>
  promise.then(
    (value) => ({ value }),
    (error) => ({ rejected: error instanceof Error ? "Error" : typeof error, message: String(error && error.message) }),
  );
const download = (name, text) =>
  new Promise((resolve) => {
    const timer = setTimeout(() => resolve({ timeout: true }), 15000);
    window.addEventListener(
      "vodozor-download",
      (event) => {
        clearTimeout(timer);
        resolve(event.detail);
      },
      { once: true },
    );
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "application/pdf" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
  });

const result = {
  platform: bridge && bridge.platform,
  config: bridge && bridge.config,
  frozen: Object.isFrozen(bridge),
  origin: location.origin,
  openHttps: await outcome(bridge.invoke("open", { path: "https://vodozor.app/about" })),
  openOneCharHost: await outcome(bridge.invoke("open", { path: "https://a" })),
  openFile: await outcome(bridge.invoke("open", { path: "file:///etc/passwd" })),
  openMailto: await outcome(bridge.invoke("open", { path: "mailto:diver@example.com" })),
  unknownOp: await outcome(bridge.invoke("readFile", { path: "/etc/passwd" })),
  previousBackup: await outcome(bridge.invoke("getSessionBackup")),
  previousDisclaimer: localStorage.getItem("disclaimer_accepted"),
};
result.setBackup = await outcome(
  bridge.invoke("setSessionBackup", {
    value: "%7B%22token%22%3A%22smoke%22%7D",
    expiresAt: new Date(Date.now() + 3600 * 1000).toISOString(),
  }),
);
result.badBackup = await outcome(bridge.invoke("setSessionBackup", { value: "x", expiresAt: "soon" }));
result.backup = await outcome(bridge.invoke("getSessionBackup"));
// A JSON request with a bearer token needs the service's CORS answer for the app's origin.
result.service = bridge.config.accountServiceBaseUrl
  ? await fetch(`${bridge.config.accountServiceBaseUrl}/saved-tanks`, {
      headers: { "Content-Type": "application/json", Authorization: "Bearer smoke" },
    }).then(
      (response) => ({ status: response.status }),
      (error) => ({ networkError: String(error) }),
    )
  : null;
localStorage.setItem("disclaimer_accepted", "true");
result.firstDownload = await download("../dive plan.pdf", "%PDF-1.4 first");
result.secondDownload = await download("../dive plan.pdf", "%PDF-1.4 second");
// The folder of a file the window saved opens in the file manager; any other path is refused.
result.openFolder = await outcome(bridge.invoke("openFolder", { path: result.firstDownload.path }));
result.openFolderElsewhere = await outcome(bridge.invoke("openFolder", { path: "/etc/passwd" }));
// A scripted navigation away from the app is refused: the page (and this script) stays.
location.assign("https://example.com/");
await new Promise((resolve) => setTimeout(resolve, 1500));
result.afterNavigation = location.href;
return result;
