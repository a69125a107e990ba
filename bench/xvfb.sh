# Sourced by the window benchmarks. start_xvfb DIR starts an X server of its own (Xvfb, at
# 1280x1024x24) on a free display, and returns once it accepts connections: Xvfb writes the
# display's number then. Sets xvfb_pid and display_number.
start_xvfb() {
  mkfifo "$1/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/displayfd" 2>/dev/null &
  xvfb_pid=$!
  read -r display_number <"$1/displayfd"
  rm "$1/displayfd"
}
