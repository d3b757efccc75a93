# A garbage configuration file, a table file of random bytes and a table file cut short: each
# start ends with the failed-start report naming the engine's error, then exit code 1.
source "$(dirname "$0")/lib.sh"
start_display

garbage() { head -c 4096 /dev/urandom >"$1"; }
cut_short() {
    sqlite3 "$E2E_DB" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
        INSERT INTO quorv (overskrift, tekst, status) SELECT 'row ' || i, printf('%0500d', i), 1 FROM n;"
    truncate -s 50 "$E2E_DB"
}

for damage in config table cut; do
    rm -rf "$E2E_TMP/data"
    three_rows
    case $damage in
        config) garbage "$QUORVER_ENGINE_CONFIG" ;;
        table) garbage "$E2E_DB" ;;
        cut) cut_short ;;
    esac
    start_quorver
    wait_for '.windows[] | select(.caption == "Application Error") | .visible' \
        "$damage: no Application Error box"
    text=$(tree '.windows[] | select(.caption == "Application Error") | .controls[] | select(.class == "QLabel") | .text')
    [[ "$text" == *"Exception EDBEngineError in module "* ]] || fail "$damage: report text: $text"
    qa click OK 5 5 >/dev/null
    wait_exit
    expect_eq "$EXIT_CODE" 1 "$damage: exit code"
done
echo PASS
