// The real window on a virtual display: the test starts its own Xvfb, runs the
// game in it, drags and releases with synthetic mouse input, and checks that a
// ball has fallen in the picture of the last frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

// Pixels of the lower part of a picture that are not sky: balls lying there.
int filled_low(const fs::path& png) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return -1;
    int n = 0;
    for (int y = s->h * 6 / 10; y < s->h * 97 / 100; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = s->w / 10; x < s->w * 9 / 10; ++x) {
            const Uint8* p = row + 4 * x;
            // The sky is light blue: high blue, blue above red. Balls are red, yellow, deep blue.
            const bool sky = p[2] > 200 && p[2] > p[0] + 30;
            if (!sky) ++n;
        }
    }
    SDL_FreeSurface(s);
    return n;
}

}  // namespace

TEST(WindowSmoke, DragAndReleaseInARealWindowAndABallFalls) {
    if (std::string(exe).empty()) GTEST_SKIP() << "built without the tumbrelix executable";
    if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/setup installs them)";
    const fs::path dir = fs::temp_directory_path() / ("tumbrelix-smoke-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The game's own project once it is in data/ (the loading scene, then the game),
    // until then the loading scene in front of the runtime's demo scene.
    const fs::path game_project = fs::path(TUMBRELIX_SOURCE_DATA) / "project.json";
    const bool with_game = fs::exists(game_project);
    const std::string project = with_game ? game_project.string() : (fs::path(TUMBRELIX_SOURCE_DATA) / "shell" / "project.json").string();
    // In the game the waiting ball hangs at the drop point, (0, 8) in the world: with the
    // camera's 15 units of half-height that is 224 pixels down a 960-pixel window.
    const std::string grab = with_game ? "270 224" : "270 180";

    // The first frame of the demo, drawn headless: where the balls start.
    const fs::path start = dir / "start.png";
    const std::string headless = std::string(exe) + " --headless --frames 3 --seed 1 --data-dir " + (dir / "h").string() + " --project " + project +
                                 " --screenshot " + start.string() + " >/dev/null";
    ASSERT_EQ(std::system(headless.c_str()), 0);

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const fs::path end = dir / "end.png";
    const pid_t game = spawn_game(display.name(), {"--seconds", "6", "--seed", "1", "--data-dir", (dir / "w").string(), "--project", project, "--screenshot", end.string()});
    ASSERT_GT(game, 0);

    // Find the window, then drag across it and let go, as a player would.
    const std::string env = "DISPLAY=" + display.name() + " ";
    const std::string drag = env + "xdotool search --sync --name Tumbrelix > " + (dir / "wid").string() + " 2>/dev/null && " + env +
                             "xdotool sleep 0.8 mousemove --window $(head -n1 " + (dir / "wid").string() + ") " + grab +
                             " mousedown 1 sleep 0.1 mousemove_relative 20 0 sleep 0.1 mousemove_relative 40 0 sleep 0.1 mouseup 1";
    const int dragged = std::system(drag.c_str());
    EXPECT_EQ(dragged, 0) << "xdotool could not reach the window";
    ASSERT_EQ(wait_for(game), 0) << "the window run failed";

    ASSERT_TRUE(fs::exists(end));
    const int before = filled_low(start);
    const int after = filled_low(end);
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    std::printf("filled pixels in the lower part: %d at the start, %d at the end\n", before, after);
    // The balls have come down into the lower part of the picture: in the demo all of
    // them, in the game the one that was dragged and let go.
    EXPECT_GT(after, before + (with_game ? 300 : 2000)) << "before " << before << ", after " << after;
    fs::remove_all(dir);
}
