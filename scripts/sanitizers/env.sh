# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/test.sh and scripts/stress-tests.sh: the preset of a
# sanitizer's build and the run-time options its suite runs with (the test
# presets of CMakePresets.json carry the same for ctest run by hand).
#
#   kel_sanitizer_env address|thread   sets PRESET (asan, tsan) and exports
#                                      the options; fails on another name
kel_sanitizer_env() {
  local supp
  supp="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  case "$1" in
    address)
      PRESET=asan
      # Allocation stacks are taken by frame pointers and kept three frames
      # deep: the leak suppressions then match where a block was allocated
      # and nothing further up its stack (see lsan.supp), and the suite stays
      # fast (the exact unwinder on every allocation made single tests take
      # a quarter of an hour). Reports of bad accesses keep their whole
      # stack.
      export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:fast_unwind_on_malloc=1:malloc_context_size=3"
      export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
      export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
      ;;
    thread)
      PRESET=tsan
      export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=0:second_deadlock_stack=1:history_size=4"
      ;;
    *) echo "unknown sanitizer '$1' (address or thread)" >&2; return 2 ;;
  esac
}
