// The interop peer: .NET's own BinaryFormatter on the other side of the save stream.
//
//   mono Tumbrelix.exe DIR
//
// For every DIR/NAME.case (a record, one member per line), writes DIR/NAME.theirs,
// the stream BinaryFormatter makes of that record, and, when DIR/NAME.ours exists,
// reads it with BinaryFormatter and compares every member with the case. Prints one
// line per case and exits 1 if any of them differs.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public static class Interop_Peer
{
    static float Bits(string hex)
    {
        return BitConverter.ToSingle(BitConverter.GetBytes(uint.Parse(hex, NumberStyles.HexNumber)), 0);
    }

    static string Hex(float f)
    {
        return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8");
    }

    static string TextOf(string field)
    {
        if (field == "null") return null;
        string hex = field.Substring(4);  // "hex:"
        var bytes = new byte[hex.Length / 2];
        for (int i = 0; i < bytes.Length; ++i) bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
        return new UTF8Encoding(false, true).GetString(bytes);
    }

    static Save_Fn.Save_Game Load(string path)
    {
        var save = new Save_Fn.Save_Game();
        foreach (string line in File.ReadAllLines(path))
        {
            if (line.Length == 0) continue;
            string[] f = line.Split(' ');
            switch (f[0])
            {
                case "ball":
                    var b = new Save_Fn.Ball_info();
                    b.x_pos = Bits(f[1]);
                    b.y_pos = Bits(f[2]);
                    b.ball_id = int.Parse(f[3]);
                    b.ball_series = int.Parse(f[4]);
                    save.Ball_infolist.Add(b);
                    break;
                case "ball_lock":
                    var l = new Save_Fn.Ball_Locks_check();
                    l.Ball_Lock_value = int.Parse(f[1]);
                    save.Ball_Lockslist.Add(l);
                    break;
                case "level_lock":
                    var v = new Save_Fn.Level_Locks_check();
                    v.level_Lock_value = int.Parse(f[1]);
                    save.Level_Lockslist.Add(v);
                    break;
                case "Barrier_lmit":
                    save.Barrier_lmit = TextOf(f[1]);
                    break;
                default:
                    FieldInfo field = typeof(Save_Fn.Save_Game).GetField(f[0]);
                    if (field == null) throw new Exception("unknown member " + f[0]);
                    if (field.FieldType == typeof(float)) field.SetValue(save, Bits(f[1]));
                    else field.SetValue(save, int.Parse(f[1]));
                    break;
            }
        }
        return save;
    }

    // Every member, in stream order, as text that compares exactly (floats by their bits).
    static List<string> Members(Save_Fn.Save_Game s)
    {
        var m = new List<string>();
        foreach (FieldInfo field in typeof(Save_Fn.Save_Game).GetFields())
        {
            object value = field.GetValue(s);
            if (field.FieldType == typeof(float)) m.Add(field.Name + " " + Hex((float)value));
            else if (field.FieldType == typeof(int)) m.Add(field.Name + " " + value);
            else if (field.FieldType == typeof(string))
                m.Add(field.Name + " " + (value == null ? "null" : "\"" + value + "\" (" + ((string)value).Length + " chars)"));
        }
        if (s.Ball_infolist == null || s.Ball_Lockslist == null || s.Level_Lockslist == null)
        {
            m.Add("a list is null");
            return m;
        }
        m.Add("Ball_infolist count " + s.Ball_infolist.Count);
        for (int i = 0; i < s.Ball_infolist.Count; ++i)
        {
            var b = s.Ball_infolist[i];
            m.Add("Ball_infolist[" + i + "] " + Hex(b.x_pos) + " " + Hex(b.y_pos) + " " + b.ball_id + " " + b.ball_series);
        }
        m.Add("Ball_Lockslist count " + s.Ball_Lockslist.Count);
        for (int i = 0; i < s.Ball_Lockslist.Count; ++i)
            m.Add("Ball_Lockslist[" + i + "] " + s.Ball_Lockslist[i].Ball_Lock_value);
        m.Add("Level_Lockslist count " + s.Level_Lockslist.Count);
        for (int i = 0; i < s.Level_Lockslist.Count; ++i)
            m.Add("Level_Lockslist[" + i + "] " + s.Level_Lockslist[i].level_Lock_value);
        return m;
    }

    public static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: mono Tumbrelix.exe DIR");
            return 2;
        }
        int failures = 0;
        string[] cases = Directory.GetFiles(args[0], "*.case");
        Array.Sort(cases, StringComparer.Ordinal);
        foreach (string path in cases)
        {
            string stem = path.Substring(0, path.Length - ".case".Length);
            string name = Path.GetFileName(stem);
            Save_Fn.Save_Game expected = Load(path);
            using (var file = File.Create(stem + ".theirs")) new BinaryFormatter().Serialize(file, expected);

            if (!File.Exists(stem + ".ours"))
            {
                Console.WriteLine(name + ": written");
                continue;
            }
            object read;
            try
            {
                using (var file = File.OpenRead(stem + ".ours")) read = new BinaryFormatter().Deserialize(file);
            }
            catch (Exception e)
            {
                Console.WriteLine(name + ": BinaryFormatter cannot read our stream: " + e.GetType().Name + ": " + e.Message);
                ++failures;
                continue;
            }
            var got = read as Save_Fn.Save_Game;
            if (got == null)
            {
                Console.WriteLine(name + ": our stream holds a " + read.GetType().FullName);
                ++failures;
                continue;
            }
            List<string> want = Members(expected), have = Members(got);
            string difference = null;
            for (int i = 0; i < Math.Max(want.Count, have.Count) && difference == null; ++i)
            {
                string w = i < want.Count ? want[i] : "(nothing)";
                string h = i < have.Count ? have[i] : "(nothing)";
                if (w != h) difference = "expected " + w + ", BinaryFormatter read " + h;
            }
            if (difference != null)
            {
                Console.WriteLine(name + ": " + difference);
                ++failures;
            }
            else
            {
                Console.WriteLine(name + ": ok");
            }
        }
        return failures == 0 ? 0 : 1;
    }
}
