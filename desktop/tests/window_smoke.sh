#!/usr/bin/env bash
# Runs inside an X server (xvfb-run): starts the real vodozor window four times in a fresh user
# profile and checks start-up, drawing, the bridge, persistence, downloads, the minimum size and,
# with the embedded account service, a planned dive on the planner screen. The first start is the
# product itself; the others are the window test driver (the same shell and window, with the
# switches that script the page, record URLs and quit).
# Usage: window_smoke.sh <vodozor binary> <vodozor_window_driver binary> <work folder>;
# VODOZOR_SHOT_DIR=<folder> keeps the pictures.
set -uo pipefail
bin=$1
driver=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
say() { echo "[desktop] $*"; }

export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache
export XDG_CONFIG_HOME=$work/home/config
downloads=$work/home/Saved
mkdir -p "$XDG_CONFIG_HOME" "$downloads"
echo "XDG_DOWNLOAD_DIR=\"$downloads\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"

# Waits, in half seconds up to the given count, for a line of the program's output to match, or for
# the program ($pid) to end.
wait_for_line() {
  for _ in $(seq 1 "$3"); do
    grep -q "$2" "$1" && return 0
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.5
  done
}

# 1. Normal start: the interface boots and draws; SIGTERM ends the program cleanly.
"$bin" >"$work/first.out" 2>"$work/first.err" &
pid=$!
wait_for_line "$work/first.out" '^vodozor: booted ' 120
grep -q '^vodozor: booted ' "$work/first.out" || { cat "$work/first.err"; kill "$pid" 2>/dev/null; fail "the interface never reported booted"; }
say "$(grep '^vodozor: account service' "$work/first.out")"
service=$(sed -n 's/^vodozor: account service //p' "$work/first.out")
if [ -n "$service" ]; then
  [[ $service =~ ^http://127\.0\.0\.1:[0-9]+/api$ ]] || fail "unexpected service URL $service"
  code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 5 "$service/" || true)
  [ "$code" != "000" ] || fail "the embedded account service does not answer at $service"
  say "embedded service answers ($code)"
  # A verified account for the planner picture below (the code comes from the service's outbox).
  email=smoke-diver@example.test
  password=Smoke-Diver-42
  code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 30 -H 'Content-Type: application/json' \
    -d "{\"email\":\"$email\",\"name\":\"Smoke Diver\",\"password\":\"$password\",\"language\":\"en\"}" \
    "$service/auth/signup")
  [ "$code" = 201 ] || fail "sign-up answered $code"
  for _ in $(seq 1 40); do
    mail=$(find "$work/home" -path '*outbox*' -name '*.eml' | head -n 1)
    [ -n "$mail" ] && break
    sleep 0.25
  done
  [ -n "$mail" ] || fail "no verification e-mail in the outbox"
  digits=$(awk 'body; /^\r?$/ { body = 1 }' "$mail" | grep -oE '\b[0-9]{6}\b' | head -n 1)
  code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 30 -H 'Content-Type: application/json' \
    -d "{\"email\":\"$email\",\"code\":\"$digits\"}" "$service/auth/verify-email")
  [ "$code" = 200 ] || fail "e-mail verification answered $code"
  say "account $email created and verified"
fi
sleep 2  # let the first screen settle before the picture
import -window root "$work/window.png" || fail "screenshot failed"
colours=$(convert "$work/window.png" -format %k info:)
say "screenshot $work/window.png: $colours colours"
[ "$colours" -gt 50 ] || fail "the window looks blank ($colours colours)"
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"

# 2. Bridge, downloads and the minimum size; the program ends by itself.
timeout 120 "$driver" --exit-after-boot --check-min-size --fake-opener "$work/opened.txt" \
  --eval-after-boot "$here/window_checks.js" >"$work/second.out" 2>"$work/second.err"
status=$?
[ "$status" -eq 0 ] || { cat "$work/second.err"; fail "second start ended with status $status"; }
grep -q '^vodozor: window 1200x800$' "$work/second.out" || fail "initial size: $(grep window "$work/second.out")"
grep -q '^vodozor: window after 799x599 request 800x600$' "$work/second.out" ||
  fail "minimum size not kept: $(grep 'window after' "$work/second.out")"
say "window 1200x800, stays 800x600 when asked for 799x599"
sed -n 's/^vodozor: eval //p' "$work/second.out" >"$work/second.json"
[ -s "$work/second.json" ] || { cat "$work/second.out"; fail "no result from the page checks"; }

# 3. Restart: the local store and the session backup survived.
timeout 120 "$driver" --exit-after-boot --fake-opener "$work/opened-again.txt" \
  --eval-after-boot "$here/window_checks.js" >"$work/third.out" 2>"$work/third.err"
status=$?
[ "$status" -eq 0 ] || { cat "$work/third.err"; fail "third start ended with status $status"; }
sed -n 's/^vodozor: eval //p' "$work/third.out" >"$work/third.json"

# 4. A diver signs in, opens the planner and plans a dive; the picture shows the plan.
if [ -n "$service" ]; then
  logs="$here/../../engine/tests/logs"
  { printf 'const login = {"email": "%s", "password": "%s"};\n' "$email" "$password"
    python3 -c 'import json, sys; print("const logs = " + json.dumps({"uddf": open(sys.argv[1]).read(), "ssrf": open(sys.argv[2]).read()}) + ";")' \
      "$logs/two-dives.uddf" "$logs/two-dives.ssrf"
    cat "$here/planner_shot.js"; } >"$work/planner_shot.js"
  "$driver" --fake-opener "$work/opened-planner.txt" --eval-after-boot "$work/planner_shot.js" \
    >"$work/fourth.out" 2>"$work/fourth.err" &
  pid=$!
  wait_for_line "$work/fourth.out" '^vodozor: eval' 240
  planned=$(grep '^vodozor: eval' "$work/fourth.out")
  [[ $planned == *'"valid":true'* ]] || { cat "$work/fourth.err"; kill "$pid" 2>/dev/null; fail "planner: ${planned:-no answer}"; }
  say "planner: ${planned#vodozor: eval }"
  # The Share tab offered the plan file, and the PDF went where the notice said: real text.
  [[ $planned == *'"localOnly":true'* && $planned == *'"offersPlanFile":true'* ]] || fail "share tab: $planned"
  # Logged dives replayed in the window show the command line's runtimes; the ascent from minute 20
  # of one was opened in the planner and saved.
  cli="$(dirname "$bin")/vodozor-cli"
  # This start's own embedded service (the port differs from the first start's).
  service_now=$(sed -n 's/^vodozor: account service //p' "$work/fourth.out" | head -n 1)
  printf '%s' "${planned#vodozor: eval }" | python3 -c '
import json, subprocess, sys, urllib.request
cli, logs, service, email, password = sys.argv[1:6]
seen = json.load(sys.stdin)
def api(method, path, token=None, body=None):
    request = urllib.request.Request(service + path, method=method, data=body and json.dumps(body).encode())
    request.add_header("Content-Type", "application/json")
    if token: request.add_header("Authorization", "Bearer " + token)
    return json.load(urllib.request.urlopen(request, timeout=30))
token = api("POST", "/auth/login", body={"email": email, "password": password, "remember_me": False})["token"]
saved = sorted(p["name"] for p in api("GET", "/dive-plans", token))
if saved != ["Smoke 40 m", "Smoke ascent from minute 20"]:
    sys.exit(f"saved plans: {saved}")
def runtime(log, dive):
    out = subprocess.run([cli, "replay", f"{logs}/{log}", "--dive", str(dive)], capture_output=True, text=True, check=True)
    return "%.1f min" % json.loads(out.stdout)["runtime"]
wanted = {"uddfRuntime": runtime("two-dives.uddf", 1), "subsurfaceRuntime": runtime("two-dives.ssrf", 2)}
wrong = {k: (seen.get(k), v) for k, v in wanted.items() if seen.get(k) != v}
if wrong or not seen.get("comparedRuntime") or not seen.get("replanTitle", "").startswith("Ascent from minute 20 of two-dives.uddf"):
    sys.exit(f"replay in the window: {seen} (window, command line differ: {wrong})")
' "$cli" "$logs" "${service_now:-$service}" "$email" "$password" || fail "replay in the window"
  say "replayed in the window as on the command line; compared with a saved plan; the ascent from minute 20 saved"
  pdf=$(printf '%s' "${planned#vodozor: eval }" | python3 -c 'import json,sys; print(json.load(sys.stdin)["savedPdf"])')
  [ "$(dirname "$pdf")" = "$downloads" ] && [ -f "$pdf" ] || fail "the saved notice names $pdf"
  pdffonts "$pdf" | grep -q 'DejaVuSans.*yes' || fail "no embedded font in $pdf"
  pdftotext "$pdf" - | grep -q 'Stop @ 3 m' || fail "no schedule text in $pdf"
  say "PDF saved as $pdf ($(stat -c %s "$pdf") bytes), searchable, font embedded"
  [ -z "${VODOZOR_SHOT_DIR:-}" ] || { mkdir -p "$VODOZOR_SHOT_DIR" && cp "$pdf" "$VODOZOR_SHOT_DIR/window-report.pdf"; }
  sleep 1
  import -window root "$work/planner.png" || fail "planner screenshot failed"
  colours=$(convert "$work/planner.png" -format %k info:)
  say "screenshot $work/planner.png: $colours colours"
  [ "$colours" -gt 200 ] || fail "the planner picture looks empty ($colours colours)"
  [ -z "${VODOZOR_SHOT_DIR:-}" ] || { mkdir -p "$VODOZOR_SHOT_DIR" && cp "$work/window.png" "$work/planner.png" "$VODOZOR_SHOT_DIR/"; }
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM (planner)"
fi

python3 - "$work" "$downloads" <<'PY' || exit 1
import json, os, stat, sys, urllib.parse
work, downloads = sys.argv[1], sys.argv[2]
first = json.load(open(f"{work}/second.json"))
again = json.load(open(f"{work}/third.json"))
problems = []
def check(ok, what):
    if not ok:
        problems.append(what)
check(first["platform"] == "desktop", "platform")
check(first["frozen"], "bridge object frozen")
check(first["origin"] == "app://vodozor", f"origin {first['origin']}")
check(first["config"]["publicSiteBaseUrl"] == "https://vodozor.app", "publicSiteBaseUrl default")
check(first["openHttps"] == {"value": True}, f"open https: {first['openHttps']}")
check(first["openMailto"] == {"value": True}, f"open mailto: {first['openMailto']}")
for key in ("openOneCharHost", "openFile", "unknownOp", "badBackup"):
    check(first[key].get("rejected") == "Error", f"{key} should reject with an Error: {first[key]}")
check(first["previousBackup"] == {"value": None}, "fresh profile has no backup")
check(first["backup"] == {"value": "%7B%22token%22%3A%22smoke%22%7D"}, f"backup {first['backup']}")
if first["config"]["accountServiceBaseUrl"]:
    check(first["service"] == {"status": 401}, f"service call from the window: {first['service']}")
check(first["afterNavigation"].startswith("app://vodozor/"), f"navigated away: {first['afterNavigation']}")
opened = open(f"{work}/opened.txt").read().split()
# Scripts run by the test count as user gestures, so the refused navigation may reach the opener.
folder_uri = "file://" + urllib.parse.quote(downloads, safe="/-._~")
check(opened[:3] == ["https://vodozor.app/about", "mailto:diver@example.com", folder_uri]
      and set(opened[3:]) <= {"https://example.com/"}, f"opened {opened}")
check(first["openFolder"] == {"value": True}, f"open the download folder: {first['openFolder']}")
check(first["openFolderElsewhere"].get("rejected") == "Error", f"open another folder: {first['openFolderElsewhere']}")
backup = os.path.join(os.environ.get("XDG_DATA_HOME"), "vodozor", "session-backup.json")
check(os.path.exists(backup) and stat.S_IMODE(os.stat(backup).st_mode) == 0o600, "backup file mode 0600")
paths = []
for key, text in (("firstDownload", "%PDF-1.4 first"), ("secondDownload", "%PDF-1.4 second")):
    d = first[key]
    path = d.get("path", "")
    check("error" not in d and not d.get("timeout"), f"{key}: {d}")
    check(os.path.dirname(path) == downloads, f"{key} saved outside the download folder: {path}")
    check(os.path.isfile(path) and open(path).read() == text, f"{key} content at {path}")
    paths.append(path)
check(len(set(paths)) == 2, f"second download overwrote the first: {paths}")
check(os.path.basename(paths[1]).endswith(" (1).pdf") if len(paths) == 2 else False, f"numbered name: {paths}")
check(again["previousDisclaimer"] == "true", "local store did not survive a restart")
check(again["previousBackup"] == {"value": "%7B%22token%22%3A%22smoke%22%7D"}, "backup did not survive a restart")
if problems:
    print("FAIL: " + "\n  ".join(problems))
    sys.exit(1)
print("[desktop] bridge, open scope, session backup, downloads, their folder and persistence checked:", ", ".join(os.path.basename(p) for p in paths))
PY
