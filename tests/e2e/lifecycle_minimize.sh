# Minimising the main window minimises the program; restoring it gives the focus back to the
# control that had it, at the window's place and size.
source "$(dirname "$0")/lib.sh"
start_display
three_rows
start_quorver

MAIN='.windows[] | select(.main)'
wait_for "$MAIN | .visible and .active"
wait_for '.focus == "DBGrid1"' "the first focus is not on DBGrid1"
qa click DBEdit3 5 5 >/dev/null || fail "clicking DBEdit3"
wait_for '.focus == "DBEdit3"' "DBEdit3 never took the focus"
frame=$(tree -c "$MAIN | .frame")

qa send '{"cmd":"minimize"}' >/dev/null || fail "minimize"
wait_for "$MAIN | .minimized and (.active | not)" "the main window was not minimised"
expect_eq "$(tree '.application.running')" true "the program runs on while minimised"

qa send '{"cmd":"restore"}' >/dev/null || fail "restore"
wait_for "$MAIN | .visible and (.minimized | not) and .active" "the main window did not come back"
wait_for '.focus == "DBEdit3"' "the focus did not go back to DBEdit3: $(tree .focus)"
expect_eq "$(tree -c "$MAIN | .frame")" "$frame" "place and size after restoring"

qa quit >/dev/null
wait_exit
expect_eq "$EXIT_CODE" 0 "exit code"
echo PASS
