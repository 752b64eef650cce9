// The same work as bench_save_stream through .NET's BinaryFormatter: write and
// read a Save_Game of 0, 150 and 1000 balls. Prints "write|read BALLS MEDIAN_NS".
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

public static class Save_Stream_Peer
{
    static Save_Fn.Save_Game Board(int balls)
    {
        var save = new Save_Fn.Save_Game();
        save.ballList_count = balls;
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
        for (int i = 0; i < balls; ++i)
        {
            var b = new Save_Fn.Ball_info();
            b.x_pos = (i % 90) * 0.1f - 4.5f;
            b.y_pos = -240.0f - (i % 300) * 0.1f;
            b.ball_id = i % 11;
            b.ball_series = i % 3;
            save.Ball_infolist.Add(b);
        }
        foreach (int v in new[] { 2, 5, 9 })
        {
            var l = new Save_Fn.Ball_Locks_check();
            l.Ball_Lock_value = v;
            save.Ball_Lockslist.Add(l);
        }
        foreach (int v in new[] { 1, 4 })
        {
            var l = new Save_Fn.Level_Locks_check();
            l.level_Lock_value = v;
            save.Level_Lockslist.Add(l);
        }
        return save;
    }

    // Median time of one call, over samples of at least 20 ms each, after a warm-up.
    static double MedianNs(Action work)
    {
        var clock = Stopwatch.StartNew();
        int batch = 1;
        while (clock.ElapsedMilliseconds < 300)
        {
            for (int i = 0; i < batch; ++i) work();
            if (batch < 1 << 20) batch *= 2;
        }
        long target = Stopwatch.Frequency / 50;
        batch = 1;
        while (true)
        {
            long start = Stopwatch.GetTimestamp();
            for (int i = 0; i < batch; ++i) work();
            if (Stopwatch.GetTimestamp() - start >= target) break;
            batch *= 2;
        }
        var samples = new List<double>();
        for (int s = 0; s < 15; ++s)
        {
            long start = Stopwatch.GetTimestamp();
            for (int i = 0; i < batch; ++i) work();
            long ticks = Stopwatch.GetTimestamp() - start;
            samples.Add(ticks * 1e9 / Stopwatch.Frequency / batch);
        }
        samples.Sort();
        return samples[samples.Count / 2];
    }

    public static int Main()
    {
        var formatter = new BinaryFormatter();
        foreach (int balls in new[] { 0, 150, 1000 })
        {
            var save = Board(balls);
            var stream = new MemoryStream();
            formatter.Serialize(stream, save);
            byte[] bytes = stream.ToArray();
            double write = MedianNs(() =>
            {
                var s = new MemoryStream();
                formatter.Serialize(s, save);
            });
            double read = MedianNs(() =>
            {
                var back = (Save_Fn.Save_Game)formatter.Deserialize(new MemoryStream(bytes));
                if (back.Ball_infolist.Count != balls) throw new Exception("read back the wrong board");
            });
            Console.WriteLine("write " + balls + " " + write.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
            Console.WriteLine("read " + balls + " " + read.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
        }
        return 0;
    }
}
