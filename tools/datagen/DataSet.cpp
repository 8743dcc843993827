// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/datagen/DataSet.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "tools/datagen/BombArt.h"
#include "tools/datagen/Characters.h"
#include "tools/datagen/ImageFiles.h"
#include "tools/datagen/Scenes.h"
#include "tools/datagen/Tunes.h"

namespace datagen {

namespace {

// Generates the game's whole data folder: sprite frames as picture and mask bitmaps, backgrounds
// and result screens as JPEG, the net bitmap and two MIDI tunes. SpriteSets supplies the bases and
// frame counts from which WriteDataFolder and DataFileNames both build sprite names. The other
// names are spelled out in both functions and must be kept the same by hand. An exception ends the
// run and leaves the files written so far in place.
constexpr int kJpegQuality = 90;

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error(path + ": cannot be created");
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed before the result of the write is looked at, so a short write does not leak
  // the handle. Buffered data may fail only on closing, hence the check of fclose.
  if (std::fclose(file) != 0 || !written) throw std::runtime_error(path + ": cannot be written");
}

SpriteFrame DrawFrame(const std::string& base, int frame) {
  if (base == "Char1") return CharacterFrame(LeftLook(), +1, frame);
  if (base == "Char2") return CharacterFrame(RightLook(), -1, frame);
  if (base == "bomb") return BombFrame(frame);
  // Any base not matched above ends up here, so a new sprite set needs its own test before this
  // line.
  return ExplosionFrame(frame);
}

}  // namespace

const std::vector<SpriteSetFiles>& SpriteSets() {
  static const std::vector<SpriteSetFiles> sets{
      {"Char1", 6}, {"Char2", 6}, {"bomb", kBombFrames}, {"exp", kExplosionFrames}};
  return sets;
}

// Index 7 gives 10007 and then "0007". This holds for 0 to 9999; 10000 would become "0000" again.
std::string FrameDigits(int index) { return std::to_string(10000 + index).substr(1); }

std::vector<std::string> DataFileNames() {
  std::vector<std::string> names{"Net.bmp"};
  for (const SpriteSetFiles& set : SpriteSets()) {
    for (int i = 0; i < set.Frames; ++i) {
      names.push_back(set.Base + FrameDigits(i) + "T.bmp");
      names.push_back(set.Base + FrameDigits(i) + "M.bmp");
    }
  }
  for (const char* name : {"menu.jpg", "Fback.jpg", "Ewin.jpg", "Gwin.jpg", "Nwin.jpg", "Menu.mid", "Game.mid"}) {
    names.push_back(name);
  }
  return names;
}

void WriteDataFolder(const std::string& folder, std::ostream& log) {
  // A folder that already exists is not an error here.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error(folder + ": cannot be made: " + error.message());
  const auto path = [&folder](const std::string& name) { return (std::filesystem::path(folder) / name).string(); };
  // Called after the matching write has returned, so a failed file gets no line in the log.
  const auto done = [&log, &path](const std::string& name) { log << path(name) << "\n"; };

  for (const SpriteSetFiles& set : SpriteSets()) {
    for (int i = 0; i < set.Frames; ++i) {
      const SpriteFrame frame = DrawFrame(set.Base, i);
      const std::string stem = set.Base + FrameDigits(i);
      WriteBmp(path(stem + "T.bmp"), frame.Picture);
      done(stem + "T.bmp");
      WriteBmp(path(stem + "M.bmp"), frame.Mask);
      done(stem + "M.bmp");
    }
  }

  WriteJpeg(path("menu.jpg"), MenuBackground(), kJpegQuality);
  done("menu.jpg");
  // Must come before the net, which is cut from this file as read back from disk.
  WriteJpeg(path("Fback.jpg"), PlayfieldBackground(), kJpegQuality);
  done("Fback.jpg");
  // The net is cut from the playfield as the game will show it, JPEG and all, so that its
  // unmasked copy blends in.
  WriteBmp(path("Net.bmp"), NetPicture(ReadPicture(path("Fback.jpg"))));
  done("Net.bmp");

  WriteJpeg(path("Ewin.jpg"), WinPicture(Result::LeftWins), kJpegQuality);
  done("Ewin.jpg");
  WriteJpeg(path("Gwin.jpg"), WinPicture(Result::RightWins), kJpegQuality);
  done("Gwin.jpg");
  WriteJpeg(path("Nwin.jpg"), WinPicture(Result::Draw), kJpegQuality);
  done("Nwin.jpg");

  WriteBytes(path("Menu.mid"), MenuTune());
  done("Menu.mid");
  WriteBytes(path("Game.mid"), GameTune());
  done("Game.mid");
}

}  // namespace datagen
