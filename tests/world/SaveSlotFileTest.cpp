#include "world/SaveSlotFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/GameFolders.h"
#include "data/StreamUtils.h"
#include "device/OrlithFileLock.h"
#include "device/OrlithFileRead.h"
#include "world/SaveRig.h"

namespace {

namespace fs = std::filesystem;
using savetest::TSaveRig;

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  TSaveRig::WriteFile(path, bytes);
}

std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (IsSaveTemporary(entry.path().filename().string()))
      names.push_back(entry.path().filename().string());
  return names;
}

std::string WriteError(const fs::path& path, const std::vector<uint8_t>& bytes,
                       const TSaveWriteOptions& options) {
  try {
    WriteSaveFile(path.string(), bytes, options);
  } catch (const EGameFileError& error) {
    return error.Reason();
  }
  return "";
}

// Two players save the same slot at once: the second starts while the first waits
// between writing its temporary and renaming it, and a third keeps reading the slot.
// Every read and the slot at the end must be one whole save, the later one.
// TALMOR_SAVE_RACE_ROUNDS sets the number of rounds.
TEST(SaveSlotFile, TwoWritersAtOnceLeaveOneWholeSave) {
  const char* setting = std::getenv("TALMOR_SAVE_RACE_ROUNDS");
  const int rounds = setting ? std::atoi(setting) : 40;
  TSaveRig rig;
  const fs::path slot = rig.Slot(1);
  const std::vector<uint8_t> saves[2] = {std::vector<uint8_t>(3048, 'A'),
                                         std::vector<uint8_t>(2011, 'B')};
  const std::vector<uint8_t> before(1500, 'C');
  std::mt19937 random(7);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    Write(slot, before);
    const int first = round % 2, second = 1 - first;
    const auto pause = std::chrono::microseconds(500 + random() % 2500);
    const auto lateness = std::chrono::microseconds(random() % 400);
    std::atomic<bool> inWindow{false}, writing{true};
    std::atomic<int> torn{0};
    std::string errors[2];
    auto writer = [&](int who) {
      TSaveWriteOptions options;
      options.BeforeRename = [&] {
        inWindow = true;
        std::this_thread::sleep_for(pause);
      };
      if (who == second) {
        while (!inWindow) std::this_thread::yield();
        std::this_thread::sleep_for(lateness);
      }
      errors[who] = WriteError(slot, saves[who], options);
    };
    std::thread reader([&] {
      while (writing) {
        const std::vector<uint8_t> seen = Bytes(slot);
        if (seen != before && seen != saves[0] && seen != saves[1]) ++torn;
      }
    });
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    writing = false;
    reader.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(Bytes(slot), saves[second]);
    EXPECT_EQ(Temporaries(slot.parent_path()), std::vector<std::string>{});
    if (HasFailure()) break;
  }
}

// A temporary is a live writer's while the folder's lock is held, and is left alone; once
// the lock is free, any temporary is one that a dead writer left, and the next save
// removes it (a link only as a link, a folder not at all).
TEST(SaveSlotFile, TemporariesGoOnlyWhenNoWriterHoldsTheFolder) {
  TSaveRig rig;
  const fs::path folder = rig.Slot(1).parent_path();
  const std::vector<uint8_t> saved(100, 'S');
  Write(rig.Slot(1), saved);
  const fs::path victim = folder / "victim.txt";
  std::ofstream(victim) << "keep";
  Write(folder / "Save01.qsv.4242-1-0.tmp", {1, 2});
  Write(folder / "Save01.qsv.tmp", {3});
  Write(folder / "Save07.qsv.77-9-0.tmp", {4});
  fs::create_symlink(victim, folder / "Save02.qsv.5-5-0.tmp");
  fs::create_directories(folder / "Save03.qsv.6-6-0.tmp");
  // Files of the game that only look alike are not temporaries.
  for (const char* name : {"Notes.qsv.1.tmp", "Save1.qsv.tmp", "Save01.qsvx.tmp", "Save01.qsv.1"})
    Write(folder / name, {5});
  const std::vector<std::string> planted = Temporaries(folder);
  ASSERT_EQ(planted.size(), 5u);

  {
    TOrlithFileLock other((folder / kSaveLockName).string(), 0);
    ASSERT_EQ(other.State(), TOrlithFileLock::TState::Held);
    TSaveWriteOptions options;
    options.LockWaitMilliseconds = 50;
    EXPECT_EQ(WriteError(rig.Slot(1), std::vector<uint8_t>(9, 'N'), options),
              "Cannot write the save file: the save folder is busy");
    EXPECT_EQ(Bytes(rig.Slot(1)), saved);
    EXPECT_EQ(Temporaries(folder).size(), planted.size());
  }

  const std::vector<uint8_t> next(9, 'N');
  EXPECT_EQ(WriteError(rig.Slot(1), next, {}), "");
  EXPECT_EQ(Bytes(rig.Slot(1)), next);
  EXPECT_EQ(Temporaries(folder), std::vector<std::string>{"Save03.qsv.6-6-0.tmp"});
  EXPECT_EQ(Bytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  for (const char* name : {"Notes.qsv.1.tmp", "Save1.qsv.tmp", "Save01.qsvx.tmp", "Save01.qsv.1"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;
}

// A save that fails between writing and renaming leaves the slot and no temporary.
TEST(SaveSlotFile, AFailureBeforeTheRenameKeepsTheSlot) {
  TSaveRig rig;
  const std::vector<uint8_t> saved(100, 'S');
  Write(rig.Slot(2), saved);
  TSaveWriteOptions options;
  options.BeforeRename = [] { throw std::runtime_error("power cut"); };
  EXPECT_THROW(WriteSaveFile(rig.Slot(2).string(), {1, 2, 3}, options), std::runtime_error);
  EXPECT_EQ(Bytes(rig.Slot(2)), saved);
  EXPECT_EQ(Temporaries(rig.Slot(2).parent_path()), std::vector<std::string>{});
  // A lock file that is a link is never opened: the save says so.
  fs::remove(rig.Slot(2).parent_path() / kSaveLockName);
  fs::create_symlink(rig.Slot(2), rig.Slot(2).parent_path() / kSaveLockName);
  EXPECT_EQ(WriteError(rig.Slot(2), {1}, {}),
            "Cannot write the save file: Saves.lock: not a regular file");
  EXPECT_EQ(Bytes(rig.Slot(2)), saved);
}

TEST(SaveSlotFile, ASaveIsReadThroughALinkOnlyWhenItStaysInItsFolder) {
  TSaveRig rig;
  const fs::path folder = rig.Slot(1).parent_path();
  const fs::path outside = folder.parent_path() / (folder.filename().string() + "_outside.qsv");
  Write(outside, {1});
  Write(folder / "Other.qsv", {1});
  fs::create_directories(folder / "sub");
  Write(folder / "sub" / "Deep.qsv", {1});
  struct Case {
    const char* name;
    fs::path target;   // Empty: a regular file.
    std::string read;  // The path read, or the error.
  };
  const Case cases[] = {
      {"a file", {}, rig.Slot(1).string()},
      {"a link beside it", folder / "Other.qsv", (folder / "Other.qsv").string()},
      {"a relative link below it", "sub/Deep.qsv", (folder / "sub" / "Deep.qsv").string()},
      {"a link to a device", "/dev/zero", "leads outside the save folder"},
      {"a link out of the folder", outside, "leads outside the save folder"},
      {"a link up and back out", "../" + outside.filename().string(),
       "leads outside the save folder"},
      {"a link to nothing", folder / "Gone.qsv", "file not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(rig.Slot(1));
    if (c.target.empty()) Write(rig.Slot(1), {1});
    else fs::create_symlink(c.target, rig.Slot(1));
    try {
      EXPECT_EQ(SaveFileToRead(rig.Slot(1).string()), c.read);
    } catch (const EOrlithFileError& error) {
      EXPECT_EQ(error.what(), c.read);
    }
  }
  fs::remove(outside);
}

// The load list reads a save's header and no more of it: a save of 250 MB (sparse here)
// costs what its first bytes cost.
TEST(SaveSlotFile, TheHeaderReadStopsAtTheEndOfTheHeader) {
  TSaveRig rig;
  const std::vector<uint8_t> save = rig.SaveBytes();
  // "RuxSaveData", then chunk 100 and its length in one byte each.
  ASSERT_EQ(save[12], 100);
  const size_t headerEnd = 14 + save[13];
  std::vector<uint8_t> padded = save;  // The text's length in a longer form.
  padded.insert(padded.begin(), 0x80);
  std::vector<uint8_t> otherFirst = {11,  'R', 'u', 'x', 'S', 'a', 'v', 'e',
                                     'D', 'a', 't', 'a', 101, 1,   0};
  otherFirst.insert(otherFirst.end(), save.begin() + 12, save.end());
  std::vector<uint8_t> hugeHeader(save.begin(), save.begin() + 13);
  hugeHeader.insert(hugeHeader.end(), {0x84, 0x80, 0x01});  // 65537 bytes.
  hugeHeader.resize(70000);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t read;  // Bytes returned.
  };
  const Case cases[] = {
      {"a save", save, headerEnd},
      {"a longer form", padded, headerEnd + 1},
      {"another chunk first", otherFirst, otherFirst.size()},
      {"cut inside the header", {save.begin(), save.begin() + 20}, 20},
      {"empty", {}, 0},
      {"one byte", {11}, 1},
      {"not a save", {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e', '!', '!'}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(rig.Slot(1), c.bytes);
    EXPECT_EQ(ReadSaveFileHeader(rig.Slot(1).string()),
              std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + long(c.read)));
  }
  Write(rig.Slot(1), hugeHeader);
  EXPECT_THROW(ReadSaveFileHeader(rig.Slot(1).string()), EStreamReadError);

  Write(rig.Slot(1), save);
  fs::resize_file(rig.Slot(1), uint64_t{250} << 20);
  EXPECT_EQ(ReadSaveFileHeader(rig.Slot(1).string()).size(), headerEnd);
  ASSERT_TRUE(rig.saveData->LoadHeader(1));
  EXPECT_EQ(rig.saveData->Header().LeaderName, "Ann");
}

}  // namespace
