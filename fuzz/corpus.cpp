// Writes the fuzzer's seed corpus: a handful of small saves from the writer.
//   save_fuzz_corpus DIR

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>

#include "persistence/stream/save_stream.h"
#include "sample_save.h"

using save_stream::Save_Game;
using stream_test::sample;

// Exits with 2 for a wrong argument count, 1 when the directory or a seed cannot be written, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: save_fuzz_corpus DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // With the error_code overload a failure becomes the message below instead of an exception,
    // and a directory that already exists is no error.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "save_fuzz_corpus: cannot make " << dir << ": " << ec.message() << "\n";
        return 1;
    }

    std::vector<std::pair<const char*, Save_Game>> seeds;
    seeds.emplace_back("new_game", Save_Game{});
    // A null name makes the write loop name the file after its ball count, so two unnamed saves of
    // equal length would overwrite each other.
    for (int n : {1, 3, 4, 5, 9, 17}) seeds.emplace_back(nullptr, sample(n));
    Save_Game locks = sample(2);
    locks.Ball_Lockslist = {{1}, {4}, {7}};
    locks.ballLockList_count = 3;
    locks.Level_Lockslist = {{2}, {6}};
    locks.levelLockList_count = 2;
    seeds.emplace_back("locks", locks);
    Save_Game no_text = sample(2);
    // Leaves the text absent, which is a different case from an empty string.
    no_text.Barrier_lmit.reset();
    seeds.emplace_back("no_text", no_text);
    Save_Game odd = sample(5);
    odd.Barrier_lmit = "2048QDI \xc3\xa9";
    // The last two bytes are one UTF-8 character, so the text's byte length exceeds its character
    // count.
    odd.ballList_count = 9;
    // NaN never equals itself, so this seed only round-trips under a comparison of bytes.
    odd.Cam_Pos_Z = std::numeric_limits<float>::quiet_NaN();
    seeds.emplace_back("odd", odd);

    int written = 0;
    for (const auto& [name, save] : seeds) {
        const std::string file = name ? name : "balls_" + std::to_string(save.Ball_infolist.size());
        const auto bytes = save_stream::write_save(save);
        std::ofstream out(dir / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "save_fuzz_corpus: cannot write " << (dir / file) << "\n";
            return 1;
        }
        ++written;
    }
    std::cout << "wrote " << written << " seeds to " << dir << "\n";
    return 0;
}
