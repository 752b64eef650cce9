// The save record classes as the game's own C# peer would declare them: nested
// in Save_Fn, fields in stream order, lists built by appending.
using System;
using System.Collections.Generic;
using System.Reflection;

[assembly: AssemblyVersion("1.0.0.0")]

public class Save_Fn
{
    [Serializable]
    public class Save_Game
    {
        public int ballList_count;
        public int ballLockList_count;
        public int levelLockList_count;
        public int level;
        public int score;
        public int high_score;
        public float slidervalue;
        public string Barrier_lmit;
        public int Barrier_Product;
        public int Barrier_Ans;
        public int Barrier_Series;
        public float Frame_1_Pos_Y;
        public float Frame_2_Pos_Y;
        public float Cam_Pos_Y;
        public float Cam_Pos_Z;
        public int Ball_skinID;
        public int Level_skinID;
        public int goldcoins;
        public int SV0;
        public int SV1;
        public int SV2;
        public int SV3;
        public int SS;
        public int PUP_2x_Count;
        public int PUP_Lighting_Count;
        public int FW_SpinRemaing;
        public List<Ball_info> Ball_infolist = new List<Ball_info>();
        public List<Ball_Locks_check> Ball_Lockslist = new List<Ball_Locks_check>();
        public List<Level_Locks_check> Level_Lockslist = new List<Level_Locks_check>();
    }

    [Serializable]
    public class Ball_info
    {
        public float x_pos;
        public float y_pos;
        public int ball_id;
        public int ball_series;
    }

    [Serializable]
    public class Ball_Locks_check
    {
        public int Ball_Lock_value;
    }

    [Serializable]
    public class Level_Locks_check
    {
        public int level_Lock_value;
    }
}
