#!/usr/bin/env bash
# chess-cli rate against an independent Glicko-2 computation: both lines, three numbers each,
# every number in the shortest form that reads back to the same double, and the usage errors.
# Usage: cli_rate_test.sh PATH_TO_CHESS_CLI
set -u
cli=$1
failures=0

check() {  # check ARGUMENTS... : compares with the reference
    local actual
    actual=$("$cli" rate "$@" 2>&1)
    if ! python3 - "$actual" "$@" <<'PY'; then
import math, sys
out, args = sys.argv[1], [float(a) for a in sys.argv[2:]]
tau = args[7] if len(args) == 8 else 0.75
S = 173.7178

def rate(r, rd, vol, r2, rd2, score):
    mu, phi, mu2, phi2 = (r - 1500) / S, rd / S, (r2 - 1500) / S, rd2 / S
    g = 1 / math.sqrt(1 + 3 * phi2 * phi2 / math.pi ** 2)
    e = 1 / (1 + math.exp(-g * (mu - mu2)))
    v = 1 / (g * g * e * (1 - e))
    delta = v * g * (score - e)
    a = math.log(vol * vol)
    f = lambda x: (math.exp(x) * (delta ** 2 - phi ** 2 - v - math.exp(x)) /
                   (2 * (phi ** 2 + v + math.exp(x)) ** 2) - (x - a) / tau ** 2)
    A = a
    if delta ** 2 > phi ** 2 + v:
        B = math.log(delta ** 2 - phi ** 2 - v)
    else:
        k = 1
        while f(a - k * tau) < 0:
            k += 1
        B = a - k * tau
    fa, fb = f(A), f(B)
    while abs(B - A) > 0.000001:
        C = A + (A - B) * fa / (fb - fa)
        fc = f(C)
        if fc * fb <= 0:
            A, fa = B, fb
        else:
            fa /= 2
        B, fb = C, fc
    vol2 = math.exp(A / 2)
    phistar = math.sqrt(phi ** 2 + vol2 ** 2)
    phinew = 1 / math.sqrt(1 / phistar ** 2 + 1 / v)
    munew = mu + phinew ** 2 * g * (score - e)
    return [munew * S + 1500, phinew * S, vol2]

want = [rate(*args[0:3], *args[3:5], args[6]), rate(*args[3:6], *args[0:2], 1 - args[6])]
lines = out.split("\n")
ok = len(lines) == 2
for line, expected in zip(lines, want):
    words = line.split(" ")
    ok = ok and len(words) == 3
    for word, value in zip(words, expected):
        got = float(word)
        ok = ok and repr(got).removesuffix(".0") == word and math.isclose(got, value, rel_tol=1e-9)
if not ok:
    print("FAIL rate", *sys.argv[2:], "->", out.replace("\n", " | "), "expected", want)
    sys.exit(1)
PY
        failures=$((failures + 1))
    fi
}

check 1500 200 0.06 1400 30 0.06 1
check 1500 200 0.06 1400 30 0.06 1 0.5
check 1500 350 0.06 1500 350 0.06 0.5
check 1700 80 0.059 1300 300 0.07 0
check 1800 50 0.06 1200 50 0.06 0 0.3

same=$("$cli" rate 1500 200 0.06 1500 200 0.06 0.5)
if [ "$(echo "$same" | sed -n 1p)" != "$(echo "$same" | sed -n 2p)" ]; then
    echo "FAIL rate: equal players drawing end equal"
    failures=$((failures + 1))
fi

for bad in "1500 200 0.06 1400 30 0.06" "1500 200 0.06 1400 30 0.06 2" "1500 0 0.06 1400 30 0.06 1" \
    "1500 200 x 1400 30 0.06 1" "1500 200 0.06 1400 30 0.06 1 0" "1500 200 0.06 1400 30 -1 1"; do
    # shellcheck disable=SC2086
    out=$("$cli" rate $bad 2>/dev/null)
    status=$?
    if [ "$status" -ne 2 ] || [ -n "$out" ]; then
        echo "FAIL rate $bad: status $status, stdout '$out'"
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all rate checks passed"
