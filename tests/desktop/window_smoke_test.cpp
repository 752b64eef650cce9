// The real window on a virtual display: the test starts its own Xvfb, runs the
// game in it, drags the waiting ball and releases it with synthetic mouse input,
// and reads the save the run leaves behind: the dropped ball lies on the board.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "persistence/Save_Fn.h"
#include "persistence/stream/save_stream.h"

namespace fs = std::filesystem;

namespace {

#ifdef TUMBRELIX_EXE
const char* const exe = TUMBRELIX_EXE;
#else
const char* const exe = "";
#endif

bool on_path(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// An Xvfb of our own on the first free display; stopped by its process id.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        std::size_t got = 0;
        while (got < sizeof buf - 1) {
            const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
            if (buf[got - 1] == '\n') break;
        }
        close(fds[0]);
        if (got > 0) display_ = std::string(":") + std::to_string(std::atoi(buf));
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

pid_t spawn_game(const std::string& display, const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The display drivers SDL loads and unloads keep allocations that the leak
        // checker cannot name; this test is about the window, not about leaks.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe, argv.data());
        _exit(127);
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits, by the wall clock, for a file the game writes, while the game runs.
bool appears(const fs::path& file, pid_t game, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (fs::exists(file)) return true;
        int status = 0;
        if (waitpid(game, &status, WNOHANG) == game) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(file);
}

std::optional<save_stream::Save_Game> read_save(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    save_stream::Read_Result r = save_stream::read_save(bytes);
    return r.save;
}

}  // namespace

TEST(WindowSmoke, DragAndReleaseInARealWindowAndTheBallLandsOnTheBoard) {
    if (std::string(exe).empty()) GTEST_SKIP() << "built without the tumbrelix executable";
    if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/setup installs them)";
    const fs::path dir = fs::temp_directory_path() / ("tumbrelix-smoke-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string project = (fs::path(TUMBRELIX_SOURCE_DATA) / "project.json").string();
    // The waiting ball hangs at the drop point, (0, 8) in the world: with the camera's
    // 15 units of half-height that is 224 points down the 540 x 960 window.
    const std::string grab = "270 224";
    // The run starts on scene 1 itself: the loading scene in front of it takes a while
    // to make the art (its own tests see to it), and this test is about the drag.

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const fs::path data = dir / "w";
    const fs::path end = dir / "end.png";
    const pid_t game = spawn_game(display.name(), {"--scene", "1", "--seconds", "6", "--seed", "1", "--data-dir", data.string(), "--project", project, "--screenshot", end.string()});
    ASSERT_GT(game, 0);

    // The game scene writes its save in its first frame: from then on the ball waits.
    const fs::path save = data / std::string(Save_Fn::File_Name).substr(1);
    const bool game_up = appears(save, game, 60.0);
    EXPECT_TRUE(game_up) << "the game scene never started (no " << save << ")";

    // Find the window, then drag across it and let go, as a player would.
    if (game_up) {
        const std::string env = "DISPLAY=" + display.name() + " ";
        const std::string drag = env + "xdotool search --sync --name Tumbrelix > " + (dir / "wid").string() + " 2>/dev/null && " + env +
                                 "xdotool mousemove --window $(head -n1 " + (dir / "wid").string() + ") " + grab +
                                 " mousedown 1 sleep 0.1 mousemove_relative 20 0 sleep 0.1 mousemove_relative 40 0 sleep 0.1 mouseup 1";
        EXPECT_EQ(std::system(drag.c_str()), 0) << "xdotool could not reach the window";
    }
    ASSERT_EQ(wait_for(game), 0) << "the window run failed";

    // The picture of the last frame is there, at the window's size.
    SDL_Surface* shot = IMG_Load(end.c_str());
    ASSERT_NE(shot, nullptr) << "no screenshot of the last frame";
    EXPECT_EQ(shot->w, 540);
    EXPECT_EQ(shot->h, 960);
    SDL_FreeSurface(shot);

    // The dropped ball landed: the board list of the save holds it, to the right of
    // the drop point, where the drag took it.
    const std::optional<save_stream::Save_Game> saved = read_save(save);
    ASSERT_TRUE(saved.has_value()) << "the save cannot be read";
    ASSERT_EQ(saved->Ball_infolist.size(), 1u) << "the dragged ball is not on the board";
    const save_stream::Ball_info& ball = saved->Ball_infolist.front();
    std::printf("the dropped ball lies at (%.2f, %.2f)\n", static_cast<double>(ball.x_pos), static_cast<double>(ball.y_pos));
    EXPECT_GT(ball.x_pos, 0.1f) << "the ball did not follow the drag to the right";
    EXPECT_LT(ball.y_pos, 0.0f) << "the ball did not fall";
    fs::remove_all(dir);
}
