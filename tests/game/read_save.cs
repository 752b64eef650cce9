// Reads a save file with .NET's own BinaryFormatter and prints its board, one
// ball a line: "ball ID SERIES X Y", after a line "balls N".
using System;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

public static class Read_Save
{
    public static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: mono Tumbrelix.exe SAVE");
            return 2;
        }
        Save_Fn.Save_Game save;
        try
        {
            using (var file = File.OpenRead(args[0])) save = (Save_Fn.Save_Game)new BinaryFormatter().Deserialize(file);
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("BinaryFormatter cannot read " + args[0] + ": " + e.GetType().Name + ": " + e.Message);
            return 1;
        }
        Console.WriteLine("balls " + save.Ball_infolist.Count);
        foreach (var b in save.Ball_infolist)
            Console.WriteLine("ball " + b.ball_id + " " + b.ball_series + " " + b.x_pos.ToString("R") + " " + b.y_pos.ToString("R"));
        return 0;
    }
}
