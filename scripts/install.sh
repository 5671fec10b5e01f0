#!/usr/bin/env bash
# Builds the VST3, LV2 and Standalone and installs the plug-ins for this user.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Larkmoor_VST3 Larkmoor_LV2 Larkmoor_Standalone

artefacts="build/Larkmoor_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Lark Moor.vst3" "$HOME/.lv2/Lark Moor.lv2"
cp -r "$artefacts/VST3/Lark Moor.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Lark Moor.lv2" "$HOME/.lv2/"
echo "Installed: $HOME/.vst3/Lark Moor.vst3 and $HOME/.lv2/Lark Moor.lv2"
echo "Standalone: $PWD/$artefacts/Standalone/Lark Moor"
