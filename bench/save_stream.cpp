// The save stream's write and read at 0, 150 and 1000 balls. bench/save_stream.sh
// runs this beside the same work through mono's BinaryFormatter and prints the ratios.

#include <benchmark/benchmark.h>

#include "persistence/stream/save_stream.h"

namespace {

// The same board as bench/save_stream_peer.cs builds, value for value: keep the two in step.
save_stream::Save_Game board(std::int64_t balls) {
    save_stream::Save_Game save;
    // The counts are fields of their own, not derived from the lists, so they are set by hand: 3
    // and 2 must match the Ball_Lockslist and Level_Lockslist entries below.
    save.ballList_count = static_cast<std::int32_t>(balls);
    save.ballLockList_count = 3;
    save.levelLockList_count = 2;
    save.level = 12;
    save.score = 48200;
    save.high_score = 91000;
    save.slidervalue = 0.35f;
    save.Barrier_lmit = "2048";
    save.Barrier_Product = 2048;
    save.Barrier_Ans = 2048;
    save.Frame_1_Pos_Y = -240;
    save.Frame_2_Pos_Y = -270;
    save.Cam_Pos_Y = -240;
    save.Cam_Pos_Z = -10;
    save.Ball_skinID = 5;
    save.Level_skinID = 2;
    save.goldcoins = 1500;
    save.SV0 = 3;
    save.SV1 = 4;
    save.SV2 = 5;
    save.SV3 = 6;
    save.PUP_2x_Count = 2;
    save.PUP_Lighting_Count = 1;
    save.FW_SpinRemaing = 1;
    // Positions and kinds come from the index alone, so every run gets the same board. Ball 100
    // lands at x = 10 * 0.1 - 4.5 = -3.5 and y = -250, with 100 % 11 = 1 and 100 % 3 = 1.
    for (std::int64_t i = 0; i < balls; ++i)
        save.Ball_infolist.push_back({static_cast<float>(i % 90) * 0.1f - 4.5f, -240.0f - static_cast<float>(i % 300) * 0.1f,
                                      static_cast<std::int32_t>(i % 11), static_cast<std::int32_t>(i % 3)});
    save.Ball_Lockslist = {{2}, {5}, {9}};
    save.Level_Lockslist = {{1}, {4}};
    return save;
}

void BM_save_write(benchmark::State& state) {
    // Built before the loop, so only the writing is timed.
    const auto save = board(state.range(0));
    for (auto _ : state) {
        // The buffer is made and freed within each iteration, so its allocation counts towards the
        // time.
        auto bytes = save_stream::write_save(save);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_save_read(benchmark::State& state) {
    // One stream is written up front and read again in each iteration.
    const auto bytes = save_stream::write_save(board(state.range(0)));
    for (auto _ : state) {
        auto result = save_stream::read_save(bytes);
        if (!result) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.save->Ball_infolist.data());
    }
}

}  // namespace

// Zero balls shows the fixed cost of the scalar fields and lock lists; the larger sizes show what
// the balls add.
BENCHMARK(BM_save_write)->Arg(0)->Arg(150)->Arg(1000);
BENCHMARK(BM_save_read)->Arg(0)->Arg(150)->Arg(1000);

BENCHMARK_MAIN();
