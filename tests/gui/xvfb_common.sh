# Sourced by the scripts that run a program on a real X server. It skips the test (exit 77) when a
# tool is missing, starts its own Xvfb on a 1024x768 screen, and gives the calling script a work folder removed at exit (with the program, whose process id goes
# into pid, and the server ended), fail (the program's output and errors from $work/out and
# $work/err, then exit 1), poll (runs its command until it succeeds, within 60 s of the start: a busy
# machine starts programs slowly) and expect_end_with_zero (the program ends in time with status 0,
# else fail with its message).
for tool in Xvfb xdotool flock; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
pid=
xvfb=
# The server picks a free display number itself, but a server that starts while another one starts
# or shuts down can take a number whose socket the other still holds, and its clients then reach the
# wrong server. So servers start and stop one at a time, across every test on this machine.
exec 8>"${TMPDIR:-/tmp}/survey-xserver.lock"
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  if [ -n "$xvfb" ]; then
    flock 8
    kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    flock -u 8
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- program output"; cat "$work/out" 2>/dev/null
  echo "--- program errors"; cat "$work/err" 2>/dev/null
  echo "--- X server errors"; cat "$work/xvfb.err" 2>/dev/null
  exit 1
}
deadline=$(($(date +%s%N) / 1000000 + 60000))
poll() {
  until "$@"; do
    [ $(($(date +%s%N) / 1000000)) -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
# The server writes its display number once it accepts connections, and answers before the program
# starts, so a server that failed shows as such. It must not reset when its last client leaves (as
# each xdotool does): a client that connects while it resets is refused, and the program, refused
# its display, would run headless.
flock 8
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" 8>&- 2>"$work/xvfb.err" &
xvfb=$!
read -r -t 60 number <"$work/displayfd" || fail "the X server did not start"
export DISPLAY=":$number"
poll xdotool getdisplaygeometry >/dev/null 2>&1 || fail "the X server on $DISPLAY does not answer"
flock -u 8
expect_end_with_zero() {
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  poll ended || fail "$1"
  wait "$pid"
  local status=$?
  pid=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
