// Parsing the data files from memory: a database with 5,000 records in every
// catalog section and a 500 x 500 map with 1,000 events, written by the
// player's own writers from varied values (TRecordFiller).
#include <benchmark/benchmark.h>

#include <random>

#include "../tests/fixtures/RecordFiller.h"
#include "data/DataBaseObj.h"
#include "data/LD_Map.h"

namespace {

constexpr int kRecordsPerSection = 5000;
constexpr int kMapSide = 500;
constexpr int kMapEvents = 1000;

// Built on the first call and kept in a function-local static, so the writing cost stays outside
// every timed loop; the fixed filler seed makes the bytes the same on every run.
const std::vector<uint8_t>& DatabaseBytes() {
  static const std::vector<uint8_t> bytes = [] {
    TRuxDataBase database;
    TRecordFiller filler(1);
    for (const TRuxDataBase::TSection& section : database.Sections()) {
      // Catalog sections get kRecordsPerSection records each; sections without a catalog get their
      // single record filled.
      if (section.Catalog) filler.Fill(*section.Catalog, kRecordsPerSection);
      else filler.Fill(*section.Record);
    }
    TMemoryStream stream;
    database.SaveSections(stream, false);
    return stream.TakeBytes();
  }();
  return bytes;
}

const std::vector<uint8_t>& MapBytes() {
  static const std::vector<uint8_t> bytes = [] {
    TRuxMap map;
    TRecordFiller filler(2);
    filler.Fill(map);
    // Set after the filler so its random size doesn't override the 500 x 500 the layers are
    // resized to below.
    map.Width = map.Height = kMapSide;
    std::mt19937 random(3);
    for (TRuxMapLayer* layer : {&map.LowerLayer, &map.UpperLayer}) {
      layer->Resize(kMapSide, kMapSide);
      // Each cell is the layer's fill value plus 0 to 4999 from the seeded generator.
      for (uint16_t& cell : layer->Cells()) cell = uint16_t(layer->FillValue() + random() % 5000);
    }
    filler.Fill(map.Events, kMapEvents);
    TMemoryStream stream;
    map.SaveMapToStream(stream);
    return stream.TakeBytes();
  }();
  return bytes;
}

void BM_LoadDatabase(benchmark::State& state) {
  TMemoryStream stream(DatabaseBytes());
  TRuxDataBase database;
  // The same stream and database are reused, so Seek(0) makes each iteration parse the identical
  // bytes again.
  for (auto _ : state) {
    stream.Seek(0);
    database.LoadSections(stream);
    benchmark::DoNotOptimize(database.Switch().Count());
  }
  // For example, 100 iterations of a 2,000,000-byte file report 200,000,000 bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.Size()));
  state.counters["file_bytes"] = double(stream.Size());
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

void BM_LoadMap(benchmark::State& state) {
  TMemoryStream stream(MapBytes());
  TRuxMap map;
  for (auto _ : state) {
    stream.Seek(0);
    map.LoadMapFromStream(stream);
    benchmark::DoNotOptimize(map.Events.Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.Size()));
  state.counters["file_bytes"] = double(stream.Size());
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

}  // namespace
