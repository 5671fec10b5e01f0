#!/usr/bin/env bash
# Checks the LV2 bundle the way lilv-based hosts see it:
#   lv2_lilv.sh <folder holding the .lv2 bundle> <plug-in URI> [expected parameter count]
#
# The LV2 client exposes host parameters as patch:writable properties
# (lv2:Parameter, set through the atom control port), not as control ports;
# its only control ports are the designated latency, freeWheeling and enabled
# ports. A parameter is counted here in either shape: an input control port
# without an lv2:designation, or a patch:writable property of the plug-in.
set -u

bundle_dir=${1:?usage: lv2_lilv.sh BUNDLE_PARENT_DIR PLUGIN_URI [COUNT]}
uri=${2:?usage: lv2_lilv.sh BUNDLE_PARENT_DIR PLUGIN_URI [COUNT]}
expected=${3:-116}

fail() { echo "lv2_lilv: FAIL: $*" >&2; exit 1; }

for tool in lv2ls lv2info; do
    command -v "$tool" >/dev/null || fail "$tool not found (Debian package lilv-utils)"
done

[ -d "$bundle_dir" ] || fail "bundle folder $bundle_dir does not exist (build Larkmoor_LV2 first)"
bundle_dir=$(cd "$bundle_dir" && pwd -P)   # lilv needs an absolute path
ls "$bundle_dir"/*.lv2/manifest.ttl >/dev/null 2>&1 || fail "no .lv2 bundle with a manifest.ttl in $bundle_dir"

work=$(mktemp -d "${TMPDIR:-/tmp}/larkmoor-lilv.XXXXXX") || fail "cannot make a temporary folder"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
# Only this bundle: no system or user plug-in can answer for the URI.
export LV2_PATH="$bundle_dir"

# 1. The plug-in is discovered.
lv2ls > "$work/lv2ls.txt" 2> "$work/lv2ls.err" || fail "lv2ls failed: $(cat "$work/lv2ls.err")"
grep -Fxq "$uri" "$work/lv2ls.txt" || fail "lv2ls does not list $uri; it lists: $(tr '\n' ' ' < "$work/lv2ls.txt")"

# 2. lilv can load its description; keep both the human listing and lilv's
#    own re-serialisation of the plug-in's data (full URIs, one form).
lv2info "$uri" > "$work/info.txt" 2> "$work/info.err" || fail "lv2info $uri failed: $(cat "$work/info.err")"
grep -q "^	Port 0:" "$work/info.txt" || fail "lv2info shows no ports for $uri"
lv2info -p "$work/plugin.ttl" "$uri" > /dev/null 2>> "$work/info.err" || fail "lv2info -p failed: $(cat "$work/info.err")"

# 3a. Parameters as control ports: input control ports with no designation.
port_params=$(awk '
    function flush() { if (inPort && control && input && !designated) n++; control = input = designated = 0 }
    /^\tPort [0-9]+:/ { flush(); inPort = 1; next }
    inPort && /lv2core#ControlPort/ { control = 1 }
    inPort && /lv2core#InputPort/   { input = 1 }
    inPort && /^\t\tDesignation:/   { designated = 1 }
    END { flush(); print n + 0 }' "$work/info.txt")

# 3b. Parameters as properties: the objects of the plug-in's patch:writable,
#     as lilv writes them back out (comma-separated, ended by ";" or ".").
awk -v writable="<http://lv2plug.in/ns/ext/patch#writable>" '
    index($0, writable) { grab = 1 }
    grab {
        line = $0
        while (match(line, /<[^>]*>/)) {
            iri = substr(line, RSTART + 1, RLENGTH - 2)
            if (iri != substr(writable, 2, length(writable) - 2)) print iri
            line = substr(line, RSTART + RLENGTH)
        }
        if ($0 ~ /[;.][ \t]*$/) grab = 0
    }' "$work/plugin.ttl" | sort -u > "$work/writable.txt"
prop_params=$(wc -l < "$work/writable.txt")

# Every property belongs to this plug-in.
foreign=$(grep -vc "^$uri:" "$work/writable.txt")
[ "$foreign" -eq 0 ] || fail "$foreign writable properties are not under $uri: $(grep -v "^$uri:" "$work/writable.txt" | head -3 | tr '\n' ' ')"

total=$((port_params + prop_params))
echo "lv2_lilv: $uri: $port_params parameter control ports + $prop_params writable properties = $total"
[ "$total" -eq "$expected" ] || fail "expected $expected parameters, lilv sees $total"

echo "lv2_lilv: OK"
