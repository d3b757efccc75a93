# The start-up show command: 3 opens the window maximised, 7 only as a taskbar entry (restoring
# shows it at its stored place), every other value in the stored normal state.
source "$(dirname "$0")/lib.sh"
start_display
three_rows

MAIN='.windows[] | select(.main)'
STORED='{"x":280,"y":111,"w":730,"h":605}'

start_with() {
    QUORVER_SHOW_COMMAND=$1 start_quorver
    wait_for '.application.running' "show command $1: the loop never ran"
}
stop() {
    qa quit >/dev/null || fail "quit"
    wait_exit
    expect_eq "$EXIT_CODE" 0 "exit code after show command $1"
}

start_with 3
wait_for "$MAIN | .visible and .maximized" "show command 3: not maximised"
# The layout follows the maximised client area: the grid's panel takes the extra width.
client=$(tree "$MAIN | .geometry.w")
((client > 722)) || fail "show command 3: the client area is $client wide"
PANELS="$MAIN | [.controls[] | select(.name == \"Panel2\" or .name == \"Panel3\") | .geometry]"
wait_for "$PANELS | .[0].w == $((client - 427)) and .[1].x + .[1].w == $client" \
    "show command 3: the panels do not fill the client area"
stop 3

start_with 7
wait_for "$MAIN | .minimized" "show command 7: not minimised"
expect_eq "$(tree "$MAIN | .active")" false "show command 7: the window took the focus"
qa send '{"cmd":"restore"}' >/dev/null || fail "restore"
wait_for "$MAIN | .visible and (.minimized | not) and (.maximized | not) and .active" \
    "show command 7: restoring did not show the window"
wait_for "$MAIN | .frame == $STORED" "show command 7: restored away from the stored place"
wait_for '.focus == "DBGrid1"' "show command 7: the first focus is not on DBGrid1"
stop 7

for command in 2 6 1 10 junk; do
    start_with "$command"
    wait_for "$MAIN | .visible and (.minimized | not) and (.maximized | not)" \
        "show command $command: not opened normally"
    wait_for "$MAIN | .frame == $STORED" "show command $command: not at the stored place"
    wait_for '.focus == "DBGrid1"' "show command $command: the first focus is not on DBGrid1"
    stop "$command"
done
echo PASS
