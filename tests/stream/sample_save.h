#pragma once
// The sample save the stream tests and the fuzzer's seed corpus build from:
// typical values, n balls and the two lock lists.
// Plain C++, no test framework, so the corpus writer can use it too.

#include "persistence/stream/save_stream.h"

namespace stream_test {

inline save_stream::Save_Game sample(int balls, int ball_locks = 0, int level_locks = 0) {
    save_stream::Save_Game save;
    save.ballList_count = balls;
    save.ballLockList_count = ball_locks;
    save.levelLockList_count = level_locks;
    save.level = 7;
    save.score = 4520;
    save.high_score = 9100;
    save.slidervalue = 0.6f;
    save.Barrier_lmit = "256";
    save.Barrier_Product = 256;
    save.Barrier_Ans = 256;
    save.Barrier_Series = 0;
    save.Frame_1_Pos_Y = -30;
    save.Frame_2_Pos_Y = -60;
    save.Cam_Pos_Y = -30;
    save.Cam_Pos_Z = -10;
    save.Ball_skinID = 3;
    save.Level_skinID = 2;
    save.goldcoins = 900;
    save.SV0 = 1;
    save.SV1 = 2;
    save.SV2 = 3;
    save.SV3 = 4;
    save.SS = 0;
    save.PUP_2x_Count = 2;
    save.PUP_Lighting_Count = 1;
    save.FW_SpinRemaing = 1;
    for (int i = 0; i < balls; ++i)
        save.Ball_infolist.push_back({0.25f * static_cast<float>(i % 37) - 4.5f, -1.5f * static_cast<float>(i),
                                      i % 11, i % 17});
    for (int i = 0; i < ball_locks; ++i) save.Ball_Lockslist.push_back({1 + i % 11});
    for (int i = 0; i < level_locks; ++i) save.Level_Lockslist.push_back({1 + i % 6});
    return save;
}

}  // namespace stream_test
