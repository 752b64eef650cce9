// tumbrelix-save, run as a player or developer runs it.

#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "persistence/stream/save_stream.h"
#include "save_json.h"
#include "stream_bytes.h"

namespace {

namespace fs = std::filesystem;
using save_stream::Save_Game;
using stream_test::Bytes;
using stream_test::bytes_of;
using stream_test::put;

// What one run left behind: the exit code, or -1 if the command did not exit normally, and the
// whole text of both output streams.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the built tool through the shell. Each test gets a directory of its own, which holds its
// saves and also the files that stand in for the three standard streams.
class SaveTool : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name together keep tests apart when several test processes
        // run at once. Clearing the path first drops what an earlier run with the same id may have
        // left.
        dir_ = fs::path(::testing::TempDir()) / (std::string("tumbrelix-save-") + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path path(const std::string& name) const { return dir_ / name; }

    // A missing file reads as an empty string, so a test sees it as empty output.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Pastes args into the command unquoted, so that one string can hold several arguments; a path
    // must go through quoted() first. Input is always a file, empty by default, so a command that
    // reads standard input meets its end instead of waiting on a terminal.
    Outcome run(const std::string& args, const std::string& input = "") const {
        put(path("stdin"), input);
        const std::string command = std::string("'") + TUMBRELIX_SAVE_TOOL + "' " + args + " < '" +
                                    path("stdin").string() + "' > '" + path("stdout").string() + "' 2> '" +
                                    path("stderr").string() + "'";
        // std::system waits for the command to end, so both output files are complete when they
        // are read below. It returns a wait status, not an exit code, hence the macros.
        const int raw = std::system(command.c_str());
        return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(path("stdout")), slurp(path("stderr"))};
    }

    std::string quoted(const fs::path& p) const { return "'" + p.string() + "'"; }

    fs::path dir_;
};

// Gives the members values that strain the JSON form as well as ordinary ones, with counts that
// agree with the lists. Tests that need a disagreement or an extreme value change a copy.
Save_Game sample() {
    Save_Game save;
    save.ballList_count = 2;
    save.ballLockList_count = 1;
    save.levelLockList_count = 1;
    save.level = 3;
    save.score = 640;
    save.high_score = 1280;
    // 0.1 has no exact binary form, so a float printed by way of its double value would show extra
    // digits.
    save.slidervalue = 0.1f;
    // The text holds a two-byte UTF-8 character, a quote and a backslash: the last two must be
    // escaped in JSON and the first must come through unchanged.
    save.Barrier_lmit = "2048K \xc3\xa9\"\\";
    save.Barrier_Product = 2;
    save.Barrier_Ans = 2048;
    save.Barrier_Series = 1;
    save.Frame_1_Pos_Y = -30;
    save.Frame_2_Pos_Y = -60;
    save.Cam_Pos_Y = -30.5f;
    save.Cam_Pos_Z = -10;
    save.Ball_skinID = 4;
    save.Level_skinID = 2;
    save.goldcoins = 300;
    save.SV0 = 4;
    save.SV1 = 5;
    save.SV2 = 6;
    save.SV3 = 7;
    save.SS = 4;
    save.PUP_2x_Count = 3;
    save.PUP_Lighting_Count = 0;
    save.FW_SpinRemaing = 1;
    save.Ball_infolist = {{-4.5f, 1.25f, 3, 0}, {0.333f, -58.75f, 10, 16}};
    save.Ball_Lockslist = {{5}};
    save.Level_Lockslist = {{6}};
    return save;
}

// The expected order is written out here, apart from the tables that to_json walks, so a change of
// order there makes the test fail.
const char* const member_names[29] = {
    "ballList_count", "ballLockList_count", "levelLockList_count", "level", "score", "high_score", "slidervalue",
    "Barrier_lmit", "Barrier_Product", "Barrier_Ans", "Barrier_Series", "Frame_1_Pos_Y", "Frame_2_Pos_Y",
    "Cam_Pos_Y", "Cam_Pos_Z", "Ball_skinID", "Level_skinID", "goldcoins", "SV0", "SV1", "SV2", "SV3", "SS",
    "PUP_2x_Count", "PUP_Lighting_Count", "FW_SpinRemaing", "Ball_infolist", "Ball_Lockslist", "Level_Lockslist",
};

TEST_F(SaveTool, ShowPrintsEveryMemberInStreamOrder) {
    put(path("save.sgs"), save_stream::write_save(sample()));
    const Outcome r = run("show " + quoted(path("save.sgs")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // ordered_json keeps the keys as they stand in the text; plain json sorts them, and the order
    // check below would then prove nothing.
    const auto j = nlohmann::ordered_json::parse(r.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(member_names), std::end(member_names)));
    EXPECT_EQ(j["score"], 640);
    EXPECT_EQ(j["Barrier_lmit"], "2048K \xc3\xa9\"\\");
    // -30.5 is exact in binary, so comparing it as a double is sound; 0.1f would not equal the
    // double 0.1.
    EXPECT_EQ(j["Cam_Pos_Y"], -30.5);
    // Searches the raw text, because parsing would hide how many digits were printed.
    EXPECT_NE(r.out.find("\"slidervalue\": 0.1,"), std::string::npos) << "floats in their shortest form";
    ASSERT_EQ(j["Ball_infolist"].size(), 2u);
    std::vector<std::string> ball_keys;
    for (const auto& [key, value] : j["Ball_infolist"][1].items()) ball_keys.push_back(key);
    EXPECT_EQ(ball_keys, (std::vector<std::string>{"x_pos", "y_pos", "ball_id", "ball_series"}));
    EXPECT_EQ(j["Ball_infolist"][1]["ball_series"], 16);
    EXPECT_EQ(j["Ball_Lockslist"], nlohmann::ordered_json::parse(R"([{"Ball_Lock_value": 5}])"));
    EXPECT_EQ(j["Level_Lockslist"], nlohmann::ordered_json::parse(R"([{"level_Lock_value": 6}])"));
}

// Sends floats at the edges of the format through text and back, and compares whole streams, so
// that a single changed bit in any member shows.
TEST_F(SaveTool, ShowThenWriteGivesBackTheSameBytes) {
    Save_Game save = sample();
    save.slidervalue = std::numeric_limits<float>::max();
    save.Frame_1_Pos_Y = std::numeric_limits<float>::denorm_min();
    save.Frame_2_Pos_Y = -0.0f;
    // JSON has no number for NaN or infinity, so these two travel as strings, and the reader must
    // turn them back into the same bits.
    save.Cam_Pos_Y = std::numeric_limits<float>::quiet_NaN();
    save.Cam_Pos_Z = -std::numeric_limits<float>::infinity();
    // 2^24 is a whole number, so its text may have no decimal point; the reader has to accept a
    // JSON integer where a float belongs.
    save.Ball_infolist[0].x_pos = 16777216.0f;
    save.Ball_infolist[1].y_pos = std::numeric_limits<float>::lowest();
    // The lowest 32-bit integer takes the reader's branch for negative numbers, right at its
    // limit.
    save.score = std::numeric_limits<std::int32_t>::min();
    const Bytes original = save_stream::write_save(save);
    put(path("a.sgs"), original);

    const Outcome shown = run("show " + quoted(path("a.sgs")));
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"Cam_Pos_Y\": \"NaN\""), std::string::npos);
    EXPECT_NE(shown.out.find("\"Frame_2_Pos_Y\": -0.0,"), std::string::npos);
    const Outcome written = run("write " + quoted(path("b.sgs")), shown.out);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(bytes_of(path("b.sgs")), original);
    // The tool writes to this name first; after success the rename must have taken it away.
    EXPECT_FALSE(fs::exists(path("b.sgs.part")));
}

TEST_F(SaveTool, WriteKeepsCountsAndNoTextAsGiven) {
    put(path("a.sgs"), save_stream::write_save(sample()));
    // Plain json sorts its keys, so the dump below also feeds write an object whose members are
    // not in stream order; they are looked up by name.
    auto j = nlohmann::json::parse(run("show " + quoted(path("a.sgs"))).out);
    // The list still has two balls. The count must come back as 7, neither corrected nor refused.
    j["ballList_count"] = 7;
    j["Barrier_lmit"] = nullptr;
    const Outcome r = run("write " + quoted(path("b.sgs")), j.dump());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto back = save_stream::read_save(bytes_of(path("b.sgs")));
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back.save->ballList_count, 7);
    EXPECT_EQ(back.save->Ball_infolist.size(), 2u);
    EXPECT_FALSE(back.save->Barrier_lmit.has_value());
}

// The cases fail at different stages: opening the file, partway through the record, at the
// stream's header, and on the first read, since a folder can be opened for reading on Linux but
// not read.
TEST_F(SaveTool, AFileThatCannotBeReadGetsOneLineAndStatusOne) {
    Bytes truncated = save_stream::write_save(sample());
    truncated.resize(truncated.size() / 2);
    put(path("half.sgs"), truncated);
    put(path("text.sgs"), std::string("not a save\n"));
    fs::create_directories(path("folder.sgs"));
    const std::pair<std::string, std::string> cases[] = {
        {"missing.sgs", "cannot open"},
        {"half.sgs", "half.sgs is not a readable save: at byte"},
        {"text.sgs", "serialization header"},
        {"folder.sgs", "cannot read"},
    };
    for (const auto& [file, says] : cases) {
        SCOPED_TRACE(file);
        const Outcome r = run("show " + quoted(path(file)));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        // Exactly one newline: an unreadable file gets the message alone, without the hint that
        // follows a bad command line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Each refused input must leave the target as it was, byte for byte, which holds because write
// parses and checks the whole text before it opens a file.
TEST_F(SaveTool, BadJsonIsRefusedAndTheFileKept) {
    put(path("a.sgs"), save_stream::write_save(sample()));
    const std::string good = run("show " + quoted(path("a.sgs"))).out;
    const Bytes before = bytes_of(path("a.sgs"));
    // Makes one change to JSON that the tool itself printed, so the refusal can only come from
    // that change.
    auto with = [&good](const std::function<void(nlohmann::json&)>& change) {
        auto j = nlohmann::json::parse(good);
        change(j);
        return j.dump();
    };
    // The first two inputs are raw text that never becomes a record. Among the rest, 2147483648 is
    // one more than the largest 32-bit integer, and 1e39 is a fine double but beyond the largest
    // float, about 3.4e38.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"score\": ", "parse error"},
        {"[1, 2]", "must be a JSON object"},
        {with([](auto& j) { j.erase("SV2"); }), "has no member \"SV2\""},
        {with([](auto& j) { j["Score"] = 1; }), "unknown member \"Score\""},
        {with([](auto& j) { j["score"] = "640"; }), "score must be an integer"},
        {with([](auto& j) { j["level"] = 1.5; }), "level must be an integer"},
        {with([](auto& j) { j["goldcoins"] = 2147483648LL; }), "goldcoins is out of the range"},
        {with([](auto& j) { j["Cam_Pos_Z"] = 1e39; }), "Cam_Pos_Z is out of the range"},
        {with([](auto& j) { j["Cam_Pos_Z"] = "inf"; }), "Cam_Pos_Z must be a number"},
        {with([](auto& j) { j["Barrier_lmit"] = 256; }), "Barrier_lmit must be a string or null"},
        {with([](auto& j) { j["Ball_infolist"] = nlohmann::json::object(); }), "Ball_infolist must be an array"},
        {with([](auto& j) { j["Ball_infolist"][1].erase("y_pos"); }), "Ball_infolist[1] has no member \"y_pos\""},
        {with([](auto& j) { j["Ball_Lockslist"][0]["colour"] = 1; }), "Ball_Lockslist[0] has an unknown member"},
        {with([](auto& j) { j["Level_Lockslist"][0] = 6; }), "Level_Lockslist[0] must be an object"},
    };
    for (const auto& [input, says] : cases) {
        SCOPED_TRACE(says);
        const Outcome r = run("write " + quoted(path("a.sgs")), input);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        // The same target serves all the cases, so damage done by one would also show in those
        // after it.
        EXPECT_EQ(bytes_of(path("a.sgs")), before);
    }
}

TEST_F(SaveTool, BadCommandLinesAreRefusedAndHelpExplains) {
    // The last case has the right number of arguments, so it gets past that check and is stopped
    // by the one for options.
    const std::pair<std::string, std::string> bad[] = {
        {"", "missing command"},
        {"frobnicate x.sgs", "unknown command 'frobnicate'"},
        {"show", "takes exactly one FILE"},
        {"show a.sgs b.sgs", "takes exactly one FILE"},
        {"write --force", "unknown option '--force'"},
    };
    for (const auto& [args, says] : bad) {
        SCOPED_TRACE(args);
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos);
    }
    // Help is found anywhere on the line, also after a command, and goes to standard output with
    // status 0.
    for (const std::string args : {"--help", "-h", "show --help"}) {
        SCOPED_TRACE(args);
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0);
        for (const char* part : {"show FILE", "write FILE", "Exit status", "Ball_infolist", "NaN"})
            EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
}

TEST(SaveJson, EveryFloatReadsBackToItsOwnBits) {
    // The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    Save_Game save;
    // Takes the floats as bit patterns, so that denormals, infinities and both zeros can turn up.
    // NaNs are left out: all of them are printed as "NaN", which reads back as one particular
    // pattern, so their other bits cannot survive.
    auto add = [&save](std::uint32_t a, std::uint32_t b) {
        save_stream::Ball_info ball;
        std::memcpy(&ball.x_pos, &a, 4);
        std::memcpy(&ball.y_pos, &b, 4);
        if (!std::isnan(ball.x_pos) && !std::isnan(ball.y_pos)) save.Ball_infolist.push_back(ball);
    };
    for (int i = 0; i < 20000; ++i) add(static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random()));
    // Around the largest float, where a JSON reader's double needs care.
    for (std::uint32_t top = 0x7f7ffff0; top <= 0x7f7fffff; ++top) add(top, top | 0x80000000u);
    // The smallest patterns: zero and the first fifteen denormals in x, with their negatives in y.
    // The first round covers -0.0.
    for (std::uint32_t low = 0; low < 16; ++low) add(low, low | 0x80000000u);

    const auto parsed = save_json::from_json(save_json::to_json(save));
    ASSERT_TRUE(parsed.save) << parsed.error;
    ASSERT_EQ(parsed.save->Ball_infolist.size(), save.Ball_infolist.size());
    for (std::size_t i = 0; i < save.Ball_infolist.size(); ++i) {
        const auto& want = save.Ball_infolist[i];
        const auto& got = parsed.save->Ball_infolist[i];
        // Compares bytes, since == would take -0.0 for 0.0. ASSERT stops at the first ball that
        // differs, so one fault does not print thousands of lines.
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0)
            << i << ": " << save_json::format_float(want.x_pos) << " / " << save_json::format_float(want.y_pos);
    }
}

}  // namespace
