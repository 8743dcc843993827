// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG pictures through libjpeg, with an error manager that makes every warning a failure: the
// library goes on past damaged scan data, a cut-off file or stray markers with no more than a
// warning and draws grey or sheared pixels, which the game must never show. CMYK and YCCK
// pictures are turned into RGB here (libjpeg hands them over as CMYK).
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/core/PictureDecoders.h"
#include "platform/core/PictureRows.h"

namespace platform {

namespace {

// A progressive picture has about ten scans; thousands of tiny ones would make the decoder pass
// over the whole picture again for each.
constexpr int kMaxScans = 1000;

struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  bool Truncated;
};

ErrorManager& Errors(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void OnError(j_common_ptr cinfo) {
  ErrorManager& errors = Errors(cinfo);
  errors.Base.format_message(cinfo, errors.Message);
  std::longjmp(errors.Jump, 1);
}

// Level -1 is a warning (corrupt data, a premature end); the others are trace messages.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  Errors(cinfo).Truncated = cinfo->err->msg_code == JWRN_JPEG_EOF;
  OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxScans) {
    ErrorManager& errors = Errors(cinfo);
    std::snprintf(errors.Message, sizeof errors.Message, "more than %d scans", kMaxScans);
    std::longjmp(errors.Jump, 1);
  }
}

struct Decompressor {
  jpeg_decompress_struct Info{};
  ErrorManager Errors{};
  jpeg_progress_mgr Progress{};
  std::vector<JSAMPLE> Row;
  PictureRows Rows;  // the pixels, kept as runs where they save room
  ~Decompressor() { jpeg_destroy_decompress(&Info); }
};

std::uint32_t Ink(unsigned ink, unsigned black) { return (ink * black + 127) / 255; }

}  // namespace

void DecodeJpeg(const std::string& path, const std::vector<std::uint8_t>& bytes, Picture& out) {
  Decompressor d;  // outlives the jump target below, and holds nothing with a destructor of its own that a jump skips
  d.Info.err = jpeg_std_error(&d.Errors.Base);
  d.Errors.Base.error_exit = OnError;
  d.Errors.Base.emit_message = OnMessage;
  d.Errors.Message[0] = '\0';
  // Everything that must survive a failure is made before setjmp; nothing between setjmp and the
  // end of decoding owns memory of its own except the row buffer and the rows of pixels, both
  // members of `d`.
  if (setjmp(d.Errors.Jump) != 0) {
    std::string message = d.Errors.Message;
    const std::string said = "Corrupt JPEG data: ";  // what libjpeg starts its warnings with
    if (message.compare(0, said.size(), said) == 0) message.erase(0, said.size());
    if (d.Errors.Truncated) Fail(FailureKind::DataFile, path, "truncated JPEG (" + message + ")");
    Fail(FailureKind::DataFile, path, "corrupt JPEG: " + message);
  }
  jpeg_create_decompress(&d.Info);
  d.Progress.progress_monitor = OnProgress;
  d.Info.progress = &d.Progress;
  jpeg_mem_src(&d.Info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d.Info, TRUE);
  CheckPictureSize(path, d.Info.image_width, d.Info.image_height);  // before a pixel is allocated
  const bool cmyk = d.Info.num_components == 4;
  if (d.Info.num_components != 1 && d.Info.num_components != 3 && !cmyk) {
    std::snprintf(d.Errors.Message, sizeof d.Errors.Message, "%d colour components", d.Info.num_components);
    std::longjmp(d.Errors.Jump, 1);
  }
  d.Info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&d.Info);
  const auto width = static_cast<std::size_t>(d.Info.output_width);
  d.Row.resize(width * static_cast<std::size_t>(d.Info.output_components));
  d.Rows.Begin(out, static_cast<int>(d.Info.output_width), static_cast<int>(d.Info.output_height));
  // Adobe's CMYK files store each ink inverted (255 = none); libjpeg passes them on as stored.
  const bool inverted = d.Info.saw_Adobe_marker;
  while (d.Info.output_scanline < d.Info.output_height) {
    JSAMPROW row = d.Row.data();
    if (jpeg_read_scanlines(&d.Info, &row, 1) != 1) break;
    Pixel* o = d.Rows.Next();
    const JSAMPLE* in = d.Row.data();
    for (std::size_t x = 0; x < width; ++x) {
      if (cmyk) {
        unsigned c = in[4 * x], m = in[4 * x + 1], yl = in[4 * x + 2], k = in[4 * x + 3];
        if (!inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
        o[x] = Ink(c, k) << 16 | Ink(m, k) << 8 | Ink(yl, k);
      } else {
        o[x] = Pixel{in[3 * x]} << 16 | Pixel{in[3 * x + 1]} << 8 | in[3 * x + 2];
      }
    }
  }
  jpeg_finish_decompress(&d.Info);
  d.Rows.Finish();
}

}  // namespace platform
