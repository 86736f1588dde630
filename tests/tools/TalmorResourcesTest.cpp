// The compiled-in program pictures are exactly what their generator writes today: a
// change to the art in tools/talmor-resources must come with the regenerated file.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(TalmorResources, RegeneratesProgramResourcesByteForByte) {
  const std::string program = std::string(TALMOR_BINARY_DIR) + "/talmor-resources";
  ASSERT_TRUE(std::filesystem::exists(program)) << "build the talmor-resources target";
  const std::filesystem::path out =
      std::filesystem::path(TALMOR_BINARY_DIR) / "talmor-resources-test" / "ProgramResources.cpp";
  std::filesystem::create_directories(out.parent_path());
  std::filesystem::remove(out);
  ASSERT_EQ(std::system((program + " " + out.string() + " >/dev/null 2>&1").c_str()), 0);

  const std::string committed = ReadBytes(std::filesystem::path(TALMOR_TEST_DIR).parent_path() /
                                          "src/graphics/ProgramResources.cpp");
  const std::string generated = ReadBytes(out);
  ASSERT_FALSE(committed.empty());
  // Not EXPECT_EQ on the texts: a difference would print two 100 kB files.
  EXPECT_TRUE(generated == committed)
      << "src/graphics/ProgramResources.cpp differs from what talmor-resources writes ("
      << generated.size() << " bytes against " << committed.size()
      << "); regenerate it with build/talmor-resources src/graphics/ProgramResources.cpp";
}
