# Editing a headline in DBEdit1 and posting it with the navigator writes it to the table.
source "$(dirname "$0")/lib.sh"
start_display
three_rows
start_quorver
wait_for '.windows[] | select(.main) | .visible'

qa click DBEdit1 5 5 >/dev/null
wait_for '.focus == "DBEdit1"' "DBEdit1 never took the focus"
qa key Ctrl+A >/dev/null
qa text "Edited headline" >/dev/null
wait_for '.windows[] | select(.main) | .controls[] | select(.name == "NewsTable") | .table.state == "dsEdit"' \
    "typing did not begin editing"
expect_eq "$(control DBEdit1 .text)" "Edited headline" "DBEdit1 while editing"
expect_eq "$(sql "SELECT overskrift FROM quorv WHERE status = 1")" "First headline" "stored before the post"

click_nav nbPost
wait_for '.windows[] | select(.main) | .controls[] | select(.name == "NewsTable") | .table.state == "dsBrowse"' \
    "the post did not end editing"
expect_eq "$(sql "SELECT overskrift FROM quorv WHERE status = 1")" "Edited headline" "stored after the post"
expect_eq "$(control DBGrid1 '.grid.lines[0][1]')" "Edited headline" "grid after the post"
echo PASS
