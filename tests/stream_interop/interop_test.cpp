// Our save stream against .NET's BinaryFormatter, both ways. The peer (mono)
// writes its own stream of every case and reads ours; we read its streams and
// compare its bytes with ours.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unistd.h>

#include "persistence/stream/save_stream.h"
#include "../stream/stream_bytes.h"

namespace {

namespace fs = std::filesystem;
using save_stream::Save_Game;
using stream_test::Bytes;
using stream_test::bytes_of;
using stream_test::put;

// Eight digits and the terminator fill the buffer exactly; 1.0f gives 3f800000. As text, a NaN
// equals itself and -0.0 differs from 0.0.
std::string hex(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08x", u);
    return buffer;
}

std::string hex_bytes(std::string_view s) {
    std::string out;
    char buffer[3];
    for (const char c : s) {
        // Without the cast, a signed char 0xc3 would widen to ffffffc3, and the three-byte buffer
        // would keep only "ff".
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(c));
        out += buffer;
    }
    return out;
}

// One member a line, floats by their bits: the peer's input, and a comparison
// that shows which member differs.
std::vector<std::string> members(const Save_Game& s) {
    std::vector<std::string> m;
    auto i = [&m](const char* name, std::int32_t v) { m.push_back(std::string(name) + " " + std::to_string(v)); };
    auto f = [&m](const char* name, float v) { m.push_back(std::string(name) + " " + hex(v)); };
    i("ballList_count", s.ballList_count);
    i("ballLockList_count", s.ballLockList_count);
    i("levelLockList_count", s.levelLockList_count);
    i("level", s.level);
    i("score", s.score);
    i("high_score", s.high_score);
    f("slidervalue", s.slidervalue);
    // The prefix keeps empty text, written as a bare "hex:", apart from no text at all. Hex also
    // keeps spaces and line breaks out of a format that has one member a line.
    m.push_back("Barrier_lmit " + (s.Barrier_lmit ? "hex:" + hex_bytes(*s.Barrier_lmit) : std::string("null")));
    i("Barrier_Product", s.Barrier_Product);
    i("Barrier_Ans", s.Barrier_Ans);
    i("Barrier_Series", s.Barrier_Series);
    f("Frame_1_Pos_Y", s.Frame_1_Pos_Y);
    f("Frame_2_Pos_Y", s.Frame_2_Pos_Y);
    f("Cam_Pos_Y", s.Cam_Pos_Y);
    f("Cam_Pos_Z", s.Cam_Pos_Z);
    i("Ball_skinID", s.Ball_skinID);
    i("Level_skinID", s.Level_skinID);
    i("goldcoins", s.goldcoins);
    i("SV0", s.SV0);
    i("SV1", s.SV1);
    i("SV2", s.SV2);
    i("SV3", s.SV3);
    i("SS", s.SS);
    i("PUP_2x_Count", s.PUP_2x_Count);
    i("PUP_Lighting_Count", s.PUP_Lighting_Count);
    i("FW_SpinRemaing", s.FW_SpinRemaing);
    // List entries carry no index; their order is the order of the lines. An empty list adds no
    // line, so a wrong length shows as missing or extra lines.
    for (const auto& b : s.Ball_infolist)
        m.push_back("ball " + hex(b.x_pos) + " " + hex(b.y_pos) + " " + std::to_string(b.ball_id) + " " +
                    std::to_string(b.ball_series));
    for (const auto& l : s.Ball_Lockslist) m.push_back("ball_lock " + std::to_string(l.Ball_Lock_value));
    for (const auto& l : s.Level_Lockslist) m.push_back("level_lock " + std::to_string(l.level_Lock_value));
    return m;
}

// Builds the same save each time for the same arguments. The tests rely on this: they call cases()
// again and compare with files written from an earlier call.
Save_Game board(int balls, std::uint32_t seed) {
    Save_Game save;
    std::uint32_t state = seed;
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each platform.
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    save.level = 5;
    save.score = 12340;
    save.high_score = 56780;
    save.slidervalue = 0.7f;
    save.Barrier_lmit = "4K";
    save.Barrier_Product = 2;
    save.Barrier_Ans = 4;
    save.Barrier_Series = 1;
    save.Frame_1_Pos_Y = -90;
    save.Frame_2_Pos_Y = -120;
    save.Cam_Pos_Y = -90;
    save.Cam_Pos_Z = -10;
    save.Ball_skinID = 7;
    save.Level_skinID = 3;
    save.goldcoins = 2100;
    save.SV0 = 0;
    save.SV1 = 1;
    save.SV2 = 2;
    save.SV3 = 3;
    save.PUP_2x_Count = 3;
    save.PUP_Lighting_Count = 3;
    save.FW_SpinRemaing = 1;
    for (int i = 0; i < balls; ++i) {
        // The remainder runs from 0 to 9000, so x runs from -4.5 to 4.5 in steps of 0.001. It
        // becomes an int before the subtraction, because unsigned 0 - 4500 would wrap to a huge
        // number.
        const float x = static_cast<float>(static_cast<int>(next() % 9001u) - 4500) / 1000.0f;
        // Runs from zero down to about -120.4, as 119999 / 997 is 120.36.
        const float y = -static_cast<float>(next() % 120000u) / 997.0f;
        // Braced values are evaluated from left to right, so ball_id takes its number before
        // ball_series whatever the compiler. They range over 0 to 10 and 0 to 16.
        save.Ball_infolist.push_back(
            {x, y, static_cast<std::int32_t>(next() % 11u), static_cast<std::int32_t>(next() % 17u)});
    }
    save.ballList_count = balls;
    return save;
}

// The names matter beyond this map: each is the stem of the files shared with the peer and the key
// of its verdict. A new entry here takes part in all the tests without further changes.
std::map<std::string, Save_Game> cases() {
    std::map<std::string, Save_Game> all;
    all["new_game"] = Save_Game{};
    all["empty_lists"] = board(0, 1);
    // The length is also the seed, so the boards differ in their balls and not just in how many
    // there are.
    for (int n : {1, 4, 5, 9, 300, 600}) all["balls_" + std::to_string(n)] = board(n, static_cast<std::uint32_t>(n));

    // Assigning to the map copies the save, so one object can be changed and stored again for each
    // text case.
    Save_Game text = board(3, 7);
    text.Barrier_lmit.reset();
    all["text_null"] = text;
    text.Barrier_lmit = "";
    all["text_empty"] = text;
    // Mixes UTF-8 characters of one, two, three and four bytes, so a length counted in characters
    // instead of bytes would be wrong.
    text.Barrier_lmit = "2048QDI \xc3\xa9\xc3\xa0 \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb1";
    all["text_non_ascii"] = text;
    // 300 bytes is more than the 127 that fit in a one-byte length prefix, so this text needs two.
    text.Barrier_lmit = std::string(300, '8');
    all["text_300"] = text;

    Save_Game locks = board(2, 11);
    for (int i = 1; i <= 11; ++i) locks.Ball_Lockslist.push_back({i});
    for (int i = 1; i <= 6; ++i) locks.Level_Lockslist.push_back({i});
    locks.ballLockList_count = 11;
    locks.levelLockList_count = 6;
    all["locks"] = locks;

    // Collects values that a reader or writer might be tempted to normalise: a negative count,
    // integer limits, negative zero, a denormal, an infinity and a NaN.
    Save_Game odd = board(5, 13);
    odd.ballList_count = 12;  // a count that disagrees with its list
    odd.ballLockList_count = -1;
    odd.score = std::numeric_limits<std::int32_t>::min();
    odd.goldcoins = std::numeric_limits<std::int32_t>::max();
    odd.slidervalue = -0.0f;
    odd.Frame_1_Pos_Y = std::numeric_limits<float>::denorm_min();
    odd.Frame_2_Pos_Y = std::numeric_limits<float>::max();
    odd.Cam_Pos_Y = -std::numeric_limits<float>::infinity();
    odd.Cam_Pos_Z = std::numeric_limits<float>::quiet_NaN();
    all["odd_values"] = odd;
    return all;
}

// If one stream is the beginning of the other, i stops at the end of the shorter one, and only the
// longer one has bytes to show.
std::string first_difference(const Bytes& ours, const Bytes& theirs) {
    std::size_t i = 0;
    while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) ++i;
    std::ostringstream s;
    s << "first difference at byte " << i << " of " << ours.size() << " (ours) / " << theirs.size()
      << " (BinaryFormatter); from there, ours:";
    // The cast to int makes the byte print as a number and not as a character. The offset and
    // sizes above stay decimal because hex is switched on only here.
    for (std::size_t k = i; k < ours.size() && k < i + 16; ++k) s << ' ' << std::hex << int{ours[k]};
    s << " theirs:";
    for (std::size_t k = i; k < theirs.size() && k < i + 16; ++k) s << ' ' << std::hex << int{theirs[k]};
    return s.str();
}

// Writes every case, runs the peer once over them all, and keeps its report.
class Interop : public ::testing::Test {
protected:
    // Runs once before the first test. The .case and .ours files must be in place before the peer
    // starts; the tests then only look at what it left, its .theirs files and its report.
    static void SetUpTestSuite() {
        dir_ = fs::path(::testing::TempDir()) / ("tumbrelix-interop-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto& [name, save] : cases()) {
            // The stream closes at the end of each round, so the text is complete on disk before
            // the peer reads it.
            std::ofstream text(dir_ / (name + ".case"));
            for (const auto& line : members(save)) text << line << '\n';
            put(dir_ / (name + ".ours"), save_stream::write_save(save));
        }
        const fs::path log = dir_ / "peer.log";
        const std::string command = "mono '" TUMBRELIX_INTEROP_PEER "' '" + dir_.string() + "' > '" + log.string() +
                                    "' 2>&1";
        const int raw = std::system(command.c_str());
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            report_ += line + "\n";
            // A line such as "locks: ok" records the verdict "ok" under "locks". A line without a
            // colon and space goes only into the report, which the failure messages print.
            const auto colon = line.find(": ");
            if (colon != std::string::npos) verdicts_[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }

    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // A failed ASSERT here skips the body of the test, so a peer that never ran gives one clear
    // message instead of a mismatch for each case. 127 is the shell's status for a command it
    // cannot find.
    void SetUp() override {
        ASSERT_NE(status_, 127) << "mono is not installed: run scripts/setup\n" << report_;
        ASSERT_EQ(verdicts_.size(), cases().size()) << "the peer did not get through every case:\n" << report_;
    }

    // Static because googletest makes a new fixture object for each test, while the single peer
    // run has to serve them all.
    static inline fs::path dir_;
    static inline int status_ = -1;
    static inline std::string report_;
    static inline std::map<std::string, std::string> verdicts_;
};

TEST_F(Interop, BinaryFormatterReadsOurStreamsMemberForMember) {
    // operator[] gives an empty string for a name without a verdict, and that fails the comparison
    // with "ok".
    for (const auto& [name, save] : cases()) EXPECT_EQ(verdicts_[name], "ok") << name;
    EXPECT_EQ(status_, 0) << report_;
}

TEST_F(Interop, OurStreamsAreTheBytesBinaryFormatterWrites) {
    for (const auto& [name, save] : cases()) {
        const Bytes ours = bytes_of(dir_ / (name + ".ours"));
        // A stream the peer did not write reads as empty and so counts as a difference.
        const Bytes theirs = bytes_of(dir_ / (name + ".theirs"));
        EXPECT_TRUE(ours == theirs) << name << ": " << first_difference(ours, theirs);
    }
}

TEST_F(Interop, WeReadBinaryFormattersStreamsMemberForMember) {
    for (const auto& [name, save] : cases()) {
        SCOPED_TRACE(name);
        const auto result = save_stream::read_save(bytes_of(dir_ / (name + ".theirs")));
        ASSERT_TRUE(result) << result.error;
        // Compares the lines of text and not the structs, so a failure names the member and a NaN
        // can match.
        EXPECT_EQ(members(*result.save), members(save));
    }
}

}  // namespace
