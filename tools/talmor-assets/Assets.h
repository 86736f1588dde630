// The complete list of the demo's assets: every picture with its file format, every tune and
// every sound, as file paths below the game folder and their bytes.
#pragma once

#include <string>
#include <vector>

#include "AnimationArt.h"
#include "CharacterArt.h"
#include "ContactSheet.h"
#include "FaceArt.h"
#include "ImageFiles.h"
#include "MonsterArt.h"
#include "Movie.h"
#include "Music.h"
#include "Picture.h"
#include "SceneArt.h"
#include "Sounds.h"
#include "SystemArt.h"
#include "TileSets.h"

namespace art {

// The file format a picture is written in; EncodePicture picks the encoder from it and Extension
// picks the file suffix, so adding a format means extending both.
enum class EImageFormat { Png, Xyz, Bmp };

// What the player does with a picture decides its size and whether index 0 is see-through.
enum class EPictureKind {
  System,
  TileSet,
  CharSet,
  FaceSet,
  Monster,
  Backdrop,
  Animation,
  Title,
  GameOver,
  Panorama,
  Picture
};

// Name becomes the file stem under data/ and the label on the contact sheet. Kind decides whether
// colour index 0 shows as a checkerboard and how far the contact sheet zooms the picture.
struct TPictureAsset {
  std::string Name;
  EImageFormat Format;
  EPictureKind Kind;
  TPicture Picture;
};

// Six kinds count as transparent. System, Backdrop, Title, GameOver and Panorama do not, so their
// index 0 shows as an ordinary palette colour.
inline bool IsTransparentKind(EPictureKind k) {
  return k == EPictureKind::TileSet || k == EPictureKind::CharSet || k == EPictureKind::FaceSet ||
         k == EPictureKind::Monster || k == EPictureKind::Animation || k == EPictureKind::Picture;
}

// Every picture is drawn again on each call. The list order is both the file order and the
// left-to-right layout of the contact sheet, and since Name becomes the file name, two entries
// with one Name would write the same path.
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
  all.push_back({"Villagers", F::Png, K::CharSet, DrawVillagers()});
  all.push_back({"Vehicles", F::Png, K::CharSet, DrawVehicles()});
  all.push_back({"Objects", F::Png, K::CharSet, DrawObjects()});
  all.push_back({"Faces", F::Png, K::FaceSet, DrawFaceSet()});
  all.push_back({"VillagerFaces", F::Png, K::FaceSet, DrawVillagerFaces()});
  all.push_back({"Slime", F::Png, K::Monster, DrawSlime()});
  all.push_back({"Bat", F::Png, K::Monster, DrawBat()});
  all.push_back({"Mushroom", F::Png, K::Monster, DrawMushroom()});
  all.push_back({"Goblin", F::Png, K::Monster, DrawGoblin()});
  all.push_back({"Wolf", F::Png, K::Monster, DrawWolf()});
  all.push_back({"Golem", F::Png, K::Monster, DrawGolem()});
  all.push_back({"Wisp", F::Xyz, K::Monster, DrawWisp()});
  all.push_back({"Grassland", F::Png, K::Backdrop, DrawGrasslandBackdrop()});
  all.push_back({"CavernDepths", F::Xyz, K::Backdrop, DrawCavernBackdrop()});
  all.push_back({"Shrine", F::Png, K::Backdrop, DrawShrineBackdrop()});
  all.push_back({"Slash", F::Png, K::Animation, DrawSlashAnimation()});
  all.push_back({"Impact", F::Png, K::Animation, DrawImpactAnimation()});
  all.push_back({"Fire", F::Png, K::Animation, DrawFireAnimation()});
  all.push_back({"Ice", F::Png, K::Animation, DrawIceAnimation()});
  all.push_back({"Thunder", F::Png, K::Animation, DrawThunderAnimation()});
  all.push_back({"Heal", F::Bmp, K::Animation, DrawHealAnimation()});
  all.push_back({"Title", F::Xyz, K::Title, DrawTitle()});
  all.push_back({"GameOver", F::Bmp, K::GameOver, DrawGameOver()});
  all.push_back({"TheEnd", F::Png, K::Picture, DrawTheEnd()});
  all.push_back({"Sky", F::Png, K::Panorama, DrawSkyPanorama()});
  all.push_back({"Lantern", F::Png, K::Picture, DrawLanternPicture()});
  all.push_back({"OldMap", F::Png, K::Picture, DrawOldMap()});
  all.push_back({"Moon", F::Xyz, K::Picture, DrawMoon()});
  return all;
}

// Any value other than Png or Xyz yields "bmp".
inline const char* Extension(EImageFormat f) {
  return f == EImageFormat::Png ? "png" : (f == EImageFormat::Xyz ? "xyz" : "bmp");
}

inline TBytes EncodePicture(const TPictureAsset& a) {
  switch (a.Format) {
  case EImageFormat::Png: return EncodePng(a.Picture);
  case EImageFormat::Xyz: return EncodeXyz(a.Picture);
  case EImageFormat::Bmp: return EncodeBmp(a.Picture);
  }
  // Reached only for a value outside the three enumerators, and then the file gets no bytes.
  return {};
}

// Movies by name; the play-movie command names them.
struct TMovieAsset {
  std::string Name;
  TMovie Movie;
};

// One movie for now; BuildAllAssets writes it as data/Puppets.avi.
inline std::vector<TMovieAsset> DrawAllMovies() { return {{"Puppets", DrawPuppetShow()}}; }

struct TAssetFile {
  std::string Path;  // Relative to the game folder, with forward slashes.
  TBytes Bytes;
};

// Files come out in a fixed order: pictures, then songs, then sounds, then movies. Every path
// starts with data/ and ends in the format's suffix, for example "data/Cavern.bmp".
inline std::vector<TAssetFile> BuildAllAssets() {
  std::vector<TAssetFile> files;
  for (const TPictureAsset& a : DrawAllPictures())
    files.push_back({"data/" + a.Name + "." + Extension(a.Format), EncodePicture(a)});
  for (const TSongPlan& s : SongPlans())
    files.push_back({"data/" + s.Name + ".mid", EncodeMidi(ComposeSong(s))});
  for (const TSoundPlan& s : SoundPlans()) {
    // The signal is sized from the plan's length first, then Make writes the sound into it. Only
    // then is it encoded, so Make must fill it before EncodeWave runs.
    TSignal signal(s.Seconds);
    s.Make(signal);
    files.push_back({"data/" + s.Name + ".wav", EncodeWave(signal)});
  }
  for (const TMovieAsset& m : DrawAllMovies())
    files.push_back({"data/" + m.Name + ".avi", EncodeMovie(m.Movie)});
  return files;
}

// The labelled items hold pointers into this local vector, so the vector must outlive
// ComposeContactSheet, which it does because both live in this one call.
inline TBytes BuildContactSheet() {
  const std::vector<TPictureAsset> pictures = DrawAllPictures();
  std::vector<TLabelledPicture> items;
  for (const TPictureAsset& a : pictures) {
    // Window skins and face sets are shown at double size; the 192 x 192 face sheet, for example,
    // takes 384 x 384 on the contact sheet.
    const int zoom = (a.Kind == EPictureKind::System || a.Kind == EPictureKind::FaceSet) ? 2 : 1;
    items.push_back({a.Name, &a.Picture, IsTransparentKind(a.Kind), zoom});
  }
  return ComposeContactSheet(items);
}

}  // namespace art
