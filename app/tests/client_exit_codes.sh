#!/usr/bin/env bash
# Breaks the sample game one way at a time and checks that the client ends at once
# with exit code 2 and a line naming what is missing or broken. No frame limit is
# given (--max-frames 0): a boot that waited instead of ending would hang, and the
# test's time-out would fail it.
#   client_exit_codes.sh CLIENT PACKER SAMPLE_DATA SAMPLE_SOURCE
set -u
client=$1
packer=$2
sample=$3
source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# fresh NAME: a copy of the packed sample in $work/NAME
fresh() {
  rm -rf "$work/$1"
  mkdir -p "$work/$1"
  cp -r "$sample/resources" "$sample/streaming" "$work/$1/"
}

# expect NAME CODE TEXT: runs the client on $work/NAME
expect() {
  local out code
  out=$(timeout 60 "$client" --data "$work/$1" --dt 0.05 --max-frames 0 --log-level none 2>&1)
  code=$?
  if [ "$code" != "$2" ] || ! grep -qF -- "$3" <<<"$out"; then
    echo "FAIL $1: exit $code (want $2), output:"
    echo "$out" | tail -5
    echo "  (wanted a line with: $3)"
    failures=$((failures + 1))
  else
    echo "ok   $1: exit $code: $(grep -F -- "$3" <<<"$out" | head -1)"
  fi
}

fresh builtin_missing
rm "$work/builtin_missing/streaming/builtin_prefabs.tarn3d"
expect builtin_missing 2 "built-in UI bundle 'builtin_prefabs.tarn3d' is missing or broken"

fresh builtin_cut_short
f="$work/builtin_cut_short/streaming/builtin_prefabs.tarn3d"
truncate -s $(($(stat -c %s "$f") / 2)) "$f"
expect builtin_cut_short 2 "built-in UI bundle 'builtin_prefabs.tarn3d' is missing or broken"

fresh ui_manifest_missing
rm "$work/ui_manifest_missing/streaming/UI"
expect ui_manifest_missing 2 "built-in UI bundle 'UI' is missing or broken"

fresh plugin_env_missing
rm "$work/plugin_env_missing/resources/LuaEnv/plugin.txt"
expect plugin_env_missing 2 "the plugin environment 'LuaEnv/plugin.txt' in the resources is missing or broken"

fresh plugin_env_broken
echo 'plugins = {' >"$work/plugin_env_broken/resources/LuaEnv/plugin.txt"
expect plugin_env_broken 2 "the plugin environment 'LuaEnv/plugin.txt' in the resources is missing or broken"

fresh plugin_env_without_table
echo 'local x = 1' >"$work/plugin_env_without_table/resources/LuaEnv/plugin.txt"
expect plugin_env_without_table 2 "the plugin environment 'LuaEnv/plugin.txt'"

# repacked NAME CODE TEXT: the sample's bundles repacked with the main.lua read
# from standard input, then `expect NAME CODE TEXT`.
repacked() {
  fresh "$1"
  cp -r "$source/bundles" "$work/$1_src"
  cat >"$work/$1_src/resupdater/main.lua.txt"
  rm -rf "$work/$1/streaming"
  if ! "$packer" "$work/$1_src" "$work/$1/streaming" >/dev/null; then
    echo "FAIL $1: the packer failed"
    failures=$((failures + 1))
  else
    expect "$1" "$2" "$3"
  fi
}

# A plugin whose __main raises.
repacked main_raises 2 "the plugin 'resupdater' raised an error in its __main" <<'LUA'
plugins.resupdater = {
  __main = function()
    error("the update server is not configured")
  end,
}
LUA

# A __main that returns after a listener of its own raised is not a failed boot.
repacked main_survives_a_listener 0 "the game quit after" <<'LUA'
plugins.resupdater = {
  __main = function()
    local e = LuaTarnEvent_int.New()
    e:AddListener(function() error("a listener broke") end)
    e:Invoke(1)
    TarnEngine.Application.Quit()
  end,
}
LUA

# The unbroken sample still quits by itself.
fresh sample
expect sample 0 "the game quit after"

exit $((failures > 0))
