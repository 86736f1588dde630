#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "device/MidiSynth.h"
#include "device/OrlithAudio.h"

namespace {

bool DefaultSoundFontInstalled() {
  return std::filesystem::exists(TOrlithAudio::kDefaultSoundFont);
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// A note played for a tenth of a second, rendered.
std::vector<float> PlayNote(TMidiSynth& synth) {
  synth.Send(0xC0, 0, 0);     // Piano.
  synth.Send(0x90, 60, 100);  // Middle C.
  std::vector<float> samples(2 * 4410);
  synth.Render(samples.data(), 4410);
  return samples;
}

TEST(MidiSynth, TheSoundFontLoadsOnlyWhenSomethingIsPlayed) {
  if (!DefaultSoundFontInstalled()) GTEST_SKIP() << "no General MIDI soundfont installed";
  TMidiSynth synth(TOrlithAudio::kDefaultSoundFont, 44100);
  // Resetting and silencing a synthesizer that has played nothing need no soundfont.
  synth.Reset();
  synth.AllNotesOff();
  EXPECT_FALSE(synth.Loaded());
  EXPECT_GT(Peak(PlayNote(synth)), 0.01f);
  EXPECT_TRUE(synth.Loaded());
  EXPECT_TRUE(synth.Ready());
}

TEST(MidiSynth, LoadedOnAWorkerItPlaysTheSame) {
  if (!DefaultSoundFontInstalled()) GTEST_SKIP() << "no General MIDI soundfont installed";
  TMidiSynth late(TOrlithAudio::kDefaultSoundFont, 44100);
  TMidiSynth early(TOrlithAudio::kDefaultSoundFont, 44100);
  early.LoadInBackground();
  TMidiSynth asked(TOrlithAudio::kDefaultSoundFont, 44100);
  asked.LoadInBackground();
  const std::vector<float> expected = PlayNote(late);
  EXPECT_EQ(PlayNote(early), expected);
  // The worker asked for later loads without anything played.
  for (int wait = 0; wait < 1000 && !asked.Loaded(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(asked.Loaded());
  asked.LoadInBackground();  // Loaded: nothing to start again.
  EXPECT_EQ(PlayNote(asked), expected);
  // Dropped while its worker may still be loading.
  TMidiSynth dropped(TOrlithAudio::kDefaultSoundFont, 44100);
  dropped.LoadInBackground();
}

TEST(MidiSynth, WhatIsNoSoundFontIsRefusedAtOnceAndABrokenOnePlaysSilence) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path notFont = folder / "talmor-synth-not-a-font.sf2";
  const std::filesystem::path broken = folder / "talmor-synth-broken.sf2";
  std::ofstream(notFont) << "not a soundfont at all";
  // The right header, then nothing a loader can use.
  std::ofstream(broken, std::ios::binary)
      << std::string("RIFF\x04\x00\x00\x00sfbk", 12) << std::string(64, '\xff');
  EXPECT_THROW(TMidiSynth(notFont.string(), 44100), EMidiSynthError);
  EXPECT_THROW(TMidiSynth((folder / "talmor-synth-missing.sf2").string(), 44100), EMidiSynthError);
  TMidiSynth synth(broken.string(), 44100);
  std::vector<float> samples(2 * 100, 1.0f);
  synth.Send(0x90, 60, 100);
  synth.Render(samples.data(), 100);
  EXPECT_TRUE(synth.Loaded());
  EXPECT_FALSE(synth.Ready());
  EXPECT_EQ(Peak(samples), 0.0f);
  std::filesystem::remove(notFont);
  std::filesystem::remove(broken);
}

}  // namespace
