// Writes the seed corpora of the data-file fuzzers with the player's own
// writers: default files and files filled by TRecordFiller. Not built by
// default; from the source folder, after building the library in build/:
//   c++ -std=c++20 -Isrc -Itests fuzz/seeds/MakeDataSeeds.cpp build/libtalmor.a -o /tmp/make-seeds
//   /tmp/make-seeds fuzz/corpus
#include <fstream>
#include <string>

#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "fixtures/RecordFiller.h"

namespace {

void Save(const std::string& path, TMemoryStream& stream) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.Bytes().data()), std::streamsize(stream.Size()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "fuzz/corpus";
  for (uint32_t seed = 0; seed < 4; ++seed) {
    const std::string name = "/seed" + std::to_string(seed);
    TRecordFiller filler(seed, 1);
    {
      TRuxDataBase database;
      if (seed) {
        for (const TRuxDataBase::TSection& section : database.Sections()) {
          if (section.Catalog) filler.Fill(*section.Catalog, 1);
          else filler.Fill(*section.Record);
        }
      }
      TMemoryStream stream;
      database.SaveSections(stream, false);
      Save(root + "/FuzzDatabase" + name, stream);
    }
    {
      TRuxMapTree tree;
      if (seed) {
        filler.Fill(tree, 2);
        filler.Fill(tree.StartLocation);
        tree.TreeOrder = {2, 1};
      }
      TMemoryStream stream;
      tree.SaveTreeToStream(stream);
      Save(root + "/FuzzMapTree" + name, stream);
    }
    {
      TRuxMap map;
      if (seed) filler.Fill(map);
      TMemoryStream stream;
      map.SaveMapToStream(stream);
      Save(root + "/FuzzMap" + name, stream);
    }
  }
  return 0;
}
