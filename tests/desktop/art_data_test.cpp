/*
 * Loads the real art files once as they are, then loads damaged copies and checks the error text.
 * The fixture keeps skins.json parsed in memory, so that a test can change one item, write the
 * result to a temporary folder and load it from there. The source files are only read. A bad load
 * has to throw std::runtime_error, and its message has to lead the reader to the file and the
 * item.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "hosts/desktop/art_data.h"

using namespace tx::desktop;
namespace fs = std::filesystem;

namespace {

const fs::path data = TUMBRELIX_SOURCE_DATA;

// Copies the real art files into a temporary folder, with one change to skins.json.
class Broken : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs that happen at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("tumbrelix-art-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // Overwriting is needed because SetUp also runs again for each case in the table test,
        // when the copy is already there.
        fs::copy_file(data / "art.json", dir_ / "art.json", fs::copy_options::overwrite_existing);
        std::ifstream in(data / "skins.json");
        skins_ = nlohmann::json::parse(in);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string load_message() {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before load_art opens it.
        std::ofstream(dir_ / "skins.json") << skins_.dump();
        try {
            load_art(dir_ / "skins.json", dir_ / "art.json");
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    fs::path dir_;
    nlohmann::json skins_;
};

}  // namespace

TEST(ArtData, ShippedFilesLoadWithEverySkinAndLevel) {
    const ArtData art = load_art(data / "skins.json", data / "art.json");
    // The counts are asserted, not just expected, because the lines below index into the lists.
    ASSERT_EQ(art.skins.size(), 12u);
    ASSERT_EQ(art.levels.size(), 7u);
    EXPECT_TRUE(art.skins[0].circle);
    for (std::size_t i = 1; i < art.skins.size(); ++i) {
        SCOPED_TRACE(art.skins[i].name);
        EXPECT_FALSE(art.skins[i].circle);
        EXPECT_LE(art.skins[i].shape.size(), 8u);
        // Labels need room: every shape keeps a fat inner circle.
        EXPECT_GT(art.skins[i].inner_radius(), 0.6f);
    }
    // Bigger values are bigger balls.
    for (std::size_t i = 1; i < art.radius.size(); ++i) EXPECT_GT(art.radius[i], art.radius[i - 1]);
}

TEST_F(Broken, MessagesNameTheFileAndTheItem) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* expect;
    };
    // Each case spoils one item of otherwise good data, so the expected message can be traced to
    // that change.
    const Case cases[] = {
        {"concave", [](nlohmann::json& j) { j["skins"][3]["shape"] = {{0, 1}, {-1, 0}, {0, 0.2}, {1, 0}}; }, "skins[3].shape must be convex"},
        {"clockwise", [](nlohmann::json& j) { j["skins"][2]["shape"] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}; }, "skins[2].shape must be convex and counter-clockwise"},
        {"too many points", [](nlohmann::json& j) {
             // Nine points about 40 degrees apart (0.698 radians) go once round the circle. The
             // shape is convex and counter-clockwise, which leaves the number of points as its
             // only error.
             nlohmann::json pts = nlohmann::json::array();
             for (int i = 0; i < 9; ++i) pts.push_back({std::cos(i * 0.698), std::sin(i * 0.698)});
             j["skins"][1]["shape"] = pts;
         }, "skins[1].shape must have 3 to 8 points"},
        {"short palette", [](nlohmann::json& j) { j["skins"][4]["palette"].erase(0); }, "skins[4].palette must list 11 colours"},
        {"bad colour", [](nlohmann::json& j) { j["skins"][0]["palette"][7] = "#12345"; }, "skins[0].palette[7] must be a colour"},
        {"missing", [](nlohmann::json& j) { j["skins"][5].erase("label_color"); }, "skins[5].label_color is missing"},
        {"radius", [](nlohmann::json& j) { j["radius"][2] = -1; }, "radius[2] must be a positive number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parses the source file afresh, so the damage from the previous case does not carry over
        // into this one.
        SetUp();
        c.change(skins_);
        const std::string msg = load_message();
        EXPECT_NE(msg.find("skins.json"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
    }
}

TEST_F(Broken, DamagedFileIsReportedNotCrashed) {
    // Replaces the file with text that stops in the middle of an array.
    std::ofstream(dir_ / "skins.json") << "{ \"radius\": [0.4, ";
    try {
        load_art(dir_ / "skins.json", dir_ / "art.json");
        // FAIL returns from the test, so the second half runs only after the first load has thrown
        // as expected.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is not valid JSON"), std::string::npos) << e.what();
    }
    try {
        // Nothing creates missing.json, while art.json beside it is intact, so the error has to
        // come from opening the first file.
        load_art(dir_ / "missing.json", dir_ / "art.json");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.json cannot be opened"), std::string::npos) << e.what();
    }
}
