// Movies as the player sees them: the file or bytes they come from, and the decoder of
// the movie module behind them (loaded on first use, see OrlithMovieCodecs.h).
#include "device/OrlithMovie.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "device/OrlithMovieCodecs.h"

namespace {

constexpr const char* kModuleName = "libtalmor-movie.so";

class TFileSource final : public TOrlithMovieSource {
public:
  explicit TFileSource(const std::string& path) {
    // An empty path skips open and reports ENOENT below; the file must be a regular file, so a
    // directory or device is closed and refused.
    m_fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
      ::close(m_fd);
      m_fd = -1;
      errno = EISDIR;
    }
    if (m_fd < 0) throw EOrlithMovieError(std::strerror(path.empty() ? ENOENT : errno));
    // Size is taken once here; a file that changes afterwards still reports the size it had when
    // opened.
    m_size = uint64_t(info.st_size);
  }
  ~TFileSource() override { ::close(m_fd); }
  uint64_t Size() const override { return m_size; }
  size_t Read(uint64_t offset, void* destination, size_t count) override {
    // pread keeps no shared file position, so reads at different offsets do not disturb one
    // another; a failure or end of file both come back as 0.
    const ssize_t got = ::pread(m_fd, destination, count, off_t(offset));
    return got > 0 ? size_t(got) : 0;
  }

private:
  int m_fd = -1;
  uint64_t m_size = 0;
};

class TBytesSource final : public TOrlithMovieSource {
public:
  explicit TBytesSource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  uint64_t Size() const override { return m_bytes.size(); }
  size_t Read(uint64_t offset, void* destination, size_t count) override {
    if (offset >= m_bytes.size()) return 0;
    // Reads past the end are clipped: with 100 bytes, offset 90 and count 20, n is 10.
    const size_t n = std::min<uint64_t>(count, m_bytes.size() - offset);
    std::memcpy(destination, m_bytes.data() + offset, n);
    return n;
  }

private:
  std::vector<uint8_t> m_bytes;
};

// The module beside the program, else in the build folder it was made in (for the
// tools, tests and benchmarks run from there), else wherever the system finds it.
const TOrlithMovieCodecs* LoadModule(std::string& failure) {
  namespace fs = std::filesystem;
  // Tried in order: beside the running program, then the build folder if one was compiled in, then
  // the bare name.
  std::vector<std::string> candidates;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) candidates.push_back((program.parent_path() / kModuleName).string());
#ifdef TALMOR_MODULE_DIR
  candidates.push_back((fs::path(TALMOR_MODULE_DIR) / kModuleName).string());
#endif
  candidates.push_back(kModuleName);
  for (const std::string& candidate : candidates) {
    // A bare name has no slash, so dlopen searches the system's paths for it and the existence
    // check is skipped.
    const bool named = candidate.find('/') == std::string::npos;
    if (!named && !fs::exists(candidate, error)) continue;
    void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      // A module that is there but does not load says more than a name not found.
      const char* reason = ::dlerror();
      // A path's load error always replaces the recorded reason, while the bare name's error is
      // kept only when nothing was recorded before it.
      if (!named || failure.empty()) failure = reason ? reason : candidate;
      continue;
    }
    using TEntry = const TOrlithMovieCodecs* (*)();
    const auto entry = reinterpret_cast<TEntry>(::dlsym(module, TALMOR_MOVIE_ENTRY));
    // The module is left open on success, because the codecs it returns live inside it.
    if (entry) return entry();
    // A module without the entry point is recorded as the reason, then closed, and the next
    // candidate is tried.
    failure = candidate + ": no " TALMOR_MOVIE_ENTRY;
    ::dlclose(module);
  }
  // Reached with no reason only when no path candidate existed and the bare name gave no error.
  if (failure.empty()) failure = std::string(kModuleName) + " not found";
  return nullptr;
}

}  // namespace

const TOrlithMovieCodecs& OrlithMovieCodecs() {
  static std::string failure;
  // The load runs once, on the first call; a failure is kept and every later call throws the same
  // reason without trying again.
  static const TOrlithMovieCodecs* const codecs = LoadModule(failure);
  if (!codecs) throw EOrlithMovieError("the movie module cannot be loaded (" + failure + ")");
  return *codecs;
}

// Loading the module happens here, so opening the first movie can throw for a missing module as
// well as for a bad file.
TOrlithMovie::TOrlithMovie(std::shared_ptr<TOrlithMovieSource> source)
    : m_decoder(OrlithMovieCodecs().Open(std::move(source))) {}

std::unique_ptr<TOrlithMovie> TOrlithMovie::OpenFile(const std::string& path) {
  // The source is shared so that the decoder can keep reading from it after this call returns.
  return std::make_unique<TOrlithMovie>(std::make_shared<TFileSource>(path));
}

std::unique_ptr<TOrlithMovie> TOrlithMovie::FromBytes(std::vector<uint8_t> bytes) {
  return std::make_unique<TOrlithMovie>(std::make_shared<TBytesSource>(std::move(bytes)));
}

TOrlithMovie::~TOrlithMovie() = default;

int TOrlithMovie::Width() const { return m_decoder->Width(); }
int TOrlithMovie::Height() const { return m_decoder->Height(); }
bool TOrlithMovie::HasSound() const { return m_decoder->HasSound(); }
const std::vector<uint16_t>& TOrlithMovie::Picture() const { return m_decoder->Picture(); }

bool TOrlithMovie::AdvanceTo(uint64_t tick, int framesPerSecond, const TMovieSoundSink& sound) {
  return m_decoder->AdvanceTo(tick, framesPerSecond, sound);
}
