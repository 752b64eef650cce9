#!/usr/bin/env bash
# Save stream benchmark: our writer and reader (bench_save_stream, Google
# Benchmark) against the same work through mono's BinaryFormatter, in one run.
# Prints the absolute medians and how many times faster ours is.
#   bench/save_stream.sh            (builds the release preset)
#   BUILD_DIR=build/mine bench/save_stream.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup
build=${BUILD_DIR:-build/release}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset release >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target bench_save_stream >/dev/null

peer_dir="$build/bench/save_stream_peer"
mkdir -p "$peer_dir"
# The assembly is named Tumbrelix, as in the interop test, so both sides make the same bytes.
mcs -nologo -optimize+ -out:"$peer_dir/Tumbrelix.exe" tests/stream_interop/Save_Fn.cs bench/save_stream_peer.cs

ours=$("$build/bench/bench_save_stream" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null)
theirs=$(mono "$peer_dir/Tumbrelix.exe")

# ours: "BM_save_write/150_median",iterations,real_time,cpu_time,time_unit,...
echo "$ours" | awk -F, -v theirs="$theirs" '
  function ns(t, unit) { return unit == "us" ? t * 1e3 : unit == "ms" ? t * 1e6 : unit == "s" ? t * 1e9 : t }
  function show(ns_) { return ns_ >= 1e6 ? sprintf("%.2f ms", ns_ / 1e6) : ns_ >= 1e3 ? sprintf("%.2f us", ns_ / 1e3) : sprintf("%.0f ns", ns_) }
  BEGIN {
    n = split(theirs, lines, "\n")
    for (i = 1; i <= n; ++i) { split(lines[i], f, " "); peer[f[1] "/" f[2]] = f[3] }
  }
  $1 ~ /_median"$/ {
    name = $1; gsub(/"/, "", name); sub(/^BM_save_/, "", name); sub(/_median$/, "", name)
    mine[name] = ns($3, $5)
  }
  END {
    printf "%-6s %6s %14s %18s %10s\n", "", "balls", "tumbrelix", "BinaryFormatter", "ratio"
    met = 1
    split("write read", ops, " ")
    for (o = 1; o <= 2; ++o) for (b = 1; b <= 3; ++b) {
      balls = b == 1 ? 0 : b == 2 ? 150 : 1000
      key = ops[o] "/" balls
      if (!(key in mine) || !(key in peer)) { print "missing result for " key > "/dev/stderr"; exit 1 }
      ratio = peer[key] / mine[key]
      printf "%-6s %6d %14s %18s %9.1fx\n", ops[o], balls, show(mine[key]), show(peer[key]), ratio
      if (balls == 150 && ratio < 50) met = 0
    }
    print (met ? "At 150 balls, at least 50x faster than BinaryFormatter for write and read." \
               : "At 150 balls, NOT 50x faster than BinaryFormatter for both write and read.")
  }'
