# The checks the chess-cli tests share; sourced after setting `cli` to the program under test.
# Each check that fails prints why and counts into `failures`.
failures=0

expect() {  # expect NAME EXPECTED_OUTPUT -- ARGUMENTS...
    local name=$1 expected=$2
    shift 3
    local actual
    actual=$("$cli" "$@" 2>/dev/null)
    local status=$?
    if [ "$status" -ne 0 ] || [ "$actual" != "$expected" ]; then
        echo "FAIL $name (status $status)"
        echo "  expected: $expected"
        echo "  actual:   $actual"
        failures=$((failures + 1))
    fi
}

expect_error() {  # expect_error NAME -- ARGUMENTS...
    local name=$1
    shift 2
    local out err status
    out=$("$cli" "$@" 2>/tmp/chess-cli-err.$$)
    status=$?
    err=$(cat /tmp/chess-cli-err.$$)
    rm -f /tmp/chess-cli-err.$$
    if [ "$status" -ne 2 ] || [ -n "$out" ] || [ -z "$err" ]; then
        echo "FAIL $name: status $status, stdout '$out', stderr '$err'"
        failures=$((failures + 1))
    fi
}
