// Replays a corpus through one fuzz target without libFuzzer, so that the ordinary
// test build guards every seed and every kept finding with any compiler.
//
//   <target>_replay FOLDER
//
// Every regular file below FOLDER is fed to the target once, in the order of the
// paths' bytes, so that a run repeats the one before. A property that fails aborts
// the run, as it does under libFuzzer; the input last named on standard error is
// the one that broke it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Only some targets set themselves up before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The corpus files in replay order; false with error filled when the folder cannot be read.
bool corpusFiles(const fs::path& folder, std::vector<fs::path>& files, std::string& error)
{
    std::error_code failure;
    fs::recursive_directory_iterator entry(folder, failure);
    for (; !failure && entry != fs::recursive_directory_iterator(); entry.increment(failure)) {
        if (entry->is_regular_file(failure))
            files.push_back(entry->path());
    }
    if (failure) {
        error = folder.string() + ": " + failure.message();
        return false;
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return true;
}

// The whole file in a buffer of exactly its size, as libFuzzer hands an input, so
// that the sanitizers catch a target reading past its end.
bool readFile(const fs::path& file, std::vector<std::uint8_t>& bytes)
{
    std::error_code failure;
    const std::uintmax_t size = fs::file_size(file, failure);
    if (failure)
        return false;
    bytes = std::vector<std::uint8_t>(size);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    return bool(in);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    std::vector<fs::path> files;
    std::string error;
    if (!corpusFiles(folder, files, error)) {
        std::fprintf(stderr, "cannot read the corpus %s\n", error.c_str());
        return 1;
    }
    // An empty corpus would guard nothing while looking like a pass.
    if (files.empty()) {
        std::fprintf(stderr, "no inputs in %s\n", folder.c_str());
        return 1;
    }

    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    // libFuzzer never hands a null pointer, not even for an empty input.
    const std::uint8_t none = 0;
    for (const fs::path& file : files) {
        std::vector<std::uint8_t> bytes;
        if (!readFile(file, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s\n", file.c_str());
        LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed from %s\n", files.size(), folder.c_str());
    return 0;
}
