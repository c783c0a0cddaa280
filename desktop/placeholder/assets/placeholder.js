// Stand-in page embedded until the real interface is built: shows that the bridge is present and
// tells the shell once the first screen is drawn.
const status = document.getElementById("bridge");
const bridge = window.vodozor;
status.textContent = bridge
  ? `Native bridge: ${bridge.platform}, account service ${bridge.config.accountServiceBaseUrl || "(none)"}`
  : "Native bridge: missing";
requestAnimationFrame(() =>
  requestAnimationFrame(() => {
    if (bridge) bridge.invoke("booted", { path: location.pathname }).catch(() => {});
  }),
);
