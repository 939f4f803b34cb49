# shellcheck shell=bash
# Loopback ports for the match servers a shell test starts, from the same 400 blocks of 100
# ports (20000-59999) and lock files as the C++ tests' PortBlock (testing/port_block.h), so no
# two tests running side by side share a port.
#
# take_port_block [COUNT]: holds the locks of COUNT (default 1) adjacent free blocks on
# descriptors of this shell (its children inherit them, so the blocks stay taken while any of
# them lives) and sets port_first, port_last and port_range ("FIRST-LAST").
# shellcheck disable=SC2034 # the variables are for the sourcing script
take_port_block() {
  local count=${1:-1} start=$(($$ % 400)) i slot n fd
  local -a held
  for ((i = 0; i < 400; i++)); do
    slot=$(((start + i) % 400))
    ((slot + count <= 400)) || continue
    held=()
    for ((n = slot; n < slot + count; n++)); do
      exec {fd}>>"/tmp/chess-test-ports-$n.lock" || break
      if ! flock -n "$fd"; then
        exec {fd}>&-
        break
      fi
      held+=("$fd")
    done
    if ((${#held[@]} == count)); then
      port_first=$((20000 + slot * 100))
      port_last=$((port_first + count * 100 - 1))
      port_range="$port_first-$port_last"
      return 0
    fi
    for fd in "${held[@]}"; do exec {fd}>&-; done
  done
  echo "FAIL: no $count free port blocks" >&2
  return 1
}
