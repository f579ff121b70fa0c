#!/usr/bin/env bash
# Recording as a user meets it, the files read back by ffprobe: a camera set to record records
# from its start, into Motion-JPEG AVI files that follow the wall clock; a Lumo killed mid-way
# leaves a readable file; a file that cannot grow (a size limit, as on a full disk) and a folder
# that cannot be made stop the recording with a line in the status bar and in the picture while
# the picture goes on; the retention removes old recordings and nothing else.
. "$(dirname "$0")/lib.sh"
WINDOW_TEXTS=${3:?usage: recording.sh lumo.exe output-dir window_texts.exe}
CAMSIM=$LUMO_BUILD/native/tools/camsim/camsim
command -v ffprobe >/dev/null || { fail "ffprobe is missing (Debian's ffmpeg)"; exit; }

work=$(mktemp -d /tmp/lumo-record.XXXXXX)
camsim_pids=()
cleanup_recording() {
    local rc=$?
    [ "$rc" -eq 0 ] || fail "the test ended early (exit code $rc)"
    local pid
    for pid in "${camsim_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
    wine reg delete 'HKCU\Software\Wine\AppDefaults\window_texts.exe' /f >/dev/null 2>&1
}
trap 'cleanup_recording; finish' EXIT
# window_texts finds the main window only on lumo.exe's virtual desktop.
wine reg add 'HKCU\Software\Wine\AppDefaults\window_texts.exe\Explorer' /v Desktop /d "$E2E_DESKTOP" /f >/dev/null 2>&1

# start_camera LOG ARGS...: a camsim camera named Door, logging to LOG; its port into $port and its
# pid into camsim_pids.
start_camera() {
    local log=$1 out="$1.out" i; shift
    : >"$out"
    "$CAMSIM" --port 0 --name Door --log "$log" "$@" >"$out" 2>&1 </dev/null &
    camsim_pids+=($!)
    port=""
    for ((i = 0; i < 100; i++)); do
        port=$(sed -n 's/^camsim: camera Door on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")
        [ -n "$port" ] && return 0
        sleep 0.1
    done
    fail "camsim did not start: $(cat "$out")"
    return 1
}

# settings FOLDER: Door records at 10 a second from the start into FOLDER (a Linux path). The
# values are read back before Lumo may start: once, under load, right after the wineserver was
# started again, Lumo came up without AutoStart, and the test then said nothing about recording.
settings() {
    local i
    for ((i = 0; i < 3; i++)); do
        write_settings "$1"
        reg_is "" AutoStart 0x1 && reg_is "" MainCy 0x230 && reg_is 'Cameras\Door' Record 0x1 &&
            reg_is 'Cameras\Door' Cy 0xf0 && return 0
        echo "the settings did not read back; written again"
    done
    fail "the registry does not keep the settings"
}
write_settings() {
    reg_clear
    reg_set "" AutoStart REG_DWORD 1
    reg_set "" MainX REG_DWORD 0
    reg_set "" MainY REG_DWORD 0
    reg_set "" MainCx REG_DWORD 700
    reg_set "" MainCy REG_DWORD 560
    reg_set "" RecordingFolder REG_SZ "Z:${1//\//\\}"
    local key='Cameras\Door'
    reg_set "$key" IpAddr REG_SZ 127.0.0.1
    reg_set "$key" Port REG_DWORD "$port"
    reg_set "$key" Username REG_SZ admin
    reg_set "$key" Password REG_SZ admin
    reg_set "$key" Active REG_DWORD 1
    reg_set "$key" Speed REG_DWORD 10
    reg_set "$key" Record REG_DWORD 1
    reg_set "$key" X REG_DWORD 0
    reg_set "$key" Y REG_DWORD 0
    reg_set "$key" Cx REG_DWORD 320
    reg_set "$key" Cy REG_DWORD 240
    reg_set Cameras CameraIndex REG_BINARY "$(printf 'Door\0' | od -An -v -tx1 | tr -d ' \n')"
}
# probe FILE ENTRY: one value of ffprobe's view of the file's video stream.
probe() {
    ffprobe -v error -count_frames -select_streams v:0 -show_entries "stream=$2" \
        -of default=noprint_wrappers=1:nokey=1 "$1" 2>/dev/null | head -n 1
}
# The last picture's time in the file, in seconds, as a player reaches it.
last_time() {
    ffprobe -v error -select_streams v:0 -show_entries packet=pts_time \
        -of default=noprint_wrappers=1:nokey=1 "$1" 2>/dev/null | tail -n 1
}
recording_in() { ls "$1"/Door/*.avi 2>/dev/null | head -n 1; }
now() { date +%s.%N; }
within() { # within A B PERCENT: A is within PERCENT % of B
    awk -v a="$1" -v b="$2" -v p="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(b > 0 && d <= b * p / 100) }'
}
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
red_pixels() { # the pixels of the recording's red in the camera picture's top right quarter
    convert "$E2E_OUT/$1.png" -crop 160x120+170+90 +repage -fill black +opaque 'rgb(230,0,0)' -fill white -opaque 'rgb(230,0,0)' \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
# status_says DESCRIPTION TEXT: the main window's status bar comes to hold the text (within the
# minute that window_texts waits).
status_says() {
    if WINEDEBUG=-all wine "$WINDOW_TEXTS" "$E2E_TITLE" "$2" >"$work/texts.out" 2>/dev/null; then
        echo "ok: $1"
    else
        fail "$1: the window's texts were: $(tr '\n' '|' <"$work/texts.out")"
    fi
}

# --- A recording read back: size, pictures, and a timeline that follows the wall clock. The
# camera answers each request 150 ms late, so it sends about 6 pictures a second for a file of 10
# ticks a second: every picture it sends is in the file, and the ticks between them hold. (A
# camera that keeps its limit would say little about the held ticks, and a loaded machine slows
# any camera: what the file must hold is what the camera sent, not what its limit allows.)
# first_picture_after LOG T: the first picture camsim sent at or after T (epoch seconds).
first_picture_after() {
    awk -v t="$2" '$4 == "picture" && $1 / 1000 >= t { printf "%.3f\n", $1 / 1000; exit }' "$1"
}
# pictures_sent LOG FROM TO: how many pictures camsim sent from FROM to TO (epoch seconds).
pictures_sent() {
    awk -v a="$2" -v b="$3" '$4 == "picture" && $1 / 1000 >= a && $1 / 1000 <= b { n++ } END { print n + 0 }' "$1"
}
start_camera "$work/late.log" --fps-cap 10 --delay 150 || exit
settings "$work/a"
started=$(now)
lumo_open
file=""
wait_until 30 test -n "$(recording_in "$work/a")" && file=$(recording_in "$work/a")
began=$(first_picture_after "$work/late.log" "$started")
check "the recording begins with the camera: $file" test -n "$file"
check "its name is the camera's with the minute: $(basename "$file")" \
    grep -Eq '/Door [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}\.avi$' <<<"$file"
sleep 3
screenshot recording_mark
check "the picture carries the red mark while it records ($(red_pixels recording_mark) pixels)" \
    test "$(red_pixels recording_mark)" -ge 20
sleep 27
click_at 600 500
ended=$(now)
keys alt+f q
rc=$(lumo_wait_exit) || fail "lumo did not end after Quit"
wall=$(awk -v a="$began" -v b="$ended" 'BEGIN { print b - a }')
duration=$(probe "$file" duration)
ticks=$(probe "$file" nb_frames)
pictures=$(probe "$file" nb_read_frames)
# Every picture sent while the test watched is in the file; those sent after it, until Quit,
# may be too, and no more than the camera sent in all.
sent=$(pictures_sent "$work/late.log" "$began" "$ended")
sent_all=$(pictures_sent "$work/late.log" "$began" 9999999999)
echo "recorded $wall s of wall time: duration $duration s, $ticks ticks, $pictures pictures;" \
    "the camera sent $sent pictures in that time, $sent_all until Quit"
check "ffprobe reads 640x480 Motion-JPEG" \
    test "$(probe "$file" codec_name) $(probe "$file" width)x$(probe "$file" height)" = "mjpeg 640x480"
check "the frame rate is the camera's limit ($(probe "$file" r_frame_rate))" \
    test "$(probe "$file" r_frame_rate)" = 10/1
check "the duration $duration s is within 5 % of the wall time $wall s" within "$duration" "$wall" 5
check "ten ticks a second of it ($ticks)" within "$ticks" "$(awk -v d="$duration" 'BEGIN { print d * 10 }')" 1
check "the file holds every picture the camera sent ($pictures of $sent, at most $sent_all)" \
    test "$pictures" -ge "$sent" -a "$pictures" -le "$sent_all"
check "the late camera's gaps are held ticks ($((ticks - pictures)) of $ticks)" \
    test $((ticks - pictures)) -ge $((ticks / 5))
kill "${camsim_pids[0]}" 2>/dev/null

# One camera at 10 pictures a second for the rest.
start_camera "$work/camsim.log" --fps-cap 10 || exit

# --- Killed while recording: the file is read up to its last few seconds.
settings "$work/b"
started=$(now)
lumo_open
wait_until 30 test -n "$(recording_in "$work/b")"
file=$(recording_in "$work/b")
began=$(first_picture_after "$work/camsim.log" "$started")
sleep 15
pkill -KILL -P "$LUMO_PID" 2>/dev/null
killed=$(now)
wait "$LUMO_PID" 2>/dev/null
LUMO_PID=""
sleep 1
reached=$(last_time "$file")
lived=$(awk -v a="$began" -v b="$killed" 'BEGIN { print b - a }')
echo "killed after $lived s of recording; a player reaches $reached s"
check "the killed recording is read up to at most 10 s before the kill ($reached of $lived s)" \
    at_least "$reached" "$(awk -v l="$lived" 'BEGIN { print l - 10 }')"
check "and ffprobe reads its pictures without an error" \
    test -z "$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames "$file" 2>&1 >/dev/null)"
wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; wineserver -p </dev/null >/dev/null 2>&1

# --- A file that cannot grow past 300 KB, as on a full disk: the recording stops and says so,
# the picture goes on.
settings "$work/c"
: >"$LUMO_RC_FILE"
(trap '' XFSZ; ulimit -f 300; wine "$LUMO_EXE" >/dev/null 2>>"$LUMO_ERR_FILE"; echo $? >"$LUMO_RC_FILE") &
LUMO_PID=$!
LUMO_WINDOW=$(lumo_wait_window) || { fail "no window titled \"$E2E_TITLE\""; exit; }
status_says "the status bar says the recording stopped" 'Recording of "Door" stopped'
grep -h 'Recording of' "$work/texts.out"
file=$(recording_in "$work/c")
check "what was written before is read back ($(probe "$file" nb_read_frames) pictures)" \
    test "$(probe "$file" nb_read_frames)" -gt 0
sleep 2
screenshot recording_stopped
check "the picture says the recording stopped ($(red_pixels recording_stopped) red pixels)" \
    test "$(red_pixels recording_stopped)" -ge 100
status_says "the live picture goes on: the status bar shows Door's rate again" 'Door: Rate: 1'
lumo_kill
wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; wineserver -p </dev/null >/dev/null 2>&1

# --- A folder that cannot be made (a file stands where it would go).
: >"$work/blocker"
settings "$work/blocker/videos"
lumo_open
status_says "a folder that cannot be made stops the recording" \
    'Recording of "Door" stopped: cannot make the folder'
grep -h 'Recording of' "$work/texts.out"
status_says "and the live picture goes on" 'Door: Rate: 1'
lumo_close_with_alt_f4 600 500

# --- Retention: a week by default, the oldest first beyond the space, only recordings.
old=$(date -d '-9 days' '+%Y-%m-%d %H-%M')
week=$(date -d '-6 days' '+%Y-%m-%d %H-%M')
older=$(date -d '-3 days' '+%Y-%m-%d %H-%M')
recent=$(date -d '-1 days' '+%Y-%m-%d %H-%M')
mkdir -p "$work/d/Door" "$work/d/Yard"
for f in "Door/Door $old.avi" "Door/Door $old (2).avi" "Yard/Yard $old.avi" "Door/Door $older.avi" \
         "Door/notes.txt" "Door/Door holiday.avi" "Door/Yard $old.avi" "old.avi"; do
    : >"$work/d/$f"
done
# Sparse: 1.2 GB in name only, more than the 1 GB allowed; the older one goes, though it is
# within the week.
truncate -s 600M "$work/d/Door/Door $week.avi" "$work/d/Door/Door $recent.avi"
settings "$work/d"
reg_set 'Cameras\Door' Record REG_DWORD 0
reg_set "" RecordingSpaceGB REG_DWORD 1
lumo_open
gone() { ! test -e "$work/d/$1"; }
check_soon "a recording older than 7 days is removed" gone "Door/Door $old.avi"
check_soon "and its copy" gone "Door/Door $old (2).avi"
check_soon "and another camera's" gone "Yard/Yard $old.avi"
check_soon "beyond the space the oldest one within the week goes" gone "Door/Door $week.avi"
for f in "Door/Door $older.avi" "Door/Door $recent.avi" "Door/notes.txt" "Door/Door holiday.avi" \
         "Door/Yard $old.avi" "old.avi"; do
    check "$f stays" test -e "$work/d/$f"
done

# Camera > Recording..., third from the menu's end (Alerts and Alert sound follow), as the
# keyboard reaches it.
click_at 600 500
keys alt+c Up Up Up Return
check_soon "Camera > Recording... opens the Recording dialog" \
    test -n "$(xdotool search --name '^Recording$' 2>/dev/null)"
sleep 1
screenshot recording_dialog
keys Escape
check_soon "Escape closes it" no_window Recording
lumo_close_with_alt_f4 600 500
