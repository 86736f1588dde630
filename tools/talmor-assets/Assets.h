// The complete list of the demo's assets: every picture with its file format, every tune and
// every sound, as file paths below the game folder and their bytes.
#pragma once

#include <string>
#include <vector>

#include "ContactSheet.h"
#include "ImageFiles.h"
#include "Picture.h"
#include "CharacterArt.h"
#include "FaceArt.h"
#include "MonsterArt.h"
#include "SystemArt.h"
#include "TileSets.h"

namespace art {

enum class EImageFormat { Png, Xyz, Bmp };

// What the player does with a picture decides its size and whether index 0 is see-through.
enum class EPictureKind {
  System, TileSet, CharSet, FaceSet, Monster, Backdrop, Animation, Title, GameOver, Panorama,
  Picture
};

struct TPictureAsset {
  std::string Name;
  EImageFormat Format;
  EPictureKind Kind;
  TPicture Picture;
};

inline bool IsTransparentKind(EPictureKind k) {
  return k == EPictureKind::TileSet || k == EPictureKind::CharSet || k == EPictureKind::FaceSet ||
         k == EPictureKind::Monster || k == EPictureKind::Animation || k == EPictureKind::Picture;
}

inline std::vector<TPictureAsset> DrawAllPictures() {
  using K = EPictureKind;
  using F = EImageFormat;
  std::vector<TPictureAsset> all;
  all.push_back({"System", F::Png, K::System, DrawSystemBlue()});
  all.push_back({"SystemWood", F::Xyz, K::System, DrawSystemWood()});
  all.push_back({"Outdoor", F::Png, K::TileSet, DrawOutdoorTiles()});
  all.push_back({"Cavern", F::Bmp, K::TileSet, DrawCavernTiles()});
  all.push_back({"Heroes", F::Png, K::CharSet, DrawHeroes()});
  all.push_back({"People", F::Png, K::CharSet, DrawPeople()});
  all.push_back({"Vehicles", F::Png, K::CharSet, DrawVehicles()});
  all.push_back({"Objects", F::Png, K::CharSet, DrawObjects()});
  all.push_back({"Faces", F::Png, K::FaceSet, DrawFaceSet()});
  all.push_back({"Slime", F::Png, K::Monster, DrawSlime()});
  all.push_back({"Bat", F::Png, K::Monster, DrawBat()});
  all.push_back({"Mushroom", F::Png, K::Monster, DrawMushroom()});
  all.push_back({"Goblin", F::Png, K::Monster, DrawGoblin()});
  all.push_back({"Wolf", F::Png, K::Monster, DrawWolf()});
  all.push_back({"Golem", F::Png, K::Monster, DrawGolem()});
  all.push_back({"Wisp", F::Xyz, K::Monster, DrawWisp()});
  return all;
}

inline const char* Extension(EImageFormat f) {
  return f == EImageFormat::Png ? "png" : (f == EImageFormat::Xyz ? "xyz" : "bmp");
}

inline TBytes EncodePicture(const TPictureAsset& a) {
  switch (a.Format) {
  case EImageFormat::Png: return EncodePng(a.Picture);
  case EImageFormat::Xyz: return EncodeXyz(a.Picture);
  case EImageFormat::Bmp: return EncodeBmp(a.Picture);
  }
  return {};
}

struct TAssetFile {
  std::string Path;  // Relative to the game folder, with forward slashes.
  TBytes Bytes;
};

inline std::vector<TAssetFile> BuildAllAssets() {
  std::vector<TAssetFile> files;
  for (const TPictureAsset& a : DrawAllPictures())
    files.push_back({"data/" + a.Name + "." + Extension(a.Format), EncodePicture(a)});
  return files;
}

inline TBytes BuildContactSheet() {
  const std::vector<TPictureAsset> pictures = DrawAllPictures();
  std::vector<TLabelledPicture> items;
  for (const TPictureAsset& a : pictures) {
    const int zoom = (a.Kind == EPictureKind::System || a.Kind == EPictureKind::FaceSet) ? 2 : 1;
    items.push_back({a.Name, &a.Picture, IsTransparentKind(a.Kind), zoom});
  }
  return ComposeContactSheet(items);
}

}  // namespace art
