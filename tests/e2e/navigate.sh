# Moving through the rows with the navigator's buttons and with the grid's keys.
source "$(dirname "$0")/lib.sh"
start_display
three_rows
start_quorver
wait_for '.windows[] | select(.main) | .visible'

headline_is() { wait_for ".windows[] | select(.main) | .controls[] | select(.name == \"DBEdit1\") | .text == \"$1\"" "DBEdit1 never showed '$1'"; }

click_nav nbNext
headline_is "Second headline"
expect_eq "$(control DBGrid1 .grid.row)" 1 "grid row after nbNext"
click_nav nbLast
headline_is "Third headline"
expect_eq "$(control NewsTable '.table.eof')" true "Eof after nbLast"
expect_eq "$(control DBNavigator1 "$NAV_ENABLED")" \
    "true,true,false,false,true,true,true,false,false,true" "navigator at the last row"
click_nav nbFirst
headline_is "First headline"

# The keyboard, in the grid.
qa key Down DBGrid1 >/dev/null
headline_is "Second headline"
qa key Down DBGrid1 >/dev/null
headline_is "Third headline"
qa key Up DBGrid1 >/dev/null
headline_is "Second headline"
qa key Ctrl+Home DBGrid1 >/dev/null
headline_is "First headline"
echo PASS
