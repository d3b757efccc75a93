# Closing the main window ends the program with exit code 0, also while a row is being
# edited; the edit is not posted.
source "$(dirname "$0")/lib.sh"
start_display
three_rows
start_quorver
wait_for '.windows[] | select(.main) | .visible'

qa click DBEdit1 5 5 >/dev/null
qa key Ctrl+A >/dev/null
qa text "Never posted" >/dev/null
wait_for '.windows[] | select(.main) | .controls[] | select(.name == "NewsTable") | .table.state == "dsEdit"'
qa quit >/dev/null
wait_exit
expect_eq "$EXIT_CODE" 0 "exit code after closing"
expect_eq "$(sql "SELECT overskrift FROM quorv WHERE status = 1")" "First headline" "stored headline"
echo PASS
