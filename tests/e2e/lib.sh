# Shared set-up of the end-to-end tests: a virtual X server with a window manager, a table
# made for the test, the real quorver binary and the automation client. Source it.
if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
    echo "lib.sh holds the helpers of the other scripts; nothing to run by itself"
    exit 0
fi
set -euo pipefail

: "${QUORVER_BIN_DIR:?QUORVER_BIN_DIR must name the folder of the built binaries}"
QUORVER="$QUORVER_BIN_DIR/quorver"
QUORVER_AUTO="$QUORVER_BIN_DIR/quorver-auto"
for tool in Xvfb openbox sqlite3 jq; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quorver-e2e.XXXXXX")
E2E_PIDS=()
QPID=""
# Sockets of the program and of the client stay inside the test's own folder.
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

e2e_cleanup() {
    # quorver first, while its display still exists (a program that lost its X server may
    # never end); every wait is bounded, a process that does not end is killed.
    local pid
    if [[ -n "$QPID" ]]; then
        kill "$QPID" 2>/dev/null || true
        retry 50 quorver_ended || kill -9 "$QPID" 2>/dev/null || true
        wait "$QPID" 2>/dev/null || true
    fi
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        retry 50 process_ended "$pid" || kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$E2E_TMP"
}
process_ended() {
    # The process may vanish while its state is read: that counts as ended.
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    [[ -z "$stat" || "${stat##*) }" == Z* ]]
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -s "$E2E_TMP/quorver.log" ]]; then
        echo "--- quorver's output:" >&2
        cat "$E2E_TMP/quorver.log" >&2
    fi
    exit 1
}

# Polls a condition: retry TRIES CMD... runs CMD up to TRIES times, 0.1 s apart.
retry() {
    local tries=$1
    shift
    local i
    for ((i = 0; i < tries; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

start_display() {
    local fdfile="$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    retry 100 test -s "$fdfile" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fdfile")"
    # The window manager has taken over once it names itself on the root window. On a busy
    # machine it may need a while, or a second start when the first gave up.
    local attempt
    for attempt in 1 2 3; do
        openbox >>"$E2E_TMP/openbox.log" 2>&1 &
        E2E_PIDS+=($!)
        if retry 200 wm_ready; then break; fi
        [[ $attempt -lt 3 ]] || { cat "$E2E_TMP/openbox.log" >&2; fail "openbox did not start"; }
        kill "${E2E_PIDS[-1]}" 2>/dev/null || true
    done
    unset QT_QPA_PLATFORM
}

# Makes the alias folder with table quorv and rows given as SQL value lists, and the engine
# configuration naming it; ALIAS defaults to Drukomel.
make_table() {
    local alias=${ALIAS:-Drukomel}
    E2E_DB="$E2E_TMP/data/quorv.db"
    mkdir -p "$E2E_TMP/data"
    sqlite3 "$E2E_DB" "CREATE TABLE quorv (dato DATE, overskrift VARCHAR(40), tekst MEMO,
        mertekst MEMO, bildenavn VARCHAR(60), bildelink VARCHAR(120), status SMALLINT);"
    local row
    for row in "$@"; do
        sqlite3 "$E2E_DB" "INSERT INTO quorv VALUES ($row);"
    done
    printf '[%s]\nTYPE=STANDARD\nPATH=%s\n' "$alias" "$E2E_TMP/data" >"$E2E_TMP/engine.ini"
    export QUORVER_ENGINE_CONFIG="$E2E_TMP/engine.ini"
}

three_rows() {
    make_table "'2024-01-05','First headline','Body one',NULL,'a.png','http://x/a',1" \
        "'2024-02-06','Second headline','Body two','More two','b.png','http://x/b',2" \
        "'2024-03-07','Third headline','Body three',NULL,'c.png','http://x/c',3"
}

# Starts quorver and waits until its copy-data socket exists.
start_quorver() {
    "$QUORVER" "$@" >"$E2E_TMP/quorver.log" 2>&1 &
    QPID=$!
    retry 200 test -S "$XDG_RUNTIME_DIR/quorver/$QPID.sock" || fail "quorver did not start"
}

# The client on the running quorver.
qa() { "$QUORVER_AUTO" --pid "$QPID" --timeout 20 "$@"; }

# Evaluates a jq filter on a fresh tree.
tree() { qa tree | jq -r "$@"; }

# Waits (bounded) until the jq condition holds on the tree.
tree_holds() { qa idle >/dev/null && qa tree | jq -e "$1" >/dev/null; }
wait_for() { retry 100 tree_holds "$1" || fail "${2:-condition never held: $1}"; }

# The state of a component of the main window.
control() { tree --arg n "$1" ".windows[] | select(.main) | .controls[] | select(.name == \$n) | ${2:-.}"; }

expect_eq() {
    [[ "$1" == "$2" ]] || fail "${3:-value}: expected '$2', got '$1'"
}

# The navigator's enabled buttons as a comma list, nbFirst to nbRefresh ("control DBNavigator1").
NAV_ENABLED='[.buttons | (.nbFirst, .nbPrior, .nbNext, .nbLast, .nbInsert, .nbDelete, .nbEdit,
    .nbPost, .nbCancel, .nbRefresh) | .enabled | tostring] | join(",")'

# Clicks the middle of a navigator button (nbFirst, nbNext, nbPost, ...).
click_nav() {
    local rect
    rect=$(control DBNavigator1 ".buttons.$1.rect | \"\\(.x + .w / 2 | floor) \\(.y + .h / 2 | floor)\"")
    # shellcheck disable=SC2086
    qa click DBNavigator1 $rect >/dev/null || fail "clicking $1"
}

# Waits (bounded) for quorver to end; sets EXIT_CODE.
quorver_ended() { process_ended "$QPID"; }
wait_exit() {
    retry 150 quorver_ended || fail "quorver did not end"
    EXIT_CODE=0
    wait "$QPID" || EXIT_CODE=$?
    QPID=""
}

sql() { sqlite3 "$E2E_DB" "$1"; }
