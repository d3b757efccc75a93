# Inserting a row, and deleting rows through the confirmation box (Cancel keeps the row).
source "$(dirname "$0")/lib.sh"
start_display
three_rows
start_quorver
wait_for '.windows[] | select(.main) | .visible'
table_state() { wait_for ".windows[] | select(.main) | .controls[] | select(.name == \"NewsTable\") | .table.state == \"$1\"" "the table never reached $1"; }

# The focus goes to an editor first: a grid that loses the focus drops an untouched new row.
qa click DBEdit1 5 5 >/dev/null
click_nav nbInsert
table_state dsInsert
qa text "Inserted headline" >/dev/null
qa click DBEdit5 5 5 >/dev/null
qa text "7" >/dev/null
click_nav nbPost
table_state dsBrowse
expect_eq "$(sql "SELECT count(*) FROM quorv")" 4 "rows after the insert"
expect_eq "$(sql "SELECT overskrift FROM quorv WHERE status = 7")" "Inserted headline" "inserted row"

confirm_open() { wait_for '.windows[] | select(.caption == "Confirm") | .visible and .modal' "no Confirm box"; }
box_has() { tree --arg t "$1" '[.windows[] | select(.caption == "Confirm") | .controls[] | select(.text == $t)] | length'; }

# The navigator's delete, answered Cancel with Escape: nothing is deleted.
click_nav nbFirst
wait_for '.windows[] | select(.main) | .controls[] | select(.name == "DBEdit1") | .text == "First headline"'
click_nav nbDelete
confirm_open
expect_eq "$(box_has "Delete record?")" 1 "the box's question"
expect_eq "$(box_has OK)" 1 "the OK button"
expect_eq "$(box_has Cancel)" 1 "the Cancel button"
qa key Escape >/dev/null
wait_for '[.windows[] | select(.caption == "Confirm" and .visible)] | length == 0' "the box stayed open"
expect_eq "$(sql "SELECT count(*) FROM quorv")" 4 "rows after Cancel"

# Answered OK with a click: the current row goes.
click_nav nbDelete
confirm_open
qa click OK 5 5 >/dev/null
wait_for '[.windows[] | select(.caption == "Confirm" and .visible)] | length == 0' "the box stayed open"
expect_eq "$(sql "SELECT count(*) FROM quorv")" 3 "rows after OK"
expect_eq "$(sql "SELECT count(*) FROM quorv WHERE overskrift = 'First headline'")" 0 "deleted row"

# Ctrl+Delete in the grid asks the same; Return answers OK (the default button).
qa key Ctrl+Delete DBGrid1 >/dev/null
confirm_open
qa key Return >/dev/null
wait_for '[.windows[] | select(.caption == "Confirm" and .visible)] | length == 0' "the box stayed open"
expect_eq "$(sql "SELECT count(*) FROM quorv")" 2 "rows after Ctrl+Delete"
echo PASS
