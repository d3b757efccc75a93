#!/usr/bin/env bash
# The copy-data listener of the real program: it refuses a process of another user (even when
# the socket's folder lets that user in), and it loads the automation library only from the
# program's own folder, only when no one else may write it; never from the working folder or
# a library search path.
set -euo pipefail
bin=${QUORVER_BIN_DIR:?QUORVER_BIN_DIR names the folder of the built program}
if [ ! -x "$bin/quorver" ]; then echo "reliability_copydata: $bin/quorver not built; nothing to test"; exit 0; fi
if [ "$(id -u)" -ne 0 ]; then echo "reliability_copydata: needs root to act as another user; skipped"; exit 0; fi

work=$(mktemp -d /tmp/quorver-copydata.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data" "$work/program" "$work/planted" "$work/run"
chmod 0700 "$work/run"

sqlite3 "$work/data/quorv.db" "CREATE TABLE quorv (id INTEGER PRIMARY KEY, dato DATE,
  overskrift VARCHAR(40), tekst MEMO, mertekst MEMO, bildenavn VARCHAR(60),
  bildelink VARCHAR(120), status INTEGER); INSERT INTO quorv (overskrift, status) VALUES ('a', 1)"
printf '[Drukomel]\nTYPE=STANDARD\nPATH=%s\n' "$work/data" >"$work/engine.ini"

# The program alone in a folder of its own; a library of the right name where a search path
# or the working folder would find it. Loading it leaves a mark.
cp "$bin/quorver" "$work/program/quorver"
cat >"$work/planted/planted.c" <<C
#include <stdio.h>
__attribute__((constructor)) static void loaded(void) {
    FILE* f = fopen("$work/loaded", "w");
    if (f) fclose(f);
}
C
cc -shared -fPIC -o "$work/planted/libuitest3.so" "$work/planted/planted.c"

cd "$work/planted"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" QUORVER_ENGINE_CONFIG="$work/engine.ini" \
  LD_LIBRARY_PATH="$work/planted" "$work/program/quorver" >"$work/program.log" 2>&1 &
pid=$!
socket="$work/run/quorver/$pid.sock"
for _ in $(seq 600); do [ -S "$socket" ] && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
[ -S "$socket" ] || { echo "no socket appeared"; cat "$work/program.log"; exit 1; }

# Sends one message; prints the answer, or "closed" when the listener closed without one.
send() {  # send <uid> <magic>
  python3 - "$socket" "$1" "$2" <<'PY'
import os, socket, struct, sys
path, uid, magic = sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 0)
if uid != os.getuid():
    os.setgroups([]); os.setgid(uid); os.setuid(uid)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(60)
s.connect(path)
data = b"hello"
try:
    s.sendall(struct.pack("=II", magic, len(data)) + data)
    answer = s.recv(4)
except (ConnectionResetError, BrokenPipeError):
    answer = b""
print(struct.unpack("=I", answer)[0] if len(answer) == 4 else "closed")
PY
}
fail=0
expect() {  # expect <what> <wanted> <got>
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: wanted $2, got $3"; fail=1; fi
}
loaded() { [ -e "$work/loaded" ] && echo yes || echo no; }

# Open the folder and the socket to everyone: only the listener's own check is left.
chmod 0711 "$work" "$work/run" "$work/run/quorver"
chmod 0666 "$socket"
expect "another user is refused" closed "$(send 65534 0x33545551)"
expect "another user's message loads nothing" no "$(loaded)"

expect "the library is looked for only beside the program" 2 "$(send 0 0x33545551)"  # ENOENT
expect "nothing was loaded from the search path or the working folder" no "$(loaded)"

cp "$work/planted/libuitest3.so" "$work/program/libuitest3.so"
chmod 0666 "$work/program/libuitest3.so"
expect "a library that others may write is refused" 1 "$(send 0 0x33545551)"  # EPERM
expect "the refused library was not loaded" no "$(loaded)"

chmod 0644 "$work/program/libuitest3.so"
expect "the program's own library loads" 0 "$(send 0 0x33545551)"
expect "and leaves its mark" yes "$(loaded)"

kill -0 "$pid" || { echo "FAILED: the program died"; fail=1; }
exit $fail
