// SPDX-License-Identifier: GPL-2.0-or-later
// The two forms of a picture's pixels (platform/Picture.h): whole, or rows of runs.
#include "platform/core/PictureRows.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Picture.h"
#include "platform/core/PixelFill.h"

namespace platform {

namespace {

// A stretch of equal pixels this long or longer becomes a solid run; a shorter one stays among
// the pixels kept one by one, where a run of its own (8 bytes, and often a second to resume the
// pixels after it) would save little and cost the blits a step.
constexpr int MinSolidRun = 8;

constexpr std::size_t MaxRunLength = std::numeric_limits<std::uint16_t>::max();

// Cuts one row into runs: sink.Solid(length, colour) and sink.Pixels(first, length), left to
// right, each at most MaxRunLength long.
template <class Sink>
void CutRow(const Pixel* row, std::size_t width, Sink& sink) {
  std::size_t single = 0;  // the first pixel kept one by one since the last solid run
  const auto flush = [&](std::size_t end) {
    for (std::size_t at = single; at < end; at += MaxRunLength) sink.Pixels(row + at, std::min(MaxRunLength, end - at));
  };
  for (std::size_t x = 0; x < width;) {
    std::size_t end = x + 1;
    while (end < width && row[end] == row[x]) ++end;
    if (end - x >= MinSolidRun) {
      flush(x);
      for (std::size_t at = x; at < end; at += MaxRunLength) sink.Solid(std::min(MaxRunLength, end - at), row[x]);
      single = end;
    }
    x = end;
  }
  flush(width);
}

// The room a picture takes as runs, and whether that is markedly less than whole.
std::size_t RunsBytes(std::size_t runs, std::size_t kept, std::size_t height) {
  return runs * sizeof(PictureRun) + kept * sizeof(Pixel) + (height + 1) * sizeof(std::uint32_t);
}
bool RunsSaveRoom(std::size_t bytes, std::size_t width, std::size_t height) {
  return bytes <= width * height * sizeof(Pixel) / 4 * 3;
}

// Room in a list growing by rows for one more row of at most `row` entries: the list grows by a
// quarter at least, or to what it will hold at the rate of the rows so far (and an eighth more),
// so that it ends up near its size rather than doubled past it, while still growing geometrically.
template <class T>
void RoomForRow(std::vector<T>& list, std::size_t row, std::size_t rowsSoFar, std::size_t height) {
  if (list.capacity() - list.size() >= row) return;
  const std::size_t projected = rowsSoFar == 0 ? 0 : list.size() / rowsSoFar * height / 8 * 9;
  list.reserve(std::max({list.size() + row, list.size() / 4 * 5 + row, projected}));
}

struct Counter {
  std::size_t Runs = 0;
  std::size_t Kept = 0;
  void Solid(std::size_t, Pixel) { ++Runs; }
  void Pixels(const Pixel*, std::size_t length) {
    ++Runs;
    Kept += length;
  }
};

struct Writer {
  std::vector<PictureRun>& Runs;
  std::vector<Pixel>& Kept;
  void Solid(std::size_t length, Pixel colour) {
    Runs.push_back(PictureRun{static_cast<std::uint16_t>(length), true, colour});
  }
  void Pixels(const Pixel* first, std::size_t length) {
    Runs.push_back(PictureRun{static_cast<std::uint16_t>(length), false, static_cast<std::uint32_t>(Kept.size())});
    Kept.insert(Kept.end(), first, first + length);
  }
};

}  // namespace

void Picture::ReadRow(int y, int x0, int x1, Pixel* out) const {
  if (x0 >= x1) return;
  if (Runs.empty()) {
    std::memcpy(out, Pixels.data() + static_cast<std::size_t>(y) * Width + x0,
                static_cast<std::size_t>(x1 - x0) * sizeof(Pixel));
    return;
  }
  // The runs left of x0 are stepped over by their lengths alone; from the run holding x0 on,
  // each run's part of [x0, x1) is written whole, with no test of where it starts.
  const PictureRun* run = Runs.data() + RowRuns[y];
  int x = 0;  // where *run starts
  while (x + int{run->Length} <= x0) x += (run++)->Length;
  for (int from = x0; from < x1; from = x, ++run) {
    const int to = std::min(x + int{run->Length}, x1);
    const auto count = static_cast<std::size_t>(to - from);
    if (run->Solid) FillPixels(out, run->Value, count);
    else std::memcpy(out, Pixels.data() + run->Value + (from - x), count * sizeof(Pixel));
    out += count;
    x += run->Length;
  }
}

Pixel Picture::At(int x, int y) const {
  if (Runs.empty()) return Pixels[static_cast<std::size_t>(y) * Width + x];
  Pixel p = 0;
  ReadRow(y, x, x + 1, &p);
  return p;
}

std::vector<Pixel> AllPixels(const Picture& picture) {
  std::vector<Pixel> all(static_cast<std::size_t>(picture.Width) * picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    picture.ReadRow(y, 0, picture.Width, all.data() + static_cast<std::size_t>(y) * picture.Width);
  return all;
}

void KeepAsRuns(Picture& picture) {
  if (picture.KeptAsRuns() || picture.Width <= 0 || picture.Height <= 0) return;
  const auto width = static_cast<std::size_t>(picture.Width);
  const auto height = static_cast<std::size_t>(picture.Height);
  if (picture.Pixels.size() != width * height) return;

  // Measured first, so that each list is allocated once at its exact size.
  Counter count;
  for (std::size_t y = 0; y < height; ++y) CutRow(picture.Pixels.data() + y * width, width, count);
  if (!RunsSaveRoom(RunsBytes(count.Runs, count.Kept, height), width, height)) return;

  std::vector<PictureRun> runs;
  std::vector<Pixel> kept;
  std::vector<std::uint32_t> rowRuns;
  runs.reserve(count.Runs);
  kept.reserve(count.Kept);
  rowRuns.reserve(height + 1);
  Writer writer{runs, kept};
  for (std::size_t y = 0; y < height; ++y) {
    rowRuns.push_back(static_cast<std::uint32_t>(runs.size()));
    CutRow(picture.Pixels.data() + y * width, width, writer);
  }
  rowRuns.push_back(static_cast<std::uint32_t>(runs.size()));
  picture.Pixels.swap(kept);
  picture.Runs.swap(runs);
  picture.RowRuns.swap(rowRuns);
}

void PictureRows::Begin(Picture& out, int width, int height) {
  out_ = &out;
  out.Width = width;
  out.Height = height;
  width_ = static_cast<std::size_t>(width);
  height_ = static_cast<std::size_t>(height);
  row_.resize(width_);
  rowRuns_.reserve(height_ + 1);
}

Pixel* PictureRows::Next() {
  if (handedOut_) Take();
  if (rows_ >= height_) return row_.data();  // more rows than the picture has: dropped
  handedOut_ = true;
  return whole_ ? out_->Pixels.data() + rows_ * width_ : row_.data();
}

void PictureRows::Take() {
  handedOut_ = false;
  ++rows_;
  if (whole_) return;
  rowRuns_.push_back(static_cast<std::uint32_t>(runs_.size()));
  RoomForRow(runs_, width_, rows_ - 1, height_);
  RoomForRow(kept_, width_, rows_ - 1, height_);
  Writer writer{runs_, kept_};
  CutRow(row_.data(), width_, writer);
  // Whole from here as soon as runs take more room than the rows so far did whole (a photograph
  // does from its first rows), or than runs may take for the whole picture.
  const std::size_t bytes = RunsBytes(runs_.size(), kept_.size(), height_);
  if (bytes > rows_ * width_ * sizeof(Pixel) + RunsBytes(0, 0, height_) || !RunsSaveRoom(bytes, width_, height_)) {
    BecomeWhole();
  }
}

void PictureRows::BecomeWhole() {
  Picture sofar;
  sofar.Width = static_cast<int>(width_);
  sofar.Height = static_cast<int>(rows_);
  sofar.Runs.swap(runs_);
  sofar.Pixels.swap(kept_);
  sofar.RowRuns.swap(rowRuns_);
  sofar.RowRuns.push_back(static_cast<std::uint32_t>(sofar.Runs.size()));
  out_->Pixels.assign(width_ * height_, 0);
  for (std::size_t y = 0; y < rows_; ++y)
    sofar.ReadRow(static_cast<int>(y), 0, sofar.Width, out_->Pixels.data() + y * width_);
  whole_ = true;
}

void PictureRows::Finish() {
  if (handedOut_) Take();
  if (!whole_) {
    std::fill(row_.begin(), row_.end(), 0);
    while (rows_ < height_) {
      handedOut_ = true;
      Take();
      if (whole_) break;  // the black rows left are the whole pixels' own
    }
  }
  if (whole_) return;
  rowRuns_.push_back(static_cast<std::uint32_t>(runs_.size()));
  // A list within an eighth of its size keeps its spare room: cutting it to size would copy it,
  // holding it twice over for a moment.
  if (runs_.capacity() - runs_.size() > runs_.size() / 8) runs_.shrink_to_fit();
  if (kept_.capacity() - kept_.size() > kept_.size() / 8) kept_.shrink_to_fit();
  out_->Runs.swap(runs_);
  out_->Pixels.swap(kept_);
  out_->RowRuns.swap(rowRuns_);
}

}  // namespace platform
