#!/usr/bin/env bash
# scripts/tidy's memory of clean results, on a small checkout of its own with a stand-in for
# clang-tidy that notes every file it is asked about and finds fault while a file holds "BAD".
# A file is checked again exactly when its text, its command, a header it includes (directly or
# through another header, or a generated one in the build folder), or .clang-tidy changed, and a
# file with findings is never taken as clean.
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

co="$work/checkout"
mkdir -p "$co/src/a" "$co/src/b" "$co/build/gen"
printf 'Checks: bugprone-*\n' >"$co/.clang-tidy"
printf '#include "a/a.h"\nint a() { return 1; }\n' >"$co/src/a/a.cpp"
printf '#pragma once\n#include "b/deep.h"\n' >"$co/src/a/a.h"
printf '#pragma once\n// deep\n' >"$co/src/b/deep.h"
printf '#include "local.h"\n#include <gen.h>\nint b() { return 2; }\n' >"$co/src/b/b.cpp"
printf '#pragma once\n' >"$co/src/b/local.h"
printf '#pragma once\n// generated\n' >"$co/build/gen/gen.h"
printf 'int c() { return 3; }\n' >"$co/src/c.cpp"
commands() { # the flags of b.cpp
  cat >"$co/build/compile_commands.json" <<JSON
[
 {"directory": "$co/build", "file": "$co/src/a/a.cpp", "command": "c++ -I$co/src -O2 -c $co/src/a/a.cpp"},
 {"directory": "$co/build", "file": "$co/src/b/b.cpp", "command": "c++ -I$co/src -I $co/build/gen $1 -c $co/src/b/b.cpp"},
 {"directory": "$co/build", "file": "$co/src/c.cpp", "command": "c++ -I$co/src -O2 -c $co/src/c.cpp"}
]
JSON
}
commands -O2

cat >"$work/clang-tidy" <<'SH'
#!/usr/bin/env bash
[ "$1" = "--version" ] && { echo "stand-in 1"; exit 0; }
file="${!#}"
echo "$file" >>"$TIDY_LOG"
# A finding in a header shows in every file checked while the header holds it.
if grep -rqs BAD "$ORVAN_ROOT/src"; then echo "$file:1:1: warning: bad [bugprone-x]"; exit 1; fi
SH
chmod +x "$work/clang-tidy"

export ORVAN_ROOT="$co" ORVAN_BUILD="$co/build" ORVAN_TIDY_CACHE="$work/cache"
export CLANG_TIDY="$work/clang-tidy" TIDY_JOBS=2 TIDY_DIRS=src TIDY_CACHE=1
export TIDY_LOG="$work/log"

# run <expected exit code> <files the stand-in must be asked about, sorted by name>
run() {
  local want_rc="$1" want="$2" rc=0
  : >"$TIDY_LOG"
  python3 "$root/scripts/tidy.py" >"$work/out" 2>&1 || rc=$?
  local got
  got="$(sed "s|^$co/src/||" "$TIDY_LOG" | sort | tr '\n' ' ' | sed 's/ $//')"
  [ "$rc" = "$want_rc" ] || fail "step '$step': exit $rc, expected $want_rc: $(cat "$work/out")"
  [ "$got" = "$want" ] || fail "step '$step': checked '$got', expected '$want'"
}

step="first run";              run 0 "a/a.cpp b/b.cpp c.cpp"
step="nothing changed";        run 0 ""
step="a header two deep";      echo '// changed' >>"$co/src/b/deep.h";    run 0 "a/a.cpp"
step="a header beside b";      echo '// changed' >>"$co/src/b/local.h";   run 0 "b/b.cpp"
step="a generated header";     echo '// changed' >>"$co/build/gen/gen.h"; run 0 "b/b.cpp"
step="b's flags";              commands -O0;                              run 0 "b/b.cpp"
# Back to a state checked clean before: remembered, so nothing to do.
step="b's flags as before";    commands -O2;                              run 0 ""
step="c's text";               echo '// changed' >>"$co/src/c.cpp";       run 0 "c.cpp"
step="the checks";             echo '# changed' >>"$co/.clang-tidy";      run 0 "a/a.cpp b/b.cpp c.cpp"
step="a finding";              echo '// BAD' >>"$co/src/b/deep.h";        run 1 "a/a.cpp"
step="still a finding";        run 1 "a/a.cpp"
step="mended";                 sed -i 's/BAD/good/' "$co/src/b/deep.h";       run 0 "a/a.cpp"
step="without the cache";      TIDY_CACHE=0 run 0 "a/a.cpp b/b.cpp c.cpp"
echo "tidy cache: ok"
