# An exception that escapes one event of the loop is shown in the error box, whose caption is
# the application title made from the executable's name; EAbort shows nothing; after OK the
# program goes on and still ends with exit code 0.
source "$(dirname "$0")/lib.sh"
start_display
three_rows
# The same program under another file name: the title follows the name.
mkdir "$E2E_TMP/bin"
cp "$QUORVER" "$E2E_TMP/bin/ARCHIVE.EXE"
cp "$QUORVER_BIN_DIR/libuitest3.so" "$E2E_TMP/bin/"
QUORVER="$E2E_TMP/bin/ARCHIVE.EXE"
start_quorver

MAIN='.windows[] | select(.main)'
BOX='.windows[] | select(.main | not)'
wait_for "$MAIN | .visible and .active and .caption == \"Quorver\""
expect_eq "$(tree .application.title)" Archive "application title"
wait_for '.focus == "DBGrid1"'

# box_shows TEXT: the error box is open with the title as caption and the text with its stop.
box_shows() {
    wait_for ".modal == \"Archive\"" "no error box for: $1"
    expect_eq "$(tree "[$BOX | .caption] | join(\",\")")" Archive "open boxes"
    expect_eq "$(tree "$BOX | .controls[] | select(.class == \"QLabel\") | .text")" "$1" "error box text"
}

qa send '{"cmd":"raise","class":"EDatabaseError","message":"Field '"'tekst'"' must have a value"}' >/dev/null ||
    fail "raise"
box_shows "Field 'tekst' must have a value."
qa click OK 5 5 >/dev/null || fail "answering the box"
wait_for "(.modal | not) and ([$BOX] | length) == 0" "the error box stayed open"
wait_for "$MAIN | .active" "the main window did not become active again"
wait_for '.focus == "DBGrid1"' "the focus did not go back to DBGrid1"

# EAbort is dropped silently; the next failure is shown again, "!" keeps it without a stop.
qa send '{"cmd":"raise","class":"EAbort","message":"Operation aborted"}' >/dev/null || fail "raise"
qa send '{"cmd":"raise","message":"Second failure!"}' >/dev/null || fail "raise"
box_shows "Second failure!"
qa key Escape >/dev/null || fail "closing the box with Escape"
wait_for "(.modal | not) and ([$BOX] | length) == 0" "the second error box stayed open"

# The loop goes on: the grid still takes keys, and closing ends the program normally.
qa key Down DBGrid1 >/dev/null || fail "key Down"
wait_for "$MAIN | .controls[] | select(.name == \"DBGrid1\") | .grid.row == 1" "the grid no longer moves"
qa quit >/dev/null
wait_exit
expect_eq "$EXIT_CODE" 0 "exit code after the error boxes"
echo PASS
