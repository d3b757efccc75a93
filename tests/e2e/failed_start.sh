# A start with an unknown alias: the failed-start report, answered OK, then exit code 1.
source "$(dirname "$0")/lib.sh"
start_display
ALIAS=Elsewhere three_rows
start_quorver

wait_for '.windows[] | select(.caption == "Application Error") | .visible' "no Application Error box"
expect_eq "$(tree '[.windows[] | select(.main)] | length')" 0 "main windows at a failed start"
text=$(tree '.windows[] | select(.caption == "Application Error") | .controls[] | select(.class == "QLabel") | .text')
[[ "$text" == *"Exception EDatabaseError in module "* || "$text" == *"Exception EDBEngineError in module "* ]] ||
    fail "report text: $text"
[[ "$text" == *"Drukomel"* ]] || fail "the report does not name the alias: $text"
qa click OK 5 5 >/dev/null
wait_exit
expect_eq "$EXIT_CODE" 1 "exit code after a failed start"
echo PASS
