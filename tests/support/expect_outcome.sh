# Sourced by the self-tests of the project's shell checks.
failures=0

# expect PASS|FAIL TEXT NAME -- ENV... COMMAND...: runs the command line after
# -- (through env, so it may start with VAR=value) and wants its outcome, and
# TEXT in its output when not empty; a miss counts in $failures.
expect() {
  local want=$1 text=$2 name=$3 out rc=0
  shift 4
  out=$(env "$@" 2>&1) || rc=$?
  local got=PASS
  [ $rc -eq 0 ] || got=FAIL
  if [ "$got" != "$want" ] || { [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; }; then
    echo "NOT OK: $name: wanted $want${text:+ with '$text'}, got $got (exit $rc):" >&2
    sed 's/^/    /' <<<"$out" >&2
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}
