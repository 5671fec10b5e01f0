#!/usr/bin/env bash
# End-to-end run in a third-party LV2 host:
#   jalv_jack.sh <folder holding the .lv2 bundle> <plug-in URI>
#
# Starts a private X server (Xvfb) and a private JACK server (dummy driver,
# 48 kHz), runs the plug-in in jalv.gtk3 with a control set on its command
# line, plays a test WAV through it with jack-play and records the result
# with jack-record, then checks the recording against the input.
#
# Needs: xvfb, jackd2 (jackd, jack_wait, jack_lsp), jack-tools (jack-play,
# jack-record), jalv (jalv.gtk3), python3.
#
# jalv names a host parameter by a symbol it derives from the parameter's
# URI (the bundle gives parameters no lv2:symbol): the last path segment of
# "<plug-in URI>:<parameter id>" with every character other than a letter,
# digit or "_" made "_", e.g. larkmoor_outputGain. See jalv_symbol.
set -u

bundle_dir=${1:?usage: jalv_jack.sh BUNDLE_PARENT_DIR PLUGIN_URI}
uri=${2:?usage: jalv_jack.sh BUNDLE_PARENT_DIR PLUGIN_URI}

readonly RATE=48000
readonly PERIOD=1024
readonly START_TIMEOUT=20   # seconds for each server or client to come up
readonly SERVER_TIMEOUT=150 # hard limits on the life of the X and JACK servers
readonly CLIENT_TIMEOUT=60  # and of each JACK client

fail() { echo "jalv_jack: FAIL: $*" >&2; show_logs; exit 1; }
note() { echo "jalv_jack: $*"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/larkmoor-jalv.XXXXXX") || { echo "jalv_jack: cannot make a temporary folder" >&2; exit 1; }
pids=()

show_logs() {
    for log in "$work"/*.log; do
        [ -s "$log" ] || continue
        echo "---- ${log##*/} (last lines) ----" >&2
        tail -n 15 "$log" >&2
    done
}

# Whether a background process of this script is still running. Only the
# shell's own job table is consulted, so a finished process's PID that the
# system has handed to someone else is never touched.
is_running() {
    local p
    for p in $(jobs -pr); do
        [ "$p" = "$1" ] && return 0
    done
    return 1
}

# Stops one background process of this script: TERM, up to 2 s, then KILL.
stop() {
    local pid=$1 i
    if is_running "$pid"; then
        kill -TERM "$pid" 2>/dev/null
        for ((i = 0; i < 20; i++)); do
            is_running "$pid" || break
            sleep 0.1
        done
        is_running "$pid" && kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    local kept=() p
    for p in "${pids[@]}"; do
        [ "$p" = "$pid" ] || kept+=("$p")
    done
    pids=("${kept[@]}")
}

# Stops every background process this script started, newest first.
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stop "${pids[i]}"
    done
    if [ -n "${LARKMOOR_E2E_KEEP:-}" ]; then
        echo "jalv_jack: kept $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Starts a command in the background under a hard time limit; its PID goes
# into `pids` and into $last_pid.
#   spawn LOG SECONDS COMMAND...
spawn() {
    local log=$1 limit=$2
    shift 2
    timeout --kill-after=3 "$limit" "$@" > "$work/$log" 2>&1 &
    last_pid=$!
    pids+=("$last_pid")
}

# Polls `condition` every 0.1 s for up to `seconds`; fails early if the
# watched process has died.
wait_for() {
    local seconds=$1 pid=$2 what=$3
    shift 3
    local tries=$((seconds * 10))
    while ! "$@"; do
        is_running "$pid" || fail "$what: the process ended early"
        ((tries-- > 0)) || fail "$what: not ready after ${seconds} s"
        sleep 0.1
    done
}

for tool in Xvfb jackd jack_wait jack_lsp jack-play jack-record jalv.gtk3 python3 timeout; do
    command -v "$tool" >/dev/null || fail "$tool not found"
done
[ -d "$bundle_dir" ] || fail "bundle folder $bundle_dir does not exist (build Larkmoor_LV2 first)"
bundle_dir=$(cd "$bundle_dir" && pwd -P)

export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$bundle_dir"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

#==============================================================================
# Signal generation and analysis, standard library only.
cat > "$work/wavcheck.py" <<'PYTHON'
import math, random, struct, sys, wave

LEAD, BODY, TAIL = 0.3, 1.5, 0.3     # seconds of silence, signal, silence
THRESHOLD = 0.05

def write_wav(path, rate, channels):
    with wave.open(path, "wb") as out:
        out.setnchannels(len(channels))
        out.setsampwidth(2)
        out.setframerate(rate)
        data = bytearray()
        for frame in zip(*channels):
            for v in frame:
                data += struct.pack("<h", max(-32767, min(32767, round(v * 32767))))
        out.writeframes(bytes(data))

def read_wav(path):
    with wave.open(path, "rb") as inp:
        if inp.getsampwidth() != 2:
            sys.exit(f"wavcheck: {path}: expected 16-bit samples")
        count, rate = inp.getnchannels(), inp.getframerate()
        raw = inp.readframes(inp.getnframes())
    samples = struct.unpack(f"<{len(raw) // 2}h", raw)
    return rate, [[s / 32768.0 for s in samples[c::count]] for c in range(count)]

# A different non-periodic signal per channel (tones plus seeded noise), so
# that one delay fits and a swapped channel shows.
def make(path, rate):
    lead, body, tail = (int(s * rate) for s in (LEAD, BODY, TAIL))
    channels = []
    for tones, seed in (((441.0, 1013.0, 2717.0), 7), ((523.0, 1297.0, 3203.0), 11)):
        noise = random.Random(seed)
        ramp = 0.002 * rate
        body_samples = [min(1.0, n / ramp, (body - n) / ramp)
                        * (sum(0.12 * math.sin(2 * math.pi * f * n / rate) for f in tones)
                           + 0.1 * noise.uniform(-1.0, 1.0))
                        for n in range(body)]
        channels.append([0.0] * lead + body_samples + [0.0] * tail)
    write_wav(path, rate, channels)

def onset(x):
    return next((n for n, v in enumerate(x) if abs(v) > THRESHOLD), None)

def correlation(a, b):
    na, nb = math.sqrt(sum(x * x for x in a)), math.sqrt(sum(y * y for y in b))
    return sum(x * y for x, y in zip(a, b)) / (na * nb) if na > 0 and nb > 0 else 0.0

def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0

# Delay of rec against ref: from the first loud sample, refined by correlation.
def delay(ref, rec):
    ref_on, rec_on = onset(ref), onset(rec)
    if ref_on is None or rec_on is None:
        return None
    window = ref[ref_on:ref_on + 2048]
    def score(lag):
        start = ref_on + lag
        return correlation(window, rec[start:start + len(window)]) if start >= 0 else -1.0
    coarse = rec_on - ref_on
    return max(range(coarse - 64, coarse + 65), key=score)

# Per channel: (delay, correlation, level ratio, samples compared) or None
# when the recording is silent.
def compare(rate, reference, recording):
    results = []
    for ref, rec in zip(reference, recording):
        lag = delay(ref, rec)
        if lag is None:
            results.append(None)
            continue
        start = onset(ref)
        end = min(start + int(0.95 * BODY * rate), len(ref), len(rec) - lag)
        a, b = ref[start:end], rec[start + lag:end + lag]
        results.append((lag, correlation(a, b), rms(b) / rms(a) if a and rms(a) > 0 else 0.0, max(0, end - start)))
    return results

def passthrough(in_path, rec_path):
    rate, reference = read_wav(in_path)
    rec_rate, recording = read_wav(rec_path)
    if rec_rate != rate or len(recording) < len(reference):
        sys.exit(f"wavcheck: recording is {len(recording)} ch at {rec_rate} Hz, input {len(reference)} ch at {rate} Hz")
    failures = []
    for ch, result in enumerate(compare(rate, reference, recording), start=1):
        if result is None:
            failures.append(f"channel {ch}: recording is silent")
            continue
        lag, corr, level, length = result
        db = 20 * math.log10(level) if level > 0 else -math.inf
        print(f"wavcheck: channel {ch}: delay {lag} samples, correlation {corr:.5f}, level {db:+.2f} dB, {length} samples")
        if length < 0.9 * BODY * rate:
            failures.append(f"channel {ch}: only {length} samples of the signal recorded")
        if corr < 0.999:
            failures.append(f"channel {ch}: correlation {corr:.5f} < 0.999")
        if abs(db) > 0.5:
            failures.append(f"channel {ch}: level {db:+.2f} dB, not within 0.5 dB")
    if failures:
        sys.exit("wavcheck: the recording does not hold the input:\n  " + "\n  ".join(failures))
    print("wavcheck: the recording holds the input")

def silent(rec_path):
    rate, recording = read_wav(rec_path)
    peak = max((abs(v) for ch in recording for v in ch), default=0.0)
    print(f"wavcheck: peak {peak:.6f}")
    if peak > 1.0e-6:
        sys.exit(f"wavcheck: the recording is not silent (peak {peak:.6f})")
    print("wavcheck: the recording is silent")

if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[1] == "passthrough":
        passthrough(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "silent":
        silent(sys.argv[2])
    else:
        sys.exit("usage: wavcheck.py make OUT RATE | passthrough IN REC | silent REC")
PYTHON

#==============================================================================
# jalv's symbol for a host parameter id.
jalv_symbol() {
    local iri="$uri:$1"
    printf '%s' "${iri##*/}" | tr -c 'A-Za-z0-9_' '_'
}

start_xvfb() {
    # A display number of its own, from :141 (the unit tests' private server
    # takes :91 to :140), never :0: the framework opens :0 in any program
    # started without DISPLAY, such as the unit tests running beside this one.
    local n display=""
    for n in $(seq 141 199); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            display=$n
            break
        fi
    done
    [ -n "$display" ] || fail "no free X display number"
    timeout --kill-after=3 "$SERVER_TIMEOUT" Xvfb ":$display" -nolisten tcp -screen 0 1280x800x24 \
        > "$work/xvfb.log" 2>&1 &
    last_pid=$!
    pids+=("$last_pid")
    wait_for "$START_TIMEOUT" "$last_pid" "Xvfb" test -e "/tmp/.X11-unix/X$display"
    export DISPLAY=":$display"
    note "Xvfb on $DISPLAY"
}

start_jackd() {
    export JACK_DEFAULT_SERVER="larkmoor-e2e-$$-$RANDOM"
    # Synchronous mode with a long client time-out: on a busy machine the
    # dummy driver waits for the graph instead of dropping audio.
    spawn jackd.log "$SERVER_TIMEOUT" jackd --no-realtime --sync --timeout 5000 -n "$JACK_DEFAULT_SERVER" \
        -d dummy -r "$RATE" -p "$PERIOD" -C 2 -P 2
    local jackd_pid=$last_pid
    timeout "$START_TIMEOUT" jack_wait -w > /dev/null 2>&1 || fail "JACK server $JACK_DEFAULT_SERVER did not start"
    is_running "$jackd_pid" || fail "jackd ended early"
    note "JACK server $JACK_DEFAULT_SERVER at $RATE Hz"
}

has_ports() {
    local ports
    ports=$(jack_lsp 2>/dev/null) || return 1
    local p
    for p in "$@"; do
        grep -Fxq "$p" <<< "$ports" || return 1
    done
}

recorder_connected() {   # recorder_connected PORT...
    local p
    for p in "$@"; do
        jack_lsp -c "$p" 2>/dev/null | grep -q "^   jack-record" || return 1
    done
}

# Plays the test signal through the plug-in and records the output.
#   run_through_plugin OUT.wav [PARAMETER_ID=VALUE ...]
# Each setting is passed to jalv with -c. Running this twice with different
# settings and comparing the recordings shows whether a control changes the
# sound.
run_through_plugin() {
    local out=$1
    shift
    local client="larkmoor-e2e-$$-${RANDOM}"
    local controls=() setting
    for setting in "$@"; do
        controls+=(-c "$(jalv_symbol "${setting%%=*}")=${setting#*=}")
    done

    spawn "jalv-${out##*/}.log" "$CLIENT_TIMEOUT" jalv.gtk3 --jack-name="$client" -x "${controls[@]}" "$uri"
    local jalv_pid=$last_pid
    wait_for "$START_TIMEOUT" "$jalv_pid" "jalv.gtk3" \
        has_ports "$client:audio_in_1" "$client:audio_in_2" "$client:audio_out_1" "$client:audio_out_2"
    if grep -q "Ignoring value for unknown control" "$work/jalv-${out##*/}.log"; then
        fail "jalv does not know a control in: $*"
    fi

    # Record first, long enough for the whole signal plus the start-up of the player.
    local seconds
    seconds=$(python3 -c "import math, wave; w = wave.open('$work/input.wav'); print(math.ceil(w.getnframes() / w.getframerate() + 3))")
    spawn "record-${out##*/}.log" "$CLIENT_TIMEOUT" jack-record -b 65536 -n 2 -f 0x10002 -p "$client:audio_out_%d" -t "$seconds" "$out"
    local rec_pid=$last_pid
    wait_for "$START_TIMEOUT" "$rec_pid" "jack-record" recorder_connected "$client:audio_out_1" "$client:audio_out_2"

    # Zero-order hold: at equal rates jack-play then hands over the samples
    # unchanged. It quits once its ring buffer (4096 frames) holds the end
    # of the file, before those frames play: the silent tail covers that.
    JACK_PLAY_CONNECT_TO="$client:audio_in_%d" spawn "play-${out##*/}.log" "$CLIENT_TIMEOUT" jack-play -c 3 "$work/input.wav"
    local play_pid=$last_pid

    # Both end by themselves: the player at the end of the file, the recorder on its timer.
    local waited=0
    while is_running "$play_pid" || is_running "$rec_pid"; do
        ((waited++ < (seconds + 10) * 10)) || fail "jack-play or jack-record did not finish"
        sleep 0.1
    done
    stop "$play_pid"
    stop "$rec_pid"
    is_running "$jalv_pid" || fail "jalv.gtk3 ended while playing"
    stop "$jalv_pid"
    [ -s "$out" ] || fail "nothing was recorded"
}

#==============================================================================
python3 "$work/wavcheck.py" make "$work/input.wav" "$RATE" || fail "cannot write the test signal"
start_xvfb
start_jackd

# With every engine switched off on the command line the output stage alone
# remains: the recording must hold the input.
engines_off=(bypassDelay=1 bypassDiffusion=1 bypassTexture=1 bypassHarmonic=1 bypassMood=1)
run_through_plugin "$work/passthrough.wav" "${engines_off[@]}" outputGain=0
python3 "$work/wavcheck.py" passthrough "$work/input.wav" "$work/passthrough.wav" || fail "passthrough check"

# The same run with the output level at its bottom: the control set on the
# command line changes the sound to silence.
run_through_plugin "$work/silenced.wav" "${engines_off[@]}" outputGain=-60
python3 "$work/wavcheck.py" silent "$work/silenced.wav" || fail "output level check"

note "OK"
