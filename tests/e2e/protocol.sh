# The protocol's error replies, the line limit, and the same-user check of the served socket.
# Nothing a request says may bring the program down.
source "$(dirname "$0")/lib.sh"
export QT_QPA_PLATFORM=offscreen  # no window is looked at here
three_rows
start_quorver
qa idle >/dev/null || fail "no session"

# Each bad request and the start of the error it must get.
cases=(
    'not json|invalid JSON'
    '[1,2]|a request must be a JSON object'
    '{"id":7}|missing "cmd"'
    '{"cmd":42}|"cmd" must be a string'
    '{"cmd":"explode"}|unknown cmd "explode"'
    '{"cmd":"key"}|missing "key"'
    '{"cmd":"key","key":"Ctrl+Nothing"}|unknown key "Ctrl+Nothing"'
    '{"cmd":"key","key":"A","target":"NoSuchControl"}|no control "NoSuchControl"'
    '{"cmd":"key","key":"A","target":"NewsTable"}|NewsTable is not a control'
    '{"cmd":"text","text":"\u0007"}|control characters cannot be typed'
    '{"cmd":"mouse","action":"click","target":"DBGrid1","x":1.5,"y":1}|"x" must be a whole number'
    '{"cmd":"mouse","action":"click","target":"DBGrid1","x":1e300,"y":1}|"x" must lie between'
    '{"cmd":"mouse","action":"fling","target":"DBGrid1","x":1,"y":1}|unknown action "fling"'
    '{"cmd":"mouse","action":"click","x":1,"y":1}|missing "target"'
    '{"cmd":"mouse","action":"click","target":"DBGrid1","x":1,"y":1,"button":"fourth"}|unknown button "fourth"'
    '{"cmd":"wheel","target":"DBGrid1","dy":"up"}|"dy" must be a whole number'
    '{"cmd":"grab","path":"relative.png"}|"path" must be an absolute path ending in .png'
    '{"cmd":"grab","path":"/nonexistent-dir/x.png","window":"Quorver"}|cannot write'
    '{"cmd":"grab","path":"/tmp/x.png","window":"NoWindow"}|no window "NoWindow"'
)
requests="" expected=()
for c in "${cases[@]}"; do
    requests+="${c%%|*}"$'\n'
    expected+=("${c#*|}")
done
mapfile -t replies < <(printf '%s' "$requests" | qa)
expect_eq "${#replies[@]}" "${#cases[@]}" "replies to bad requests"
for i in "${!cases[@]}"; do
    ok=$(jq -r .ok <<<"${replies[$i]}")
    error=$(jq -r .error <<<"${replies[$i]}")
    expect_eq "$ok" false "ok of '${cases[$i]%%|*}'"
    [[ "$error" == "${expected[$i]}"* ]] || fail "'${cases[$i]%%|*}' answered '$error'"
done
expect_eq "$(jq -r .id <<<"${replies[2]}")" 7 "the id comes back with an error"

# A line above the limit gets an error and is dropped; the program serves on.
long=$(head -c 300000 /dev/zero | tr '\0' 'x')
reply=$(printf '{"cmd":"tree","pad":"%s"}\n' "$long" | qa || true)
[[ "$(jq -r .error <<<"$reply")" == "request line too long"* ]] || fail "long line answered: $reply"
expect_eq "$(control NewsTable .table.state)" dsBrowse "the program after the bad requests"

# The same-user check: a process of another user that gets past the file permissions (it
# keeps the capability to override them) is still turned away by the served socket.
serve="$XDG_RUNTIME_DIR/quorver-auto/$QPID.sock"
probe() {
    "$@" "$(python3 -c 'import sys; print(sys.executable)')" - "$serve" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(10)
try:
    s.connect(sys.argv[1])
    s.sendall(b'{"cmd":"idle"}\n')
    print("reply" if s.recv(4096) else "closed")
except (ConnectionResetError, BrokenPipeError):
    print("closed")
PY
}
expect_eq "$(probe env)" reply "the same user's connection"
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null; then
    other=$(probe setpriv --reuid=65534 --regid=65534 --clear-groups \
        --inh-caps=+dac_override,+dac_read_search --ambient-caps=+dac_override,+dac_read_search)
    expect_eq "$other" closed "another user's connection"
else
    echo "SKIP: the other-user case needs root and setpriv"
fi
expect_eq "$(control NewsTable .table.state)" dsBrowse "the program after the other user"
echo PASS
