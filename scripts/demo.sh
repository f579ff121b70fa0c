#!/usr/bin/env bash
# demo.sh: Lumo with four simulated cameras, for a first look (make demo). Each camera is a
# camsim of its own on a free loopback port; their settings go into a Wine prefix of the demo's
# own (build/demo/wine, never the user's), and lumo.exe runs on the current display until it is
# closed. Without a display it runs on an Xvfb of its own for DEMO_SECONDS (default 20), saves
# a screenshot and prints its path last. Everything it started ends with it, by pid.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export LUMO_BUILD=$root/build
demo=$LUMO_BUILD/demo
# The demo's own prefix, whatever WINEPREFIX the caller has.
export WINEPREFIX=$demo/wine
. "$root/scripts/wine-env.sh"

lumo=$LUMO_BUILD/win64/lumo.exe
camsim=$LUMO_BUILD/native/tools/camsim/camsim
screenshot=$demo/lumo.png
seconds=${DEMO_SECONDS:-20}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "demo: DEMO_SECONDS must be a whole number of seconds, got '$seconds'" >&2; exit 2; }
for f in "$lumo" "$camsim"; do
  [ -x "$f" ] || { echo "demo: $f is missing; run make build first" >&2; exit 1; }
done
mkdir -p "$demo"

# A second demo would seed the same registry and end the first one's Wine.
exec {lock}>"$demo/.lock"
flock -n "$lock" || { echo "demo: another demo is running (build/demo/.lock)" >&2; exit 1; }

camsim_pids=()
lumo_pid=""
sleep_pid=""
cleanup() {
  trap - EXIT INT TERM HUP
  for pid in "${camsim_pids[@]}" $lumo_pid $sleep_pid; do kill "$pid" 2>/dev/null || true; done
  # wineserver -k ends the server of the demo prefix and every Wine process attached to it,
  # also a prefix's first wineboot that was interrupted.
  [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
  for pid in "${camsim_pids[@]}" $lumo_pid; do wait "$pid" 2>/dev/null || true; done
  lumo_stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The cameras: name, picture size, camsim's own options, and what Lumo is told: Speed (pictures
# per second, 0 for as fast as the camera goes), FlipH, EmbedStatistics and the password it logs
# in with (every camsim here accepts admin/admin but Garage's).
# name   size     camsim options     speed flip stats password
cameras="
Door     640x480  --fps-cap=25       0     0    0     admin
Yard     640x480  --fps-cap=25       10    1    0     admin
Hall     320x240  --fps-cap=25       2     0    1     admin
Garage   320x240  --password=s3cret  5     0    0     admin
"
declare -A Description=(
  [Door]="Front door"
  [Yard]="Garden, mirrored"
  [Hall]="Hallway, statistics line"
  [Garage]="Garage, wrong password"
)
# Short enough to stay clear of the camera's own name in the picture's top-left corner.
statistics_format='%f fps  %x/s  %r'

# Window layout in the camera area: Door on the left as high as Yard above Hall next to it,
# Garage on the right. A framed camera window is its picture plus 4 pixels on each side and a
# 19-pixel caption above (Wine's metrics); the main window adds its frame, caption, menu,
# toolbar and status bar around the camera area.
frame_x=8 frame_y=27
main_extra_x=8 main_extra_y=94
declare -A X Y Cx Cy
place() { X[$1]=$2 Y[$1]=$3 Cx[$1]=$4 Cy[$1]=$5; }
small_x=$((320 + frame_x)) small_y=$((240 + frame_y))
door_cy=$((2 * small_y - frame_y))
door_cx=$((door_cy * 4 / 3))
place Door 0 0 $door_cx $door_cy
place Yard $((door_cx + frame_x)) 0 320 240
place Hall $((door_cx + frame_x)) $small_y 320 240
place Garage $((door_cx + frame_x + small_x)) 0 320 240
area_cx=$((door_cx + frame_x + 2 * small_x))
area_cy=$((2 * small_y))
main_cx=$((area_cx + main_extra_x))
main_cy=$((area_cy + main_extra_y))

# One camsim per camera, since size, rate and login are per process. Port 0 lets each pick a
# free port, which it prints.
declare -A Port
while read -r name size options _; do
  [ -n "$name" ] || continue
  out=$demo/camsim-$name.out
  "$camsim" --port 0 --name "$name" --size "$size" $options >"$out" 2>&1 {lock}>&- &
  camsim_pids+=($!)
  for ((i = 0; i < 100; i++)); do
    port=$(sed -n "s/^camsim: camera $name on 127\.0\.0\.1:\([0-9]*\)$/\1/p" "$out")
    [ -n "$port" ] && break
    kill -0 "${camsim_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "demo: camsim for $name did not start:" >&2; cat "$out" >&2; exit 1; }
  Port[$name]=$port
done <<<"$cameras"

if [ -z "${DISPLAY:-}" ]; then
  headless=1
  lumo_start_xvfb 1600x1200x24
else
  headless=0
fi
# A prefix whose first wineboot was cut short is only half made (Wine then draws with other
# colours and glyphs); it is the demo's own, so it is made again from nothing.
[ -f "$WINEPREFIX/.lumo-ready" ] || rm -rf "$WINEPREFIX"
lumo_prepare_prefix {lock}>&-

# The settings as a .reg file: the profile is replaced as a whole, so every run starts from the
# same state with this run's ports.
reg_string() { # a REG_SZ's data in .reg syntax
  local s=${1//\\/\\\\}
  printf '"%s"' "${s//\"/\\\"}"
}
reg_dword() { printf 'dword:%08x' "$1"; }
reg_binary() { # the bytes of the arguments, each followed by a zero byte
  printf '%s\0' "$@" | od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//; s/^/hex:/'
}
key='HKEY_CURRENT_USER\Software\Orvanta\Lumo\Settings'
names=()
{
  echo 'REGEDIT4'
  echo
  echo "[$key]"
  echo "\"AutoStart\"=$(reg_dword 1)"
  echo "\"MainX\"=$(reg_dword 0)"
  echo "\"MainY\"=$(reg_dword 0)"
  echo "\"MainCx\"=$(reg_dword $main_cx)"
  echo "\"MainCy\"=$(reg_dword $main_cy)"
  echo "\"MainMaximized\"=$(reg_dword 0)"
  while read -r name _ _ speed flip stats password; do
    [ -n "$name" ] || continue
    names+=("$name")
    echo
    echo "[$key\\Cameras\\$name]"
    echo "\"Description\"=$(reg_string "${Description[$name]}")"
    echo "\"IpAddr\"=$(reg_string 127.0.0.1)"
    echo "\"Port\"=$(reg_dword "${Port[$name]}")"
    echo "\"Username\"=$(reg_string admin)"
    echo "\"Password\"=$(reg_string "$password")"
    echo "\"FlipH\"=$(reg_dword "$flip")"
    echo "\"FlipV\"=$(reg_dword 0)"
    echo "\"Speed\"=$(reg_dword "$speed")"
    echo "\"Active\"=$(reg_dword 1)"
    echo "\"EmbedStatistics\"=$(reg_dword "$stats")"
    echo "\"StatisticsTransparent\"=$(reg_dword 0)"
    echo "\"StatisticsFormat\"=$(reg_string "$statistics_format")"
    echo "\"X\"=$(reg_dword "${X[$name]}")"
    echo "\"Y\"=$(reg_dword "${Y[$name]}")"
    echo "\"Cx\"=$(reg_dword "${Cx[$name]}")"
    echo "\"Cy\"=$(reg_dword "${Cy[$name]}")"
    echo "\"Maximized\"=$(reg_dword 0)"
  done <<<"$cameras"
  echo
  echo "[$key\\Cameras]"
  echo "\"CameraIndex\"=$(reg_binary "${names[@]}")"
} >"$demo/settings.reg"
wine reg delete 'HKCU\Software\Orvanta\Lumo' /f >/dev/null 2>&1 {lock}>&- || true
wine reg import "$(winepath -w "$demo/settings.reg")" >/dev/null 2>&1 {lock}>&- ||
  { echo "demo: the settings could not be written to $WINEPREFIX" >&2; exit 1; }

for name in "${names[@]}"; do
  echo "demo: camera $name on 127.0.0.1:${Port[$name]}"
done

# Wine draws window frames itself only in a virtual desktop; a bare Xvfb has no window manager
# that would.
if [ "$headless" = 1 ]; then
  wine explorer "/desktop=lumo-demo,${main_cx}x$main_cy" "$lumo" >"$demo/lumo.out" 2>&1 {lock}>&- &
else
  echo "demo: close Lumo (or press Ctrl+C) to end the demo"
  wine "$lumo" >"$demo/lumo.out" 2>&1 {lock}>&- &
fi
lumo_pid=$!

if [ "$headless" = 0 ]; then
  wait "$lumo_pid" || true
  lumo_pid=""
  exit 0
fi

title='^Lumo - orvanta$'
for ((i = 0; i < 300; i++)); do
  window=$(xdotool search --name "$title" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  kill -0 "$lumo_pid" 2>/dev/null || { echo "demo: lumo.exe ended early, see $demo/lumo.out" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "demo: no Lumo window came up" >&2; exit 1; }
sleep "$seconds" &
sleep_pid=$!
wait "$sleep_pid" || true
sleep_pid=""
kill -0 "$lumo_pid" 2>/dev/null || { echo "demo: lumo.exe ended early, see $demo/lumo.out" >&2; exit 1; }
import -window root -crop "${main_cx}x$main_cy+0+0" +repage "$screenshot"

# Quit as a user would: a click on the caption, then Alt+F4. The clean-up ends what is left.
xdotool mousemove $((main_cx / 2)) 8 sleep 0.1 click 1 sleep 0.3 key alt+F4
for ((i = 0; i < 100; i++)); do
  kill -0 "$lumo_pid" 2>/dev/null || break
  sleep 0.1
done
echo "$screenshot"
