# Start-up: the window shows the first row in the grid and in the editors.
source "$(dirname "$0")/lib.sh"
start_display
three_rows
start_quorver

wait_for '.windows[] | select(.main) | .visible and .caption == "Quorver"' "the main window never showed"
expect_eq "$(control DBGrid1 '.grid.lines | length')" 3 "lines in the grid"
expect_eq "$(control DBGrid1 '.grid.lines[0][1]')" "First headline" "grid line 1"
expect_eq "$(control DBGrid1 '.grid.lines[2][1]')" "Third headline" "grid line 3"
expect_eq "$(control DBGrid1 '.grid.row')" 0 "current grid row"
expect_eq "$(control DBEdit1 .text)" "First headline" "DBEdit1"
expect_eq "$(control DBMemo1 .text)" "Body one" "DBMemo1"
expect_eq "$(control NewsTable '.table | "\(.state) \(.bof) \(.eof) \(.recordCount)"')" \
    "dsBrowse true false 3" "table state"
expect_eq "$(control DBNavigator1 "$NAV_ENABLED")" \
    "false,false,true,true,true,true,true,false,false,true" "navigator buttons nbFirst..nbRefresh"

# A picture of the window, for a person to look at when the test fails.
qa grab "$E2E_TMP/startup.png" >/dev/null || fail "grab"
[[ -s "$E2E_TMP/startup.png" ]] || fail "no picture written"
if [[ -n "${E2E_KEEP_PICTURES:-}" ]]; then cp "$E2E_TMP/startup.png" "$E2E_KEEP_PICTURES/"; fi
echo PASS
